// The whole pipeline driven by the fuzzer's bytes, on any surface: random
// columns (values with NaN, infinities, denormals and +-3.4e38, names of any
// bytes, some very long), surface sizes from 0 to 20000, fonts from size 0
// upward, appearance changes, pointer moves, presses and menu choices,
// property round trips and stores of random values.
//
// Invariants: every entry returns a status; a drawing that succeeds leaves
// the pen as it found it (font size, width 1, solid, fore colour the text
// colour where the surface can tell); a property write read back changes
// nothing; no tip window outlives its tooltip or exists beside it.
#pragma once

#include <algorithm>
#include <utility>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/xeltgraf.h"
#include "fuzz/fuzz_support.h"
#include "host/events.h"
#include "tests/support/fake_container.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::fuzz {

class PipelineSurface {
public:
    virtual ~PipelineSurface() = default;
    virtual Canvas& canvas() = 0;
    // Makes the surface `width` x `height` pixels (each 0 to 20000).
    virtual void Resize(int width, int height) = 0;
    // After a drawing that succeeded: the surface-specific pen checks.
    virtual void CheckPenAtRest(const XeltGraf&) {}
    // Around every step, whatever it returned.
    virtual void BeforeStep() {}
    virtual void AfterStep() {}
};

namespace detail {

inline Colour PickColour(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return -1;
    case 1: return in.PickValueInArray({kSysVentana, kSysTextoVentana, ColourFromBits(0x8000000Fu), Colour{0}});
    case 2: return static_cast<Colour>(in.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF);
    default: return in.ConsumeIntegral<Colour>();
    }
}

inline Boolean PickBoolean(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return kTrue;
    case 1: return kFalse;
    default: return Boolean{in.ConsumeIntegral<std::int16_t>()};
    }
}

inline std::string PickName(FuzzedDataProvider& in) {
    std::string name = PickText(in, 24);
    // Now and then a very long one, built from its own bytes.
    if (!name.empty() && in.ConsumeIntegralInRange(0, 15) == 0) {
        const std::size_t times = in.ConsumeIntegralInRange<std::size_t>(2, 20000 / name.size() + 2);
        std::string longName;
        for (std::size_t i = 0; i < times; ++i) longName += name;
        name = std::move(longName);
    }
    return name;
}

inline void CheckTipWindows(const test::RecordingTooltips& tips, const XeltGraf& chart) {
    const HWND32 own = chart.Estado().Tooltip ? chart.Estado().Tooltip->VentanaTooltip() : 0;
    if (own == 0)
        XELT_FUZZ_CHECK(tips.live.empty());
    else
        XELT_FUZZ_CHECK(tips.live == std::set<HWND32>{own});
    XELT_FUZZ_CHECK(tips.destroyedUnknown == 0);
}

// A point inside a column's stored rectangle, to reach the tooltip.
inline void PointInColumn(FuzzedDataProvider& in, const XeltGraf& chart, Single& x, Single& y) {
    const auto& cols = chart.Estado().Columnas;
    x = PickSingle(in);
    y = PickSingle(in);
    if (!cols || cols->Count() == 0) return;
    const std::int32_t i = in.ConsumeIntegralInRange<std::int32_t>(0, cols->Count() - 1);
    auto it = cols->begin();
    std::advance(it, i);
    const double t = in.ConsumeProbability<double>();
    x = static_cast<Single>(it->X1 + t * (static_cast<double>(it->X2) - it->X1));
    y = static_cast<Single>(it->Y1 + t * (static_cast<double>(it->Y2) - it->Y1));
}

struct Look {
    Boolean legend, average, bars;
    Colour background, bar1, bar2, text, averageColour;
    friend bool operator==(const Look&, const Look&) = default;
};

inline Look LookOf(const XeltGraf& c) {
    return {c.Mostrar_Leyenda(), c.Mostrar_Media(), c.Gráfico_Barras(), c.Color_Fondo(), c.Color_Barra1(),
            c.Color_Barra2(), c.Color_Texto(), c.Color_Media()};
}

}  // namespace detail

