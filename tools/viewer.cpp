// The viewer window: chart and panel side by side in a splitter, the menus
// (Archivo, Editar) and tool bar, the status bar, the data file watcher and
// its background reads, and the question before unsaved changes are lost.
#include "tools/viewer.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "qt/conversions.h"
#include "qt/property_file.h"
#include "tools/appearance_store.h"
#include "tools/export.h"
#include "tools/render.h"

namespace xelt::tools {

namespace {

QString ControlFailure(const Status& s) { return QStringLiteral("el control falló: %1").arg(qt::Described(s)); }

bool AnyLook(const Appearance& a) {
    return a.bars || a.average || a.background || a.text || a.bar1 || a.bar2 || a.averageColour || a.fontName ||
           a.fontSize;
}

// Notices of one write come within this; a file that never rests is
// still read this often.
constexpr int kGatherMs = 100;
constexpr int kSteadyMs = 1000;

// The platform's key for a standard action, or the usual one where the
// platform has none (Qt's generic and offscreen platforms have no Quit).
QKeySequence Key(QKeySequence::StandardKey key, QKeyCombination usual) {
    const QKeySequence platform(key);
    return platform.isEmpty() ? QKeySequence(usual) : platform;
}

}  // namespace

bool KeepTextWidthsFor(std::size_t columns) {
    // Past this many names the canvas's memory of text widths (65,536 texts
    // a font) cannot hold a drawing's names, and looking them up and failing
    // to keep them costs more than measuring them: 0.86 s against 0.42 s a
    // drawing at 10^5 columns, while at 10^4 the memory halves the time.
    return columns <= 65536;
}

UnsavedChoice AskToSave(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("XeltGráficos"), QStringLiteral("¿Guardar los cambios?"),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("El aspecto del gráfico ha cambiado y no se ha guardado."));
    QPushButton* save = box.addButton(QStringLiteral("&Guardar"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Descartar"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedChoice::Save;
    if (box.clickedButton() == discard) return UnsavedChoice::Discard;
    return UnsavedChoice::Cancel;
}

Viewer::Viewer(const Options& options, QWidget* parent)
    : QMainWindow(parent), options_(options), propertyFile_(options.propertyFile) {
    auto* split = new QSplitter(this);
    chart_ = new qt::XeltGrafWidget(split);
    chart_->setAntialiasing(options.smooth);
    panel_ = new PropertyPanel(*chart_, split);
    split->addWidget(chart_);
    split->addWidget(panel_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setChildrenCollapsible(false);
    panel_->setMinimumWidth(340);
    setCentralWidget(split);

    BuildMenus();

    connect(chart_, &qt::XeltGrafWidget::failed, this, [this](const QString& event, int code, const QString& what) {
        Notify(QStringLiteral("%1: %2 (error %3)").arg(event, what).arg(code));
    });
    connect(chart_, &qt::XeltGrafWidget::propertyChanged, panel_, &PropertyPanel::refresh);
    connect(panel_, &PropertyPanel::failed, this, &Viewer::Notify);
    // The menu's choice sets the chart type without a change notification:
    // the panel reads it again once the click has been handled.
    chart_->setMenuChooser([this](const Menu& menu, const QPoint& at) {
        const auto popup = qt::BuildPopupMenu(menu, this);
        const QAction* chosen = popup->exec(at);
        QTimer::singleShot(0, this, [this] {
            panel_->refresh();
            setWindowModified(hasUnsavedChanges());
        });
        return chosen ? chosen->data().toInt() : -1;
    });

    reload_.setSingleShot(true);
    connect(&reload_, &QTimer::timeout, this, &Viewer::OnDataChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &Viewer::NoteChange);
    // An editor that saves by renaming a new file over the old one makes the
    // watched file vanish; its folder tells when it is back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        const QString path = QFileInfo(options_.input).absoluteFilePath();
        if (!watcher_.files().contains(path) && QFileInfo::exists(path)) NoteChange();
    });
    connect(&loader_, &DataLoader::progress, this, [this](std::uint64_t, int percent) {
        Notify(QStringLiteral("Leyendo datos… %1 %").arg(percent));
    });
    connect(&loader_, &DataLoader::finished, this, &Viewer::OnRead);
    connect(chart_, &qt::XeltGrafWidget::drawnAsync, this, &Viewer::OnDrawn);
    // Every edit of the look shows in the title bar as "modified".
    const auto lookChanged = [this] { setWindowModified(hasUnsavedChanges()); };
    connect(chart_, &qt::XeltGrafWidget::propertyChanged, this, lookChanged);
    connect(panel_, &PropertyPanel::edited, this, lookChanged);

    const QString data = options_.input.isEmpty() ? QStringLiteral("sin datos") : SourceName(options_.input);
    setWindowTitle(QStringLiteral("XeltGráficos: %1[*]").arg(data));
    statusBar()->showMessage(QStringLiteral("Listo"));
    MarkSaved();
}

void Viewer::BuildMenus() {
    auto* saveAction = new QAction(QStringLiteral("&Guardar"), this);
    saveAction->setShortcut(QKeySequence::Save);
    saveAction->setToolTip(QStringLiteral("Guarda el aspecto en el archivo de propiedades"));
    connect(saveAction, &QAction::triggered, this, [this] { (void)save(); });
    auto* saveAsAction = new QAction(QStringLiteral("Guardar &como…"), this);
    saveAsAction->setShortcut(QKeySequence::SaveAs);
    connect(saveAsAction, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar las propiedades"), propertyFile_,
                                                          QStringLiteral("Propiedades (*.json);;Todos (*)"));
        if (!path.isEmpty()) (void)saveAs(path);
    });
    auto* exportAction = new QAction(QStringLiteral("&Exportar imagen…"), this);
    exportAction->setToolTip(QStringLiteral("Escribe el gráfico en un archivo PNG, SVG o PDF"));
    connect(exportAction, &QAction::triggered, this, &Viewer::ChooseExport);
    auto* printAction = new QAction(QStringLiteral("&Imprimir…"), this);
    printAction->setShortcut(Key(QKeySequence::Print, Qt::CTRL | Qt::Key_P));
    connect(printAction, &QAction::triggered, this, &Viewer::ChoosePrinter);
    auto* quitAction = new QAction(QStringLiteral("&Salir"), this);
    quitAction->setShortcut(Key(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    file->addAction(saveAction);
    file->addAction(saveAsAction);
    file->addSeparator();
    file->addAction(exportAction);
    file->addAction(printAction);
    file->addSeparator();
    file->addAction(quitAction);

    auto* copyAction = new QAction(QStringLiteral("&Copiar"), this);
    copyAction->setShortcut(Key(QKeySequence::Copy, Qt::CTRL | Qt::Key_C));
    copyAction->setToolTip(QStringLiteral("Copia el gráfico al portapapeles como imagen"));
    connect(copyAction, &QAction::triggered, this, [this] { (void)copyPicture(); });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editar"));
    edit->addAction(copyAction);

    QToolBar* tools = addToolBar(QStringLiteral("Archivo"));
    tools->setObjectName(QStringLiteral("archivo"));
    tools->addAction(saveAction);
}

QString Viewer::statusText() const { return statusBar()->currentMessage(); }

void Viewer::Notify(const QString& text) {
    ++notices_;
    statusBar()->showMessage(text);
}

Status Viewer::open() {
    const int noticesBefore = notices_;
    qt::PropertyFile file;
    const bool haveFile = !propertyFile_.isEmpty() && QFileInfo::exists(propertyFile_);
    if (haveFile) XG_TRY(file.load(propertyFile_));
    if (haveFile || AnyLook(options_.look)) {
        AppearanceStore store(haveFile ? &file : nullptr, options_.look);
        const Status read = chart_->call([&](XeltGraf& c) { return c.ReadProperties(store); });
        if (!read.ok())
            return Status(read.code(), QStringLiteral("%1: no se puede aplicar el aspecto guardado: %2 (error %3)")
                                           .arg(haveFile ? propertyFile_ : QStringLiteral("línea de órdenes"),
                                                qt::DescriptionOf(read))
                                           .arg(read.number())
                                           .toStdString());
    }
    Status s = chart_->call([&](XeltGraf& c) -> Status {
        // The menu's check marks follow a chart type given on the command
        // line; one read from the file leaves them as they are.
        if (options_.look.bars) XG_TRY(c.Gráfico_Barras(ToBoolean(*options_.look.bars)));
        if (options_.look.title) XG_TRY(c.Título(options_.look.title->toStdString()));
        return {};
    });
    if (!s.ok()) Notify(ControlFailure(s));


    if (!options_.input.isEmpty()) {
        std::vector<InputColumn> columns;
        XG_TRY(ReadColumns(options_.input, columns, options_.csv));
        if (const Status drawn = Show(columns); !drawn.ok()) Notify(ControlFailure(drawn));
        FollowDataFile();
    } else {
        const Status drawn = chart_->call([](XeltGraf& c) { return c.Dibujar(); });
        if (!drawn.ok()) Notify(ControlFailure(drawn));
    }
    if (notices_ == noticesBefore) {
        if (haveFile)
            Notify(QStringLiteral("Aspecto leído de %1").arg(propertyFile_));
        else if (!propertyFile_.isEmpty())
            Notify(QStringLiteral("%1 no existe aún: «Guardar» lo creará").arg(propertyFile_));
    }
    panel_->refresh();
    MarkSaved();
    return {};
}

void Viewer::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (sized_) return;
    sized_ = true;
    // Laid out now: the window grows or shrinks by what the chart lacks or
    // has over, so that the chart starts at the requested size.
    resize(size() + (options_.size - chart_->size()));
}

