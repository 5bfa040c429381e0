// PainterCanvas on images: exact pixels of lines, boxes, dots and text, the
// font object and its metrics, system colours, the painter's sessions, and
// the separators of a locale. The pixel tests run on both of the canvas's
// paths: an RGB32 image, whose pixels the canvas writes itself, and an
// RGB888 one, where QPainter draws everything (as on a PDF or SVG device).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPalette>

#include "qt/canvas.h"
#include "qt/locale_separators.h"
#include "qt/system_colours.h"
#include "tests/qt/pixels.h"

namespace xelt::qt {
namespace {

using test::PixelAt;

// Draws on small images through the canvas and reads the pixels back, so what is checked is the
// picture and not the calls made. The fixture hands a test a blank white image with the canvas
// already on it; the test draws, and the list of non-white pixels is compared with the expected
// one. Tests about devices, sessions, pixel ratios and the two looks build their own images and
// canvases, because they vary what the fixture fixes. Most canvas calls return a status that is
// asserted at once, as a later step builds on the earlier ones. The last two tests check colour
// and separator lookup without a canvas.
constexpr Colour kWhite = 0xFFFFFF;
// Red sits in the low byte and blue in the high one, so 0x0000FF is red here and not blue.
constexpr Colour kRed = 0x0000FF;

// The two paths: the canvas's own pixel writer, and QPainter alone.
const QImage::Format kFormats[] = {QImage::Format_RGB32, QImage::Format_RGB888};

// Becomes the last part of the test's name, as in
// Paths/CanvasTest.StrokesAreOnePixelExact/Escritor. GoogleTest wants these names unique and made
// of letters, digits and underscores; a third format would fall into "SoloQPainter" and clash.
std::string FormatName(const ::testing::TestParamInfo<QImage::Format>& info) {
    return info.param == QImage::Format_RGB32 ? "Escritor" : "SoloQPainter";
}

// A white 40 x 30 image and a canvas on it.
class CanvasTest : public ::testing::TestWithParam<QImage::Format> {
protected:
    // Runs before the body of a CanvasTest; if an assertion here fails, GoogleTest skips that
    // body.
    void SetUp() override {
        image = QImage(40, 30, GetParam());
        // The device has to be set before Cls, which fails on a canvas without one.
        canvas.setDevice(&image);
        ASSERT_TRUE(canvas.BackColor(kWhite).ok());
        // A new QImage has undefined pixels. This fill makes them white, which Painted() needs to
        // tell ink from ground.
        ASSERT_TRUE(canvas.Cls().ok());
    }

    // The pixels that are not white, as (x, y) pairs in row order.
    std::vector<std::pair<int, int>> Painted() const {
        // The scan goes row by row, so an expected list must be in that order too, whatever the
        // direction of the stroke. It works only while the ground is white: on another back
        // colour, the cleared ground itself would be listed.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelAt(image, x, y) != kWhite) out.emplace_back(x, y);
        return out;
    }

    // Declared before the canvas that points to it: members are destroyed in reverse order, so the
    // canvas goes first.
    QImage image;
    PainterCanvas canvas;
};

using Pixels = std::vector<std::pair<int, int>>;

TEST_P(CanvasTest, ClsFillsWithTheBackColourAndReturnsToTheOrigin) {
    // The three bytes differ, so a mix-up of red and blue would show in the pixels.
    ASSERT_TRUE(canvas.BackColor(0x123456).ok());
    ASSERT_TRUE(canvas.CurrentX(20).ok());
    ASSERT_TRUE(canvas.CurrentY(20).ok());
    ASSERT_TRUE(canvas.Cls().ok());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(PixelAt(image, x, y), 0x123456) << x << "," << y;

    // The next text starts at the top left corner.
    ASSERT_TRUE(canvas.Print("H").ok());
    // 99 lies outside the 40 x 30 image. If Print drew nothing, both minima would stay there and
    // the limits below would fail.
    int minX = 99, minY = 99;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) != 0x123456) minX = std::min(minX, x), minY = std::min(minY, y);
    // The limits leave a few pixels for the blank space beside and above the letter. Text still
    // starting at the old position of (20, 20) would go well past them.
    EXPECT_LT(minX, 4);
    EXPECT_LT(minY, 6);
}

