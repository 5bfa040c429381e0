// The control object: defaults, Introducir's colour rules, the setters'
// notifications and check marks, Dibujar before any column, fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/core/chart_fixture.h"

namespace xelt::test {
namespace {

using Chart = ChartTest;

// A new chart has no column collection at all, which is a different state from the empty
// collection Limpiar leaves. The first column creates it.
TEST_F(Chart, DefaultsAfterInitialize) {
    // 0x80000005 is above the largest positive 32-bit signed value, so the colour is built from
    // its bits.
    EXPECT_EQ(chart.Color_Fondo(), ColourFromBits(0x80000005u));
    EXPECT_EQ(chart.Color_Barra1(), 0x800000);
    EXPECT_EQ(chart.Color_Barra2(), 0);
    EXPECT_EQ(chart.Color_Texto(), ColourFromBits(0x80000008u));
    EXPECT_EQ(chart.Color_Media(), 0);
    EXPECT_EQ(chart.Gráfico_Barras(), kTrue);
    EXPECT_EQ(chart.Mostrar_Media(), kFalse);
    EXPECT_EQ(chart.Mostrar_Leyenda(), kFalse);
    EXPECT_EQ(chart.Título(), "");
    EXPECT_FALSE(state().Columnas.has_value());
    EXPECT_EQ(state().Columna_Actual, 0);
    ASSERT_NE(state().Tooltip, nullptr);
    // Font is the surface's own font object itself, not a copy.
    EXPECT_EQ(chart.Font().get(), canvas.font().get());
    // The menu starts on bars.
    ASSERT_EQ(chart.MNU_Archivo().Entries.size(), 2u);
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Caption, "Gráfico de Barras");
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Caption, "Gráfico de Líneas");
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked, kTrue);
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked, kFalse);
    // Initialisation draws nothing.
    EXPECT_EQ(canvas.Prints().size() + canvas.Lines().size() + canvas.Of(Op::Cls).size(), 0u);
}

// Each colour argument falls back separately: a negative first one takes Color_Barra1, a negative
// second one Color_Barra2. The limits are tried in the last row: 0x80000000 is negative and
// replaced, 0x7FFFFFFF is the largest positive value and kept.
TEST_F(Chart, IntroducirReplacesOnlyNegativeColours) {
    // Both bar colours are moved off their defaults, and differ from each other, so a swapped or
    // stale fallback shows up.
    ASSERT_TRUE(chart.Color_Barra1(0x0000FF).ok());
    ASSERT_TRUE(chart.Color_Barra2(0x00FF00).ok());
    struct Row {
        Colour c1, c2;
        Colour want1, want2;
    };
    const Row rows[] = {
        {-1, -1, 0x0000FF, 0x00FF00},                // omitted
        {0, 0, 0, 0},                                // black is a colour
        {0x123456, -1, 0x123456, 0x00FF00},
        {-1, 0x654321, 0x0000FF, 0x654321},
        {kSysVentana, kSysTextoVentana, 0x0000FF, 0x00FF00},  // system colours count as absent
        {ColourFromBits(0x80000000u), 0x7FFFFFFF, 0x0000FF, 0x7FFFFFFF},
    };
    // The names are all alike, so rows and columns are matched by position; this relies on the
    // collection keeping the order of insertion.
    for (const Row& r : rows) ASSERT_TRUE(chart.Introducir("c", 1, r.c1, r.c2).ok());
    const auto cols = columns();
    ASSERT_EQ(cols.size(), std::size(rows));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].Color_Fondo1, rows[i].want1) << "row " << i;
        EXPECT_EQ(cols[i].Color_Fondo2, rows[i].want2) << "row " << i;
    }
}

