// How a Qt Quick application shows XeltGraf: a QGuiApplication (no
// QApplication), the QML module's folder on the engine's import path, and
// main.qml, whose chart follows a ListModel that the window's controls edit.
//
//   qml_embed                      opens the window
//   qml_embed --captura out.png    shows the first frame, saves it, exits
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();

    QQmlApplicationEngine engine;
    // The module installed under a prefix of our own; under /usr it is in
    // Qt's own QML folder, which the engine searches anyway.
    engine.addImportPath(QStringLiteral(XELT_QML_IMPORT_DIR));
    engine.load(QUrl(QStringLiteral("qrc:/qml_embed/main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window == nullptr) return 1;

    const qsizetype capture = args.indexOf(QStringLiteral("--captura"));
    if (capture >= 0) {
        if (capture + 1 >= args.size()) {
            std::fputs("qml_embed: --captura needs a file name\n", stderr);
            return 2;
        }
        // The first frame: the chart's declared look and data.
        const QImage frame = window->grabWindow();
        window->close();
        if (!frame.save(args[capture + 1])) {
            std::fprintf(stderr, "qml_embed: cannot write %s\n", qPrintable(args[capture + 1]));
            return 1;
        }
        return 0;
    }
    return QGuiApplication::exec();
}
