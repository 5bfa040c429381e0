// The nine appearance properties in the host's property store: the write
// and read orders, the defaults of absent keys, what is not stored, the font
// applied on reading, and that reading neither notifies nor touches the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/chart_fixture.h"
#include "tests/support/memory_store.h"

namespace xelt::test {
namespace {

using Persistence = ChartTest;

const std::vector<std::string> kWriteOrder = {
    "W:Font",         "W:Mostrar_Leyenda", "W:Color_Fondo",   "W:Color_Barra1", "W:Color_Barra2",
    "W:Gráfico_Barras", "W:Color_Texto",   "W:Mostrar_Media", "W:Color_Media",
};
const std::vector<std::string> kReadOrder = {
    "R:Font",         "R:Mostrar_Leyenda", "R:Color_Fondo",  "R:Color_Texto",   "R:Color_Barra1",
    "R:Color_Barra2", "R:Color_Media",     "R:Gráfico_Barras", "R:Mostrar_Media",
};

TEST_F(Persistence, DefaultsAreWrittenUnderAllNineKeysInOrder) {
    MemoryStore store;
    ASSERT_TRUE(chart.WriteProperties(store).ok());
    EXPECT_EQ(store.log, kWriteOrder);
    EXPECT_EQ(std::get<FontRef>(store.values.at("Font")).get(), canvas.font().get());
    EXPECT_EQ(std::get<Boolean>(store.values.at("Mostrar_Leyenda")), kFalse);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("Color_Fondo")), kSysVentana);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("Color_Barra1")), 0x800000);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("Color_Barra2")), 0);
    EXPECT_EQ(std::get<Boolean>(store.values.at("Gráfico_Barras")), kTrue);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("Color_Texto")), kSysTextoVentana);
    EXPECT_EQ(std::get<Boolean>(store.values.at("Mostrar_Media")), kFalse);
    EXPECT_EQ(std::get<std::int32_t>(store.values.at("Color_Media")), 0);
    // Neither the title nor the columns travel.
    EXPECT_EQ(store.values.size(), 9u);
    EXPECT_TRUE(container.notified.empty());
    EXPECT_EQ(canvas.callCount(), 0);
}

TEST_F(Persistence, AnEmptyStoreGivesTheValuesOfInitialisation) {
    // A control that was changed first, so that the defaults must come from
    // the reading and not from what the fields already held.
    ASSERT_TRUE(chart.Color_Fondo(1).ok());
    ASSERT_TRUE(chart.Color_Barra1(2).ok());
    ASSERT_TRUE(chart.Color_Barra2(3).ok());
    ASSERT_TRUE(chart.Color_Texto(4).ok());
    ASSERT_TRUE(chart.Color_Media(5).ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Mostrar_Leyenda(kTrue).ok());
    ASSERT_TRUE(chart.Font(std::make_shared<FontObject>()).ok());
    container.notified.clear();

    MemoryStore empty;
    ASSERT_TRUE(chart.ReadProperties(empty).ok());
    EXPECT_EQ(empty.log, kReadOrder);
    EXPECT_EQ(chart.Color_Fondo(), kSysVentana);
    EXPECT_EQ(chart.Color_Barra1(), 0x800000);
    EXPECT_EQ(chart.Color_Barra2(), 0);
    EXPECT_EQ(chart.Color_Texto(), kSysTextoVentana);
    EXPECT_EQ(chart.Color_Media(), 0);
    EXPECT_EQ(chart.Gráfico_Barras(), kTrue);
    EXPECT_EQ(chart.Mostrar_Media(), kFalse);
    EXPECT_EQ(chart.Mostrar_Leyenda(), kFalse);
    EXPECT_EQ(chart.Font().get(), canvas.font().get());  // the surface's own object itself
    EXPECT_TRUE(container.notified.empty());
    EXPECT_TRUE(canvas.Of(Op::Cls).empty());  // reading does not redraw
}

