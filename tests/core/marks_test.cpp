// Bars with their blend and outline, line-chart points and segments, and
// the arithmetic faults of the marks.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tests/core/chart_fixture.h"

namespace xelt::test {
namespace {

// A chart whose value axis starts at x = 40: the top label "80" is 20 wide.
class Marks : public ChartTest {
protected:
    // The axis stands 20 to the right of the top label, so a label 20 wide gives 20 + 20 = 40. The
    // expected x values count from there unless a test changes the label's width.
    void SetUp() override {
        ChartTest::SetUp();
        canvas.SetTextWidth("80", 20, false);
        // The outline of a bar takes the text colour, so 0x0000AA is the colour the box checks
        // look for.
        ASSERT_TRUE(chart.Color_Texto(0x0000AA).ok());
    }
    // The surface width that gives a plot `plot` wide.
    void PlotWidth(Single plot) { canvas.scaleWidth = 40 + plot + 10; }

    // Keeps the order of the lines, so comparing the result checks the direction of a blend as
    // well as its colours.
    std::vector<Colour> Colours(const std::vector<Drawn>& lines) const {
        std::vector<Colour> out;
        for (const Drawn& d : lines) out.push_back(d.colour);
        return out;
    }
};

// A bar from 40 to 44 has a stroke at both ends, 4 + 1 = 5 in all, and each channel moves on its
// own from the first colour to the second in quarters. From 255 to 0 that is 255, 191.25, 127.5,
// 63.75 and 0, which round to FF, BF, 80, 40 and 00. Exact halves go to the even number.
TEST_F(Marks, BlendWorkedExamples) {
    struct Row {
        Colour c1, c2;
        std::vector<Colour> strokes;
    };
    const Row rows[] = {
        {0xFF0000, 0, {0xFF0000, 0xBF0000, 0x800000, 0x400000, 0}},  // 127.5 goes to 128
        {0x0000FF, 0x00FF00, {0x0000FF, 0x0040BF, 0x008080, 0x00BF40, 0x00FF00}},
        {0x336699, 0x336699, {0x336699, 0x336699, 0x336699, 0x336699, 0x336699}},
        {0x000002, 0, {2, 2, 1, 0, 0}},  // 1.5 goes to 2, 0.5 to 0
        // Only the first colour is tested for its sign; 0x80000008 splits into
        // red 8, green 1, blue 1, and 0.5 goes to the even 0.
        {0, ColourFromBits(0x80000008u), {0x000000, 0x000002, 0x000004, 0x010106, 0x010108}},
    };
    PlotWidth(4);
    for (const Row& r : rows) {
        // Through the defaults, so that any colour reaches the bar.
        ASSERT_TRUE(chart.Limpiar().ok());
        ASSERT_TRUE(chart.Color_Barra1(r.c1).ok());
        ASSERT_TRUE(chart.Color_Barra2(r.c2).ok());
        Add("", 80);
        Draw();
        // Limpiar has removed the previous row's bar, so index 0 is the one just added.
        const CColumnas c = columns().at(0);
        ASSERT_EQ(c.X1, 40);
        ASSERT_EQ(c.X2, 44);
        ASSERT_EQ(c.Y1, 56);  // 26 * 80 / 10 above 264
        const auto strokes = StrokesOf(c);
        // A mismatch ends the test here, so the list is known to hold five strokes when back() is
        // called further down; on an empty vector that call would be undefined.
        ASSERT_EQ(Colours(strokes), r.strokes) << "colours " << r.c1 << ", " << r.c2 << "\n" << canvas.Dump();
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_EQ(strokes[i].x1, 40 + static_cast<Single>(i));
            EXPECT_EQ(strokes[i].y1, 56);
            EXPECT_EQ(strokes[i].y2, 264);
        }
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].x1, 40);
        EXPECT_EQ(boxes[0].y1, 56);
        EXPECT_EQ(boxes[0].x2, 44);
        EXPECT_EQ(boxes[0].y2, 264);
        EXPECT_EQ(boxes[0].colour, 0x0000AA);
        EXPECT_GT(boxes[0].index, strokes.back().index) << "the outline comes last";
    }
}

