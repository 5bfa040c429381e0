// Runs the real xeltgraf binary as a user would, without any display, and
// small helpers to look at what it wrote.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace xelt::tools::test {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display, no platform chosen: the tool must choose its own. The C
// locale's separators keep the axis labels predictable. `variables`
// ("NAME=value") are set on top.
inline ToolRun RunTool(const QStringList& args, const QByteArray& input = {}, const QStringList& variables = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString& v : variables) env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(XELTGRAF_BIN), args);
    EXPECT_TRUE(p.waitForStarted());
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pixels pass the test.
template <class Test>
int CountPixels(const QImage& image, Test&& test) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) n += test(QColor(rgb.pixel(x, y))) ? 1 : 0;
    return n;
}

// The blends of the example's columns: the default dark blue to black, the
// greens of "Junio" and the reds of "Agosto".
inline bool Navy(const QColor& c) { return c.blue() > 40 && c.red() < 30 && c.green() < 30; }
inline bool OwnGreen(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20 && c.green() < 250; }
inline bool OwnRed(const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 40; }

// Filled bars cover thousands of pixels; a line chart's line and dots far
// fewer.
inline bool HasBars(const QImage& image) { return CountPixels(image, Navy) > 5000; }

inline QString Example(const char* name) { return QStringLiteral(XELT_EXAMPLES_DIR "/") + QLatin1String(name); }

// The real-shaped data files of tests/tools/data: a stock export, a ';'
// sheet with a title row, Debian's release table, aligned columns.
inline QString Fixture(const char* name) { return QStringLiteral(XELT_TEST_DATA_DIR "/") + QLatin1String(name); }

}  // namespace xelt::tools::test