inline void RunPipeline(FuzzedDataProvider& in, PipelineSurface& surface) {
    using namespace detail;
    test::FakeContainer container;
    test::RecordingTooltips tips;
    test::MemoryStore store;
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        container.separators.decimal = in.PickValueInArray({",", ".", "", "''", "\xC2\xA0"});
        container.separators.grupo = in.PickValueInArray({".", ",", "", " ", "\xE2\x80\xAF"});
    }
    tips.failCreate = in.ConsumeIntegralInRange(0, 15) == 0;
    Canvas& canvas = surface.canvas();
    surface.Resize(in.ConsumeIntegralInRange(0, 20000), in.ConsumeIntegralInRange(0, 20000));
    {
        XeltGraf chart(canvas, container, tips);
        CheckStatus(chart.Initialize());
        for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
            surface.BeforeStep();
            switch (in.ConsumeIntegralInRange(0, 15)) {
            case 0:
            case 1:
                CheckStatus(chart.Introducir(PickName(in), PickSingle(in), PickColour(in), PickColour(in)));
                break;
            case 2: {
                const int n = in.ConsumeIntegralInRange(0, 40);
                for (int i = 0; i < n; ++i) CheckStatus(chart.Introducir(PickText(in, 8), PickSingle(in)));
                break;
            }
            case 3:
            case 4: {
                Single sizeBefore = 0;
                const bool known = canvas.FontSize(sizeBefore).ok();
                const Status s = chart.Dibujar();
                CheckStatus(s);
                if (s.ok()) {
                    Single sizeAfter = 0;
                    if (known && canvas.FontSize(sizeAfter).ok())
                        XELT_FUZZ_CHECK(sizeAfter == sizeBefore || (sizeAfter != sizeAfter && sizeBefore != sizeBefore));
                    surface.CheckPenAtRest(chart);
                }
                break;
            }
            case 5:
                CheckStatus(chart.Dibujar_Columnas());
                break;
            case 6:
                surface.Resize(in.ConsumeIntegralInRange(0, 20000), in.ConsumeIntegralInRange(0, 20000));
                CheckStatus(chart.Resize());
                break;
            case 7:
            case 8: {
                Single x = 0, y = 0;
                PointInColumn(in, chart, x, y);
                CheckStatus(chart.MouseMove(in.ConsumeIntegral<std::int16_t>(), 0, x, y));
                break;
            }
            case 9:
                CheckStatus(chart.MouseDown(in.PickValueInArray<std::int16_t>({1, 2, 4, 0, -1}), 0, 0, 0));
                CheckStatus(chart.MNU_Tipo_Click(in.PickValueInArray<std::int16_t>({0, 1, 2, -1, 32767})));
                break;
            case 10:
                CheckStatus(chart.Limpiar());
                break;
            case 11:
                switch (in.ConsumeIntegralInRange(0, 9)) {
                case 0: CheckStatus(chart.Título(PickName(in))); break;
                case 1: CheckStatus(chart.Gráfico_Barras(PickBoolean(in))); break;
                case 2: CheckStatus(chart.Mostrar_Media(PickBoolean(in))); break;
                case 3: CheckStatus(chart.Mostrar_Leyenda(PickBoolean(in))); break;
                case 4: CheckStatus(chart.Color_Fondo(PickColour(in))); break;
                case 5: CheckStatus(chart.Color_Texto(PickColour(in))); break;
                case 6: CheckStatus(chart.Color_Barra1(PickColour(in))); break;
                case 7: CheckStatus(chart.Color_Barra2(PickColour(in))); break;
                case 8: CheckStatus(chart.Color_Media(PickColour(in))); break;
                default: CheckStatus(chart.Font(PickFont(in))); break;
                }
                break;
            case 12: {
                // Written and read back: the look stays as it was.
                store = test::MemoryStore{};
                const Look before = LookOf(chart);
                const Status w = chart.WriteProperties(store);
                CheckStatus(w);
                XELT_FUZZ_CHECK(w.ok());
                XELT_FUZZ_CHECK(store.values.size() == 9);
                const Status r = chart.ReadProperties(store);
                CheckStatus(r);
                const Look after = LookOf(chart);
                XELT_FUZZ_CHECK(after == before);
                break;
            }
            case 13: {
                // A store of random values, types and sizes, maybe failing.
                static const char* const kKeys[] = {"Font", "Mostrar_Leyenda", "Color_Fondo", "Color_Barra1",
                                                    "Color_Barra2", "Gráfico_Barras", "Color_Texto",
                                                    "Mostrar_Media", "Color_Media"};
                store = test::MemoryStore{};
                for (const char* key : kKeys)
                    if (in.ConsumeBool()) store.values.insert_or_assign(key, PickVariant(in));
                store.failAtCall = in.ConsumeIntegralInRange(0, 12);
                CheckStatus(chart.ReadProperties(store));
                break;
            }
            default: {
                // A font of size 0 upward, read the way a loaded window
                // gets it.
                store = test::MemoryStore{};
                FontRef f = PickFont(in);
                f->Size = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(0.0f, 3000.0f)
                                           : static_cast<Single>(in.ConsumeIntegralInRange(0, 100));
                store.values.insert_or_assign("Font", f);
                CheckStatus(chart.ReadProperties(store));
                break;
            }
            }
            CheckTipWindows(tips, chart);
            surface.AfterStep();
            container.popups.clear();
            container.notified.clear();
            tips.Clear();
        }
    }
    XELT_FUZZ_CHECK(tips.live.empty());
}

}  // namespace xelt::fuzz
