// The pointer and the chart-type menu: which button opens the popup, the
// hover walk over the stored column rectangles with its tooltip set-ups, and
// the choice of an MNU_Tipo entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/events.h"
#include "tests/core/chart_fixture.h"
#include "tests/support/memory_store.h"

namespace xelt::test {
namespace {

// Drives a chart through MouseDown, MouseMove and MNU_Tipo_Click and reads the outcome from the
// fixture's recorders for the container, the canvas and the tooltip platform. A drawing stores a
// rectangle for each column and later moves are tested against those, so a test adds values and
// draws before it aims at a column. The chart remembers the 1-based position under the pointer, 0
// for none, and touches the tip only when a move changes that position or hits nothing.
class Pointer : public ChartTest {
protected:
    // Counts windows created since the log was last cleared, even those destroyed since;
    // tooltips.live tells how many still exist.
    int Creations() const {
        int n = 0;
        for (const auto& c : tooltips.calls) n += c.kind == TooltipCall::Kind::CreateWindow;
        return n;
    }
    const C_Tooltip& tip() const { return *state().Tooltip; }
    Status Move(Single x, Single y) { return chart.MouseMove(0, 0, x, y); }
    // A point inside column i (0-based) of the last drawing, halfway up.
    void Centre(std::size_t i, Single& x, Single& y) const {
        // There is no bounds check: the last drawing must have left more than i columns.
        const CColumnas c = columns()[i];
        x = (c.X1 + c.X2) / 2;
        y = (c.Y1 + c.Y2) / 2;
    }
};

TEST_F(Pointer, OnlyTheRightButtonOpensTheMenu) {
    const std::int16_t buttons[] = {1, 3, 4, 0, -2};
    for (std::int16_t b : buttons) ASSERT_TRUE(chart.MouseDown(b, 0, 5, 5).ok());
    EXPECT_TRUE(container.popups.empty());
    ASSERT_TRUE(chart.MouseDown(kBotonDerecho, 0, 5, 5).ok());
    ASSERT_EQ(container.popups.size(), 1u);
    const Menu& m = container.popups[0];
    EXPECT_EQ(m.Caption, "&Archivo");
    ASSERT_EQ(m.Entries.size(), 2u);
    EXPECT_EQ(m.Entries[0].Caption, "Gráfico de Barras");
    EXPECT_EQ(m.Entries[1].Caption, "Gráfico de Líneas");
    // Nothing follows the popup: no drawing, no change.
    EXPECT_EQ(canvas.callCount(), 0);
}

TEST_F(Pointer, HoverSetsTheTipUpOncePerColumnAndEndsItOverEmptySpace) {
    Add("a", 3);
    Add("b", 2.5f);
    Add("c", 1234567);
    Draw();
    // Drops whatever the set-up recorded, so that Creations counts from the first hover.
    tooltips.Clear();

    Single x = 0, y = 0;
    Centre(0, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(chart.Columna_Actual(), 1);
    EXPECT_EQ(tip().Texto(), "3");
    EXPECT_EQ(tip().Titulo(), "");
    EXPECT_EQ(Creations(), 1);
    EXPECT_NE(tip().VentanaTooltip(), 0);
    // Within the same column: nothing on the tooltip.
    const auto before = tooltips.calls.size();
    // A new point but the same position, and it is the position that decides whether the tip is
    // touched.
    ASSERT_TRUE(Move(x + 1, y).ok());
    EXPECT_EQ(tooltips.calls.size(), before);

    Centre(1, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(chart.Columna_Actual(), 2);
    EXPECT_EQ(tip().Texto(), "2.50");
    EXPECT_EQ(Creations(), 2);
    EXPECT_EQ(tooltips.live.size(), 1u);  // the second window replaced the first

    Centre(2, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(tip().Texto(), "1,234,567");

    // Above every column: the tip ends, on every such move.
    for (int i = 0; i < 2; ++i) {
        // The second pass starts with no tip and no current column, and has to succeed just the
        // same.
        ASSERT_TRUE(Move(x, 1).ok());
        EXPECT_EQ(chart.Columna_Actual(), 0);
        EXPECT_EQ(tip().VentanaTooltip(), 0);
        EXPECT_TRUE(tooltips.live.empty());
    }
    EXPECT_EQ(Creations(), 3);
}

TEST_F(Pointer, HitTestBounds) {
    Add("pos", 5);
    Add("neg", -5);
    Add("cero", 0);
    Add("pos2", 5);
    Draw();
    const auto cols = columns();
    ASSERT_EQ(cols.size(), 4u);
    const Single base = state().Linea_Base;
    struct Row {
        const char* what;
        Single x, y;
        std::int32_t want;
    };
    // The rows run in order on one chart, so each move starts from the position the row before
    // left. Both ends of a rectangle count as inside and the first match wins: at cols[0].X2
    // columns 1 and 2 meet and 1 is wanted. A value of 0 has no height, so y must equal the
    // baseline exactly; half a unit higher already misses.
    const Row rows[] = {
        {"left edge, at the top", cols[0].X1, cols[0].Y1, 1},
        {"shared edge goes to the earlier column", cols[0].X2, base - 1, 1},
        {"just left of the plot", cols[0].X1 - 0.5f, base - 1, 0},
        {"just above the bar", cols[0].X1 + 1, cols[0].Y1 - 0.5f, 0},
        {"below the axis under a negative bar", (cols[1].X1 + cols[1].X2) / 2, base + 5, 0},
        {"a value of 0 only on the axis itself", (cols[2].X1 + cols[2].X2) / 2, base, 3},
        {"a value of 0 just above the axis", (cols[2].X1 + cols[2].X2) / 2, base - 0.5f, 0},
        {"right edge of the last column", cols[3].X2, base, 4},
        {"past the last column", cols[3].X2 + 0.5f, base, 0},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(Move(r.x, r.y).ok()) << r.what;
        EXPECT_EQ(chart.Columna_Actual(), r.want) << r.what;
    }
}

TEST_F(Pointer, LineChartColumnsAreHitBetweenThePointAndTheBaseline) {
    ASSERT_TRUE(chart.Gráfico_Barras(kFalse).ok());
    Add("a", 4);
    Add("b", 2);
    Draw();
    const auto cols = columns();
    ASSERT_TRUE(Move(cols[1].X1 + 1, cols[1].Y2 - 1).ok());
    EXPECT_EQ(chart.Columna_Actual(), 2);
    // One unit above the point: the rectangle begins at Y1, which in a line chart is the height of
    // the point.
    ASSERT_TRUE(Move(cols[1].X1 + 1, cols[1].Y1 - 1).ok());
    EXPECT_EQ(chart.Columna_Actual(), 0);
}

TEST_F(Pointer, WithoutColumnsEveryMoveEndsTheTip) {
    ASSERT_TRUE(Move(10, 10).ok());
    EXPECT_EQ(chart.Columna_Actual(), 0);
    Add("a", 1);
    Draw();
    Single x = 0, y = 0;
    Centre(0, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    ASSERT_EQ(chart.Columna_Actual(), 1);
    // Limpiar leaves the pointer's state alone until the next move.
    ASSERT_TRUE(chart.Limpiar().ok());
    EXPECT_EQ(chart.Columna_Actual(), 1);
    EXPECT_NE(tip().VentanaTooltip(), 0);
    // The same point that hit before: the columns are gone, so it now counts as empty space and
    // the tip ends.
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(chart.Columna_Actual(), 0);
    EXPECT_EQ(tip().VentanaTooltip(), 0);
    // The menu still opens.
    ASSERT_TRUE(chart.MouseDown(kBotonDerecho, 0, x, y).ok());
    EXPECT_EQ(container.popups.size(), 1u);
}

TEST_F(Pointer, ATipStaysWithItsPositionUntilThePointerMovesOn) {
    Add("a", 1);
    Draw();
    Single x = 0, y = 0;
    Centre(0, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    // No move follows Limpiar, so the chart still holds position 1 and the text set for the old
    // value.
    ASSERT_TRUE(chart.Limpiar().ok());
    Add("b", 1);  // the same rectangle after the next drawing, another value
    Add("c", 9);
    Draw();
    Centre(0, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(tip().Texto(), "1");  // position 1 again: not set up anew
    Centre(1, x, y);
    ASSERT_TRUE(Move(x, y).ok());
    EXPECT_EQ(tip().Texto(), "9");
}

TEST_F(Pointer, ChoosingTheCheckedEntryDoesNothing) {
    Add("a", 1);
    ASSERT_TRUE(chart.MNU_Tipo_Click(0).ok());
    EXPECT_EQ(canvas.callCount(), 0);
    EXPECT_EQ(chart.Gráfico_Barras(), kTrue);
}

TEST_F(Pointer, ChoosingTheOtherEntrySwitchesWithoutNotifyingAndRedraws) {
    Add("a", 1);
    Add("b", 2);
    ASSERT_TRUE(chart.MNU_Tipo_Click(1).ok());
    EXPECT_EQ(chart.Gráfico_Barras(), kFalse);
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked, kFalse);
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked, kTrue);
    EXPECT_TRUE(container.notified.empty());
    // One clearing means one redraw, and two dots mean one for each value.
    EXPECT_EQ(canvas.Of(Op::Cls).size(), 1u);
    EXPECT_EQ(canvas.Dots().size(), 2u);
    // Without this the dots of the first redraw would still be in the log and fail the check for
    // none below.
    canvas.ClearLog();
    ASSERT_TRUE(chart.MNU_Tipo_Click(0).ok());
    EXPECT_EQ(chart.Gráfico_Barras(), kTrue);
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked, kTrue);
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked, kFalse);
    EXPECT_TRUE(canvas.Dots().empty());
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(Pointer, AfterLoadingALineChartTheMarksStillShowBars) {
    MemoryStore store;
    store.values["Gráfico_Barras"] = kFalse;
    // Loading changes the chart type but not the marks, so entry 0 stays checked on a line chart.
    // The click goes by the mark, not the type: entry 0 is ignored, while entry 1, though it names
    // the type already in force, goes through, corrects the marks and redraws.
    ASSERT_TRUE(chart.ReadProperties(store).ok());
    Add("a", 1);
    canvas.ClearLog();
    ASSERT_TRUE(chart.MNU_Tipo_Click(0).ok());  // checked already: nothing
    EXPECT_EQ(canvas.callCount(), 0);
    ASSERT_TRUE(chart.MNU_Tipo_Click(1).ok());
    EXPECT_EQ(chart.Gráfico_Barras(), kFalse);
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked, kTrue);
    EXPECT_EQ(canvas.Dots().size(), 1u);
}

TEST_F(Pointer, ChoosingWithAnEmptyCollectionFailsInTheRedraw) {
    // No collection at all: the redraw only clears, and the choice succeeds.
    ASSERT_TRUE(chart.MNU_Tipo_Click(1).ok());
    EXPECT_EQ(chart.Gráfico_Barras(), kFalse);
    // Limpiar leaves a collection that exists but holds no columns, and the redraw then divides by
    // a count of 0.
    ASSERT_TRUE(chart.Limpiar().ok());
    EXPECT_EQ(chart.MNU_Tipo_Click(0).code(), ErrorCode::DivisionPorCero);
    // The type and the marks change before the redraw, so its failure does not take them back.
    EXPECT_EQ(chart.Gráfico_Barras(), kTrue);
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked, kTrue);
}

}  // namespace
}  // namespace xelt::test
