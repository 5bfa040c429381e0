// The main of the Qt test executables: a QApplication on the offscreen
// platform (also when test discovery runs without the tests' environment),
// with DejaVu Sans 9 pt as the application font so that text metrics are
// the same on every machine. An executable built with XELT_TEST_LOCALE runs
// in that locale, whatever the environment says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef XELT_TEST_LOCALE
    qputenv("LC_ALL", XELT_TEST_LOCALE);
#endif
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
