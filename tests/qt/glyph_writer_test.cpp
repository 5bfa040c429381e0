// The glyph writer against QPainter::drawGlyphRun, pixel for pixel: fonts,
// styles and sizes, fractional positions, glyphs partly off the image,
// inks over backgrounds, both antialiasing modes, pixel ratios 1 and 2; and
// the runs and painter states it must leave to Qt.
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "qt/detail/glyph_writer.h"
#include "qt/detail/surface.h"

namespace xelt::qt::detail {
namespace {

// Draws one glyph run on equal images, by QPainter and by GlyphWriter, and compares the stored
// pixels. MakeRun turns text into a TestRun, DrawByQt and Write draw it with the same ink and
// smoothing, and FirstDifference reports where the results part. The writer may decline a run by
// returning false, so the tests also check which runs it takes and that a declined one leaves the
// image as it was. One parameterized test sweeps fonts, colours and origins for each Mode; the
// rest cover translucent backgrounds, positions off the grid, painter states and strokes waiting
// in a Surface.
struct TestRun {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

QFont FontOf(const char* family, double points, bool bold, bool italic, bool antialiased) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // As the canvas builds its fonts.
    f.setStyleStrategy(antialiased ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias)
                                   : QFont::NoAntialias);
    return f;
}

// The text's glyphs at their advances plus `spacing`, from `start`, on Qt's
// 1/64 of a pixel as the shaper gives them.
TestRun MakeRun(const QFont& font, int ratio, const QString& text, double start, double spacing) {
    // Nothing is drawn here: the image only gives the font a device whose resolution turns points
    // into pixels. The resulting pixel size is logical, so callers multiply it by the ratio to get
    // device pixels.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDevicePixelRatio(ratio);
    TestRun r;
    r.font = QRawFont::fromFont(QFont(font, &device));
    // A plain character to glyph lookup without kerning or ligatures, so positions come from the
    // advances alone and both drawings get the same ones.
    r.glyphs = r.font.glyphIndexesForString(text);
    const QList<QPointF> advances = r.font.advancesForGlyphIndexes(r.glyphs);
    double x = start;
    for (qsizetype i = 0; i < r.glyphs.size(); ++i) {
        // Only the stored position is rounded; x keeps its full value, so rounding errors don't
        // add up along the run. With start 0.375, an advance of 7 and spacing 0.2, x is 7.575, or
        // 484.8 sixty-fourths, stored as 485/64 = 7.578125.
        r.positions.push_back(QPointF(std::round(x * 64) / 64, 0));
        x += advances[i].x() + spacing;
    }
    return r;
}

void Prepare(QPainter& p, const QColor& ink, bool antialiased) {
    p.setRenderHint(QPainter::TextAntialiasing, antialiased);
    p.setPen(ink);
}

void DrawByQt(QImage& image, const TestRun& run, QPointF at, const QColor& ink, bool antialiased) {
    QPainter p(&image);
    Prepare(p, ink, antialiased);
    QGlyphRun g;
    g.setRawFont(run.font);
    g.setGlyphIndexes(run.glyphs);
    g.setPositions(run.positions);
    p.drawGlyphRun(at, g);
}

// Returns whether the writer took the run. Only the glyph count is passed with the two raw
// pointers, so the run's positions must be at least as many as its glyphs.
bool Write(QImage& image, const TestRun& run, QPointF at, const QColor& ink, bool antialiased) {
    QPainter p(&image);  // detaches the image, as the canvas's painter does
    Prepare(p, ink, antialiased);
    GlyphWriter writer(image);
    return writer.Write(run.font, run.glyphs.constData(), run.positions.constData(),
                        static_cast<int>(run.glyphs.size()), at, ink.rgba(), antialiased);
}

// The first differing pixel, as stored (premultiplied ones too), or ""
// when the images are the same.
std::string FirstDifference(const QImage& a, const QImage& b) {
    // Must come before the loops, which use a's width and height to read both images.
    if (a.size() != b.size() || a.format() != b.format()) return "another size or format";
    for (int y = 0; y < a.height(); ++y) {
        // Reads four bytes a pixel, so this holds only for 32-bit formats like those used here.
        // Whole words are compared, including the top byte that RGB32 doesn't show.
        const auto* p = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x])
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): Qt " + std::to_string(p[x]) +
                       ", writer " + std::to_string(q[x]);
    }
    return {};
}