TEST_P(CanvasTest, StrokesAreOnePixelExact) {
    struct Case {
        const char* name;
        Single x1, y1, x2, y2;
        bool box;
        Pixels expected;
    };
    // Coordinates go to the nearest pixel: x 1.5 becomes 2, x 3.5 becomes 4 and y 2.49 becomes 2,
    // which gives the pixels (2, 2) to (4, 2). The expected lists are in Painted()'s row order,
    // hence the vertical line listed top to bottom though it is drawn upwards.
    const std::vector<Case> cases = {
        {"horizontal, both ends drawn", 2, 3, 5, 3, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"vertical, given bottom to top", 7, 4, 7, 1, false, {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
        {"one point", 9, 9, 9, 9, false, {{9, 9}}},
        {"halves go up, just below half goes down", 1.5f, 2.49f, 3.5f, 2.49f, false, {{2, 2}, {3, 2}, {4, 2}}},
        {"box outline, inside untouched", 1, 1, 4, 3, true,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"box with its corners swapped", 4, 3, 1, 1, true,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"flat box is a line", 2, 5, 4, 5, true, {{2, 5}, {3, 5}, {4, 5}}},
        {"off the image is clipped", -5, 0, 1, 0, false, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        // The canvas is shared by the cases, so the strokes of the one before must go first.
        ASSERT_TRUE(canvas.Cls().ok());
        ASSERT_TRUE(canvas.Line(c.x1, c.y1, c.x2, c.y2, kRed, c.box).ok()) << c.name;
        EXPECT_EQ(Painted(), c.expected) << c.name;
        // The list compared above holds positions only; the colour needs its own check.
        for (const auto& [x, y] : Painted()) EXPECT_EQ(PixelAt(image, x, y), kRed) << c.name;
    }
}

TEST_P(CanvasTest, LineWithoutColourUsesTheForeColour) {
    ASSERT_TRUE(canvas.ForeColor(0x00AA00).ok());
    // Both the colour and the box flag are left out here, so this is a plain line in the current
    // fore colour.
    ASSERT_TRUE(canvas.Line(0, 0, 3, 0).ok());
    EXPECT_EQ(PixelAt(image, 3, 0), 0x00AA00);
}

TEST_P(CanvasTest, DottedLinesAlternatePixelsFromTheirFirstPoint) {
    ASSERT_TRUE(canvas.DrawStyle(kPunteado).ok());
    ASSERT_TRUE(canvas.Line(3, 2, 9, 2, kRed).ok());
    // Pixels at an even distance from the start are drawn: from x = 3 these are 3, 5, 7 and 9.
    EXPECT_EQ(Painted(), (Pixels{{3, 2}, {5, 2}, {7, 2}, {9, 2}}));

    // From right to left the pattern starts at the right end.
    ASSERT_TRUE(canvas.Cls().ok());
    // Counted from 10 leftwards, 10, 8 and 6 are drawn and the end at 5 is skipped. The line is
    // still dotted, as Cls leaves the draw style alone.
    ASSERT_TRUE(canvas.Line(10, 2, 5, 2, kRed).ok());
    EXPECT_EQ(Painted(), (Pixels{{6, 2}, {8, 2}, {10, 2}}));

    // A start off the image keeps the phase.
    ASSERT_TRUE(canvas.Cls().ok());
    // From -3 the pattern falls on -3, -1 and 1, and only 1 is on the image. A pattern restarted
    // at the image's edge would give 0 and 2 instead.
    ASSERT_TRUE(canvas.Line(-3, 4, 2, 4, kRed).ok());
    EXPECT_EQ(Painted(), (Pixels{{1, 4}}));

    // Back to solid, the line from 3 to 6 has its four pixels again; dotted it would have two.
    ASSERT_TRUE(canvas.Cls().ok());
    ASSERT_TRUE(canvas.DrawStyle(kSolido).ok());
    ASSERT_TRUE(canvas.Line(3, 2, 6, 2, kRed).ok());
    EXPECT_EQ(Painted().size(), 4u);
}

TEST_P(CanvasTest, PSetIsADotAsWideAsThePenCentredOnThePoint) {
    // The smooth look blends the edge of a dot, and the counts below accept pure red alone.
    canvas.setAntialiasing(false);
    ASSERT_TRUE(canvas.PSet(5, 5, kRed).ok());
    EXPECT_EQ(Painted(), (Pixels{{5, 5}}));

    ASSERT_TRUE(canvas.Cls().ok());
    // An even width has no middle pixel, so the dot reaches one pixel further left and up: 20 - 3
    // = 17 to 20 + 2 = 22.
    ASSERT_TRUE(canvas.DrawWidth(6).ok());
    ASSERT_TRUE(canvas.PSet(20, 15, kRed).ok());
    // Rows 12..17, columns 17..22: 4, 6, 6, 6, 6, 4 pixels, symmetric.
    const std::vector<int> widths = {4, 6, 6, 6, 6, 4};
    for (int row = 0; row < 6; ++row) {
        int n = 0, first = -1;
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, 12 + row) == kRed) n++, first = first < 0 ? x : first;
        EXPECT_EQ(n, widths[static_cast<std::size_t>(row)]) << "row " << 12 + row;
        // A row of 4 pixels must start at 17 + (6 - 4) / 2 = 18 and a row of 6 at 17, which proves
        // that the rows are centred.
        EXPECT_EQ(first, 17 + (6 - n) / 2) << "row " << 12 + row;
    }
    // 4 + 4 * 6 + 4 = 32, counted over the whole image, so nothing may be painted outside the six
    // rows.
    EXPECT_EQ(Painted().size(), 32u);
}

TEST_P(CanvasTest, InvalidSettingsFailAndChangeNothing) {
    EXPECT_EQ(canvas.DrawWidth(0).code(), ErrorCode::ValorDePropiedadNoValido);
    EXPECT_EQ(canvas.DrawStyle(7).code(), ErrorCode::ValorDePropiedadNoValido);
    EXPECT_EQ(canvas.SetFontSize(0).code(), ErrorCode::ValorDePropiedadNoValido);
    EXPECT_EQ(canvas.SetFontSize(NAN).code(), ErrorCode::ValorDePropiedadNoValido);
    // The high bit marks a system colour and the low part is its index. 0x31 is 49, past the last
    // known index, 30.
    EXPECT_EQ(canvas.ForeColor(ColourFromBits(0x80000031u)).code(), ErrorCode::ValorDePropiedadNoValido);
    EXPECT_EQ(canvas.Line(0, 0, 5, 0, ColourFromBits(0x800000FFu)).code(), ErrorCode::ValorDePropiedadNoValido);
    // A bad coordinate is reported as an invalid call, unlike the bad property values above.
    EXPECT_EQ(canvas.Line(0, NAN, 5, 0).code(), ErrorCode::LlamadaNoValida);
    EXPECT_TRUE(Painted().empty());
    // Two pixels prove both settings at once: a dotted line would leave just the first, and a
    // wider pen would paint more.
    ASSERT_TRUE(canvas.Line(0, 0, 1, 0).ok());  // still width 1, solid
    EXPECT_EQ(Painted().size(), 2u);
}

TEST(CanvasDevice, WithoutADeviceOperationsFailAndAnEmptyDeviceDrawsNothing) {
    PainterCanvas canvas;
    EXPECT_EQ(canvas.Cls().code(), ErrorCode::ObjetoNoEstablecido);
    // Starts at 1 so that the 0 expected at the end must have been written by ScaleWidth.
    Single w = 1;
    EXPECT_EQ(canvas.ScaleWidth(w).code(), ErrorCode::ObjetoNoEstablecido);
    // A null QImage is still a device, of size 0 x 0. It stands for a picture with no area, where
    // drawing succeeds without effect, as opposed to no device at all.
    QImage empty;
    canvas.setDevice(&empty);
    EXPECT_TRUE(canvas.Cls().ok());
    EXPECT_TRUE(canvas.Line(0, 0, 10, 10).ok());
    EXPECT_TRUE(canvas.ScaleWidth(w).ok());
    EXPECT_EQ(w, 0);
}

TEST_P(CanvasTest, PrintPutsTheTopLeftAtTheCurrentPositionWithoutBackground) {
    canvas.setAntialiasing(false);  // every ink pixel is the colour itself
    // The back colour is changed without a Cls, so the image stays white. A box filled behind the
    // text would be yellow, be listed by Painted() and fail the test for red.
    ASSERT_TRUE(canvas.BackColor(0x00FFFF).ok());  // must not show behind the text
    ASSERT_TRUE(canvas.ForeColor(kRed).ok());
    ASSERT_TRUE(canvas.CurrentX(10).ok());
    ASSERT_TRUE(canvas.CurrentY(8).ok());
    ASSERT_TRUE(canvas.Print("H").ok());
    // Measuring the same string ties Print to the metrics: the ink must lie within the box they
    // give from (10, 8).
    Single w = 0, h = 0;
    ASSERT_TRUE(canvas.TextWidth("H", w).ok());
    ASSERT_TRUE(canvas.TextHeight("H", h).ok());
    const Pixels ink = Painted();
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) {
        EXPECT_EQ(PixelAt(image, x, y), kRed);
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + w);
        EXPECT_GE(y, 8);
        EXPECT_LT(y, 8 + h);
    }
}

