// The column pass: slots, ticks, names (shrunk and restored), rectangles,
// the average line, Booleans other than -1, and how failures end a drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/chart_fixture.h"

namespace xelt::test {
namespace {

// Values of 0 give 8 divisions of 1, so the top label is "8"; it is made 20
// wide, which puts the value axis at x = 40.
class Pass : public ChartTest {
protected:
    // Calls the base set-up explicitly, because this override replaces it: without that call the
    // chart would never be initialised and the log would not start empty.
    void SetUp() override {
        ChartTest::SetUp();
        canvas.SetTextWidth("8", 20, false);
    }
    // The surface is made of 40 units up to the value axis, the plot, and a right margin of 10, so
    // a plot of 100 gives a surface of 150 and a Limite_Derecho of 140. This holds only while the
    // top label is 20 wide; a test whose values change that label must give the new one the same
    // width. Call it before Draw, which lays out the frame.
    void PlotWidth(Single plot) { canvas.scaleWidth = 40 + plot + 10; }

    // Ticks of the slots: vertical lines from Linea_Base - 2 to + 2.
    std::vector<Drawn> SlotTicks() const {
        std::vector<Drawn> out;
        const Single base = state().Linea_Base;
        // The exact span, 262 to 266 on a base of 264, is what picks out the ticks. Their x is not
        // checked, so the ticks of zero-width slots, all at one x, are still counted one by one.
        for (const Drawn& d : canvas.Lines())
            if (!d.box && d.x1 == d.x2 && d.y1 == base - 2 && d.y2 == base + 2) out.push_back(d);
        return out;
    }
    // The horizontal axis: the line along Linea_Base from Eje_X.
    std::vector<Drawn> BaseAxis() const {
        std::vector<Drawn> out;
        const Single base = state().Linea_Base;
        // Both ends must match exactly, so an axis that stopped at the end of the last slot
        // instead of at Limite_Derecho would not be found.
        for (const Drawn& d : canvas.Lines())
            if (!d.box && d.y1 == base && d.y2 == base && d.x1 == state().Eje_X && d.x2 == state().Limite_Derecho)
                out.push_back(d);
        return out;
    }
    // Names are recognised by height alone, 10 below Linea_Base, whatever their text or size.
    // Empty names count as well, since the pass prints them too.
    std::vector<Printed> Names() const {
        std::vector<Printed> out;
        for (const Printed& p : canvas.Prints())
            if (p.y == state().Linea_Base + 10) out.push_back(p);
        return out;
    }
};

// The slot width is the plot divided by the number of columns, rounded to a whole number with
// halves going to the even one: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4, and 10 / 20 = 0.5 gives
// 0 while 10 / 19 = 0.53 gives 1.
TEST_F(Pass, SlotWidthsRoundHalfToEven) {
    struct Row {
        Single plot;
        int n;
        Single w;
    };
    const Row rows[] = {
        {100, 3, 33}, {100, 1, 100}, {5, 2, 2}, {7, 2, 4}, {9, 2, 4}, {11, 2, 6},
        {3, 2, 2},    {1, 2, 0},     {10, 20, 0}, {10, 21, 0}, {10, 19, 1},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(chart.Limpiar().ok());
        for (int i = 0; i < r.n; ++i) Add("", 0);
        PlotWidth(r.plot);
        Draw();
        ASSERT_EQ(state().Eje_X, 40);
        ASSERT_EQ(state().Limite_Derecho, 40 + r.plot);
        const auto cols = columns();
        const auto ticks = SlotTicks();
        ASSERT_EQ(ticks.size(), static_cast<std::size_t>(r.n)) << canvas.Dump();
        ASSERT_EQ(BaseAxis().size(), 1u) << "plot " << r.plot;
        for (int i = 0; i < r.n; ++i) {
            // Slots are laid end to end from the axis at the rounded width, so the error adds up:
            // two slots of 4 on a plot of 7 end at 48, one past Limite_Derecho. A value of 0
            // leaves a flat rectangle with both Y on the base line, 264.
            const Single left = 40 + static_cast<Single>(i) * r.w;
            EXPECT_EQ(cols[i].X1, left) << "plot " << r.plot << " n " << r.n << " column " << i;
            EXPECT_EQ(cols[i].X2, left + r.w) << "plot " << r.plot << " n " << r.n << " column " << i;
            EXPECT_EQ(cols[i].Y1, 264);
            EXPECT_EQ(cols[i].Y2, 264);
            EXPECT_EQ(ticks[i].x1, left + r.w);
        }
    }
}

TEST_F(Pass, ThreeSlotsOnAHundredUnits) {
    PlotWidth(100);
    Add("", 0);
    Add("", 0);
    Add("", 0);
    Draw();
    const auto cols = columns();
    EXPECT_EQ(cols[2].X2, 40 + 99) << "the last slot misses Limite_Derecho by the rounding";
    ASSERT_EQ(BaseAxis().size(), 1u);
    EXPECT_EQ(BaseAxis().front().x2, 140);
}

// Fixes the order within the pass: the axis once, then tick, name and bar for one column before
// the next begins. Later calls paint over earlier ones, so a change of order changes the picture.
TEST_F(Pass, EachColumnDrawsTickThenNameThenMark) {
    PlotWidth(40);
    Add("a", 80, 0xFF0000, 0);
    Add("b", -40, 0xFF0000, 0);
    // A value of 80 makes "80" the top label instead of "8". Giving it the same width of 20 keeps
    // the value axis at 40, and with it the meaning of PlotWidth.
    canvas.SetTextWidth("80", 20, false);
    Draw();
    const auto ticks = SlotTicks();
    const auto names = Names();
    const auto cols = columns();
    ASSERT_EQ(ticks.size(), 2u);
    ASSERT_EQ(names.size(), 2u);
    const auto axis = BaseAxis();
    ASSERT_EQ(axis.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        const auto strokes = StrokesOf(cols[i]);
        ASSERT_FALSE(strokes.empty());
        EXPECT_LT(axis[0].index, ticks[i].index);
        EXPECT_LT(ticks[i].index, names[i].index);
        // A negative bar is drawn after its name and may cover it.
        EXPECT_LT(names[i].index, strokes.front().index);
        // The last stroke of the first bar comes before the second tick, so the columns are drawn
        // in a single loop, not in one loop for ticks, one for names and one for bars.
        if (i == 1) {
            EXPECT_LT(StrokesOf(cols[0]).back().index, ticks[1].index);
        }
    }
}

// Two slots of 50 start at 40 and 90. The 49.5 wide name only just fits, so it keeps its size, and
// its x of 90.25 shows that the centred position is not rounded.
TEST_F(Pass, NamesAreCentredUnderTheirSlots) {
    PlotWidth(100);
    Add("uno", 0);
    Add("dos", 0);
    canvas.SetTextWidth("uno", 30);
    canvas.SetTextWidth("dos", 49.5f);
    Draw();
    const auto names = Names();
    ASSERT_EQ(names.size(), 2u) << canvas.Dump();
    EXPECT_EQ(names[0].text, "uno");
    EXPECT_EQ(names[0].x, 50);  // (40 + 90 - 30) / 2
    EXPECT_EQ(names[1].x, 90.25f);  // (90 + 140 - 49.5) / 2
    EXPECT_EQ(names[0].y, 274);
    EXPECT_EQ(names[0].fontSize, 8.25f);
}

// The expected size is start * slot / width, cut to a whole number and never below 1: 8.25 * 47 /
// 80 = 4.85 prints at 4. A name that fits its slot keeps the start size, fraction included.
TEST_F(Pass, NameShrinking) {
    struct Row {
        Single start;      // font size the pass starts with
        Single slot;
        Single width;      // the name's width at the start size
        Single printedAt;  // size of the print
    };
    const Row rows[] = {
        {8.25f, 40, 40, 8.25f},    // exactly as wide as its slot: normal size
        {8.25f, 40, 39, 8.25f},
        {8.25f, 40, 80, 4},        // 4.125 truncated
        {8.25f, 47, 80, 4},        // 4.85 truncated, not rounded
        {8.25f, 40, 41, 8},
        {8.25f, 40, 400, 1},       // 0.825 truncates to 0: size 1
        {8.25f, 40, 0, 8.25f},     // nothing to measure: normal size
        {10, 40, 80, 5},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(chart.Limpiar().ok());
        // Both the reference size and the live font take the start size, so that the width given
        // for the name is its width at that size in each row.
        canvas.referenceSize = r.start;
        canvas.font()->Size = r.start;
        canvas.SetTextWidth("Nombre", r.width);
        Add("Nombre", 0);
        PlotWidth(r.slot);
        Draw();
        const auto names = Names();
        ASSERT_EQ(names.size(), 1u) << canvas.Dump();
        EXPECT_EQ(names[0].fontSize, r.printedAt) << "slot " << r.slot << " width " << r.width;
        // The name is centred by its width after shrinking: 80 wide at 8.25 becomes 38.79 at size
        // 4, so in a slot of 40 it starts at 40.61. With the minimum size of 1, the 400 wide name
        // still measures 48.48 and sticks out on both sides.
        const Single measured = static_cast<Single>(static_cast<double>(r.width) * r.printedAt / r.start);
        EXPECT_FLOAT_EQ(names[0].x, (40 + 40 + r.slot - measured) / 2) << "centred by its width at that size";
        EXPECT_EQ(canvas.font()->Size, r.start) << "the size returns";
        const auto sets = canvas.Of(Op::SetFontSize);
        // A name that fits must cause no font call at all. A shrunk one causes exactly two, the
        // smaller size and then the return to the start size.
        if (r.printedAt == r.start) {
            EXPECT_TRUE(sets.empty()) << canvas.Dump();
        } else {
            ASSERT_EQ(sets.size(), 2u) << canvas.Dump();
            EXPECT_EQ(sets[0].number, r.printedAt);
            EXPECT_EQ(sets[1].number, r.start);
        }
    }
}

// With 10 / 24 rounding to 0, each slot starts and ends on the axis. No name with a width can fit,
// so the shrink falls to its minimum of 1, while the empty name measures nothing and stays at
// 8.25.
TEST_F(Pass, CollapsedSlotsPrintEveryNameAtSizeOne) {
    PlotWidth(10);
    for (const char* name : {"a", "", "bb", "ccc"}) Add(name, 0);
    for (int i = 0; i < 20; ++i) Add("x", 0);  // 24 columns on 10 units: w = 0
    Draw();
    const auto cols = columns();
    for (const CColumnas& c : cols) {
        EXPECT_EQ(c.X1, 40);
        EXPECT_EQ(c.X2, 40);
    }
    const auto ticks = SlotTicks();
    ASSERT_EQ(ticks.size(), cols.size());
    for (const Drawn& t : ticks) EXPECT_EQ(t.x1, 40);
    const auto names = Names();
    ASSERT_EQ(names.size(), cols.size());
    for (const Printed& p : names) EXPECT_EQ(p.fontSize, p.text.empty() ? 8.25f : 1) << '"' << p.text << '"';
    EXPECT_EQ(canvas.font()->Size, 8.25f);
}

// Each slot is 40 wide, so the first name is halved to 4.125 and printed at 4. The size must be
// back before the second name, or that one would be printed small although it fits.
TEST_F(Pass, ShrinkingOneNameLeavesTheNextAtTheNormalSize) {
    PlotWidth(80);
    canvas.SetTextWidth("largo", 80);
    canvas.SetTextWidth("corto", 10);
    Add("largo", 0);
    Add("corto", 0);
    Draw();
    const auto names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].fontSize, 4);
    EXPECT_EQ(names[1].fontSize, 8.25f);
    // The shrink went through the surface's live font, which Font returns.
    EXPECT_EQ(chart.Font()->Size, 8.25f);
}

