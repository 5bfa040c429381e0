// The readable average line of the tools against the control's own look
// (--media-exacta): the label stays legible over dark bars on a halo of the
// background colour, the dotted line gets light gaps over the bars, and
// no other pixel of the picture changes. In the viewer, Ver → Media legible
// switches between the two and its exports follow.
#include <algorithm>
#include <vector>

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/tools/run_tool.h"
#include "tools/ver/viewer.h"

namespace xelt::tools::test {
namespace {

// Solid navy bars, green outlines and texts, a white background: the
// only black pixels are the average line's dots and its label.
const QStringList kLook = {"-m", "--color-fondo", "#FFFFFF", "--color-texto", "#00C000", "--color-barra1", "#000080",
                           "--color-barra2", "#000080"};

bool Black(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
bool Navy(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) > 90; }

// The rows of the dotted line (two at twice the pixels): where black and
// non-black alternate most.
struct Rows {
    int top = -1, bottom = -1;
    bool has(int y) const { return y >= top && y <= bottom; }
};
Rows LineRows(const QImage& image) {
    std::vector<int> counts(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            counts[static_cast<std::size_t>(y)] += Black(image.pixel(x, y)) != Black(image.pixel(x - 1, y)) ? 1 : 0;
    const int best = *std::max_element(counts.begin(), counts.end());
    Rows rows;
    for (int y = 0; y < image.height(); ++y) {
        if (counts[static_cast<std::size_t>(y)] * 2 < best) continue;
        if (rows.top < 0) rows.top = y;
        rows.bottom = y;
    }
    return rows;
}

// The label's pixels: black, off the line.
QRect LabelBox(const QImage& image, Rows line) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!line.has(y) && Black(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Label pixels with a navy bar pixel beside them, where they cannot be read.
int LabelPixelsTouchingNavy(const QImage& image, Rows line, const QRect& box) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (line.has(y) || !Black(image.pixel(x, y))) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy) && Navy(image.pixel(x + dx, y + dy))) touches = true;
            n += touches ? 1 : 0;
        }
    return n;
}

class ReadableAverageTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QImage Draw(const QString& name, const QStringList& extra) {
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", Path(name)} + kLook + extra + QStringList{Example("ventas.csv")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QImage(Path(name)).convertToFormat(QImage::Format_RGB32);
    }
    QTemporaryDir dir_;
};

TEST_F(ReadableAverageTest, TheLabelReadsOverDarkBarsAndNothingElseChanges) {
    struct Row {
        const char* what;
        QStringList options;
        bool exactPixels;  // aliased: every pixel of text and halo is its colour
    };
    const Row rows[] = {
        {"classic", {"--sin-suavizado"}, true},
        {"smooth", {}, false},
        {"smooth at twice the pixels", {"--escala", "2"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QImage exact = Draw("exacta.png", row.options + QStringList{"--media-exacta"});
        const QImage readable = Draw("legible.png", row.options);
        ASSERT_EQ(exact.size(), readable.size());
        const Rows line = LineRows(exact);
        ASSERT_GT(line.top, 0);
        ASSERT_LE(line.bottom - line.top, 1);
        EXPECT_EQ(LineRows(readable).top, line.top);
        const QRect label = LabelBox(exact, line);
        ASSERT_FALSE(label.isEmpty());
        ASSERT_LT(label.height(), 40 * readable.width() / 579);
        ASSERT_LT(label.bottom(), line.top);

        // The control's own look is the unreadable one on this data.
        EXPECT_GT(LabelPixelsTouchingNavy(exact, line, label), 20);
        if (row.exactPixels) {
            EXPECT_EQ(LabelPixelsTouchingNavy(readable, line, label), 0);
        }
        // Only the label with its halo and the line differ; where a pixel
        // differs it took the background's colour (or its blend).
        int changed = 0, barsOnTheLine = 0;
        // One pixel of halo, at the picture's scale, and the smoothed edges
        // of the glyphs beyond the label's black pixels.
        const int margin = 3 * readable.width() / 579;
        const QRect halo = label.adjusted(-margin, -margin, margin, margin);
        for (int y = 0; y < exact.height(); ++y)
            for (int x = 0; x < exact.width(); ++x) {
                const QRgb before = exact.pixel(x, y), after = readable.pixel(x, y);
                if (line.has(y) && Navy(after)) ++barsOnTheLine;
                if (before == after) continue;
                ++changed;
                ASSERT_TRUE(line.has(y) || halo.contains(x, y)) << x << "," << y;
                if (row.exactPixels) {
                    ASSERT_EQ(after, qRgb(255, 255, 255)) << x << "," << y;
                }
                ASSERT_GE(qGray(after), qGray(before)) << x << "," << y;
            }
        EXPECT_GT(changed, 100);
        // The dotted line's gaps over the bars are light now.
        if (row.exactPixels) {
            EXPECT_EQ(barsOnTheLine, 0);
        }
    }
}

TEST_F(ReadableAverageTest, TheLabelIsOneTextInVectorFormats) {
    for (const char* name : {"g.svg", "g.pdf"}) {
        SCOPED_TRACE(name);
        const ToolRun r = RunTool({"dibujar", "-m", "-o", Path(name), Example("ventas.csv")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QString text = QString::fromUtf8(ReadFile(Path(name)));
        if (QByteArray(name).endsWith("pdf")) {
            QProcess p;
            p.start("pdftotext", {Path(name), "-"});
            ASSERT_TRUE(p.waitForFinished(30000));
            text = QString::fromUtf8(p.readAllStandardOutput());
        }
        EXPECT_EQ(text.count("Media: "), 1) << text.toStdString();
    }
}

TEST_F(ReadableAverageTest, TheViewerSwitchesBetweenTheTwoAndItsExportsFollow) {
    const QString props = Path("aspecto.json");
    ASSERT_EQ(RunTool({"dibujar", "-o", Path("x.png"), Example("ventas.csv")}).exitCode, 0);
    Options o;
    o.command = Command::Ver;
    o.drawing.data.path = Example("ventas.csv");
    o.drawing.look.average = true;
    o.drawing.smooth = false;
    Viewer viewer(o);
    ASSERT_TRUE(viewer.open().ok());
    QAction* readable = nullptr;
    for (QAction* a : viewer.findChildren<QAction*>())
        if (a->text() == "Media &legible") readable = a;
    ASSERT_NE(readable, nullptr);
    EXPECT_TRUE(readable->isChecked());
    const QImage on = viewer.chart().picture().copy();
    ASSERT_TRUE(viewer.exportPicture(Path("on.png"), OutputFormat::Png).ok());

    readable->trigger();
    EXPECT_FALSE(viewer.readableAverage());
    const QImage off = viewer.chart().picture().copy();
    ASSERT_TRUE(viewer.exportPicture(Path("off.png"), OutputFormat::Png).ok());
    EXPECT_NE(on, off);
    // The exports are the pictures shown.
    EXPECT_EQ(QImage(Path("on.png")).convertToFormat(QImage::Format_RGB32), on.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(Path("off.png")).convertToFormat(QImage::Format_RGB32), off.convertToFormat(QImage::Format_RGB32));

    // Started with --media-exacta, the viewer shows the same as switched off.
    o.drawing.readableAverage = false;
    Viewer exact(o);
    ASSERT_TRUE(exact.open().ok());
    EXPECT_EQ(exact.chart().picture(), off);
}

}  // namespace
}  // namespace xelt::tools::test