// A column stores its two colours when it is added. Changing Color_Barra1 or Color_Barra2 later
// affects new columns, while the older ones keep 0x800000 and 0 even when drawn after the change.
TEST_F(Chart, ColoursAreFixedWhenTheColumnIsAdded) {
    Add("viejo", 1);
    ASSERT_TRUE(chart.Color_Barra1(0x0000FF).ok());
    ASSERT_TRUE(chart.Color_Barra2(0x00FF00).ok());
    Add("nuevo", 2);
    Draw();
    const auto cols = columns();
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].Color_Fondo1, 0x800000);
    EXPECT_EQ(cols[0].Color_Fondo2, 0);
    EXPECT_EQ(cols[1].Color_Fondo1, 0x0000FF);
    EXPECT_EQ(cols[1].Color_Fondo2, 0x00FF00);
    // Each bar's left stroke has that bar's first colour, its right one the second.
    const auto first = StrokesOf(cols[0]);
    const auto second = StrokesOf(cols[1]);
    // With fewer than two strokes, front and back would be the same stroke or not exist.
    ASSERT_GE(first.size(), 2u);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(first.front().colour, 0x800000);
    EXPECT_EQ(first.back().colour, 0);
    EXPECT_EQ(second.front().colour, 0x0000FF);
    EXPECT_EQ(second.back().colour, 0x00FF00);
}

// Repeated names, an empty name, a negative value and zero are all accepted as separate columns;
// nothing is merged or rejected.
TEST_F(Chart, IntroducirKeepsNameAndValueAndDrawsNothing) {
    Add("Enero", 3.5f);
    Add("Enero", -2);
    Add("", 0);
    const auto cols = columns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].Nombre, "Enero");
    EXPECT_EQ(cols[0].Valor, 3.5f);
    EXPECT_EQ(cols[1].Nombre, "Enero");
    EXPECT_EQ(cols[1].Valor, -2);
    EXPECT_EQ(cols[2].Nombre, "");
    EXPECT_EQ(canvas.callCount(), 0);
    // Adding a column is not a property change, so the container hears nothing.
    EXPECT_TRUE(container.notified.empty());
}

TEST_F(Chart, LimpiarLeavesAnEmptyCollection) {
    Add("a", 1);
    Add("b", 2);
    ASSERT_TRUE(chart.Limpiar().ok());
    // The optional must still hold a value: Limpiar empties the collection, whereas Terminate
    // drops it.
    ASSERT_TRUE(state().Columnas.has_value());
    EXPECT_EQ(state().Columnas->Count(), 0);
    EXPECT_EQ(canvas.callCount(), 0);
    Add("c", 3);
    ASSERT_EQ(columns().size(), 1u);
    EXPECT_EQ(columns()[0].Nombre, "c");
}

// Each setter reports its own property name once, accents included. The whole list is compared, so
// a missing, extra or reordered notification fails. Even with a column present, the canvas must
// see no call until the next Dibujar.
TEST_F(Chart, SettersNotifyByNameInOrderAndNeverDraw) {
    Add("a", 1);
    const FontRef other = std::make_shared<FontObject>();
    ASSERT_TRUE(chart.Font(other).ok());
    ASSERT_TRUE(chart.Título("Ventas").ok());
    ASSERT_TRUE(chart.Mostrar_Leyenda(kTrue).ok());
    ASSERT_TRUE(chart.Color_Fondo(1).ok());
    ASSERT_TRUE(chart.Color_Barra1(2).ok());
    ASSERT_TRUE(chart.Color_Barra2(3).ok());
    ASSERT_TRUE(chart.Gráfico_Barras(kFalse).ok());
    ASSERT_TRUE(chart.Color_Texto(4).ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Color_Media(5).ok());
    EXPECT_EQ(container.notified,
              (std::vector<std::string>{"Font", "Título", "Mostrar_Leyenda", "Color_Fondo", "Color_Barra1",
                                        "Color_Barra2", "Gráfico_Barras", "Color_Texto", "Mostrar_Media",
                                        "Color_Media"}));
    EXPECT_EQ(canvas.callCount(), 0) << canvas.Dump();

    // The getters are read after all the setters have run, and the colours 1 to 5 differ, so a
    // setter writing to another's field would be caught.
    EXPECT_EQ(chart.Font().get(), other.get());
    EXPECT_EQ(chart.Título(), "Ventas");
    EXPECT_EQ(chart.Mostrar_Leyenda(), kTrue);
    EXPECT_EQ(chart.Color_Fondo(), 1);
    EXPECT_EQ(chart.Color_Barra1(), 2);
    EXPECT_EQ(chart.Color_Barra2(), 3);
    EXPECT_EQ(chart.Gráfico_Barras(), kFalse);
    EXPECT_EQ(chart.Color_Texto(), 4);
    EXPECT_EQ(chart.Mostrar_Media(), kTrue);
    EXPECT_EQ(chart.Color_Media(), 5);
}

