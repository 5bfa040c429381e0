// Every host call an operation makes, failed in turn.
//
// For each operation (initialisation, drawings of both chart types, a hover
// sequence, the right-click menu and its choice, a property write and a
// property read) the good run is recorded first: its host calls and a
// picture of the whole state (control, tooltip, tip windows, canvas pen,
// store, notifications) at the moment of each call. Then, for every k, a
// fresh control runs the operation with call k failing. It must return
// exactly that failure, make no call after it, leave the state exactly as
// the good run had it when call k was made (what was assigned or drawn
// before stays, nothing is rolled back or added), hold no orphan tip
// window, and the next operation must then run as it does after the good
// run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/xeltgraf.h"
#include "host/events.h"
#include "tests/support/fake_container.h"
#include "tests/support/faulty_host.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::test {
namespace {

std::string Exact(Single v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}

std::string FontText(const FontRef& f) {
    if (!f) return "none";
    return f->Name + "/" + Exact(f->Size) + (f->Bold ? "/b" : "") + (f->Italic ? "/i" : "") +
           (f->Strikethrough ? "/s" : "") + (f->Underline ? "/u" : "") + "/w" + std::to_string(f->Weight) + "/c" +
           std::to_string(f->Charset);
}

std::string VariantText(const Variant& v) {
    struct Visitor {
        std::string operator()(Empty) const { return "Empty"; }
        std::string operator()(Boolean b) const { return "Boolean " + std::to_string(b.value); }
        std::string operator()(std::int16_t i) const { return "Integer " + std::to_string(i); }
        std::string operator()(std::int32_t i) const { return "Long " + std::to_string(i); }
        std::string operator()(Single s) const { return "Single " + Exact(s); }
        std::string operator()(double d) const { return "Double " + std::to_string(d); }
        std::string operator()(const std::string& s) const { return "String " + s; }
        std::string operator()(const FontRef& f) const { return "Font " + FontText(f); }
    };
    return std::visit(Visitor{}, v);
}

// A state text without the lines a temporary pen change touches.
std::string WithoutPen(const std::string& state) {
    std::string out;
    std::size_t start = 0;
    while (start < state.size()) {
        const std::size_t end = state.find('\n', start);
        const std::string line = state.substr(start, end - start);
        if (!line.starts_with("pen=") && !line.starts_with("surface font=") && !line.starts_with("Objeto_Fuente="))
            out += line + '\n';
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Everything a host call could have changed, or a failure could have left
// behind, as one comparable text.
struct World {
    HostCalls host;
    RecordingCanvas canvas;
    FakeContainer container;
    MemoryStore store;
    RecordingTooltips tips;
    FaultyCanvas faultyCanvas{canvas, host};
    FaultyContainer faultyContainer{container, host};
    FaultyStore faultyStore{store, host};
    XeltGraf chart{faultyCanvas, faultyContainer, tips};

    World() {
        canvas.scaleWidth = 579;
        canvas.scaleHeight = 300;
        canvas.textHeight = 16;
    }

    std::string Describe() const {
        const EstadoXeltGraf& s = chart.Estado();
        std::string d;
        const auto put = [&d](std::string_view key, const std::string& value) {
            d += key;
            d += '=';
            d += value;
            d += '\n';
        };
        put("Objeto_Fuente", FontText(s.Objeto_Fuente) +
                                 (s.Objeto_Fuente && s.Objeto_Fuente == canvas.font() ? " (the surface's)" : ""));
        put("Título", s.Título);
        put("Mostrar_Leyenda", std::to_string(s.Mostrar_Leyenda.value));
        put("Mostrar_Media", std::to_string(s.Mostrar_Media.value));
        put("colours", std::to_string(s.Color_Fondo) + " " + std::to_string(s.Color_Barra1) + " " +
                           std::to_string(s.Color_Barra2) + " " + std::to_string(s.Color_Texto) + " " +
                           std::to_string(s.Color_Media));
        put("Gráfico_Barras", std::to_string(s.Gráfico_Barras.value));
        if (!s.Columnas) {
            put("Columnas", "absent");
        } else {
            int i = 0;
            for (const CColumnas& c : *s.Columnas)
                put("column " + std::to_string(++i), c.Nombre + " " + Exact(c.Valor) + " [" + Exact(c.X1) + " " +
                                                         Exact(c.Y1) + " " + Exact(c.X2) + " " + Exact(c.Y2) + "] " +
                                                         std::to_string(c.Color_Fondo1) + " " +
                                                         std::to_string(c.Color_Fondo2));
            put("Columnas", std::to_string(i));
        }
        put("scale", std::to_string(s.Divisiones) + " " + std::to_string(s.Intervalo));
        put("frame", Exact(s.Eje_X) + " " + Exact(s.Limite_Derecho) + " " + Exact(s.Limite_Superior) + " " +
                         Exact(s.Linea_Base));
        put("previous point", Exact(s.Punto_Anterior_X) + " " + Exact(s.Punto_Anterior_Y));
        put("Columna_Actual", std::to_string(s.Columna_Actual));
        for (const MenuEntry& e : chart.MNU_Archivo().Entries) put("menu " + e.Caption, std::to_string(e.Checked.value));
        if (!s.Tooltip) {
            put("Tooltip", "none");
        } else {
            const C_Tooltip& t = *s.Tooltip;
            put("Tooltip", "Icono " + std::to_string(t.Icono()) + " Estilo " + std::to_string(t.Estilo()) +
                               " Duracion " + std::to_string(t.Duracion()) + " ColorFondo " +
                               std::to_string(t.ColorFondo()) + " ColorFuente " + std::to_string(t.ColorFuente()));
            put("Tooltip texts", "[" + t.Titulo() + "] [" + t.Texto() + "]");
            // Handles count up in the fake, so only whether there is one is
            // compared; the owner handle is the host's fixed one.
            put("Tooltip window", std::string(t.VentanaTooltip() != 0 ? "yes" : "no") + " owner " +
                                      std::to_string(t.VentanaDuena()));
            const TOOLINFOA& h = t.Herramienta();
            put("Herramienta", std::to_string(h.cbSize) + " " + std::to_string(h.uFlags) + " " +
                                   std::to_string(h.hwnd) + " " + std::to_string(h.uId) + " " +
                                   std::to_string(h.hinst) + " " + (h.lpszText ? h.lpszText : "(no text)"));
        }
        put("live tip windows", std::to_string(tips.live.size()));
        put("pen", std::to_string(canvas.fore()) + " " + std::to_string(canvas.back()) + " " +
                       Exact(canvas.currentX()) + " " + Exact(canvas.currentY()) + " " +
                       std::to_string(canvas.drawWidth()) + " " + std::to_string(canvas.drawStyle()));
        put("surface font", FontText(canvas.font()));
        for (const auto& [key, value] : store.values) put("store " + key, VariantText(value));
        std::string notified;
        for (const std::string& n : container.notified) notified += n + " ";
        put("notified", notified);
        put("popups", std::to_string(container.popups.size()));
        return d;
    }

    // What a drawing step changes for a moment and sets back: the font size
    // of a shrunk name, the width of a line-chart dot, the dotted style of
    // the average line.
    std::string Pen() const {
        return std::to_string(canvas.drawWidth()) + " " + std::to_string(canvas.drawStyle()) + " " +
               Exact(canvas.font()->Size);
    }

    // A tip window exists only as the tooltip's own: never two, never one
    // that the tooltip has forgotten.
    void ExpectNoOrphanTipWindow(const std::string& where) const {
        const HWND32 own = chart.Estado().Tooltip ? chart.Estado().Tooltip->VentanaTooltip() : 0;
        if (own == 0)
            EXPECT_TRUE(tips.live.empty()) << where;
        else
            EXPECT_EQ(tips.live, std::set<HWND32>{own}) << where;
        EXPECT_EQ(tips.destroyedUnknown, 0) << where;
    }
};

// A host that gives ",", "." and reads strings: the stored values of the
// read scenario include text, which makes the control ask for separators.
void FillStore(MemoryStore& store) {
    auto font = std::make_shared<FontObject>();
    font->Name = "Arial";
    font->Size = 14;
    font->Bold = true;
    font->Underline = true;
    store.values.insert_or_assign("Font", font);
    store.values.insert_or_assign("Mostrar_Leyenda", kTrue);
    store.values.insert_or_assign("Color_Fondo", std::string("65535"));
    store.values.insert_or_assign("Color_Texto", std::int32_t{0x112233});
    store.values.insert_or_assign("Color_Barra1", std::int16_t{255});
    // Color_Barra2 absent: its default is read.
    store.values.insert_or_assign("Color_Media", 1234.0);
    store.values.insert_or_assign("Gráfico_Barras", std::string("Falso"));
    store.values.insert_or_assign("Mostrar_Media", kTrue);
}

// Columns with a name too wide for its slot, a negative value and the
// average on, so that one drawing makes every kind of call.
void FillChart(XeltGraf& chart, RecordingCanvas& canvas, Boolean bars) {
    ASSERT_TRUE(chart.Initialize().ok());
    ASSERT_TRUE(chart.Título("Ventas").ok());
    ASSERT_TRUE(chart.Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(chart.Gráfico_Barras(bars).ok());
    canvas.SetTextWidth("Nombre muy largo", 1000);
    ASSERT_TRUE(chart.Introducir("Nombre muy largo", 3, 0xFF0000, 0).ok());
    ASSERT_TRUE(chart.Introducir("b", -1).ok());
    ASSERT_TRUE(chart.Introducir("c", 7.5f).ok());
}

// Pointer positions: into column 1, within it, into column 3, out to
// empty space, into column 1 again, out again.
struct Move {
    Single x, y;
};
std::vector<Move> HoverPath(const XeltGraf& chart) {
    std::vector<const CColumnas*> c;
    for (const CColumnas& col : *chart.Estado().Columnas) c.push_back(&col);
    const auto mid = [](const CColumnas& col) {
        return Move{(col.X1 + col.X2) / 2, (col.Y1 + col.Y2) / 2};
    };
    const Move m1 = mid(*c[0]);
    const Move m3 = mid(*c[2]);
    return {m1, {m1.x + 1, m1.y + 1}, m3, {1, 1}, m1, {2, 2}};
}

Status RunHover(World& w, const std::vector<Move>& path) {
    for (const Move& m : path) XG_TRY(w.chart.MouseMove(0, 0, m.x, m.y));
    return {};
}

struct Scenario {
    const char* name;
    std::function<void(World&)> setup;    // not counted
    std::function<Status(World&)> run;    // the operation whose calls fail
    std::function<Status(World&)> next;   // the operation after it
    // Whether the next operation makes the same calls after every failure.
    // It does not where the failure decides which way the next one goes
    // (a menu choice that never arrived); its outcome must still match.
    bool nextMakesTheSameCalls = true;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"initialisation",
         [](World&) {},
         [](World& w) { return w.chart.Initialize(); },
         [](World& w) {
             XG_TRY(w.chart.Initialize());
             XG_TRY(w.chart.Introducir("a", 2));
             return w.chart.Dibujar();
         }},
        {"bar chart drawing",
         [](World& w) { FillChart(w.chart, w.canvas, kTrue); },
         [](World& w) { return w.chart.Dibujar(); },
         [](World& w) { return w.chart.Dibujar(); }},
        {"line chart drawing",
         [](World& w) { FillChart(w.chart, w.canvas, kFalse); },
         [](World& w) { return w.chart.Dibujar(); },
         [](World& w) { return w.chart.Dibujar(); }},
        {"drawing of an emptied chart",  // fails on its own once the axis is drawn
         [](World& w) {
             FillChart(w.chart, w.canvas, kTrue);
             ASSERT_TRUE(w.chart.Limpiar().ok());
         },
         [](World& w) { return w.chart.Dibujar(); },
         [](World& w) {
             XG_TRY(w.chart.Introducir("z", 4));
             return w.chart.Dibujar();
         }},
        {"column pass alone",
         [](World& w) {
             FillChart(w.chart, w.canvas, kFalse);
             ASSERT_TRUE(w.chart.Dibujar().ok());
         },
         [](World& w) { return w.chart.Dibujar_Columnas(); },
         [](World& w) { return w.chart.Dibujar(); }},
        {"hover sequence",
         [](World& w) {
             FillChart(w.chart, w.canvas, kTrue);
             ASSERT_TRUE(w.chart.Dibujar().ok());
         },
         [](World& w) { return RunHover(w, HoverPath(w.chart)); },
         [](World& w) {
             // Out to empty space, then the whole path again.
             XG_TRY(w.chart.MouseMove(0, 0, 0, 0));
             return RunHover(w, HoverPath(w.chart));
         }},
        {"right click and chart-type choice",
         [](World& w) {
             FillChart(w.chart, w.canvas, kTrue);
             ASSERT_TRUE(w.chart.Dibujar().ok());
         },
         [](World& w) {
             XG_TRY(w.chart.MouseDown(kBotonDerecho, 0, 5, 5));
             return w.chart.MNU_Tipo_Click(1);
         },
         [](World& w) {
             // Lines, then bars, whichever entry the failure left checked.
             XG_TRY(w.chart.MouseDown(kBotonDerecho, 0, 5, 5));
             XG_TRY(w.chart.MNU_Tipo_Click(1));
             return w.chart.MNU_Tipo_Click(0);
         },
         false},
        {"property write",
         [](World& w) {
             FillChart(w.chart, w.canvas, kFalse);
             ASSERT_TRUE(w.chart.Color_Fondo(0x00FFFF).ok());
             ASSERT_TRUE(w.chart.Mostrar_Leyenda(kTrue).ok());
             auto font = std::make_shared<FontObject>();
             font->Name = "Courier";
             font->Italic = true;
             ASSERT_TRUE(w.chart.Font(font).ok());
         },
         [](World& w) { return w.chart.WriteProperties(w.faultyStore); },
         [](World& w) { return w.chart.WriteProperties(w.faultyStore); }},
        {"property read",
         [](World& w) {
             ASSERT_TRUE(w.chart.Initialize().ok());
             FillStore(w.store);
         },
         [](World& w) { return w.chart.ReadProperties(w.faultyStore); },
         [](World& w) {
             XG_TRY(w.chart.ReadProperties(w.faultyStore));
             XG_TRY(w.chart.Introducir("a", 2));
             return w.chart.Dibujar();
         }},
    };
    return scenarios;
}

// What one run of an operation did.
struct Outcome {
    Status status;
    std::vector<std::string> calls;
    std::string canvasCalls;
    std::string state;
};

Outcome RunNext(World& w, const Scenario& sc) {
    w.host.Reset();
    w.host.atEachCall = nullptr;
    w.canvas.ClearLog();
    w.container.notified.clear();
    w.container.popups.clear();
    Outcome o;
    o.status = sc.next(w);
    o.calls = w.host.log;
    o.canvasCalls = w.canvas.Dump();
    o.state = w.Describe();
    return o;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += e + "\n";
    return s;
}

class EveryHostCall : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryHostCall, FailsAloneAndCleanly) {
    const Scenario& sc = Scenarios()[GetParam()];