struct AverageRow {
    std::vector<Single> values;
    // The height set on the canvas; hi holds the whole number that the pass is expected to make of
    // it, 16 for 16.5 and 18 for 17.5.
    Single textHeight;
    bool spanish;
    const char* label;  // nullptr: no average drawn
    Single average;
    std::int32_t hi;
};

// The average is rounded to two decimals before anything else uses it, and is drawn only if the
// result is above zero. So 0.006 gives a line at 0.01, while 0.004, which rounds to 0, and -5 give
// neither line nor label.
TEST_F(Pass, AverageLine) {
    const AverageRow rows[] = {
        {{1, 2}, 16, false, "Media: 1.50", 1.5f, 16},
        {{1, 2}, 16, true, "Media: 1,50", 1.5f, 16},
        {{1, 2, 2}, 16, false, "Media: 1.67", 1.67f, 16},  // the line uses the rounded average
        {{1234.5f, 1234.5f}, 16, false, "Media: 1,234.50", 1234.5f, 16},
        {{1234.5f, 1234.5f}, 16, true, "Media: 1.234,50", 1234.5f, 16},
        {{0.006f}, 16, false, "Media: 0.01", 0.01f, 16},
        {{1, 2}, 16.5f, false, "Media: 1.50", 1.5f, 16},  // hi rounds half to even
        {{1, 2}, 17.5f, false, "Media: 1.50", 1.5f, 18},
        {{-1, 1}, 16, false, nullptr, 0, 16},
        {{0.004f, 0.004f}, 16, false, nullptr, 0, 16},
        {{-5}, 16, false, nullptr, 0, 16},
    };
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Color_Media(0x00AA00).ok());
    ASSERT_TRUE(chart.Color_Texto(0x0000AA).ok());
    for (const AverageRow& r : rows) {
        const std::string name = r.label ? r.label : "none";
        ASSERT_TRUE(chart.Limpiar().ok());
        for (Single v : r.values) Add("", v);
        canvas.textHeight = r.textHeight;
        // The decimal separator comes first and the thousands separator second, so the Spanish
        // pair turns 1,234.50 into 1.234,50.
        container.separators = r.spanish ? Separadores{",", "."} : Separadores{};
        Draw();
        std::vector<Printed> media;
        for (const Printed& p : canvas.Prints())
            if (p.text.starts_with("Media")) media.push_back(p);
        std::vector<Drawn> dotted;
        for (const Drawn& d : canvas.Lines())
            if (d.style == kPunteado) dotted.push_back(d);
        if (r.label == nullptr) {
            EXPECT_TRUE(media.empty()) << name;
            EXPECT_TRUE(dotted.empty()) << name;
            continue;
        }
        // One Intervalo is hi + 10 units high. With hi 16 and an Intervalo of 1, an average of 1.5
        // lies 39 above Linea_Base. The sum is done in double and narrowed once at the end,
        // because the comparisons below are exact.
        const Single ym = static_cast<Single>(
            static_cast<double>(state().Linea_Base) - (r.hi + 10.0) * static_cast<double>(r.average) / state().Intervalo);
        ASSERT_EQ(dotted.size(), 1u) << name << "\n" << canvas.Dump();
        EXPECT_EQ(dotted[0].x1, state().Eje_X) << name;
        EXPECT_EQ(dotted[0].x2, state().Limite_Derecho) << name;
        EXPECT_EQ(dotted[0].y1, ym) << name;
        EXPECT_EQ(dotted[0].y2, ym) << name;
        EXPECT_EQ(dotted[0].colour, 0x00AA00) << name;
        ASSERT_EQ(media.size(), 1u) << name;
        EXPECT_EQ(media[0].text, r.label);
        EXPECT_EQ(media[0].colour, 0x00AA00) << name;
        EXPECT_EQ(media[0].y, static_cast<Single>(ym - r.hi)) << name;
        const Single tw = canvas.WidthOf(r.label, 8.25f);
        EXPECT_EQ(media[0].x, static_cast<Single>((static_cast<double>(state().Eje_X) + state().Limite_Derecho - tw) / 2))
            << name;
        EXPECT_GT(media[0].index, dotted[0].index);
        // The pass ends solid, in Color_Texto, at the size it started with.
        EXPECT_EQ(canvas.drawStyle(), kSolido) << name;
        EXPECT_EQ(canvas.fore(), 0x0000AA) << name;
        EXPECT_EQ(canvas.font()->Size, 8.25f);
        const auto styles = canvas.Of(Op::DrawStyle);
        ASSERT_EQ(styles.size(), 2u);
        EXPECT_EQ(styles[0].value, kPunteado);
        EXPECT_EQ(styles[1].value, kSolido);
    }
}