TEST_F(Chart, SettersStoreAnyValueUnchecked) {
    // 5 is neither kTrue nor kFalse, and it must come back as 5 without being normalised.
    ASSERT_TRUE(chart.Mostrar_Media(Boolean{5}).ok());
    EXPECT_EQ(chart.Mostrar_Media().value, 5);
    // A negative colour is kept here, unlike in Introducir, where it means absent.
    ASSERT_TRUE(chart.Color_Texto(-12345).ok());
    EXPECT_EQ(chart.Color_Texto(), -12345);
    // The title is already empty at this point, so the notification in the list below shows that
    // setting an unchanged value still notifies.
    ASSERT_TRUE(chart.Título("").ok());
    EXPECT_EQ(container.notified, (std::vector<std::string>{"Mostrar_Media", "Color_Texto", "Título"}));
}

// The error does not undo the assignment. A caller that gets ErrorDelHost from a setter must not
// assume the old value is still in place.
TEST_F(Chart, AFailingNotificationIsTheSettersFailureButTheValueIsStored) {
    container.failNext = Status(ErrorCode::ErrorDelHost);
    EXPECT_EQ(chart.Color_Media(0x111111).code(), ErrorCode::ErrorDelHost);
    EXPECT_EQ(chart.Color_Media(), 0x111111);
}

// The first entry takes the value itself and the second its bitwise complement: 0 gives -1, -1
// gives 0, and 1 gives -2. A logical not would turn that last one into 0.
TEST_F(Chart, GraficoBarrasSetterSetsTheCheckMarks) {
    struct Row {
        Boolean value;
        std::int16_t entry0, entry1;
    };
    const Row rows[] = {
        {kFalse, 0, -1},
        {kTrue, -1, 0},
        {Boolean{1}, 1, -2},  // stored as given, the other entry its complement
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(chart.Gráfico_Barras(r.value).ok());
        EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked.value, r.entry0) << r.value.value;
        EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked.value, r.entry1) << r.value.value;
        EXPECT_EQ(chart.Gráfico_Barras(), r.value);
    }
    // One notification per assignment; updating the menu marks adds none.
    EXPECT_EQ(container.notified, std::vector<std::string>(std::size(rows), "Gráfico_Barras"));
}

// Without a collection the title is not printed even though it is set: the drawing stops after the
// two colours and the clearing, in that order.
TEST_F(Chart, DibujarBeforeAnyColumnShowsTheBackgroundOnly) {
    ASSERT_TRUE(chart.Título("Ventas").ok());
    ASSERT_TRUE(chart.Color_Fondo(0x00FFFF).ok());
    ASSERT_TRUE(chart.Color_Texto(0x0000FF).ok());
    Draw();
    // Must stop the test on a mismatch, because the checks below index the first three calls.
    ASSERT_EQ(canvas.callCount(), 3) << canvas.Dump();
    EXPECT_EQ(canvas.calls()[0].op, Op::BackColor);
    EXPECT_EQ(canvas.calls()[0].colour, 0x00FFFF);
    EXPECT_EQ(canvas.calls()[1].op, Op::ForeColor);
    EXPECT_EQ(canvas.calls()[1].colour, 0x0000FF);
    EXPECT_EQ(canvas.calls()[2].op, Op::Cls);
    // The column pass on its own has no collection to count.
    canvas.ClearLog();
    EXPECT_EQ(chart.Dibujar_Columnas().code(), ErrorCode::ObjetoNoEstablecido);
    // Looks at text, lines and dots, not at the total number of calls, so other canvas calls would
    // not fail here.
    EXPECT_EQ(canvas.Prints().size() + canvas.Lines().size() + canvas.Dots().size(), 0u) << canvas.Dump();
}

