// The viewer window: chart and panel side by side in a splitter, the menus
// (Archivo, Editar, Ver, Datos) and tool bar, the status bar, the data file
// watcher and its background reads, the choice of columns, and the
// question before unsaved changes are lost.
#include "tools/ver/viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/conversions.h"
#include "qt/property_file.h"
#include "tools/dibujar/appearance_store.h"
#include "tools/dibujar/chart_warnings.h"
#include "tools/ver/export.h"
#include "tools/io/output_file.h"
#include "tools/dibujar/readable_average.h"
#include "tools/io/message_text.h"
#include "tools/dibujar/render.h"

namespace xelt::tools {

namespace {

QString ControlFailure(const Status& s) { return QStringLiteral("el control falló: %1").arg(qt::Described(s)); }

// Any option of the look but the title, which is not stored.
bool AnyLook(const Appearance& a) {
    for (const qt::detail::LookRow& row : qt::detail::LookRows())
        if (row.kind != qt::detail::LookKind::Text && qt::detail::IsSet(row, a)) return true;
    return false;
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

// A folder given where a file is to be written, as `dibujar -o dir/` says it.
QString FolderRefusal(const QString& path) {
    return QStringLiteral("«%1» es una carpeta: elija un nombre de archivo, p. ej. %2")
        .arg(path, QDir(path).filePath(QStringLiteral("grafico.png")));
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

ViewerDialogs StandardDialogs() {
    ViewerDialogs d;
    d.fileToWrite = [](QWidget* parent, const QString& caption, const QString& suggested, const QStringList& filters,
                       QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filters.join(QStringLiteral(";;")), &filter,
                                            QFileDialog::DontConfirmOverwrite);
    };
    d.replace = [](QWidget* parent, const QString& path) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("XeltGráficos"),
                        QStringLiteral("«%1» ya existe. ¿Desea reemplazarlo?").arg(QFileInfo(path).fileName()),
                        QMessageBox::NoButton, parent);
        box.setInformativeText(QStringLiteral("Se escribirá en %1").arg(QFileInfo(path).absoluteFilePath()));
        QPushButton* replace = box.addButton(QStringLiteral("&Reemplazar"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == replace;
    };
    d.print = [](QWidget* parent, QPrinter& printer, const QString& file) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Imprimir el gráfico"));
        // Qt proposes a PDF file in the current folder or the home folder;
        // once the dialog shows, its file field gets the one beside the data
        // (Qt's own dialog names that field "filename").
        QTimer::singleShot(0, &dialog, [&dialog, file] {
            if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")); field && !field->isModified())
                field->setText(file);
        });
        return dialog.exec() == QDialog::Accepted;
    };
    d.refuse = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("XeltGráficos"), text);
    };
    return d;
}

ExportTarget DecideExportTarget(const QString& named, OutputFormat chosen) {
    if (named.endsWith(QLatin1Char('/')) || QFileInfo(named).isDir()) return {{}, chosen, FolderRefusal(named)};
    ExportTarget t{named, chosen, {}};
    if (!FormatOfPath(named, t.format)) {
        t.format = chosen;
        t.path = named + QLatin1Char('.') + FormatName(chosen);
    }
    if (QFileInfo(t.path).isDir()) return {{}, t.format, FolderRefusal(t.path)};
    return t;
}

QString ProposedPrintFile(const QString& data, const QString& home) {
    if (!data.isEmpty() && data != QLatin1String("-")) {
        const QFileInfo info(data);
        const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        return QDir(info.absolutePath()).filePath(base + QStringLiteral(".pdf"));
    }
    const QFileInfo here(QDir::currentPath());
    return QDir(here.isWritable() ? here.absoluteFilePath() : home).filePath(QStringLiteral("grafico.pdf"));
}