// Values such as 1 and 255 are not zero, yet they count as false here, so a plain test against
// zero in the chart would fail. The same value goes to both settings: false means no average line,
// and dots instead of bar outlines.
TEST_F(Pass, OnlyMinusOneIsTrue) {
    const std::int16_t others[] = {0, 1, -2, 255, 32767};
    for (std::int16_t value : others) {
        ASSERT_TRUE(chart.Limpiar().ok());
        Add("a", 1);
        Add("b", 2);
        ASSERT_TRUE(chart.Mostrar_Media(Boolean{value}).ok());
        ASSERT_TRUE(chart.Gráfico_Barras(Boolean{value}).ok());
        Draw();
        for (const std::string& t : canvas.Texts()) EXPECT_FALSE(t.starts_with("Media")) << value;
        EXPECT_TRUE(canvas.Of(Op::DrawStyle).empty()) << value;
        EXPECT_EQ(canvas.Dots().size(), 2u) << value << ": a line chart";
        EXPECT_TRUE(Boxes().empty()) << value;
    }
    // The two columns of the last round are still in the list, which is why two outlines are
    // expected. The two style calls are the average line going dotted and back to solid.
    ASSERT_TRUE(chart.Gráfico_Barras(kTrue).ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    Draw();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(canvas.Dots().empty());
    EXPECT_EQ(canvas.Of(Op::DrawStyle).size(), 2u);
}

// The slot width divides the plot by the count, and with no columns that is a division by 0. Title
// and axis come earlier and stay on the canvas. Intervalo is 1 again, so the removed 50 no longer
// affects the scale.
TEST_F(Pass, EmptyCollectionDividesByZeroAfterTitleAndAxis) {
    ASSERT_TRUE(chart.Título("Ventas").ok());
    Add("a", 50);
    ASSERT_TRUE(chart.Limpiar().ok());
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::DivisionPorCero);
    EXPECT_EQ(state().Intervalo, 1);
    const auto texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 10u) << canvas.Dump();  // the title and labels 0 .. 8
    EXPECT_EQ(texts.front(), "Ventas");
    EXPECT_EQ(texts.back(), "8");
    EXPECT_TRUE(BaseAxis().empty()) << "the pass drew nothing";
    EXPECT_EQ(canvas.calls().back().op, Op::Line) << "the last call is the top tick";
}