struct Mode {
    QImage::Format format;
    bool antialiased;
    int ratio;
};

// Also serves as the test name suffix, which GoogleTest wants unique and made of letters, digits
// or underscores: RGB32, smooth, ratio 2 gives "RGB32SmoothRatio2". A format other than the first
// two is called "Premultiplied", so a new one needs its own branch.
std::string Name(const Mode& m) {
    const char* format = m.format == QImage::Format_RGB32    ? "RGB32"
                         : m.format == QImage::Format_ARGB32 ? "ARGB32"
                                                             : "Premultiplied";
    return std::string(format) + (m.antialiased ? "Smooth" : "Aliased") + "Ratio" + std::to_string(m.ratio);
}

// Named in failures and in ctest's list, not shown as raw bytes.
void PrintTo(const Mode& m, std::ostream* out) { *out << Name(m); }

class GlyphWriterMatchesQt : public ::testing::TestWithParam<Mode> {
protected:
    // Runs once per mode, so no mode depends on masks left by an earlier one. It isn't repeated
    // inside the test's loops.
    void SetUp() override { GlyphWriter::ForgetMasks(); }
};

TEST_P(GlyphWriterMatchesQt, PixelForPixel) {
    const Mode mode = GetParam();
    struct Face {
        const char* family;
        bool bold, italic;
    };
    const Face faces[] = {
        {"DejaVu Sans", false, false}, {"DejaVu Serif", true, false},
        {"DejaVu Sans Mono", false, true}, {"DejaVu Sans", true, true},
    };
    // At 96 dots per inch, 30 points are 40 pixels: under the limit of 64 at ratio 1, but 80 at
    // ratio 2. 14 points stay under it at both ratios.
    const double sizes[] = {1, 5, 9, 14, 30};  // points; 30 at ratio 2 is Qt's to draw
    struct Colours {
        QColor ink, background;
    };
    // All backgrounds are opaque. On a translucent one the writer declines ARGB32, and the check
    // on took below would fail for those modes.
    const Colours colours[] = {
        {QColor(0, 0, 0), QColor(255, 255, 255)},
        {QColor(255, 255, 255), QColor(0, 0, 0)},
        {QColor(200, 30, 90), QColor(90, 200, 40)},
        {QColor(10, 120, 250), QColor(128, 128, 128)},
    };
    // Logical; the image is 120 x 80 logical pixels. Some runs start left
    // of it, run off its right or bottom edge, or sit above its top.
    const QPointF origins[] = {{3, 20}, {-7, 6}, {60, 79}, {2, 0.5}, {10, 40.296875}};
    const QString text = QStringLiteral("Cg1Wy7 Ventas%|");
    int written = 0;
    for (const Face& face : faces)
        for (const double points : sizes)
            for (std::size_t c = 0; c < std::size(colours); ++c)
                for (const QPointF at : origins) {
                    const QFont font = FontOf(face.family, points, face.bold, face.italic, mode.antialiased);
                    // A quarter, three eighths... of a pixel in, then
                    // fractional advances.
                    const TestRun run = MakeRun(font, mode.ratio, text, 0.375 * static_cast<double>(c), 0.2);
                    // The size is in device pixels while drawing uses logical ones: at ratio 2 the
                    // image is 240 x 160 and the origin (60, 79) falls on device pixel (120, 158).
                    QImage expected(120 * mode.ratio, 80 * mode.ratio, mode.format);
                    expected.setDevicePixelRatio(mode.ratio);
                    expected.fill(colours[c].background);
                    // Deep copies taken before anything is drawn, so that expected, actual and
                    // before start equal and share no pixels.
                    QImage actual = expected.copy();
                    const QImage before = expected.copy();
                    DrawByQt(expected, run, at, colours[c].ink, mode.antialiased);
                    const bool took = Write(actual, run, at, colours[c].ink, mode.antialiased);
                    const std::string where = std::string(face.family) + (face.bold ? " bold" : "") +
                                              (face.italic ? " italic" : "") + " " + std::to_string(points) +
                                              " pt, colours " + std::to_string(c) + ", at (" +
                                              std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
                    // Qt fills glyphs of 64 pixels and more as paths.
                    EXPECT_EQ(took, run.font.pixelSize() * mode.ratio < 64) << where;
                    if (!took) {
                        // The caller draws a declined run with Qt on the same image, so glyphs
                        // already written would be blended twice.
                        EXPECT_EQ(actual, before) << where << ": declined, yet written";
                        continue;
                    }
                    ++written;
                    EXPECT_EQ(FirstDifference(expected, actual), "") << where;
                }
    // Fails a mode in which no run was compared, as when every font came out at 64 pixels or more
    // and each decline was the expected answer.
    EXPECT_GT(written, 0);
}