Status Viewer::save() {
    if (propertyFile_.isEmpty()) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar las propiedades"), QString(),
                                                          QStringLiteral("Propiedades (*.json);;Todos (*)"));
        if (path.isEmpty()) return {};
        return saveAs(path);
    }
    return saveAs(propertyFile_);
}

Status Viewer::saveAs(const QString& path) {
    const Status s = chart_->writeProperties(path);
    if (!s.ok()) {
        Notify(QStringLiteral("No se ha guardado: %1").arg(qt::DescriptionOf(s)));
        return s;
    }
    propertyFile_ = path;
    MarkSaved();
    Notify(QStringLiteral("Propiedades guardadas en %1").arg(path));
    return {};
}

QByteArray Viewer::SavedLook() {
    qt::PropertyFile look;
    // Only reads the look, which a drawing in progress does not touch, so
    // it need not wait for one.
    if (!chart_->control().WriteProperties(look).ok()) return {};
    return look.toJson();
}

void Viewer::MarkSaved() {
    savedLook_ = SavedLook();
    setWindowModified(false);
}

bool Viewer::hasUnsavedChanges() { return SavedLook() != savedLook_; }

void Viewer::closeEvent(QCloseEvent* event) {
    if (hasUnsavedChanges()) {
        switch (prompt_(this)) {
        case UnsavedChoice::Save:
            // A save that fails or whose file name is not given keeps the
            // window open, changes and all.
            if (!save().ok() || hasUnsavedChanges()) return event->ignore();
            break;
        case UnsavedChoice::Discard:
            break;
        case UnsavedChoice::Cancel:
            return event->ignore();
        }
    }
    loader_.cancel();
    event->accept();
}