// One column gets the whole plot, 100000 - 40 - 10 = 99950, far above the 16-bit maximum of 32767.
// The width is worked out before the horizontal axis is drawn, so the pass fails without leaving
// anything of its own.
TEST_F(Pass, SlotWidthBeyondSixteenBitsOverflows) {
    Add("a", 0);
    canvas.scaleWidth = 100000;
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar().code(), ErrorCode::Desbordamiento);
    EXPECT_TRUE(BaseAxis().empty());
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(canvas.Texts().size(), 10u);  // title and labels stay
}

TEST_F(Pass, DibujarColumnasAloneDrawsOverTheLastFrame) {
    PlotWidth(100);
    Add("a", 0);
    Draw();
    const EstadoXeltGraf& s = state();
    const Single eje = s.Eje_X, base = s.Linea_Base;
    canvas.scaleHeight = 500;  // not looked at: the frame is not recomputed
    canvas.ClearLog();
    ASSERT_TRUE(chart.Dibujar_Columnas().ok());
    EXPECT_TRUE(canvas.Of(Op::Cls).empty());
    EXPECT_TRUE(canvas.Of(Op::ScaleHeight).empty());
    EXPECT_EQ(state().Eje_X, eje);
    EXPECT_EQ(state().Linea_Base, base);
    EXPECT_EQ(BaseAxis().size(), 1u);
    EXPECT_EQ(Names().size(), 1u);
}