TEST_P(CanvasTest, MetricsAreThoseOfTheCurrentFontAt96Dpi) {
    FontRef font;
    ASSERT_TRUE(canvas.Font(font).ok());
    EXPECT_EQ(font->Name, "DejaVu Sans");
    EXPECT_EQ(font->Size, 9);

    // The metrics are taken for the image, so that Qt's own figures and the canvas's refer to the
    // same device.
    const QFontMetricsF m(canvas.currentFont(), &image);
    Single w = 0, h = 0;
    ASSERT_TRUE(canvas.TextWidth("Media: 1.50", w).ok());
    ASSERT_TRUE(canvas.TextHeight("H", h).ok());
    EXPECT_FLOAT_EQ(w, static_cast<Single>(m.horizontalAdvance(QStringLiteral("Media: 1.50"))));
    EXPECT_FLOAT_EQ(h, static_cast<Single>(m.lineSpacing()));
    // 9 points are 12 pixels at 96 dpi; the line is a little taller.
    EXPECT_GT(h, 12);
    EXPECT_LT(h, 16);

    // An empty text is as high as one line though its width is 0, and a line break adds a full
    // line.
    Single two = 0, empty = 0;
    ASSERT_TRUE(canvas.TextHeight("a\nb", two).ok());
    ASSERT_TRUE(canvas.TextHeight("", empty).ok());
    EXPECT_FLOAT_EQ(two, 2 * h);
    EXPECT_FLOAT_EQ(empty, h);
    ASSERT_TRUE(canvas.TextWidth("", w).ok());
    EXPECT_EQ(w, 0);
}