std::optional<ColumnChoice> AskForColumns(QWidget* parent, const QStringList& titles, const ColumnChoice& current) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Columnas de los datos"));
    auto* form = new QFormLayout(&dialog);
    // A title chosen by its number, so that two columns of one title stay
    // apart; the current choice preselected where the header has it.
    const auto indexOf = [&](const ColumnRef& r) {
        if (r.number > 0) return r.number - 1;
        return static_cast<int>(titles.indexOf(QString::fromStdString(r.title)));
    };
    const auto list = [&](const QString& label, bool optional, int selected) {
        auto* box = new QComboBox(&dialog);
        if (optional) box->addItem(QStringLiteral("(ninguna)"), -1);
        for (int i = 0; i < titles.size(); ++i)
            box->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(Shown(titles[i], 40)), i);
        const int at = box->findData(selected);
        box->setCurrentIndex(at >= 0 ? at : 0);
        form->addRow(label, box);
        return box;
    };
    QComboBox* name = list(QStringLiteral("&Nombre:"), false, indexOf(current.name));
    QComboBox* value = list(QStringLiteral("&Valor:"), false, current.value.number == 0 && current.value.title.empty()
                                                                  ? std::min<int>(1, static_cast<int>(titles.size()) - 1)
                                                                  : indexOf(current.value));
    QComboBox* colour1 = list(QStringLiteral("Color &1:"), true, current.colour1 ? indexOf(*current.colour1) : -1);
    QComboBox* colour2 = list(QStringLiteral("Color &2:"), true, current.colour2 ? indexOf(*current.colour2) : -1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    ColumnChoice choice;
    choice.name.number = name->currentData().toInt() + 1;
    choice.value.number = value->currentData().toInt() + 1;
    if (colour1->currentData().toInt() >= 0) choice.colour1 = ColumnRef{colour1->currentData().toInt() + 1, {}};
    if (colour2->currentData().toInt() >= 0) choice.colour2 = ColumnRef{colour2->currentData().toInt() + 1, {}};
    return choice;
}

