// The vertical scale and the plot frame as a drawing shows them: divisions,
// interval, title, axis, labels, ticks, Formato_Valor, and the overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/core/chart_fixture.h"

namespace xelt::test {
namespace {

using Scale = ChartTest;

// The labels of the vertical axis: the texts printed at x = 10.
std::vector<Printed> Labels(const RecordingCanvas& canvas) {
    std::vector<Printed> out;
    for (const Printed& p : canvas.Prints())
        if (p.x == 10) out.push_back(p);
    return out;
}

std::vector<std::string> LabelTexts(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const Printed& p : Labels(canvas)) out.push_back(p.text);
    return out;
}

// Short horizontal lines crossing the vertical axis.
std::vector<Drawn> AxisTicks(const RecordingCanvas& canvas, Single axisX) {
    std::vector<Drawn> out;
    for (const Drawn& d : canvas.Lines())
        if (!d.box && d.y1 == d.y2 && d.x1 == axisX - 2 && d.x2 == axisX + 2) out.push_back(d);
    return out;
}

TEST_F(Scale, DivisionsFollowHeightAndTextHeight) {
    struct Row {
        Single height, h;
        std::int16_t divisiones;
    };
    const Row rows[] = {
        {300, 16, 8},    // t = 212
        {296, 16, 8},    // t = 208, exactly 8 divisions
        {295, 16, 7},    // t = 207
        {300, 10, 11},   // t = 230 over 20
        {300, 16.5f, 7}, // t = 210.5 over 26.5
        {113, 16, 1},    // t = 25: below one division
        {100, 16, 1},
        {50, 16, 1},     // t < 0: the floor is negative
        {0, 16, 1},
    };
    Add("a", 1);
    for (const Row& r : rows) {
        canvas.scaleHeight = r.height;
        canvas.textHeight = r.h;
        Draw();
        EXPECT_EQ(state().Divisiones, r.divisiones) << "height " << r.height << " h " << r.h;
        EXPECT_EQ(Labels(canvas).size(), static_cast<std::size_t>(r.divisiones) + 1) << r.height;
    }
}

TEST_F(Scale, DivisionsBeyondSixteenBitsOverflowBeforeAnyText) {
    Add("a", 1);
    canvas.scaleHeight = 1e6f;
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
    EXPECT_TRUE(canvas.Prints().empty()) << canvas.Dump();
    EXPECT_TRUE(canvas.Lines().empty());
}

// 32767 divisions is the most the 16-bit counter of the labels can walk: all
// 32768 labels are drawn, then the counter's step past its range is the
// overflow error.
TEST_F(Scale, TheLargestDivisionCountOverflowsAfterItsLastLabel) {
    Add("a", 1);
    canvas.textHeight = 0;          // a division is 10 high
    canvas.scaleHeight = 327715;    // t / 10 = 32767.5
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(state().Divisiones, 32767);
    EXPECT_EQ(Labels(canvas).size(), 32768u);
    EXPECT_GE(canvas.Lines().size(), 32769u);  // the axis and every tick
}

TEST_F(Scale, IntervalTableWithTenDivisions) {
    struct Row {
        std::vector<Single> values;
        std::int32_t intervalo;
    };
    const Row rows[] = {
        {{94}, 10},
        {{85}, 9},
        {{95}, 11},
        {{96}, 11},
        {{100}, 10},
        {{0}, 1},
        {{20.4f}, 2},  // rounded remainder 0: the top label, 20, lies below the maximum
        {{25}, 3},     // 2.5 rounds to 2, remainder 5
        {{35}, 5},     // 3.5 rounds to 4, remainder 5
        {{15}, 3},
        {{5}, 1},      // 0.5 rounds to 0, remainder 5
        {{9.5f}, 1},   // 9.5 rounds to 10: remainder 0
        {{8.5f}, 2},   // 8.5 rounds to 8: remainder 8
        {{0.4f}, 1},
        {{-5, -100}, 1},  // no positive value
        {{3, 94, 50, -200}, 10},  // the largest of several, wherever it is
        {{94, 94.0f}, 10},
    };
    canvas.scaleHeight = 360;  // t = 272: 10 divisions of 26
    for (const Row& r : rows) {
        ASSERT_TRUE(chart.Limpiar().ok());
        for (Single v : r.values) Add("c", v);
        Draw();
        ASSERT_EQ(state().Divisiones, 10);
        EXPECT_EQ(state().Intervalo, r.intervalo) << "largest " << r.values.front();
        std::vector<std::string> want;
        for (int i = 0; i <= 10; ++i) want.push_back(std::to_string(i * r.intervalo));
        EXPECT_EQ(LabelTexts(canvas), want) << "largest " << r.values.front();
    }
}

TEST_F(Scale, FrameOnA300HighSurface) {
    ASSERT_TRUE(chart.Color_Texto(0x0000FF).ok());
    Add("a", 80);  // 8 divisions of 10
    canvas.SetTextWidth("80", 37);
    Draw();
    EXPECT_EQ(state().Divisiones, 8);
    EXPECT_EQ(state().Intervalo, 10);
    EXPECT_EQ(state().Eje_X, 57);
    EXPECT_EQ(state().Linea_Base, 264);
    EXPECT_EQ(state().Limite_Derecho, 569);

    const auto labels = Labels(canvas);
    const auto ticks = AxisTicks(canvas, 57);
    ASSERT_EQ(labels.size(), 9u) << canvas.Dump();
    ASSERT_EQ(ticks.size(), 9u) << canvas.Dump();
    for (int i = 0; i <= 8; ++i) {
        const Single tickY = 264 - 26 * static_cast<Single>(i);
        EXPECT_EQ(ticks[i].y1, tickY) << "tick " << i;
        EXPECT_EQ(ticks[i].colour, 0x0000FF);
        EXPECT_EQ(labels[i].text, std::to_string(10 * i));
        EXPECT_EQ(labels[i].y, tickY - 8) << "label " << i << " is centred on its tick";
        EXPECT_EQ(labels[i].colour, 0x0000FF);
        // Each label comes before its tick.
        EXPECT_LT(labels[i].index, ticks[i].index);
    }
    EXPECT_EQ(ticks.back().y1, 56);

    // The vertical axis: from its top down to the baseline, reaching the top tick.
    std::vector<Drawn> axis;
    for (const Drawn& d : canvas.Lines())
        if (d.x1 == 57 && d.x2 == 57 && d.y2 == 264 && !d.box) axis.push_back(d);
    ASSERT_FALSE(axis.empty()) << canvas.Dump();
    EXPECT_EQ(axis.front().y1, state().Limite_Superior);
    EXPECT_LE(state().Limite_Superior, 56);
    EXPECT_GE(state().Limite_Superior, 0);
    EXPECT_EQ(axis.front().colour, 0x0000FF);
    EXPECT_EQ(axis.front().width, 1);
    EXPECT_EQ(axis.front().style, kSolido);
    EXPECT_LT(axis.front().index, labels.front().index);
}

TEST_F(Scale, LabelColumnFollowsTheTopLabelAlone) {
    Add("a", 80);
    canvas.SetTextWidth("40", 100);  // a lower label wider than the top one
    canvas.SetTextWidth("80", 20);
    Draw();
    EXPECT_EQ(state().Eje_X, 40);
}

TEST_F(Scale, OneDivisionOnALowSurface) {
    canvas.scaleHeight = 100;
    Add("a", 7);
    Draw();
    EXPECT_EQ(state().Divisiones, 1);
    EXPECT_EQ(LabelTexts(canvas), (std::vector<std::string>{"0", "7"}));
    EXPECT_EQ(state().Linea_Base, 64);
}

TEST_F(Scale, TitleIsCentredAtTen) {
    struct Row {
        const char* title;
        Single width;
        Single x;
    };
    const Row rows[] = {
        {"Ventas", 100, 239.5f},
        {"Ancho", 700, -60.5f},  // wider than the surface: starts left of 0
        {"Impar", 99.25f, 239.875f},
    };
    Add("a", 1);
    for (const Row& r : rows) {
        ASSERT_TRUE(chart.Título(r.title).ok());
        canvas.SetTextWidth(r.title, r.width);
        Draw();
        const auto prints = canvas.Prints();
        ASSERT_FALSE(prints.empty());
        EXPECT_EQ(prints.front().text, r.title);
        EXPECT_EQ(prints.front().x, r.x) << r.title;
        EXPECT_EQ(prints.front().y, 10) << r.title;
    }
}

TEST_F(Scale, EmptyTitlePrintsNothingVisible) {
    Add("a", 1);
    Draw();
    for (const Printed& p : canvas.Prints()) {
        if (p.y == 10) {
            EXPECT_EQ(p.text, "");
        }
    }
}

TEST_F(Scale, SpanishLabelsAndTheirWidth) {
    container.separators = {",", "."};
    Add("a", 8000000);
    canvas.SetTextWidth("8.000.000", 61);
    Draw();
    EXPECT_EQ(state().Intervalo, 1000000);
    const auto texts = LabelTexts(canvas);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[1], "1.000.000");
    EXPECT_EQ(texts[8], "8.000.000");
    EXPECT_EQ(state().Eje_X, 81);
}