TEST_P(CanvasTest, PointSizesMapToTheSamePixelsOnEveryDevice) {
    Single w96 = 0, h96 = 0;
    ASSERT_TRUE(canvas.TextWidth("Gráfico", w96).ok());
    ASSERT_TRUE(canvas.TextHeight("H", h96).ok());

    QImage fine(40, 30, QImage::Format_RGB32);
    // 7559 dots per metre * 0.0254 is about 192 dpi, twice the 96 the canvas is pinned to by
    // default.
    fine.setDotsPerMeterX(7559);  // 192 dpi
    fine.setDotsPerMeterY(7559);
    canvas.setDevice(&fine);
    Single w = 0, h = 0;
    ASSERT_TRUE(canvas.TextWidth("Gráfico", w).ok());
    ASSERT_TRUE(canvas.TextHeight("H", h).ok());
    // Half a pixel is allowed for rounding; a canvas following the image's resolution would come
    // out at about double.
    EXPECT_NEAR(w, w96, 0.5);
    EXPECT_NEAR(h, h96, 0.5);

    // Unpinned, the device's own resolution counts: twice the pixels.
    canvas.setFixedDpi(0);
    // 9 points are now 9 * 192 / 72 = 24 pixels instead of 12.
    ASSERT_TRUE(canvas.TextHeight("H", h).ok());
    EXPECT_NEAR(h, 2 * h96, 1);
}

