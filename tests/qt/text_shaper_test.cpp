// TextShaper against Qt itself: the width is QFontMetricsF's to the bit and
// the glyphs draw what QPainter::drawText draws, across fonts, sizes, styles
// and texts; texts Qt would shape otherwise are refused.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>

#include "qt/detail/text_shaper.h"

namespace xelt::qt {
namespace {

// Kerned pairs, ligatures, digits, accents, spaces at either end, the
// punctuation of numbers, symbols.
const char16_t* const kTexts[] = {
    u"AV", u"To", u"LTA", u"Wa.", u"Yo! VAT", u"fi", u"ffi office", u"C1", u"C32767", u"1000", u"0",
    u"Ventas por columna", u"Media: 512,34", u"Año Ñandú ÇÀÉÎÕÜ", u" leading", u"trailing ", u"a  b",
    u"-1.234,5 % (x) [y] {z}", u"€ £ ¥ ½ ° ± × ÷", u"\u2013\u2014 \u201Cq\u201D \u2026", u"Ł ő ș ț ž",
};

// Not one left-to-right run of the font's own glyphs, as Qt would see it.
const char16_t* const kRefused[] = {
    u"Ωμέγα",          // Greek: another script
    u"שלום",           // Hebrew: right to left
    u"e\u0301",        // a combining mark
    u"a\tb",           // a tab
    u"a\u00ADb",       // a soft hyphen: a format character
    u"\u0627\u0644",   // Arabic
    u"\u4E2D\u6587",   // Chinese: not in the font, Qt would fall back
    u"\U0001F600",     // outside the basic plane
    u"x\u200By",       // zero width space: a format character
};

struct FontEntry {
    const char* family;
    bool bold, italic;
};

const FontEntry kFonts[] = {
    {"DejaVu Sans", false, false}, {"DejaVu Sans", true, false},  {"DejaVu Sans", false, true},
    {"DejaVu Serif", false, false}, {"DejaVu Serif", true, true}, {"DejaVu Sans Mono", false, false},
};

const double kSizes[] = {6, 7.5, 8.25, 9, 10, 12, 13.5, 18, 24, 36};

QFont Font(const FontEntry& f, double points) {
    QFont font(f.family);
    font.setPointSizeF(points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStyleStrategy(QFont::NoAntialias);  // as the canvas draws
    return font;
}

QImage Blank() {
    QImage image(700, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Whether the shaped glyphs print what drawText prints, where the canvas
// prints: a whole pixel across, the ascent (often fractional) below a whole
// pixel down.
bool DrawsAsQt(const QFont& font, const QFontMetricsF& metrics, const TextShaper& shaper,
               const ShapedLine& line, const QString& text) {
    const QPointF origin(3, 20 + metrics.ascent());
    QImage expected = Blank(), actual = Blank();
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(origin, text);
    }
    {
        QPainter p(&actual);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setPen(Qt::black);
        QGlyphRun run;
        run.setRawFont(shaper.rawFont());
        run.setGlyphIndexes(line.glyphs);
        run.setPositions(line.positions);
        p.drawGlyphRun(origin, run);
    }
    return actual == expected;
}

TEST(TextShaper, WidthsAndGlyphsAreQtsOwn) {
    QImage device(8, 8, QImage::Format_RGB32);
    int compared = 0;
    for (const FontEntry& f : kFonts) {
        for (const double points : kSizes) {
            const QFont font = Font(f, points);
            const QFontMetricsF metrics(font, &device);
            const auto shaper = TextShaper::For(font, &device);
            for (const char16_t* t : kTexts) {
                const QString text = QString::fromUtf16(t);
                SCOPED_TRACE(std::string(f.family) + (f.bold ? " bold" : "") + (f.italic ? " italic" : "") + " " +
                             std::to_string(points) + " '" + text.toStdString() + "'");
                ShapedLine line;
                ASSERT_TRUE(shaper->Shape(text, line));
                EXPECT_EQ(line.width, metrics.horizontalAdvance(text));

                EXPECT_TRUE(DrawsAsQt(font, metrics, *shaper, line, text));
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, std::size(kFonts) * std::size(kSizes) * std::size(kTexts));
}

// Random texts from the blocks where the rules of what is taken matter:
// whatever the shaper takes must come out as Qt's.
TEST(TextShaper, RandomTextsItTakesAreQtsOwn) {
    std::vector<char16_t> pool;
    const std::pair<char16_t, char16_t> blocks[] = {{0x20, 0x7F},     {0xA0, 0x250},    {0x2B0, 0x300},
                                                    {0x1E00, 0x1F00}, {0x2000, 0x2070}, {0x20A0, 0x20C0},
                                                    {0x2100, 0x2300}, {0xA720, 0xA800}, {0xFB00, 0xFB07}};
    for (const auto& [from, to] : blocks)
        for (char16_t c = from; c < to; ++c) pool.push_back(c);
    std::mt19937 random(7);
    QImage device(8, 8, QImage::Format_RGB32);
    int taken = 0;
    for (const FontEntry& f : kFonts) {
        for (const double points : {1.0, 9.0, 16.0}) {
            const QFont font = Font(f, points);
            const QFontMetricsF metrics(font, &device);
            const auto shaper = TextShaper::For(font, &device);
            for (int i = 0; i < 400; ++i) {
                QString text;
                for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                    text.append(QChar(random() % 2 ? char16_t(0x20 + random() % 95) : pool[random() % pool.size()]));
                ShapedLine line;
                if (!shaper->Shape(text, line)) continue;
                ++taken;
                SCOPED_TRACE(std::string(f.family) + " " + std::to_string(points) + " '" + text.toStdString() + "'");
                ASSERT_EQ(line.width, metrics.horizontalAdvance(text));
                if (i % 8 != 0) continue;
                ASSERT_TRUE(DrawsAsQt(font, metrics, *shaper, line, text));
            }
        }
    }
    EXPECT_GT(taken, 1000);  // the rules are not so strict as to take nothing
}

// Where the shaper adds up advances and pair adjustments instead of running
// HarfBuzz over the whole text, the glyphs, positions and width must be
// HarfBuzz's own, to the bit: the names of a chart, the texts above, and
// random ones, at the sizes a shrunk name takes too.
TEST(TextShaper, PairwiseShapingIsHarfBuzzsOwn) {
    std::vector<QString> texts;
    for (const char16_t* t : kTexts) texts.push_back(QString::fromUtf16(t));
    for (int i = 1; i <= 1000000; i = i * 7 + 3) texts.push_back(u'C' + QString::number(i));
    std::mt19937 random(11);
    const char16_t extra[] = u"AVTWYoaey.,:;-'\"fiflÀÉñ€½ ";
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int n = 1 + static_cast<int>(random() % 9); n > 0; --n)
            text.append(QChar(random() % 3 ? char16_t(0x20 + random() % 95) : extra[random() % (std::size(extra) - 1)]));
        texts.push_back(text);
    }
    QImage device(8, 8, QImage::Format_RGB32);
    int pairwise = 0;
    for (const FontEntry& f : kFonts) {
        for (const double points : {1.0, 2.0, 3.5, 6.0, 7.5, 9.0, 13.5, 24.0}) {
            const auto shaper = TextShaper::For(Font(f, points), &device);
            for (const QString& text : texts) {
                SCOPED_TRACE(std::string(f.family) + (f.bold ? " bold" : "") + (f.italic ? " italic" : "") + " " +
                             std::to_string(points) + " '" + text.toStdString() + "'");
                ShapedLine fast, full;
                const bool taken = shaper->Shape(text, fast);
                pairwise += taken && shaper->shapedPairwise();
                ASSERT_EQ(shaper->ShapeByHarfBuzz(text, full), taken);
                if (!taken) continue;
                EXPECT_EQ(fast.glyphs, full.glyphs);
                EXPECT_EQ(fast.positions, full.positions);
                EXPECT_EQ(fast.width, full.width);
            }
        }
    }
    EXPECT_GT(pairwise, 1000);
}

// Names like a chart's, in the chart's own font, take the pairwise way.
TEST(TextShaper, NamesShapePairwise) {
    QImage device(8, 8, QImage::Format_RGB32);
    for (const double points : {1.0, 9.0}) {
        const auto shaper = TextShaper::For(Font(kFonts[0], points), &device);
        for (const char16_t* t : {u"C1", u"C32767", u"C999999", u"1000", u"512,34"}) {
            SCOPED_TRACE(QString::fromUtf16(t).toStdString());
            ShapedLine line;
            ASSERT_TRUE(shaper->Shape(QString::fromUtf16(t), line));
            EXPECT_TRUE(shaper->shapedPairwise());
        }
    }
}

TEST(TextShaper, RefusesWhatQtWouldShapeOtherwise) {
    QImage device(8, 8, QImage::Format_RGB32);
    const auto shaper = TextShaper::For(Font(kFonts[0], 9), &device);
    for (const char16_t* t : kRefused) {
        const QString text = QString::fromUtf16(t);
        SCOPED_TRACE(text.toStdString());
        ShapedLine line;
        EXPECT_FALSE(shaper->Shape(text, line));
    }
}

// A device without pixels has no resolution either (a null image, as a
// fuzzer drew on): Qt's font for it has no family, and no pixel size.
TEST(TextShaper, ADeviceWithoutResolutionIsLeftToQt) {
    QImage none;
    const auto shaper = TextShaper::For(Font(kFonts[0], 9), &none);
    ShapedLine line;
    EXPECT_FALSE(shaper->Shape(u"Media: 5", line));
}

TEST(TextShaper, OneShaperPerFontAndResolution) {
    QImage screenLike(8, 8, QImage::Format_RGB32);
    QImage print(8, 8, QImage::Format_RGB32);
    print.setDotsPerMeterX(11811);  // 300 dpi
    print.setDotsPerMeterY(11811);
    const QFont font = Font(kFonts[0], 9);
    const auto a = TextShaper::For(font, &screenLike);
    EXPECT_EQ(TextShaper::For(font, &screenLike), a);
    const auto b = TextShaper::For(font, &print);
    EXPECT_NE(b, a);

    // At 300 dpi the same points are more pixels; still Qt's width there.
    ShapedLine line;
    ASSERT_TRUE(b->Shape(u"Ventas por columna", line));
    EXPECT_EQ(line.width, QFontMetricsF(font, &print).horizontalAdvance(QStringLiteral("Ventas por columna")));
}

}  // namespace
}  // namespace xelt::qt