TEST_F(Marks, ReversedSlotDrawsTheSamePictureFromTheLeft) {
    canvas.scaleWidth = 46;  // Limite_Derecho 36: the slot runs backwards, w = -4
    Add("", 80, 0xFF0000, 0);
    Draw();
    const CColumnas c = columns().at(0);
    // The column keeps the direction of its slot, X1 = 40 and X2 = 40 - 4 = 36, while the strokes
    // and the outline run from the smaller x to the larger.
    EXPECT_EQ(c.X1, 40);
    EXPECT_EQ(c.X2, 36);
    const auto strokes = StrokesOf(c);
    ASSERT_EQ(strokes.size(), 5u) << canvas.Dump();
    EXPECT_EQ(strokes.front().x1, 36);
    // The blend follows the picture and not the slot: the first colour lands on x = 36, which is
    // the column's X2.
    EXPECT_EQ(Colours(strokes), (std::vector<Colour>{0xFF0000, 0xBF0000, 0x800000, 0x400000, 0}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].x1, 36);
    EXPECT_EQ(Boxes()[0].x2, 40);
}

// Past 2^24 a single no longer grows by 1, so a blend whose x starts there
// would repeat one stroke for ever; it stops where x stops growing.
TEST_F(Marks, ABlendFarRightEnds) {
    canvas.charWidth = 8388608;            // the top label "16" is 2^24 wide
    canvas.scaleWidth = 16777216 + 1000;  // so Eje_X = 2^24 + 20
    Add("", 5, 0xFF0000, 0);
    Draw();
    // Singles between 2^24 and 2^25 are 2 apart, so 16777236 + 1 is a tie that rounds back to
    // 16777236. From this start a step of 1 never moves x.
    EXPECT_EQ(state().Eje_X, 16777236.0f);
    const auto strokes = LinesAtX(state().Eje_X);
    EXPECT_GE(strokes.size(), 1u);
    EXPECT_LE(strokes.size(), 2u);  // a stroke, and the tick if it falls there
    EXPECT_EQ(canvas.Lines().back().box, true) << "the outline still closes the bar";
}

// With a surface 50 wide the right limit falls on the axis, so the slot has no width and both
// strokes and outline are skipped. A bar of height 0 is different: it still gets both, as
// ZeroAndNegativeValues shows.
TEST_F(Marks, ZeroWidthBarDrawsNothingYetReturnsItsTop) {
    PlotWidth(0);
    Add("", 80, 0xFF0000, 0);
    Draw();
    const CColumnas c = columns().at(0);
    EXPECT_EQ(c.X1, 40);
    EXPECT_EQ(c.X2, 40);
    EXPECT_EQ(c.Y1, 56);
    EXPECT_TRUE(StrokesOf(c).empty()) << canvas.Dump();
    EXPECT_TRUE(Boxes().empty());
}

// The sign test on the first colour catches the system colour, so the blend is skipped and only
// the outline is drawn. The column stores the colour as it was given.
TEST_F(Marks, SystemFirstColourGetsTheOutlineOnly) {
    ASSERT_TRUE(chart.Color_Barra1(kSysVentana).ok());
    PlotWidth(4);
    Add("", 80);
    Draw();
    const CColumnas c = columns().at(0);
    EXPECT_EQ(c.Color_Fondo1, kSysVentana);
    EXPECT_TRUE(StrokesOf(c).empty()) << canvas.Dump();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].colour, 0x0000AA);
}

// The slots are 40 to 44, 44 to 48 and 48 to 52. The negative value leaves the scale alone: the
// interval is still the 10 that 80 alone gives.
TEST_F(Marks, ZeroAndNegativeValues) {
    Add("", 80, 0xFF0000, 0);
    Add("", 0, 0xFF0000, 0);
    Add("", -40, 0x00FF00, 0);
    PlotWidth(12);  // three slots of 4
    Draw();
    const auto cols = columns();
    ASSERT_EQ(cols.size(), 3u);
    // Value 0: the top is the baseline; strokes and outline collapse onto it.
    EXPECT_EQ(cols[1].Y1, 264);
    EXPECT_EQ(cols[1].Y2, 264);
    const auto flat = StrokesOf(cols[1]);
    ASSERT_EQ(flat.size(), 5u);
    for (const Drawn& d : flat) {
        EXPECT_EQ(d.y1, 264);
        EXPECT_EQ(d.y2, 264);
    }
    // Negative: the bar hangs below the baseline, first colour still on the left.
    EXPECT_EQ(cols[2].Y1, 368);  // 26 * 40 / 10 below 264
    // Y1 is the end at the value and Y2 the baseline, so a negative value puts them in descending
    // order. Strokes and outline are still drawn from the smaller y, 264, to the larger, 368.
    EXPECT_GT(cols[2].Y1, cols[2].Y2);
    const auto hanging = StrokesOf(cols[2]);
    ASSERT_EQ(hanging.size(), 5u) << canvas.Dump();
    EXPECT_EQ(hanging.front().x1, 48);
    EXPECT_EQ(hanging.front().colour, 0x00FF00);
    EXPECT_EQ(hanging.front().y1, 264);
    EXPECT_EQ(hanging.front().y2, 368);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].y1, 264);
    EXPECT_EQ(boxes[2].y2, 368);
}