TEST_P(CanvasTest, FontSettersChangeTheLiveObjectAndLaterText) {
    FontRef font;
    // The font object is fetched before the setters run, so the checks below prove that they
    // change this very object and do not replace it.
    ASSERT_TRUE(canvas.Font(font).ok());
    Single before = 0;
    ASSERT_TRUE(canvas.TextWidth("Enero", before).ok());

    ASSERT_TRUE(canvas.SetFontBold(true).ok());
    ASSERT_TRUE(canvas.SetFontSize(18).ok());
    ASSERT_TRUE(canvas.SetFontItalic(true).ok());
    ASSERT_TRUE(canvas.SetFontUnderline(true).ok());
    ASSERT_TRUE(canvas.SetFontStrikethru(true).ok());
    ASSERT_TRUE(canvas.SetFontName("DejaVu Serif").ok());
    EXPECT_TRUE(font->Bold);
    // Bold and Weight go together: setting Bold gives the weight 700.
    EXPECT_EQ(font->Weight, 700);
    EXPECT_EQ(font->Size, 18);
    EXPECT_TRUE(font->Italic && font->Underline && font->Strikethrough);
    EXPECT_EQ(font->Name, "DejaVu Serif");
    const QFont& q = canvas.currentFont();
    EXPECT_TRUE(q.bold() && q.italic() && q.underline() && q.strikeOut());
    EXPECT_EQ(q.family(), QStringLiteral("DejaVu Serif"));
    Single size = 0, after = 0;
    ASSERT_TRUE(canvas.FontSize(size).ok());
    EXPECT_EQ(size, 18);
    ASSERT_TRUE(canvas.TextWidth("Enero", after).ok());
    // Twice the size alone would about double the width; 1.5 leaves room for the change of family.
    EXPECT_GT(after, 1.5 * before);

    // Whoever holds the object may change it; the canvas follows.
    font->Size = 9;
    font->Bold = false;
    font->Italic = false;
    font->Name = "DejaVu Sans";
    // No canvas call announced the changes, so measuring must notice them itself and not reuse an
    // earlier width. Underline and Strikethrough are still set, and must not alter the width.
    ASSERT_TRUE(canvas.TextWidth("Enero", after).ok());
    EXPECT_FLOAT_EQ(after, before);
}

// Runs the CanvasTest cases once per format, so both paths must meet the same expectations.
INSTANTIATE_TEST_SUITE_P(Paths, CanvasTest, ::testing::ValuesIn(kFormats), FormatName);

TEST(CanvasSessions, OnePainterPerSessionAndOneRepaintRequest) {
    QImage image(10, 10, QImage::Format_RGB32);
    PainterCanvas canvas;
    canvas.setDevice(&image);
    int drawn = 0;
    // Counts the repaint requests, which are expected when a drawing session ends and not at each
    // stroke.
    canvas.setOnDrawn([&] { ++drawn; });
    {
        PainterCanvas::Session outer(canvas);
        {
            // A nested session joins the painter already open, since a QImage can be painted by
            // just one at a time.
            PainterCanvas::Session inner(canvas);
            ASSERT_TRUE(canvas.Cls().ok());
            ASSERT_TRUE(canvas.Line(0, 0, 5, 5).ok());
        }
        // The end of the inner session must leave the painter open and request no repaint; both
        // belong to the outermost one.
        EXPECT_TRUE(image.paintingActive());
        EXPECT_EQ(drawn, 0);
    }
    EXPECT_FALSE(image.paintingActive());
    EXPECT_EQ(drawn, 1);

    // Alone, each operation opens and closes its own painter.
    ASSERT_TRUE(canvas.Line(0, 0, 5, 0).ok());
    EXPECT_FALSE(image.paintingActive());
    EXPECT_EQ(drawn, 2);
    // Measuring draws nothing.
    Single w = 0;
    ASSERT_TRUE(canvas.TextWidth("x", w).ok());
    EXPECT_EQ(drawn, 2);
}