TEST_F(Scale, FormatoValor) {
    struct Row {
        Single value;
        const char* english;
        const char* spanish;
    };
    const Row rows[] = {
        {3, "3", "3"},
        {0, "0", "0"},
        {-7, "-7", "-7"},
        {1234567, "1,234,567", "1.234.567"},
        {2.5f, "2.50", "2,50"},
        {-2.5f, "-2.50", "-2,50"},
        {1234.5f, "1,234.50", "1.234,50"},
        {0.1f, "0.10", "0,10"},
        {0.001f, "0.00", "0,00"},  // not whole, so two decimals
        {16777216, "16,777,216", "16.777.216"},
        {-2147483648.0f, "-2,147,483,648", "-2.147.483.648"},
    };
    for (const Row& r : rows) {
        std::string out;
        container.separators = {};
        ASSERT_TRUE(chart.Formato_Valor(r.value, out).ok()) << r.value;
        EXPECT_EQ(out, r.english) << r.value;
        container.separators = {",", "."};
        ASSERT_TRUE(chart.Formato_Valor(r.value, out).ok()) << r.value;
        EXPECT_EQ(out, r.spanish) << r.value;
    }
}

TEST_F(Scale, FormatoValorOutsideTheLongRangeOverflows) {
    const Single bad[] = {2147483648.0f, 3e9f, -2147483904.0f, INFINITY, NAN};
    for (Single v : bad) {
        std::string out = "kept";
        EXPECT_EQ(chart.Formato_Valor(v, out).code(), ErrorCode::Desbordamiento) << v;
        EXPECT_EQ(out, "kept");
    }
    container.failNext = Status(ErrorCode::ErrorDelHost);
    std::string out;
    EXPECT_EQ(chart.Formato_Valor(1, out).code(), ErrorCode::ErrorDelHost);
}

