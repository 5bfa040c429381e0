// The viewer window: chart and panel side by side in a splitter, a menu
// and tool bar with "Guardar", the status bar, and the data file watcher.
#include "tools/viewer.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "qt/property_file.h"
#include "tools/appearance_store.h"
#include "tools/csv_input.h"

namespace xelt::tools {

namespace {

QString Text(const Status& s) {
    const std::string_view d = s.description();
    return QString::fromUtf8(d.data(), static_cast<qsizetype>(d.size()));
}

QString ControlFailure(const Status& s) {
    return QStringLiteral("el control falló: %1 (error %2)").arg(Text(s)).arg(s.number());
}

bool AnyLook(const Appearance& a) {
    return a.bars || a.average || a.background || a.text || a.bar1 || a.bar2 || a.averageColour || a.fontName ||
           a.fontSize;
}

}  // namespace

Viewer::Viewer(const Options& options, QWidget* parent)
    : QMainWindow(parent), options_(options), propertyFile_(options.propertyFile) {
    auto* split = new QSplitter(this);
    chart_ = new qt::XeltGrafWidget(split);
    panel_ = new PropertyPanel(*chart_, split);
    split->addWidget(chart_);
    split->addWidget(panel_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setChildrenCollapsible(false);
    panel_->setMinimumWidth(340);
    setCentralWidget(split);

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
    auto* quitAction = new QAction(QStringLiteral("&Salir"), this);
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    file->addAction(saveAction);
    file->addAction(saveAsAction);
    file->addSeparator();
    file->addAction(quitAction);
    QToolBar* tools = addToolBar(QStringLiteral("Archivo"));
    tools->setObjectName(QStringLiteral("archivo"));
    tools->addAction(saveAction);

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
        QTimer::singleShot(0, panel_, &PropertyPanel::refresh);
        return chosen ? chosen->data().toInt() : -1;
    });

    reload_.setSingleShot(true);
    reload_.setInterval(100);
    connect(&reload_, &QTimer::timeout, this, &Viewer::OnDataChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reload_.start(); });
    // An editor that saves by renaming a new file over the old one makes the
    // watched file vanish; its folder tells when it is back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        const QString path = QFileInfo(options_.input).absoluteFilePath();
        if (!watcher_.files().contains(path) && QFileInfo::exists(path)) reload_.start();
    });

    const QString data = options_.input.isEmpty() ? QStringLiteral("sin datos") : SourceName(options_.input);
    setWindowTitle(QStringLiteral("XeltGráficos: %1").arg(data));
    statusBar()->showMessage(QStringLiteral("Listo"));
}

QString Viewer::statusText() const { return statusBar()->currentMessage(); }

void Viewer::Notify(const QString& text) { statusBar()->showMessage(text); }

Status Viewer::open() {
    qt::PropertyFile file;
    const bool haveFile = !propertyFile_.isEmpty() && QFileInfo::exists(propertyFile_);
    if (haveFile) XG_TRY(file.load(propertyFile_));
    if (haveFile || AnyLook(options_.look)) {
        AppearanceStore store(haveFile ? &file : nullptr, options_.look);
        const Status read = chart_->call([&](XeltGraf& c) { return c.ReadProperties(store); });
        if (!read.ok())
            return Status(read.code(), QStringLiteral("%1: no se puede aplicar el aspecto guardado: %2 (error %3)")
                                           .arg(haveFile ? propertyFile_ : QStringLiteral("línea de órdenes"),
                                                Text(read))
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
        const Status drawn = chart_->call([&](XeltGraf& c) -> Status {
            XG_TRY(c.Limpiar());
            for (const InputColumn& col : columns) XG_TRY(c.Introducir(col.name, col.value, col.colour1, col.colour2));
            return c.Dibujar();
        });
        if (!drawn.ok()) Notify(ControlFailure(drawn));
        FollowDataFile();
    } else {
        const Status drawn = chart_->call([](XeltGraf& c) { return c.Dibujar(); });
        if (!drawn.ok()) Notify(ControlFailure(drawn));
    }
    if (statusText() == QStringLiteral("Listo")) {
        if (haveFile)
            Notify(QStringLiteral("Aspecto leído de %1").arg(propertyFile_));
        else if (!propertyFile_.isEmpty())
            Notify(QStringLiteral("%1 no existe aún: «Guardar» lo creará").arg(propertyFile_));
    }
    panel_->refresh();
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
        Notify(QStringLiteral("No se ha guardado: %1").arg(Text(s)));
        return s;
    }
    propertyFile_ = path;
    Notify(QStringLiteral("Propiedades guardadas en %1").arg(path));
    return {};
}

Status Viewer::reloadData() {
    if (options_.input.isEmpty()) return {};
    std::vector<InputColumn> columns;
    if (Status s = ReadColumns(options_.input, columns, options_.csv); !s.ok()) {
        Notify(Text(s));
        emit dataReloaded(false);
        return s;
    }
    const Status drawn = chart_->call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Limpiar());
        for (const InputColumn& col : columns) XG_TRY(c.Introducir(col.name, col.value, col.colour1, col.colour2));
        return c.Dibujar();
    });
    if (!drawn.ok()) {
        Notify(ControlFailure(drawn));
        emit dataReloaded(false);
        return drawn;
    }
    Notify(QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(columns.size()));
    emit dataReloaded(true);
    return {};
}

void Viewer::FollowDataFile() {
    if (options_.input == QLatin1String("-")) return;  // standard input is read once
    const QFileInfo info(options_.input);
    watcher_.addPath(info.absoluteFilePath());
    watcher_.addPath(info.absolutePath());
}

void Viewer::OnDataChanged() {
    const QString path = QFileInfo(options_.input).absoluteFilePath();
    if (!QFileInfo::exists(path)) return;  // gone for now; the folder says when it is back
    if (!watcher_.files().contains(path)) watcher_.addPath(path);
    (void)reloadData();
}

int RunVer(const Options& options, QString& message) {
    Viewer viewer(options);
    if (Status s = viewer.open(); !s.ok()) {
        message = Text(s);
        return kErrorDeEntrada;
    }
    viewer.show();
    return QApplication::exec();
}

}  // namespace xelt::tools