// A canvas moved to another device measures and prints there as a new
// canvas would: what it keeps from the last device (fonts, widths, glyph
// runs) serves only one of the same resolution and pixel ratio. The
// device's own resolution counts here (no fixed dpi), so that a font kept
// from another resolution would show in the widths.
TEST(CanvasDevice, AnotherDeviceMeasuresAndPrintsAsANewCanvasWould) {
    // The pixels stay undefined until draw() clears them, which must happen before two images can
    // be compared.
    const auto image = [](QSize size, QImage::Format format, int dotsPerMeter, qreal ratio) {
        QImage out(size, format);
        out.setDotsPerMeterX(dotsPerMeter);
        out.setDotsPerMeterY(dotsPerMeter);
        out.setDevicePixelRatio(ratio);
        return out;
    };
    // A failed ASSERT leaves this lambda only, not the test around it.
    const auto draw = [](PainterCanvas& canvas, QImage& on, Single& width) {
        canvas.setDevice(&on);
        ASSERT_TRUE(canvas.BackColor(kWhite).ok());
        ASSERT_TRUE(canvas.Cls().ok());
        ASSERT_TRUE(canvas.SetFontSize(9).ok());
        ASSERT_TRUE(canvas.TextWidth("Enero 123", width).ok());
        ASSERT_TRUE(canvas.CurrentX(2).ok());
        ASSERT_TRUE(canvas.CurrentY(2).ok());
        ASSERT_TRUE(canvas.Print("Enero 123").ok());
    };
    // The first three cases keep the resolution and ratio of the first picture, so kept fonts and
    // widths may serve again; the last two change one of them, so they may not.
    const struct {
        const char* name;
        QSize size;
        QImage::Format format;
        int dotsPerMeter;  // 3780: 96 dpi
        qreal ratio;
    } cases[] = {
        {"the same kind of picture", {90, 30}, QImage::Format_RGB32, 3780, 1},
        {"a picture of another size", {140, 50}, QImage::Format_RGB32, 3780, 1},
        {"a picture QPainter draws alone", {90, 30}, QImage::Format_RGB888, 3780, 1},
        {"twice the resolution", {180, 60}, QImage::Format_RGB32, 7559, 1},
        {"twice the pixel ratio", {180, 60}, QImage::Format_RGB32, 3780, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        PainterCanvas moved;
        moved.setFixedDpi(0);
        // The first picture is the same in each case; what varies is the device the canvas moves
        // to.
        QImage first = image({90, 30}, QImage::Format_RGB32, 3780, 1);
        Single w = 0;
        draw(moved, first, w);
        moved.setDevice(nullptr);  // as the widget does between its pictures
        QImage second = image(k.size, k.format, k.dotsPerMeter, k.ratio);
        draw(moved, second, w);

        // The reference: a canvas that has seen no other device, so nothing kept can influence it.
        PainterCanvas fresh;
        fresh.setFixedDpi(0);
        QImage expected = image(k.size, k.format, k.dotsPerMeter, k.ratio);
        Single want = 0;
        draw(fresh, expected, want);
        // Exact equality, without tolerance: both canvases should do the same calculation on equal
        // devices.
        EXPECT_EQ(w, want);
        EXPECT_EQ(second, expected);
    }
}

class CanvasHiDpi : public ::testing::TestWithParam<QImage::Format> {};

TEST_P(CanvasHiDpi, LogicalUnitsOnADoubleRatioImageCoverTwoByTwoPixels) {
    QImage image(40, 40, GetParam());
    image.setDevicePixelRatio(2);
    PainterCanvas canvas;
    canvas.setDevice(&image);
    Single w = 0;
    // 40 pixels at a ratio of 2 are 20 units, and the canvas counts in units.
    ASSERT_TRUE(canvas.ScaleWidth(w).ok());
    EXPECT_EQ(w, 20);
    ASSERT_TRUE(canvas.BackColor(kWhite).ok());
    ASSERT_TRUE(canvas.Cls().ok());
    ASSERT_TRUE(canvas.Line(3, 5, 6, 5, kRed).ok());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Integer division turns a pixel into its unit. The line from (3, 5) to (6, 5)
            // therefore covers columns 6 to 13 of rows 10 and 11.
            const bool on = y / 2 == 5 && x / 2 >= 3 && x / 2 <= 6;
            ASSERT_EQ(PixelAt(image, x, y), on ? kRed : kWhite) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, CanvasHiDpi, ::testing::ValuesIn(kFormats), FormatName);

// The look changes pixels, never measures: the chart's layout is the same
// smooth and classic.
TEST(CanvasLooks, TextMeasuresTheSameInBothLooks) {
    QImage image(100, 40, QImage::Format_RGB32);
    for (const Single points : {7.0f, 8.25f, 9.0f, 12.0f})
        for (const char* text : {"Septiembre", "Media: 1,602.85", "Ventas de 2026", "C12345", "a\nb"}) {
            // Indexed by the look: 0 is classic, 1 is smooth.
            Single width[2] = {}, height[2] = {};
            for (const bool smooth : {false, true}) {
                // A new canvas for each look, so that no width kept from the other can hide a
                // difference.
                PainterCanvas canvas;
                canvas.setAntialiasing(smooth);
                canvas.setDevice(&image);
                ASSERT_TRUE(canvas.SetFontSize(points).ok());
                ASSERT_TRUE(canvas.TextWidth(text, width[smooth]).ok());
                ASSERT_TRUE(canvas.TextHeight(text, height[smooth]).ok());
            }
            EXPECT_EQ(width[0], width[1]) << points << " " << text;
            EXPECT_EQ(height[0], height[1]) << points << " " << text;
        }
}

// Both looks on both paths at pixel ratios 1 and 2: smooth text, slanted
// lines and dots have grey levels, classic ones none; axis-aligned lines
// and fills are whole pixels in either look.
TEST(CanvasLooks, OnlySmoothShapesHaveGreyLevelsAndAxisLinesStayExact) {
    struct Case {
        QImage::Format format;
        int ratio;
        bool smooth;
    };
    // Two formats, two ratios and two looks make eight cases.
    std::vector<Case> cases;
    for (const QImage::Format f : kFormats)
        for (const int ratio : {1, 2})
            for (const bool smooth : {true, false}) cases.push_back({f, ratio, smooth});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format == QImage::Format_RGB32 ? "RGB32" : "RGB888") + " x" +
                     std::to_string(c.ratio) + (c.smooth ? " smooth" : " classic"));
        QImage image(100 * c.ratio, 60 * c.ratio, c.format);
        image.setDevicePixelRatio(c.ratio);
        PainterCanvas canvas;
        canvas.setAntialiasing(c.smooth);
        canvas.setDevice(&image);
        // Opened once the look and the device are set, so the drawing below shares one painter.
        // Declared last, it closes before the canvas and the image are destroyed.
        PainterCanvas::Session session(canvas);
        ASSERT_TRUE(canvas.BackColor(kWhite).ok());
        // Black text on white makes a pixel that is neither of the two a blended one.
        ASSERT_TRUE(canvas.ForeColor(0).ok());
        ASSERT_TRUE(canvas.Cls().ok());
        ASSERT_TRUE(canvas.CurrentX(2).ok());
        ASSERT_TRUE(canvas.CurrentY(2).ok());
        ASSERT_TRUE(canvas.Print("Media: 1,5").ok());  // in 2..60 x 2..20
        ASSERT_TRUE(canvas.Line(62, 2, 97, 20, kRed).ok());
        ASSERT_TRUE(canvas.Line(2, 40, 97, 40, kRed).ok());
        ASSERT_TRUE(canvas.Line(50, 25, 50, 38, kRed).ok());
        ASSERT_TRUE(canvas.DrawWidth(6).ok());
        ASSERT_TRUE(canvas.PSet(80, 50, kRed).ok());  // in 77..82 x 47..52
        // Takes its limits in units, right and bottom excluded, and scales them to pixels. "Grey"
        // is whatever is not pure white, black or red, so the pink edge of a smooth red line
        // counts too.
        const auto grey = [&](int l, int t, int r, int b) {
            int n = 0;
            for (int y = t * c.ratio; y < b * c.ratio; ++y)
                for (int x = l * c.ratio; x < r * c.ratio; ++x) {
                    const Colour p = PixelAt(image, x, y);
                    n += p != kWhite && p != 0 && p != kRed;
                }
            return n;
        };
        // Compared with the flag itself, so the check works both ways: blending is required in the
        // smooth look and forbidden in the classic one.
        EXPECT_EQ(grey(0, 0, 61, 22) > 0, c.smooth) << "text";
        EXPECT_EQ(grey(61, 0, 100, 22) > 0, c.smooth) << "slanted line";
        EXPECT_EQ(grey(76, 46, 84, 54) > 0, c.smooth) << "dot";
        EXPECT_EQ(PixelAt(image, 80 * c.ratio, 50 * c.ratio), kRed);  // the dot's centre
        // The horizontal line is one unit, all of it, with nothing around.
        for (int x = 2 * c.ratio; x < 98 * c.ratio; ++x)
            for (int y = 39 * c.ratio; y < 42 * c.ratio; ++y)
                ASSERT_EQ(PixelAt(image, x, y), y / c.ratio == 40 ? kRed : kWhite) << x << "," << y;
        // Starts one unit above the line's top at 25, and takes in a column on either side, to
        // catch a blurred end or edge. At ratio 2 the red pixels are columns 100 and 101 from row
        // 50 on.
        for (int y = 24 * c.ratio; y < 39 * c.ratio; ++y)
            for (int x = 49 * c.ratio; x < 52 * c.ratio; ++x)
                ASSERT_EQ(PixelAt(image, x, y), x / c.ratio == 50 && y >= 25 * c.ratio ? kRed : kWhite)
                    << x << "," << y;
        // The strip between the text and the dot holds axis-aligned lines alone, so even the
        // smooth look may not blend there.
        EXPECT_EQ(grey(0, 22, 76, 46), 0);
    }
}