// Not the full product: RGB32 has all four combinations, ARGB32 is smooth at ratio 1 and aliased
// at ratio 2, and premultiplied lacks aliased at ratio 2.
INSTANTIATE_TEST_SUITE_P(
    FormatsModesRatios, GlyphWriterMatchesQt,
    ::testing::Values(Mode{QImage::Format_RGB32, true, 1}, Mode{QImage::Format_RGB32, false, 1},
                      Mode{QImage::Format_RGB32, true, 2}, Mode{QImage::Format_RGB32, false, 2},
                      Mode{QImage::Format_ARGB32, true, 1}, Mode{QImage::Format_ARGB32, false, 2},
                      Mode{QImage::Format_ARGB32_Premultiplied, true, 1},
                      Mode{QImage::Format_ARGB32_Premultiplied, false, 1},
                      Mode{QImage::Format_ARGB32_Premultiplied, true, 2}),
    [](const ::testing::TestParamInfo<Mode>& info) { return Name(info.param); });

// Translucent pixels: premultiplied ones are blended as Qt blends them; in
// ARGB32 the writer leaves the run to Qt, having written nothing.
TEST(GlyphWriter, TranslucentBackgrounds) {
    const TestRun run = MakeRun(FontOf("DejaVu Sans", 9, false, false, true), 1, QStringLiteral("Ventas 1"), 0.25, 0);
    const QColor ink(30, 60, 200);
    struct Case {
        QImage::Format format;
        QColor background;
        bool written;
    };
    // The same colour is stored differently in the two formats: (200, 100, 50) at alpha 128 is
    // kept as it is in ARGB32, but as about (100, 50, 25) when premultiplied.
    const Case cases[] = {
        {QImage::Format_ARGB32_Premultiplied, QColor(200, 100, 50, 128), true},
        {QImage::Format_ARGB32_Premultiplied, QColor(0, 0, 0, 0), true},
        {QImage::Format_ARGB32, QColor(200, 100, 50, 128), false},
        {QImage::Format_ARGB32, QColor(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        QImage expected(60, 20, c.format);
        expected.fill(c.background);
        QImage actual = expected.copy();
        const QImage before = expected.copy();
        DrawByQt(expected, run, QPointF(2, 14), ink, true);
        const bool took = Write(actual, run, QPointF(2, 14), ink, true);
        ASSERT_EQ(took, c.written) << c.format;
        // A run that was taken must equal Qt's drawing; a declined one must equal the untouched
        // copy.
        EXPECT_EQ(FirstDifference(took ? expected : before, actual), "") << c.format;
    }
}

// MakeRun already puts the glyphs on the grid, so here the origin alone is off it: 2.001 is
// 128.064 sixty-fourths and 14.3 is 915.2. 1e300 is a whole number of them but fits no integer
// type, and NaN fails every ordered comparison.
TEST(GlyphWriter, DeclinesPositionsOffQtsGrid) {
    const TestRun run = MakeRun(FontOf("DejaVu Sans", 9, false, false, true), 1, QStringLiteral("C12"), 0, 0);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image.copy();
    const QPointF origins[] = {{2.001, 14}, {2, 14.3}, {1e300, 14}, {2, std::nan("")}};
    for (const QPointF at : origins) {
        EXPECT_FALSE(Write(image, run, at, Qt::black, true)) << at.x() << ", " << at.y();
        EXPECT_EQ(image, before);
    }
    // Baselines at different fractions down in one run.
    TestRun uneven = run;
    // 0.5 is 32/64 and so on the grid; the run is declined because its second glyph no longer
    // shares the others' baseline.
    uneven.positions[1].setY(0.5);
    EXPECT_FALSE(Write(image, uneven, QPointF(2, 14), Qt::black, true));
    EXPECT_EQ(image, before);
}

TEST(GlyphWriter, PainterStatesLeftToQt) {
    // Each entry changes one thing on a fresh painter with an opaque black pen. Any entry not
    // named "plain" is expected to be refused.
    const std::pair<const char*, std::function<void(QPainter&)>> states[] = {
        {"plain", [](QPainter&) {}},
        {"translucent pen", [](QPainter& p) { p.setPen(QColor(0, 0, 0, 128)); }},
        {"gradient pen", [](QPainter& p) { p.setPen(QPen(QBrush(QLinearGradient(0, 0, 9, 9)), 1)); }},
        {"clip", [](QPainter& p) { p.setClipRect(0, 0, 5, 5); }},
        {"transform", [](QPainter& p) { p.translate(0.5, 0); }},
        {"opacity", [](QPainter& p) { p.setOpacity(0.5); }},
        {"composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }},
    };
    for (const auto& [name, apply] : states) {
        QImage image(8, 8, QImage::Format_RGB32);
        QPainter p(&image);
        p.setPen(Qt::black);
        apply(p);
        EXPECT_EQ(GlyphWriter::PainterAllows(p), std::string(name) == "plain") << name;
    }
}

// The surface writes the raster writer's waiting strokes before the glyphs
// that cover them, as QPainter alone would draw them.
TEST(GlyphWriter, SurfaceWritesWaitingStrokesFirst) {
    const TestRun run = MakeRun(FontOf("DejaVu Sans", 12, true, false, true), 1, QStringLiteral("WWW"), 0, 0);
    QImage pictures[2];
    // Pass 0 lets the surface use its own writers; pass 1 has QPainter draw everything and gives
    // the reference picture.
    for (int only = 0; only < 2; ++only) {
        QImage& image = pictures[only];
        image = QImage(50, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        Surface surface;
        surface.setPainterOnly(only == 1);
        ASSERT_TRUE(surface.Begin(&image));
        // Forty one-pixel columns, each a different red from 0 to 234, lie under the text. Written
        // after the glyphs, they would cover them and the pictures would differ.
        for (int x = 0; x < 40; ++x) surface.Fill(x, 0, 1, 24, QColor(x * 6, 100, 200));
        // WriteGlyphs is given no ink, so the pen has to be set first; drawGlyphRun below draws
        // with the same pen.
        surface.painter().setPen(QColor(250, 250, 0));
        if (!surface.WriteGlyphs(run.font, run.glyphs.constData(), run.positions.constData(),
                                 static_cast<int>(run.glyphs.size()), QPointF(1, 18))) {
            // Declining is accepted only in the painter-only pass. In pass 0 it fails the test,
            // since both pictures would then have their glyphs from Qt and prove nothing about the
            // order.
            EXPECT_EQ(only, 1) << "the writer declined the run";
            QGlyphRun g;
            g.setRawFont(run.font);
            g.setGlyphIndexes(run.glyphs);
            g.setPositions(run.positions);
            surface.painter().drawGlyphRun(QPointF(1, 18), g);
        }
        // Ends the drawing while the image is still in place and before the pictures are compared.
        surface.End();
    }
    EXPECT_EQ(FirstDifference(pictures[1], pictures[0]), "");
}

}  // namespace
}  // namespace xelt::qt::detail