Status Viewer::exportPicture(const QString& path, OutputFormat format) {
    chart_->waitForDrawing();
    const Status s = ExportPicture(*chart_, path, format);
    Notify(s.ok() ? QStringLiteral("Imagen exportada a %1").arg(path)
                  : QStringLiteral("No se ha exportado: %1").arg(qt::DescriptionOf(s)));
    return s;
}

Status Viewer::copyPicture() {
    chart_->waitForDrawing();
    const Status s = CopyPicture(*chart_);
    Notify(s.ok() ? QStringLiteral("Gráfico copiado al portapapeles")
                  : QStringLiteral("No se ha copiado: %1").arg(qt::DescriptionOf(s)));
    return s;
}

Status Viewer::printPicture(QPrinter& printer) {
    chart_->waitForDrawing();
    const Status s = PrintPicture(*chart_, printer);
    Notify(s.ok() ? QStringLiteral("Gráfico enviado a la impresora")
                  : QStringLiteral("No se ha impreso: %1").arg(qt::DescriptionOf(s)));
    return s;
}

void Viewer::ChooseExport() {
    const QString png = QStringLiteral("Imagen PNG (*.png)"), svg = QStringLiteral("Dibujo SVG (*.svg)"),
                  pdf = QStringLiteral("Documento PDF (*.pdf)");
    QString filter = png;
    const QString suggested = options_.input.isEmpty() || options_.input == QLatin1String("-")
                                  ? QStringLiteral("grafico.png")
                                  : QFileInfo(options_.input).completeBaseName() + QStringLiteral(".png");
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar imagen"), suggested,
                                                QStringList{png, svg, pdf}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    OutputFormat format = OutputFormat::Png;
    if (!FormatOfPath(path, format)) {
        // No known extension: the chosen filter gives the format and the
        // extension.
        format = filter == svg ? OutputFormat::Svg : filter == pdf ? OutputFormat::Pdf : OutputFormat::Png;
        path += QLatin1Char('.') + FormatName(format);
    }
    (void)exportPicture(path, format);
}