Viewer::Viewer(const Options& options, QWidget* parent)
    : QMainWindow(parent), options_(options), propertyFile_(options.drawing.propertyFile) {
    auto* split = new QSplitter(this);
    // The chart draws through the layer that keeps its average readable.
    chart_ = new qt::XeltGrafWidget(
        [this](qt::PainterCanvas& canvas) {
            auto layer = std::make_unique<ReadableAverage>(canvas);
            layer->setEnabled(options_.drawing.readableAverage);
            average_ = layer.get();
            return layer;
        },
        split);
    chart_->setAntialiasing(options.drawing.smooth);
    panel_ = new PropertyPanel(*chart_, split);
    split->addWidget(chart_);
    split->addWidget(panel_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setChildrenCollapsible(false);
    panel_->setMinimumWidth(340);
    // The bar of warnings over the chart and the panel, shown when a
    // drawing has any.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    banner_ = new WarningBanner(central);
    column->addWidget(banner_);
    column->addWidget(split, 1);
    setCentralWidget(central);
    warningsButton_ = new QToolButton(this);
    warningsButton_->setAutoRaise(true);
    warningsButton_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    warningsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    warningsButton_->hide();
    connect(warningsButton_, &QToolButton::clicked, banner_, &WarningBanner::reopen);
    statusBar()->addPermanentWidget(warningsButton_);
    warningsLater_.setSingleShot(true);
    connect(&warningsLater_, &QTimer::timeout, this, &Viewer::UpdateWarnings);
    chart_->installEventFilter(this);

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
    // The file is watched, and its folder: an editor that saves by renaming
    // a new file over the old one, or a link put in its place, changes what
    // the name reaches, which only the folder tells.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { OnNotice(true); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { OnNotice(false); });
    if (!options_.drawing.data.path.isEmpty()) kind_ = KindOf(options_.drawing.data.path);
    connect(&loader_, &DataLoader::progress, this, [this](std::uint64_t, int percent) {
        Notify(QStringLiteral("Leyendo datos… %1 %").arg(percent));
    });
    connect(&loader_, &DataLoader::finished, this, &Viewer::OnRead);
    connect(chart_, &qt::XeltGrafWidget::drawnAsync, this, &Viewer::OnDrawn);
    // Every edit of the look shows in the title bar as "modified".
    const auto lookChanged = [this] { setWindowModified(hasUnsavedChanges()); };
    connect(chart_, &qt::XeltGrafWidget::propertyChanged, this, lookChanged);
    connect(panel_, &PropertyPanel::edited, this, lookChanged);
    // A new look may show the data otherwise (the average asked for, say).
    const auto redrawn = [this] { warningsLater_.start(0); };
    connect(chart_, &qt::XeltGrafWidget::propertyChanged, this, redrawn);
    connect(panel_, &PropertyPanel::edited, this, redrawn);

    const QString data = options_.drawing.data.path.isEmpty() ? QStringLiteral("sin datos") : SourceName(options_.drawing.data.path);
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
    connect(saveAsAction, &QAction::triggered, this, &Viewer::chooseSaveAs);
    auto* exportAction = new QAction(QStringLiteral("&Exportar imagen…"), this);
    exportAction->setToolTip(QStringLiteral("Escribe el gráfico en un archivo PNG, SVG o PDF"));
    connect(exportAction, &QAction::triggered, this, &Viewer::chooseExport);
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

    auto* readableAction = new QAction(QStringLiteral("Media &legible"), this);
    readableAction->setCheckable(true);
    readableAction->setChecked(options_.drawing.readableAverage);
    readableAction->setToolTip(QStringLiteral("El rótulo de la media sobre un recuadro del color del fondo y huecos "
                                              "claros en su línea sobre las barras; sin ello, como lo dibuja el control"));
    connect(readableAction, &QAction::toggled, this, [this](bool on) { (void)setReadableAverage(on); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&Ver"));
    view->addAction(readableAction);
    columnsAction_ = new QAction(QStringLiteral("&Columnas…"), this);
    columnsAction_->setToolTip(QStringLiteral("Elige las columnas de la cabecera que dan el nombre y el valor"));
    columnsAction_->setEnabled(false);  // until a header offers more than two
    connect(columnsAction_, &QAction::triggered, this, &Viewer::ChooseColumns);

    auto* copyAction = new QAction(QStringLiteral("&Copiar"), this);
    copyAction->setShortcut(Key(QKeySequence::Copy, Qt::CTRL | Qt::Key_C));
    copyAction->setToolTip(QStringLiteral("Copia el gráfico al portapapeles como imagen"));
    connect(copyAction, &QAction::triggered, this, [this] { (void)copyPicture(); });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editar"));
    edit->addAction(copyAction);
    QMenu* data = menuBar()->addMenu(QStringLiteral("&Datos"));
    data->addAction(columnsAction_);

    QToolBar* tools = addToolBar(QStringLiteral("Archivo"));
    tools->setObjectName(QStringLiteral("archivo"));
    tools->addAction(saveAction);
}

QString Viewer::statusText() const { return statusBar()->currentMessage(); }

Status Viewer::setReadableAverage(bool on) {
    chart_->waitForDrawing();  // the layer is the worker's until then
    options_.drawing.readableAverage = on;
    average_->setEnabled(on);
    const Status drawn = chart_->call([](XeltGraf& c) { return c.Dibujar(); });
    if (!drawn.ok()) Notify(ControlFailure(drawn));
    return drawn;
}

QString Viewer::warningsButtonText() const { return warningsButton_->isHidden() ? QString() : warningsButton_->text(); }

QStringList WarningsForTheWindow(const QStringList& warnings, QSize chart, QSize window) {
    static const QRegularExpression use(QStringLiteral("\\buse -s ([0-9]+)x([0-9]+)"));
    static const QRegularExpression size(QStringLiteral("-s ([0-9]+)x([0-9]+)"));
    QStringList out;
    for (QString w : warnings) {
        const QRegularExpressionMatch m = use.match(w);
        if (m.hasMatch()) {
            const QSize wanted(m.captured(1).toInt(), m.captured(2).toInt());
            const QSize needed = window + (wanted - chart);
            w.replace(m.capturedStart(), m.capturedLength(),
                      QStringLiteral("agrande el gráfico a %1x%2 píxeles (la ventana a %3x%4) o dibújelo con "
                                     "«xeltgraf dibujar -s %1x%2»")
                          .arg(wanted.width())
                          .arg(wanted.height())
                          .arg(needed.width())
                          .arg(needed.height()));
        } else {
            w.replace(size, QStringLiteral("«xeltgraf dibujar -s \\1x\\2»"));
        }
        out << w;
    }
    return out;
}

void Viewer::UpdateWarnings() {
    if (chart_->busy()) {
        warningsLater_.start(50);  // the columns are the worker's until it ends
        return;
    }
    ChartFacts facts = rowFacts_;
    ReadFacts(chart_->control(), chart_->size(), facts);
    (void)chart_->call([&](XeltGraf& c) { return MeasureNames(c, chart_->canvas(), facts); });
    // Without a data file an empty chart is what was asked for.
    const QStringList warnings =
        options_.drawing.data.path.isEmpty() && facts.columns == 0
            ? QStringList()
            : WarningsForTheWindow(ChartWarnings(facts), chart_->size(), size());
    banner_->setWarnings(warnings);
    warningsButton_->setVisible(!warnings.isEmpty());
    warningsButton_->setText(warnings.size() == 1 ? QStringLiteral("1 aviso")
                                                  : QStringLiteral("%1 avisos").arg(warnings.size()));
    warningsButton_->setToolTip(warnings.join(QLatin1Char('\n')));
    warningsButton_->setAccessibleName(QStringLiteral("Avisos del gráfico: %1").arg(warningsButton_->text()));
    warningsButton_->setAccessibleDescription(warningsButton_->toolTip());
}

bool Viewer::eventFilter(QObject* watched, QEvent* event) {
    // The widget redraws for its new size itself; its facts are read once
    // that drawing is in.
    if (watched == chart_ && event->type() == QEvent::Resize) warningsLater_.start(0);
    return QMainWindow::eventFilter(watched, event);
}

void Viewer::Notify(const QString& text) {
    ++notices_;
    statusBar()->showMessage(text);
}

Status Viewer::open() {
    const int noticesBefore = notices_;
    qt::PropertyFile file;
    const bool haveFile = !propertyFile_.isEmpty() && QFileInfo::exists(propertyFile_);
    if (haveFile) XG_TRY(file.load(propertyFile_));
    if (haveFile || AnyLook(options_.drawing.look)) {
        AppearanceStore store(haveFile ? &file : nullptr, options_.drawing.look);
        const Status read = chart_->call([&](XeltGraf& c) { return c.ReadProperties(store); });
        if (!read.ok())
            return Status(read.code(), QStringLiteral("%1: no se puede aplicar el aspecto guardado: %2 (error %3)")
                                           .arg(haveFile ? propertyFile_ : QStringLiteral("línea de órdenes"),
                                                qt::DescriptionOf(read))
                                           .arg(read.number())
                                           .toStdString());
    }
    Status s = chart_->call([&](XeltGraf& c) -> Status {
        // Reading the look leaves the menu's check marks as they were: a
        // line chart read from the file would show "Gráfico de Barras"
        // checked, and choosing it would do nothing. The setter puts the
        // marks on the chart type shown, the command line's or the file's.
        XG_TRY(c.Gráfico_Barras(options_.drawing.look.bars ? ToBoolean(*options_.drawing.look.bars)
                                                           : c.Gráfico_Barras()));
        if (options_.drawing.look.title) XG_TRY(c.Título(options_.drawing.look.title->toStdString()));
        return {};
    });
    if (!s.ok()) Notify(ControlFailure(s));


    if (!options_.drawing.data.path.isEmpty()) {
        // The first reading goes straight into the control: there is no
        // picture yet to keep, and so no need of a second copy.
        CsvLayout layout;
        Status read;
        const Status drawn = chart_->call([&](XeltGraf& c) -> Status {
            Status introduced;
            std::size_t count = 0;
            rowFacts_ = {};
            read = DataLoader::ReadOnce(options_.drawing.data.path, options_.drawing.data.csv, kind_, [&](InputColumn& col) {
                ++count;
                NoteColumn(col, rowFacts_);
                if (introduced.ok()) introduced = c.Introducir(col.name, col.value, col.colour1, col.colour2);
                return Status{};
            }, layout);
            if (!read.ok()) {
                XG_TRY(c.Limpiar());
                return c.Dibujar();
            }
            XG_TRY(introduced);
            chart_->canvas().setKeepWidths(KeepTextWidthsFor(count));
            return c.Dibujar();
        });
        NoteLayout(layout);
        // A header that needs its columns chosen opens the window anyway,
        // with the choice at hand; any other failure ends the run.
        if (!read.ok() && !(layout.columnsError && columnsAction_->isEnabled())) return read;
        if (!read.ok())
            Notify(QStringLiteral("%1 (elija las columnas en Datos → Columnas…)").arg(qt::DescriptionOf(read)));
        else if (!drawn.ok())
            Notify(ControlFailure(drawn));
        else
            UpdateWarnings();
        FollowDataFile();
    } else {
        const Status drawn = chart_->call([](XeltGraf& c) { return c.Dibujar(); });
        if (!drawn.ok()) Notify(ControlFailure(drawn));
        else UpdateWarnings();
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
    resize(size() + (options_.drawing.size - chart_->size()));
}

Status Viewer::save() {
    if (propertyFile_.isEmpty()) return SaveAsChosen();
    return saveAs(propertyFile_);
}

void Viewer::chooseSaveAs() { (void)SaveAsChosen(); }

Status Viewer::SaveAsChosen() {
    QString filter = QStringLiteral("Propiedades (*.json)");
    const QString path = dialogs_.fileToWrite(this, QStringLiteral("Guardar las propiedades"), propertyFile_,
                                              {filter, QStringLiteral("Todos (*)")}, filter);
    if (path.isEmpty()) return {};
    // The data file is refused before any question: a "replace?" would
    // read as if an old settings file were at stake.
    if (!MayWrite(path, false, QStringLiteral("No se ha guardado")))
        return Status(ErrorCode::ErrorDeArchivo, Refusal(path, false).toStdString());
    if (!MayReplace(path)) return {};
    return saveAs(path);
}

Status Viewer::saveAs(const QString& path) {
    if (const QString refused = Refusal(path, false); !refused.isEmpty()) {
        Notify(QStringLiteral("No se ha guardado: %1").arg(refused));
        return Status(ErrorCode::ErrorDeArchivo, refused.toStdString());
    }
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
    if (const QString refused = Refusal(path, true); !refused.isEmpty()) {
        Notify(QStringLiteral("No se ha exportado: %1").arg(refused));
        return Status(ErrorCode::ErrorDeArchivo, refused.toStdString());
    }
    chart_->waitForDrawing();
    const Status s = ExportPicture(*chart_, path, format, options_.drawing.readableAverage);
    Notify(s.ok() ? QStringLiteral("Imagen exportada a %1").arg(path)
                  : QStringLiteral("No se ha exportado: %1").arg(qt::DescriptionOf(s)));
    return s;
}

Status Viewer::copyPicture() {
    chart_->waitForDrawing();
    const Status s = CopyPicture(*chart_, options_.drawing.readableAverage);
    Notify(s.ok() ? QStringLiteral("Gráfico copiado al portapapeles")
                  : QStringLiteral("No se ha copiado: %1").arg(qt::DescriptionOf(s)));
    return s;
}

Status Viewer::printPicture(QPrinter& printer) {
    chart_->waitForDrawing();
    const Status s = PrintPicture(*chart_, printer, options_.drawing.readableAverage);
    Notify(s.ok() ? QStringLiteral("Gráfico enviado a la impresora")
                  : QStringLiteral("No se ha impreso: %1").arg(qt::DescriptionOf(s)));
    return s;
}

void Viewer::chooseExport() {
    const QString png = QStringLiteral("Imagen PNG (*.png)"), svg = QStringLiteral("Dibujo SVG (*.svg)"),
                  pdf = QStringLiteral("Documento PDF (*.pdf)");
    QString filter = png;
    const QString suggested = options_.drawing.data.path.isEmpty() || options_.drawing.data.path == QLatin1String("-")
                                  ? QStringLiteral("grafico.png")
                                  : QFileInfo(options_.drawing.data.path).completeBaseName() + QStringLiteral(".png");
    const QString named =
        dialogs_.fileToWrite(this, QStringLiteral("Exportar imagen"), suggested, {png, svg, pdf}, filter);
    if (named.isEmpty()) return;
    // The name that will be written is decided first, and it is the one
    // checked and asked about.
    const ExportTarget target =
        DecideExportTarget(named, filter == svg ? OutputFormat::Svg : filter == pdf ? OutputFormat::Pdf : OutputFormat::Png);
    if (!target.error.isEmpty()) {
        Notify(QStringLiteral("No se ha exportado: %1").arg(target.error));
        dialogs_.refuse(this, target.error);
        return;
    }
    if (!MayWrite(target.path, true, QStringLiteral("No se ha exportado")) || !MayReplace(target.path)) return;
    (void)exportPicture(target.path, target.format);
}

QString Viewer::Refusal(const QString& path, bool lookToo) const {
    if (QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/'))) return FolderRefusal(path);
    const std::pair<const QString*, const char*> used[] = {{&options_.drawing.data.path, "los datos"},
                                                           {&propertyFile_, "el archivo de propiedades"}};
    for (const auto& [file, what] : used) {
        if (file == &propertyFile_ && !lookToo) continue;
        if (!file->isEmpty() && SameFile(*file, path))
            return QStringLiteral("«%1» es el mismo archivo que %2 («%3»): no se sobrescribe; elija otro nombre")
                .arg(path, QLatin1String(what), *file);
    }
    return {};
}

bool Viewer::MayWrite(const QString& path, bool lookToo, const QString& notDone) {
    const QString refused = Refusal(path, lookToo);
    if (refused.isEmpty()) return true;
    Notify(QStringLiteral("%1: %2").arg(notDone, refused));
    dialogs_.refuse(this, refused);
    return false;
}

bool Viewer::MayReplace(const QString& path) { return !QFileInfo::exists(path) || dialogs_.replace(this, path); }

void Viewer::ChoosePrinter() {
    QPrinter printer(QPrinter::HighResolution);
    const QString proposed = ProposedPrintFile(options_.drawing.data.path, QDir::homePath());
    // The job's name, and what a PDF file is named after: the data's name,
    // not the window's title.
    printer.setDocName(QFileInfo(proposed).completeBaseName());
    // Without a printer a PDF file is the only choice: it goes beside the data.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) printer.setOutputFileName(proposed);
    // The page takes the chart's shape by default.
    if (chart_->width() > chart_->height()) printer.setPageOrientation(QPageLayout::Landscape);
    if (!dialogs_.print(this, printer, proposed)) return;
    (void)printPicture(printer);
}

namespace {

// Limpiar, the columns, Dibujar: the columns replaced by those of `data`,
// what the rows say for the warnings noted in `noted`. When the file moved
// under the second reading, the control is left empty and undrawn (the
// last picture stays on screen) and `changed` is set.
Status Replace(XeltGraf& c, const LoadedData& data, bool& changed, ChartFacts& noted) {
    XG_TRY(c.Limpiar());
    noted = {};
    const Status fed = data.feed(
        [&](InputColumn& col) {
            NoteColumn(col, noted);
            return c.Introducir(col.name, col.value, col.colour1, col.colour2);
        },
        changed);
    if (changed) {
        (void)c.Limpiar();
        return fed;
    }
    XG_TRY(fed);
    const Status drawn = c.Dibujar();
    // Without a column the control draws its title and axis and then fails
    // dividing the plot among none. A data file emptied while it is shown is
    // no failure of the viewer's: the picture is complete, and the warnings
    // say there is no data, as `dibujar` says.
    if (drawn.code() == ErrorCode::DivisionPorCero && c.Columnas() != nullptr && c.Columnas()->Count() == 0)
        return {};
    return drawn;
}

}  // namespace

Status Viewer::Apply(const Status& read, const std::shared_ptr<const LoadedData>& data) {
    if (!read.ok()) {
        Notify(qt::DescriptionOf(read));
        emit dataReloaded(false);
        return read;
    }
    chart_->waitForDrawing();  // the canvas is the worker's until then
    waiting_.invalidate();
    if (reload_.isActive()) waiting_.start();  // a later change is on its way
    chart_->canvas().setKeepWidths(KeepTextWidthsFor(data->columnCount()));
    bool changed = false;
    if (const Status drawn = chart_->call([&](XeltGraf& c) { return Replace(c, *data, changed, rowFacts_); }); !drawn.ok()) {
        Notify(changed ? qt::DescriptionOf(drawn) : ControlFailure(drawn));
        emit dataReloaded(false);
        return drawn;
    }
    Notify(QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(data->columnCount()));
    UpdateWarnings();
    emit dataReloaded(true);
    return {};
}

Status Viewer::reloadData() {
    if (options_.drawing.data.path.isEmpty()) return {};
    loader_.cancel();  // an older read must not land after this one
    std::shared_ptr<const LoadedData> data;
    CsvLayout layout;
    const Status read = DataLoader::Read(options_.drawing.data.path, options_.drawing.data.csv, kind_, {}, data, layout);
    NoteLayout(layout);
    return Apply(read, data);
}

void Viewer::startReload() {
    if (options_.drawing.data.path.isEmpty()) return;
    readAgain_ = false;
    (void)loader_.start(options_.drawing.data.path, options_.drawing.data.csv, kind_);
}

void Viewer::FollowDataFile() {
    if (kind_ != DataKind::File) return;  // a stream is read once
    watcher_.addPath(QFileInfo(options_.drawing.data.path).absolutePath());
    Rewatch();
}

namespace {

// What `path` reaches now, links followed.
template <class Id>
Id Identify(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {true, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace

// The watch of a path is on the file the path reached when it was made: a
// link's target. It is made again whenever the name reaches another file,
// so that the viewer follows the name the user gave, and no longer a file
// that was once behind it.
void Viewer::Rewatch() {
    const QString path = QFileInfo(options_.drawing.data.path).absoluteFilePath();
    if (watcher_.files().contains(path)) watcher_.removePath(path);
    watched_ = Identify<FileId>(path);
    if (watched_.exists) watcher_.addPath(path);
}

void Viewer::OnNotice(bool fileItself) {
    const QString path = QFileInfo(options_.drawing.data.path).absoluteFilePath();
    if (Identify<FileId>(path) != watched_) {
        // Renamed over, replaced by a link or a link's target replaced,
        // removed: whatever the name reaches now is the data.
        Rewatch();
        NoteChange();
    } else if (fileItself) {
        NoteChange();
    }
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
    const QString path = QFileInfo(options_.drawing.data.path).absoluteFilePath();
    if (!QFileInfo::exists(path)) return;  // gone for now; the folder says when it is back
    if (Identify<FileId>(path) != watched_) Rewatch();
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

void Viewer::OnRead(std::uint64_t, const Status& status, const std::shared_ptr<const LoadedData>& data,
                    const CsvLayout& layout) {
    NoteLayout(layout);
    if (!status.ok()) {
        (void)Apply(status, data);
    } else {
        // Handed over and drawn on the widget's worker; OnDrawn tells.
        waiting_.invalidate();
        if (reload_.isActive()) waiting_.start();
        drawingColumns_ = data->columnCount();
        const bool keep = KeepTextWidthsFor(data->columnCount());
        auto changed = std::make_shared<bool>(false);
        changedWhileRead_ = changed;
        auto noted = std::make_shared<ChartFacts>();
        notedWhileRead_ = noted;
        chart_->callAsync([keep, data, changed, noted](XeltGraf& c, qt::PainterCanvas& canvas) {
            canvas.setKeepWidths(keep);  // the job's own canvas
            return Replace(c, *data, *changed, *noted);
        });
    }
    if (readAgain_) startReload();
}

void Viewer::OnDrawn(const Status& drawn) {
    if (notedWhileRead_) rowFacts_ = *std::exchange(notedWhileRead_, nullptr);
    if (changedWhileRead_ && *changedWhileRead_) {
        // Rewritten in place between the check and the drawing: the newer
        // bytes are read at once, and only they are reported.
        changedWhileRead_.reset();
        Notify(QStringLiteral("%1; se lee de nuevo").arg(qt::DescriptionOf(drawn)));
        startReload();
        return;
    }
    if (!drawn.ok()) {
        Notify(ControlFailure(drawn));
        emit dataReloaded(false);
        return;
    }
    Notify(QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(drawingColumns_));
    UpdateWarnings();
    emit dataReloaded(true);
}

void Viewer::NoteLayout(const CsvLayout& layout) {
    // Only a read that got as far as the first line says anything of it.
    if (layout.reached) layout_ = layout;
    columnsAction_->setEnabled(layout_.header && layout_.fields > 2);
}

QStringList Viewer::dataTitles() const {
    QStringList titles;
    for (const std::string& t : layout_.titles) titles << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).trimmed();
    return titles;
}

void Viewer::chooseColumns(const ColumnChoice& choice) {
    options_.drawing.data.csv.columns = choice;
    Notify(QStringLiteral("Columnas: %1").arg(Shown(ColumnChoiceText(choice))));
    startReload();
}

void Viewer::ChooseColumns() {
    const QStringList titles = dataTitles();
    if (titles.isEmpty()) return;
    ColumnChoice current;
    if (options_.drawing.data.csv.columns) {
        current = *options_.drawing.data.csv.columns;
    } else {
        current.name.number = 1;
        current.value.number = 2;
    }
    if (const std::optional<ColumnChoice> chosen = columnPrompt_(this, titles, current)) chooseColumns(*chosen);
}

int RunVer(const Options& options, QString& message) {
    Viewer viewer(options);
    if (Status s = viewer.open(); !s.ok()) {
        message = qt::DescriptionOf(s);
        return kExitInputError;
    }
    viewer.show();
    return QApplication::exec();
}

}  // namespace xelt::tools
