// A canvas that drew before answers a redraw's text lookups from what it
// kept: the widths and glyph runs per font, and the order of the last
// drawing's lookups. Whatever the earlier drawings asked (the same texts,
// others, in another order, in other fonts, fewer or more), a drawing must
// measure and print exactly what a fresh canvas does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QImage>

#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

constexpr Colour kWhite = 0xFFFFFF;

// One lookup: a text measured or printed in a font.
struct Op {
    Single size;
    bool print;
    std::string text;
    bool underline = false;  // drawText prints it, not a kept glyph run
};

struct Drawing {
    std::vector<Op> ops;
    bool keep = true;
};

// What the chart asks per name: its width at the normal size and at the
// smaller one it shrinks to, then the print.
std::vector<Op> Names(const std::vector<std::string>& names, Single size = 9) {
    std::vector<Op> out;
    for (const std::string& n : names) {
        out.push_back({size, false, n});
        out.push_back({size - 2, false, n});
        out.push_back({size, true, n});
    }
    return out;
}

// Texts of every path: the shaper's own, kerned pairs, full HarfBuzz,
// ligatures, one Qt shapes (a combining mark), and two lines.
const std::vector<std::string> kTexts = {"C1",  "AV",       "Sitio 7", "fi",  "e\xCC\x81",
                                         "C32", "Media: 5", "a\nb",    "Año"};

struct Result {
    std::vector<Single> widths;
    QImage image;
};

// Draws `d` on `canvas` into a new image; prints go to a grid by position.
Result Draw(PainterCanvas& canvas, const Drawing& d, QImage::Format format) {
    Result r{{}, QImage(320, 260, format)};
    canvas.setKeepWidths(d.keep);
    canvas.setDevice(&r.image);
    EXPECT_TRUE(canvas.BackColor(kWhite).ok());
    EXPECT_TRUE(canvas.Cls().ok());
    for (std::size_t i = 0; i < d.ops.size(); ++i) {
        const Op& op = d.ops[i];
        EXPECT_TRUE(canvas.SetFontSize(op.size).ok());
        EXPECT_TRUE(canvas.SetFontUnderline(op.underline).ok());
        if (op.print) {
            EXPECT_TRUE(canvas.CurrentX(static_cast<Single>(2 + (i % 4) * 78)).ok());
            EXPECT_TRUE(canvas.CurrentY(static_cast<Single>(2 + (i / 4) * 13)).ok());
            EXPECT_TRUE(canvas.Print(op.text).ok());
        } else {
            Single w = 0;
            EXPECT_TRUE(canvas.TextWidth(op.text, w).ok());
            r.widths.push_back(w);
        }
    }
    canvas.setDevice(nullptr);  // as the widget does between its pictures
    return r;
}