    // The good run, with the state at the moment of each call.
    std::vector<std::string> stateAtCall;
    std::vector<std::string> penAtCall;
    std::string penAtStart;
    std::string penAtEnd;
    Outcome good;
    Outcome goodNext;
    {
        World w;
        sc.setup(w);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        w.host.Reset();
        w.canvas.ClearLog();
        penAtStart = w.Pen();
        w.host.atEachCall = [&] {
            stateAtCall.push_back(w.Describe());
            penAtCall.push_back(w.Pen());
        };
        good.status = sc.run(w);
        good.calls = w.host.log;
        good.canvasCalls = w.canvas.Dump();
        w.ExpectNoOrphanTipWindow("good run");
        penAtEnd = w.Pen();
        goodNext = RunNext(w, sc);
    }
    const int n = static_cast<int>(good.calls.size());
    ASSERT_GT(n, 0) << sc.name << " makes no host call";
    ASSERT_EQ(stateAtCall.size(), good.calls.size());

    int insidePenChange = 0;
    for (int k = 1; k <= n; ++k) {
        const std::string where = std::string(sc.name) + ", call " + std::to_string(k) + " (" + good.calls[k - 1] + ")";
        World w;
        sc.setup(w);
        w.host.Reset();
        w.canvas.ClearLog();
        const Status injected(ErrorCode::ErrorDelHost, "fallo inyectado en la llamada " + std::to_string(k));
        w.host.failAt = k;
        w.host.failure = injected;

        const Status s = sc.run(w);
        EXPECT_EQ(s, injected) << where;
        // Inside a temporary pen change exactly one call follows the
        // failure: the one that undoes the change (not when that undoing is
        // the call that failed).
        const bool temporary = penAtEnd == penAtStart && penAtCall[k - 1] != penAtStart;
        const bool inside = temporary && k < n && penAtCall[k] != penAtStart;
        ASSERT_EQ(w.host.count, inside ? k + 1 : k) << where << ": calls after the failure:\n" << Joined(w.host.log);
        for (int i = 0; i < k; ++i) ASSERT_EQ(w.host.log[i], good.calls[i]) << where;
        if (inside) {
            ++insidePenChange;
            EXPECT_EQ(w.Pen(), penAtStart) << where;
            EXPECT_EQ(WithoutPen(w.Describe()), WithoutPen(stateAtCall[k - 1])) << where;
        } else {
            EXPECT_EQ(w.Describe(), stateAtCall[k - 1]) << where;
        }
        w.ExpectNoOrphanTipWindow(where);
        // A failure of the undoing itself leaves the change in place, so the
        // next drawing differs; nothing more can be done about it.
        if (temporary && !inside) continue;
        const Outcome next = RunNext(w, sc);
        EXPECT_EQ(next.status, goodNext.status) << where;
        if (sc.nextMakesTheSameCalls) {
            EXPECT_EQ(Joined(next.calls), Joined(goodNext.calls)) << where;
            EXPECT_EQ(next.canvasCalls, goodNext.canvasCalls) << where;
        }
        EXPECT_EQ(next.state, goodNext.state) << where;
        w.ExpectNoOrphanTipWindow(where + ", next operation");
        if (::testing::Test::HasFailure()) break;  // one k is enough to read
    }
    RecordProperty("host_calls_failed", n);
    RecordProperty("inside_a_temporary_pen_change", insidePenChange);
    std::printf("%s: %d host calls, each failed once; %d inside a temporary pen change\n", sc.name, n,
                insidePenChange);
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryHostCall, ::testing::Range<std::size_t>(0, Scenarios().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Scenarios()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The platform's tooltip control may refuse to make a window. Iniciar does
// not report it; the hover goes on, and the next column gets a window.
TEST(TipWindowCreation, ARefusedWindowIsNotReportedAndLeavesNothing) {
    World w;
    FillChart(w.chart, w.canvas, kTrue);
    ASSERT_TRUE(w.chart.Dibujar().ok());
    const auto path = HoverPath(w.chart);
    w.tips.failCreate = true;
    EXPECT_TRUE(w.chart.MouseMove(0, 0, path[0].x, path[0].y).ok());
    EXPECT_EQ(w.chart.Estado().Columna_Actual, 1);
    EXPECT_EQ(w.chart.Estado().Tooltip->VentanaTooltip(), 0);
    EXPECT_TRUE(w.tips.live.empty());
    EXPECT_EQ(w.tips.sentToDead, 0);
    w.tips.failCreate = false;
    EXPECT_TRUE(w.chart.MouseMove(0, 0, path[2].x, path[2].y).ok());
    EXPECT_EQ(w.chart.Estado().Columna_Actual, 3);
    EXPECT_NE(w.chart.Estado().Tooltip->VentanaTooltip(), 0);
    w.ExpectNoOrphanTipWindow("after a refused window");
}

}  // namespace
}  // namespace xelt::test
