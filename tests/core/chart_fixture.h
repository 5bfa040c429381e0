// The fixture of the chart tests: a control on a recording canvas, a fake
// container and a recording tooltip platform, initialised and with an empty
// canvas log. Metrics: "H" is 16 high, the surface 579 x 300, text 6 units
// per character at 8.25 points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/xeltgraf.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::test {

class ChartTest : public ::testing::Test {
protected:
    ChartTest() {
        canvas.scaleWidth = 579;
        canvas.scaleHeight = 300;
        canvas.textHeight = 16;
    }

    void SetUp() override {
        ASSERT_TRUE(chart.Initialize().ok());
        canvas.ClearLog();
        container.notified.clear();
    }

    const EstadoXeltGraf& state() const { return chart.Estado(); }

    std::vector<CColumnas> columns() const {
        std::vector<CColumnas> out;
        if (state().Columnas)
            for (const CColumnas& c : *state().Columnas) out.push_back(c);
        return out;
    }

    void Add(std::string name, Single value, Colour c1 = -1, Colour c2 = -1) {
        ASSERT_TRUE(chart.Introducir(name, value, c1, c2).ok()) << name;
    }

    // Draws and expects success; the log then holds only this drawing.
    void Draw() {
        canvas.ClearLog();
        const Status s = chart.Dibujar();
        ASSERT_TRUE(s.ok()) << s.number() << " " << s.description() << "\n" << canvas.Dump();
    }

    // Lines drawn at x (vertical ones: strokes of a bar, ticks).
    std::vector<Drawn> LinesAtX(Single x) const {
        std::vector<Drawn> out;
        for (const Drawn& d : canvas.Lines())
            if (!d.box && d.x1 == x && d.x2 == x) out.push_back(d);
        return out;
    }

    // The strokes of a column's bar: vertical lines within its slot that run
    // from its Y1 to its Y2, in the order drawn.
    std::vector<Drawn> StrokesOf(const CColumnas& c) const {
        const Single left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2);
        const Single top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2);
        std::vector<Drawn> out;
        for (const Drawn& d : canvas.Lines())
            if (!d.box && d.x1 == d.x2 && d.x1 >= left && d.x1 <= right && std::min(d.y1, d.y2) == top &&
                std::max(d.y1, d.y2) == bottom)
                out.push_back(d);
        return out;
    }

    // Outlines (box lines), in the order drawn.
    std::vector<Drawn> Boxes() const {
        std::vector<Drawn> out;
        for (const Drawn& d : canvas.Lines())
            if (d.box) out.push_back(d);
        return out;
    }

    RecordingCanvas canvas;
    FakeContainer container;
    RecordingTooltips tooltips;
    XeltGraf chart{canvas, container, tooltips};
};

}  // namespace xelt::test