TEST(SystemColours, IndicesResolveAgainstThePalette) {
    // The colours set here share no component, so a lookup that takes the wrong role cannot pass
    // by chance.
    QPalette p;
    p.setColor(QPalette::Active, QPalette::Window, QColor(1, 2, 3));
    p.setColor(QPalette::Active, QPalette::WindowText, QColor(4, 5, 6));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    p.setColor(QPalette::Active, QPalette::Button, QColor(10, 11, 12));
    p.setColor(QPalette::Active, QPalette::ToolTipText, QColor(13, 14, 15));
    p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(16, 17, 18));
    // Index 0x11 is expected to give the text colour of the disabled group; the other roles set
    // here are read from the active one.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(19, 20, 21));
    struct Case {
        std::uint32_t colour;
        QColor expected;
    } const cases[] = {
        {0x80000005u, QColor(1, 2, 3)},    {0x80000008u, QColor(4, 5, 6)},    {0x8000000Du, QColor(7, 8, 9)},
        {0x8000000Fu, QColor(10, 11, 12)}, {0x80000017u, QColor(13, 14, 15)}, {0x80000018u, QColor(16, 17, 18)},
        {0x80000011u, QColor(19, 20, 21)}, {0x00FF8040u, QColor(0x40, 0x80, 0xFF)},
        {0x7F000001u, QColor(1, 0, 0)},  // the top byte of a plain colour is ignored
    };
    for (const Case& c : cases) {
        QColor out;
        ASSERT_TRUE(ResolveColour(ColourFromBits(c.colour), p, out).ok()) << std::hex << c.colour;
        EXPECT_EQ(out.rgb(), c.expected.rgb()) << std::hex << c.colour;
    }
    // Indices 0 to 30 must resolve, whichever colour they give; 31 (0x1F) below is the first
    // refused.
    for (std::uint32_t i = 0; i <= 30; ++i) {
        QColor out;
        EXPECT_TRUE(ResolveColour(ColourFromBits(0x80000000u | i), p, out).ok()) << i;
    }
    // A recognisable colour to start with, so that a failed lookup writing to its output would be
    // seen.
    QColor out(1, 1, 1);
    EXPECT_EQ(ResolveColour(ColourFromBits(0x8000001Fu), p, out).code(), ErrorCode::ValorDePropiedadNoValido);
    EXPECT_EQ(out, QColor(1, 1, 1));
}

TEST(LocaleSeparators, TakenFromTheLocale) {
    struct Case {
        QLocale locale;
        // Strings and not single characters: the Swiss apostrophe and the French narrow space
        // (U+202F) take three bytes each in UTF-8.
        std::string decimal, group;
    } const cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), ".", ","},
        {QLocale(QLocale::Spanish, QLocale::Spain), ",", "."},
        {QLocale(QLocale::German, QLocale::Switzerland), ".", "’"},
        {QLocale(QLocale::French, QLocale::France), ",", "\u202F"},
        {QLocale::c(), ".", ","},
    };
    for (const Case& c : cases) {
        const Separadores s = SeparatorsOf(c.locale);
        EXPECT_EQ(s.decimal, c.decimal) << c.locale.name().toStdString();
        EXPECT_EQ(s.grupo, c.group) << c.locale.name().toStdString();
    }
    // The system's locale depends on the machine, so it is compared with a direct lookup and not
    // with fixed characters.
    const Separadores sys = SystemSeparators();
    const Separadores expected = SeparatorsOf(QLocale::system());
    EXPECT_EQ(sys.decimal, expected.decimal);
    EXPECT_EQ(sys.grupo, expected.grupo);
}

}  // namespace
}  // namespace xelt::qt