void Viewer::ChoosePrinter() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle().remove(QStringLiteral("[*]")));
    // The page takes the chart's shape by default.
    if (chart_->width() > chart_->height()) printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir el gráfico"));
    if (dialog.exec() != QDialog::Accepted) return;
    (void)printPicture(printer);
}

Status Viewer::Show(const std::vector<InputColumn>& columns) {
    chart_->waitForDrawing();  // the canvas is the worker's until then
    waiting_.invalidate();
    if (reload_.isActive()) waiting_.start();  // a later change is on its way
    chart_->canvas().setKeepWidths(KeepTextWidthsFor(columns.size()));
    return chart_->call([&](XeltGraf& c) { return ShowColumns(c, columns, true); });
}

Status Viewer::Apply(const Status& read, const std::vector<InputColumn>& columns) {
    if (!read.ok()) {
        Notify(qt::DescriptionOf(read));
        emit dataReloaded(false);
        return read;
    }
    if (const Status drawn = Show(columns); !drawn.ok()) {
        Notify(ControlFailure(drawn));
        emit dataReloaded(false);
        return drawn;
    }
    Notify(QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(columns.size()));
    emit dataReloaded(true);
    return {};
}

Status Viewer::reloadData() {
    if (options_.input.isEmpty()) return {};
    loader_.cancel();  // an older read must not land after this one
    std::vector<InputColumn> columns;
    const Status read = ReadColumns(options_.input, columns, options_.csv);
    return Apply(read, columns);
}

void Viewer::startReload() {
    if (options_.input.isEmpty()) return;
    readAgain_ = false;
    (void)loader_.start(options_.input, options_.csv);
}

void Viewer::FollowDataFile() {
    if (options_.input == QLatin1String("-")) return;  // standard input is read once
    const QFileInfo info(options_.input);
    watcher_.addPath(info.absoluteFilePath());
    watcher_.addPath(info.absolutePath());
}

void Viewer::NoteChange() {
    // The notices of one write are gathered, but a file that keeps changing
    // is read at least once a second: the wait is not restarted past that.
    if (!changing_.isValid()) changing_.start();
    if (!waiting_.isValid()) waiting_.start();
    const qint64 left = kSteadyMs - changing_.elapsed();
    reload_.start(static_cast<int>(std::clamp<qint64>(left, 0, kGatherMs)));
}

void Viewer::OnDataChanged() {
    changing_.invalidate();
    const QString path = QFileInfo(options_.input).absoluteFilePath();
    if (!QFileInfo::exists(path)) return;  // gone for now; the folder says when it is back
    if (!watcher_.files().contains(path)) watcher_.addPath(path);
    // A newer change supersedes the read in progress, unless changes have
    // waited the steady interval already: then that read is let finish and
    // the next one follows it at once, so that a file longer to read than
    // its changes are apart still shows.
    if (loader_.busy() && waiting_.isValid() && waiting_.elapsed() >= kSteadyMs) {
        readAgain_ = true;
        return;
    }
    startReload();
}

void Viewer::OnRead(std::uint64_t, const Status& status, const std::shared_ptr<std::vector<InputColumn>>& columns) {
    if (!status.ok()) {
        (void)Apply(status, *columns);
    } else {
        // Handed over and drawn on the widget's worker; OnDrawn tells.
        waiting_.invalidate();
        if (reload_.isActive()) waiting_.start();
        drawingColumns_ = columns->size();
        const bool keep = KeepTextWidthsFor(columns->size());
        chart_->callAsync([keep, columns](XeltGraf& c, qt::PainterCanvas& canvas) {
            canvas.setKeepWidths(keep);  // the job's own canvas
            return ShowColumns(c, *columns, true);
        });
    }
    if (readAgain_) startReload();
}

void Viewer::OnDrawn(const Status& drawn) {
    if (!drawn.ok()) {
        Notify(ControlFailure(drawn));
        emit dataReloaded(false);
        return;
    }
    Notify(QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(drawingColumns_));
    emit dataReloaded(true);
}

int RunVer(const Options& options, QString& message) {
    Viewer viewer(options);
    if (Status s = viewer.open(); !s.ok()) {
        message = qt::DescriptionOf(s);
        return kErrorDeEntrada;
    }
    viewer.show();
    return QApplication::exec();
}

}  // namespace xelt::tools