TEST_F(Chart, ResizeRedraws) {
    Add("a", 1);
    // Leaves just the calls made by Resize in the log, so its dump can be compared with that of a
    // plain drawing.
    canvas.ClearLog();
    ASSERT_TRUE(chart.Resize().ok());
    const std::string resized = canvas.Dump();
    Draw();
    EXPECT_EQ(canvas.Dump(), resized);
    // Two dumps without any bar would also be equal, so this makes sure the column was really
    // drawn.
    EXPECT_FALSE(canvas.Lines().empty());
}

TEST_F(Chart, ResizeReturnsTheRedrawsFailure) {
    Add("a", 1);
    // Dibujar clears the canvas even without columns, so a failure planted on Cls is sure to be
    // met by the redraw.
    canvas.failAtOp(Op::Cls, 1, Status(ErrorCode::ErrorDelHost));
    EXPECT_EQ(chart.Resize().code(), ErrorCode::ErrorDelHost);
}

// The flag is stored and notified, but the two drawings must match call for call, here with one
// positive and one negative column.
TEST_F(Chart, MostrarLeyendaChangesNothingInThePicture) {
    Add("a", 1);
    Add("b", -2);
    Draw();
    const std::string without = canvas.Dump();
    ASSERT_TRUE(chart.Mostrar_Leyenda(kTrue).ok());
    Draw();
    EXPECT_EQ(canvas.Dump(), without);
}

TEST_F(Chart, ChangesShowAtTheNextDibujar) {
    Add("a", 4);
    Draw();
    // Taken after a full drawing, so the later comparison covers all four setters together.
    const int before = canvas.callCount();
    ASSERT_TRUE(chart.Título("Nuevo").ok());
    ASSERT_TRUE(chart.Gráfico_Barras(kFalse).ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Color_Fondo(0x00FFFF).ok());
    EXPECT_EQ(canvas.callCount(), before) << "a setter drew";
    Draw();
    // The background colour is the first call of a drawing.
    EXPECT_EQ(canvas.calls()[0].colour, 0x00FFFF);
    const auto texts = canvas.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Nuevo"), texts.end());
    // The mean of the single value 4, written with a point and two decimals.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Media: 4.00"), texts.end());
    EXPECT_EQ(canvas.Dots().size(), 1u);  // a line-chart point, no bar
}

// Replacing the chart's font breaks the sharing it starts with: the property returns the new
// object, while the canvas keeps its own at 8.25 and goes on printing with it.
TEST_F(Chart, SettingFontDoesNotTouchTheSurfaceFont) {
    Add("nombre", 1);
    const FontRef big = std::make_shared<FontObject>();
    big->Size = 14;
    big->Bold = true;
    ASSERT_TRUE(chart.Font(big).ok());
    EXPECT_EQ(chart.Font().get(), big.get());
    EXPECT_EQ(canvas.font()->Size, 8.25f);
    EXPECT_FALSE(canvas.font()->Bold);
    Draw();
    for (const Printed& p : canvas.Prints()) EXPECT_EQ(p.fontSize, 8.25f) << p.text;
    // The new font is bold, yet drawing never passes that on to the canvas.
    EXPECT_TRUE(canvas.Of(Op::SetFontBold).empty());
    // The same object, not a copy: a later change is seen through the property.
    big->Size = 20;
    EXPECT_EQ(chart.Font()->Size, 20);
}

TEST_F(Chart, TerminateReleasesColumnsAndTooltip) {
    // Without a column the collection would be absent from the start, and the check after
    // Terminate would prove nothing.
    Add("a", 1);
    chart.Terminate();
    EXPECT_FALSE(state().Columnas.has_value());
    EXPECT_EQ(state().Tooltip, nullptr);
}

}  // namespace
}  // namespace xelt::test
