// The main of the Qt Quick test executables: a QGuiApplication, never a
// QApplication (what a Qt Quick program has), on the offscreen platform
// with Qt Quick's software renderer, so that a grabbed window holds exactly
// what the items drew on every machine, and DejaVu Sans 9 pt as the
// application font so that text metrics are the same everywhere. An
// executable built with XELT_TEST_SCALE_FACTOR runs at that pixel ratio.
// The module is imported as an application imports it, through its plugin;
// in a static build its types come from the library the tests link.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>

#ifdef XELT_STATIC_QUICK
void qml_register_types_XeltGraficos();
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef XELT_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", XELT_TEST_SCALE_FACTOR);
#endif
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
#ifdef XELT_STATIC_QUICK
    // A static build: the types are those of the library linked here, not
    // of the plugin's own copy, which the engine then leaves unloaded.
    qml_register_types_XeltGraficos();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