TEST_F(Persistence, SavedSettingsComeBackWithoutTheTitle) {
    auto font = std::make_shared<FontObject>();
    font->Name = "Arial";
    font->Size = 14;
    font->Bold = true;
    font->Italic = true;
    font->Underline = true;
    ASSERT_TRUE(chart.Font(font).ok());
    ASSERT_TRUE(chart.Título("Ventas").ok());
    ASSERT_TRUE(chart.Color_Fondo(0x112233).ok());
    ASSERT_TRUE(chart.Color_Barra1(0x445566).ok());
    ASSERT_TRUE(chart.Color_Barra2(0x778899).ok());
    ASSERT_TRUE(chart.Color_Texto(0x0000FF).ok());
    ASSERT_TRUE(chart.Color_Media(0x00FF00).ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Mostrar_Leyenda(kTrue).ok());
    ASSERT_TRUE(chart.Gráfico_Barras(kFalse).ok());
    // Setting Font alone leaves the surface's font as it was.
    EXPECT_EQ(canvas.font()->Size, 8.25f);
    EXPECT_FALSE(canvas.font()->Bold);
    MemoryStore store;
    ASSERT_TRUE(chart.WriteProperties(store).ok());

    RecordingCanvas canvas2;
    FakeContainer container2;
    RecordingTooltips tooltips2;
    XeltGraf loaded{canvas2, container2, tooltips2};
    ASSERT_TRUE(loaded.Initialize().ok());
    ASSERT_TRUE(loaded.ReadProperties(store).ok());
    EXPECT_EQ(loaded.Título(), "");
    EXPECT_EQ(loaded.Color_Fondo(), 0x112233);
    EXPECT_EQ(loaded.Color_Barra1(), 0x445566);
    EXPECT_EQ(loaded.Color_Barra2(), 0x778899);
    EXPECT_EQ(loaded.Color_Texto(), 0x0000FF);
    EXPECT_EQ(loaded.Color_Media(), 0x00FF00);
    EXPECT_EQ(loaded.Mostrar_Media(), kTrue);
    EXPECT_EQ(loaded.Mostrar_Leyenda(), kTrue);
    EXPECT_EQ(loaded.Gráfico_Barras(), kFalse);
    EXPECT_EQ(loaded.Font().get(), font.get());
    // The font's attributes reach the surface; weight and charset do not.
    EXPECT_EQ(canvas2.font()->Name, "Arial");
    EXPECT_EQ(canvas2.font()->Size, 14.0f);
    EXPECT_TRUE(canvas2.font()->Bold);
    EXPECT_TRUE(canvas2.font()->Italic);
    EXPECT_FALSE(canvas2.font()->Strikethrough);
    EXPECT_TRUE(canvas2.font()->Underline);
    // No notification, and the menu keeps the marks of initialisation.
    EXPECT_TRUE(container2.notified.empty());
    EXPECT_EQ(loaded.MNU_Archivo().Entries[0].Checked, kTrue);
    EXPECT_EQ(loaded.MNU_Archivo().Entries[1].Checked, kFalse);
    // The stored chart type is what the next drawing shows: a line chart.
    ASSERT_TRUE(loaded.Introducir("a", 1).ok());
    ASSERT_TRUE(loaded.Introducir("b", 2).ok());
    canvas2.ClearLog();
    ASSERT_TRUE(loaded.Dibujar().ok());
    EXPECT_EQ(canvas2.Dots().size(), 2u);
}

TEST_F(Persistence, AFailedReadKeepsWhatWasReadAndLeavesTheSurfaceFont) {
    MemoryStore store;
    store.values["Mostrar_Leyenda"] = kTrue;
    store.values["Color_Fondo"] = std::int32_t{7};
    store.values["Color_Texto"] = std::string("no es un número");
    store.values["Color_Barra1"] = std::int32_t{9};
    auto font = std::make_shared<FontObject>();
    font->Size = 20;
    store.values["Font"] = font;

    const Status s = chart.ReadProperties(store);
    EXPECT_EQ(s.code(), ErrorCode::TiposNoCoinciden);
    EXPECT_EQ(chart.Font().get(), font.get());
    EXPECT_EQ(chart.Mostrar_Leyenda(), kTrue);
    EXPECT_EQ(chart.Color_Fondo(), 7);
    EXPECT_EQ(chart.Color_Texto(), kSysTextoVentana);
    EXPECT_EQ(chart.Color_Barra1(), 0x800000);  // after the failing key: untouched
    EXPECT_EQ(canvas.font()->Size, 8.25f);
}

TEST_F(Persistence, AFailedWriteStopsAtThatKey) {
    MemoryStore store;
    store.failAtCall = 4;
    EXPECT_EQ(chart.WriteProperties(store).code(), ErrorCode::ErrorDelHost);
    EXPECT_EQ(store.log, (std::vector<std::string>{"W:Font", "W:Mostrar_Leyenda", "W:Color_Fondo"}));
}

}  // namespace
}  // namespace xelt::test