// One picture with every kind of call: title, axis, a shrunk name, bars and
// the average line; then the same with the line chart.
struct World {
    RecordingCanvas canvas;
    FakeContainer container;
    RecordingTooltips tooltips;
    XeltGraf chart{canvas, container, tooltips};

    // The checks are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. The values 3, -1 and 7 average 3, above zero, so the dotted line
    // is drawn. Clearing the log last makes the first call of Dibujar number 1.
    explicit World(Boolean bars) {
        canvas.scaleHeight = 300;
        EXPECT_TRUE(chart.Initialize().ok());
        EXPECT_TRUE(chart.Título("Ventas").ok());
        EXPECT_TRUE(chart.Mostrar_Media(kTrue).ok());
        EXPECT_TRUE(chart.Gráfico_Barras(bars).ok());
        canvas.SetTextWidth("Nombre muy largo", 1000);
        EXPECT_TRUE(chart.Introducir("Nombre muy largo", 3, 0xFF0000, 0).ok());
        EXPECT_TRUE(chart.Introducir("b", -1).ok());
        EXPECT_TRUE(chart.Introducir("c", 7).ok());
        canvas.ClearLog();
    }
};

// A failure ends the drawing at that call. Inside a temporary pen change
// (a shrunk name, a line-chart dot, the dotted average line) exactly one
// call follows: the one that undoes the change, so that the pen and the
// font are as they were before the drawing.
TEST(PassFailure, EveryCanvasFailureEndsTheDrawingAtThatCall) {
    for (Boolean bars : {kTrue, kFalse}) {
        std::vector<Call> good;
        {
            World w(bars);
            ASSERT_TRUE(w.chart.Dibujar().ok());
            good = w.canvas.calls();
        }
        ASSERT_GT(good.size(), 50u);
        const Call& base = good.front();
        // A call is recorded with the pen as it was when the call was made. The call that starts a
        // change therefore still looks unchanged, and if it fails there is nothing to undo; the
        // one that ends it still looks changed.
        const auto changed = [&](const Call& c) {
            return c.width != base.width || c.style != base.style || c.fontSize != base.fontSize;
        };
        const int n = static_cast<int>(good.size());
        int undone = 0;
        for (int k = 1; k <= n; ++k) {
            World w(bars);
            const std::string what = good[k - 1].ToString();
            const Status injected(ErrorCode::ErrorDelHost, "call " + std::to_string(k));
            w.canvas.failAtCall(k, injected);
            EXPECT_EQ(w.chart.Dibujar(), injected) << what;
            const auto& calls = w.canvas.calls();
            // The call that undoes a change is inside it too, but when it
            // fails there is nothing left to undo.
            const bool inside = changed(good[k - 1]) && k < n && changed(good[k]);
            ASSERT_EQ(calls.size(), static_cast<std::size_t>(inside ? k + 1 : k))
                << "calls after the failure of " << what << ":\n" << w.canvas.Dump();
            for (int i = 0; i + 1 < k; ++i) ASSERT_EQ(calls[i].ToString(), good[i].ToString()) << "call " << i + 1;
            EXPECT_TRUE(calls[k - 1].failed);
            if (inside) {
                ++undone;
                EXPECT_EQ(w.canvas.drawWidth(), base.width) << what;
                EXPECT_EQ(w.canvas.drawStyle(), base.style) << what;
                EXPECT_EQ(w.canvas.font()->Size, base.fontSize) << what;
            }
        }
        // Makes sure that some failures did fall inside a temporary change; otherwise the checks
        // on the restored pen would pass without ever having run.
        EXPECT_GT(undone, 0);
    }
}

// Here the container fails, not the canvas. The title needs no separators and is already printed;
// the first value label does, so the drawing stops before any label appears.
TEST(PassFailure, ASeparatorFailureEndsTheDrawing) {
    World w(kTrue);
    w.container.failNext = Status(ErrorCode::ErrorDelHost);  // the first label asks for separators
    EXPECT_EQ(w.chart.Dibujar().code(), ErrorCode::ErrorDelHost);
    EXPECT_EQ(w.canvas.Texts(), (std::vector<std::string>{"Ventas"})) << w.canvas.Dump();
}

}  // namespace
}  // namespace xelt::test