TEST_F(Scale, LargestValueBeyondTheLongRangeFailsBeforeTheTitle) {
    ASSERT_TRUE(chart.Título("T").ok());
    Add("a", 1);
    Add("b", 3e9f);
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(canvas.Of(Op::Cls).size(), 1u);
    EXPECT_TRUE(canvas.Prints().empty()) << canvas.Dump();
    EXPECT_TRUE(canvas.Lines().empty());
}

TEST_F(Scale, TopLabelBeyondTheLongRangeFailsAfterTheTitle) {
    // 200 divisions; the largest value 2147483520 needs 10737419 a division,
    // and 200 of those pass 2^31 - 1.
    canvas.scaleHeight = 5288;
    ASSERT_TRUE(chart.Título("T").ok());
    Add("a", 2147483520.0f);
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(state().Divisiones, 200);
    EXPECT_EQ(state().Intervalo, 10737419);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"T"})) << canvas.Dump();
    EXPECT_TRUE(canvas.Lines().empty());
}

TEST_F(Scale, LargestValueJustInsideTheRangeDraws) {
    Add("a", 2147483520.0f);  // 8 divisions of 268435440
    Draw();
    EXPECT_EQ(state().Intervalo, 268435440);
    EXPECT_EQ(LabelTexts(canvas).back(), "2,147,483,520");
}

}  // namespace
}  // namespace xelt::test