TEST_F(Marks, MarkHeightUsesTheUnroundedTextHeight) {
    canvas.textHeight = 16.5f;  // 7 divisions: Intervalo 12 for 80
    Add("", 80);
    Draw();
    ASSERT_EQ(state().Intervalo, 12);
    // The height is worked out in double and rounded to a single before it is taken from the
    // baseline, and the difference is rounded again. The exact comparison below needs the same two
    // roundings in the same order.
    const Single h = static_cast<Single>(26.5 * 80 / 12);
    const Single want = static_cast<Single>(static_cast<double>(state().Linea_Base) - h);
    EXPECT_EQ(columns().at(0).Y1, want);
}

// Strokes and outline inherit whatever width the surface has, here 3. Line charts differ: they
// draw with widths of their own, 6 for points and 1 for segments.
TEST_F(Marks, BarsNeverSetThePenWidth) {
    ASSERT_TRUE(canvas.DrawWidth(3).ok());
    PlotWidth(4);
    Add("", 80, 0xFF0000, 0);
    Draw();
    EXPECT_TRUE(canvas.Of(Op::DrawWidth).empty());
    for (const Drawn& d : StrokesOf(columns().at(0))) EXPECT_EQ(d.width, 3);
    EXPECT_EQ(Boxes().at(0).width, 3);
}

// Marks with the chart switched to lines. Color_Barra1 then paints the segments and Color_Barra2
// the points, so two distinct colours tell them apart in the log.
class LineChart : public Marks {
protected:
    void SetUp() override {
        Marks::SetUp();
        ASSERT_TRUE(chart.Gráfico_Barras(kFalse).ok());
        ASSERT_TRUE(chart.Color_Barra1(0x0000FF).ok());
        ASSERT_TRUE(chart.Color_Barra2(0x00FF00).ok());
    }
    // Picks the segments out by colour alone, so a test using it must not give 0x0000FF to
    // anything else drawn as a line.
    std::vector<Drawn> Segments() const {
        std::vector<Drawn> out;
        for (const Drawn& d : canvas.Lines())
            if (d.colour == 0x0000FF) out.push_back(d);
        return out;
    }
};

TEST_F(LineChart, PointsAndTheSegmentBetweenThem) {
    Add("a", 80, 0x111111, 0x222222);  // the column's own colours play no part
    Add("b", 40, 0x111111, 0x222222);
    Draw();  // plot 529: w = 264.5, rounded to 264
    const auto cols = columns();
    EXPECT_EQ(cols[0].X2 - cols[0].X1, 264);
    EXPECT_EQ(cols[0].Y1, 56);
    EXPECT_EQ(cols[1].Y1, 160);
    EXPECT_EQ(cols[1].Y2, 264);

    // A point sits in the middle of its slot: 40 + 264 / 2 = 172, and for the second slot, which
    // starts at 304, 304 + 132 = 436.
    const auto dots = canvas.Dots();
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].x, 172);
    EXPECT_EQ(dots[0].y, 56);
    EXPECT_EQ(dots[1].x, 436);
    EXPECT_EQ(dots[1].y, 160);
    for (const Dot& d : dots) {
        EXPECT_EQ(d.colour, 0x00FF00);
        EXPECT_EQ(d.width, 6);
    }
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 1u) << canvas.Dump();
    EXPECT_EQ(segments[0].x1, 172);
    EXPECT_EQ(segments[0].y1, 56);
    EXPECT_EQ(segments[0].x2, 436);
    EXPECT_EQ(segments[0].y2, 160);
    EXPECT_EQ(segments[0].width, 1);
    // Over the first dot, under the second.
    EXPECT_GT(segments[0].index, dots[0].index);
    EXPECT_LT(segments[0].index, dots[1].index);

    EXPECT_TRUE(Boxes().empty());
    for (const Drawn& d : canvas.Lines()) EXPECT_NE(d.colour, 0x111111);
    // The last mark drawn was a point of width 6, so a width of 1 here shows that the pass sets
    // the pen back.
    EXPECT_EQ(canvas.drawWidth(), 1);
    // The last point stays stored after the drawing; the next test depends on this.
    EXPECT_EQ(state().Punto_Anterior_X, 436);
    EXPECT_EQ(state().Punto_Anterior_Y, 160);
}