TEST(CanvasKeptTexts, ADrawingAfterOthersMeasuresAndPrintsAsAFreshCanvas) {
    std::vector<std::string> reversed(kTexts.rbegin(), kTexts.rend());
    std::vector<std::string> renamed = kTexts;
    renamed[4] = "Otro";
    std::vector<std::string> shifted = kTexts;
    shifted.insert(shifted.begin(), "C0");
    const std::vector<std::string> half(kTexts.begin(), kTexts.begin() + 4);
    std::vector<Op> sizes;  // more sizes than the fonts the canvas keeps built
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        for (int size = 6; size <= 11; ++size) sizes.push_back({static_cast<Single>(size), false, kTexts[i]});
        sizes.push_back({static_cast<Single>(6 + i % 6), true, kTexts[i]});
    }
    std::vector<Op> oneText;  // a kept text at one size more than the fonts kept
    for (int size = 6; size <= 10; ++size) oneText.push_back({static_cast<Single>(size), false, "Sitio 7"});
    oneText.push_back({6, true, "Sitio 7"});
    std::vector<Op> underlined = Names(kTexts);
    for (std::size_t i = 0; i < underlined.size(); i += 2) underlined[i].underline = true;

    const struct {
        const char* name;
        std::vector<Drawing> drawings;  // the last one is compared
    } cases[] = {
        {"the same drawing again", {{Names(kTexts)}, {Names(kTexts)}, {Names(kTexts)}}},
        {"one name changed midway", {{Names(kTexts)}, {Names(renamed)}}},
        {"the names in the opposite order", {{Names(kTexts)}, {Names(reversed)}}},
        {"one name more at the start", {{Names(kTexts)}, {Names(shifted)}}},
        {"one name fewer at the start", {{Names(shifted)}, {Names(kTexts)}}},
        {"a drawing cut short between two whole ones", {{Names(kTexts)}, {Names(half)}, {Names(kTexts)}}},
        {"a longer drawing after a short one", {{Names(half)}, {Names(kTexts)}}},
        {"names at another size", {{Names(kTexts, 9)}, {Names(kTexts, 12)}}},
        {"what was measured is printed, and the other way round",
         {{{{9, true, "C1"}, {9, false, "AV"}, {9, true, "Sitio 7"}, {9, false, "C32"}}},
          {{{9, false, "C1"}, {9, true, "AV"}, {9, false, "Sitio 7"}, {9, true, "C32"}}}}},
        {"more sizes than fonts kept", {{sizes}, {Names(kTexts)}, {sizes}}},
        {"one text at more sizes than fonts kept", {{oneText}, {oneText}}},
        {"an underlined font between the others", {{Names(kTexts)}, {underlined}, {Names(kTexts)}}},
        {"nothing kept in between", {{Names(kTexts)}, {Names(renamed), false}, {Names(kTexts)}}},
        {"each drawing renames another name", {{Names(kTexts)}, {Names(renamed)}, {Names(shifted)}}},
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (format == QImage::Format_RGB32 ? ", glyph runs" : ", QPainter"));
            PainterCanvas used;
            Result got;
            for (const Drawing& d : k.drawings) got = Draw(used, d, format);
            PainterCanvas fresh;
            const Result want = Draw(fresh, k.drawings.back(), format);
            EXPECT_EQ(got.widths, want.widths);
            EXPECT_TRUE(got.image == want.image);
        }
}

// The same through the control: a chart redrawn after its names changed
// (some renamed, some swapped, one more) draws the picture a fresh canvas
// draws of its last columns.
TEST(CanvasKeptTexts, AChartRedrawnWithOtherNamesDrawsWhatAFreshCanvasDraws) {
    // "Sitio N" and "Año N" are kept as shaped, "CN" is shaped again.
    const auto names = [](int n, int from, const char* prefix) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back((i >= from ? prefix : "Sitio ") + std::to_string(i));
        return out;
    };
    const std::vector<std::string> base = names(40, 99, "");
    std::vector<std::string> swapped = base;
    std::swap(swapped[3], swapped[30]);
    std::vector<std::string> longer = base;
    longer.push_back("Sitio 41");
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> drawings;
    } cases[] = {
        {"the last names renamed", {base, names(40, 20, "Año ")}},
        {"the last names renamed to names shaped again", {base, names(40, 20, "C")}},
        {"two names swapped", {base, swapped}},
        {"one column more", {base, longer}},
        {"renamed and back", {base, names(40, 1, "C"), base}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto draw = [](PainterCanvas& canvas, XeltGraf& control, const std::vector<std::string>& columns) {
            QImage image(579, 450, QImage::Format_RGB32);
            canvas.setDevice(&image);
            EXPECT_TRUE(control.Limpiar().ok());
            for (std::size_t i = 0; i < columns.size(); ++i)
                EXPECT_TRUE(control.Introducir(columns[i], static_cast<Single>((i * 37) % 1001)).ok());
            {
                PainterCanvas::Session session(canvas);
                EXPECT_TRUE(control.Dibujar().ok());
            }
            canvas.setDevice(nullptr);
            return image;
        };
        test::FakeContainer container;
        test::RecordingTooltips tips;
        PainterCanvas used;
        XeltGraf control(used, container, tips);
        ASSERT_TRUE(control.Initialize().ok());
        QImage got;
        for (const auto& d : k.drawings) got = draw(used, control, d);
        PainterCanvas fresh;
        XeltGraf other(fresh, container, tips);
        ASSERT_TRUE(other.Initialize().ok());
        EXPECT_TRUE(got == draw(fresh, other, k.drawings.back()));
    }
}

}  // namespace
}  // namespace xelt::qt