TEST_F(LineChart, EachDibujarStartsAfreshButThePassAloneJoinsOn) {
    Add("a", 80);
    Add("b", 40);
    Draw();
    Draw();
    EXPECT_EQ(Segments().size(), 1u) << "the second drawing's first point is not joined to the last one";

    canvas.ClearLog();
    // The pass on its own neither clears the surface nor forgets the stored point. Its first
    // segment therefore runs back from (436, 160) to (172, 56), and the second joins the two
    // columns as usual.
    ASSERT_TRUE(chart.Dibujar_Columnas().ok());
    EXPECT_TRUE(canvas.Of(Op::Cls).empty());
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 2u) << canvas.Dump();
    EXPECT_EQ(segments[0].x1, 436);
    EXPECT_EQ(segments[0].y1, 160);
    EXPECT_EQ(segments[0].x2, 172);
    EXPECT_EQ(segments[0].y2, 56);
}

// A stored x that is not above 0 counts as no previous point. The slots start at -40 and are 30
// wide, so the points fall at -25, 5 and 35: the one at -25 is not joined to 5, but 5 is joined to
// 35.
TEST_F(LineChart, APreviousPointAtOrLeftOfZeroIsNoPoint) {
    canvas.SetTextWidth("80", -60, false);  // Eje_X -40
    canvas.scaleWidth = 60;                 // plot 90: slots of 30
    Add("a", 80);
    Add("b", 40);
    Add("c", 40);
    Draw();
    const auto dots = canvas.Dots();
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0].x, -25);
    EXPECT_EQ(dots[1].x, 5);
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 1u) << canvas.Dump();
    EXPECT_EQ(segments[0].x1, 5);
    EXPECT_EQ(segments[0].x2, 35);
}

// Dibujar_Columnas is called without Dibujar, so the interval is still 0 when the mark's height is
// divided by it. A value of 5 divides a nonzero number by zero, while a value of 0 gives 0 / 0 and
// so a different error.
TEST_F(Marks, ScaleNotComputedYetIsAnArithmeticError) {
    struct Row {
        Boolean bars;
        Single value;
        ErrorCode code;
    };
    const Row rows[] = {
        {kTrue, 5, ErrorCode::DivisionPorCero},
        {kTrue, 0, ErrorCode::Desbordamiento},  // 0 / 0 is an invalid operation
        {kFalse, 5, ErrorCode::DivisionPorCero},
        {kFalse, 0, ErrorCode::Desbordamiento},
    };
    for (const Row& r : rows) {
        // A new chart for each row, because the fixture's own could already hold a scale. It draws
        // on the shared canvas, so the log is cleared before the call under test.
        XeltGraf fresh(canvas, container, tooltips);
        ASSERT_TRUE(fresh.Initialize().ok());
        ASSERT_TRUE(fresh.Gráfico_Barras(r.bars).ok());
        ASSERT_TRUE(fresh.Introducir("n", r.value).ok());
        canvas.ClearLog();
        EXPECT_EQ(fresh.Dibujar_Columnas().code(), r.code) << r.value;
        EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"n"})) << "the name is printed first";
        EXPECT_TRUE(canvas.Dots().empty());
        // The division fails before the point is stored, so there is nothing for a later pass to
        // join to.
        EXPECT_EQ(fresh.Estado().Punto_Anterior_X, 0);
    }
}

TEST_F(Marks, AMarkBeyondTheSingleRangeEndsThePassThere) {
    for (Boolean bars : {kTrue, kFalse}) {
        ASSERT_TRUE(chart.Gráfico_Barras(bars).ok());
        ASSERT_TRUE(chart.Limpiar().ok());
        Add("a", 80);
        // The value itself fits a single, whose limit is about 3.4e38, but its height of about
        // -7.8e38 does not. The failure thus comes from the mark and not from adding the column.
        Add("b", -3e38f);  // 26 * -3e38 / 10 leaves the single range
        Add("c", 10);
        canvas.ClearLog();
        EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
        const auto cols = columns();
        EXPECT_EQ(cols[0].Y1, 56) << "the first column was drawn and stored";
        // A stored column has the baseline in Y2, as 264 does elsewhere, so 0 means its geometry
        // was never written.
        EXPECT_EQ(cols[1].Y2, 0);
        EXPECT_EQ(cols[2].Y2, 0);
        const auto texts = canvas.Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], "a");
        EXPECT_EQ(texts.back(), "b") << "b's name was printed before its mark failed; c never started";
        if (bars.IsTrue()) {
            EXPECT_EQ(Boxes().size(), 1u);
        } else {
            EXPECT_EQ(canvas.Dots().size(), 1u);
            // The previous point is still that of "a", since the failing column did not replace
            // it.
            EXPECT_EQ(state().Punto_Anterior_Y, 56);
        }
    }
}

}  // namespace
}  // namespace xelt::test
