// The chart as a QML item: what it declares is on its first frame, a change
// is drawn once at the next frame however many came, the control's methods
// from JavaScript, the picture crisp at the window's pixel ratio.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include "quick/xeltgraf_item.h"
#include "tests/qt/pixels.h"
#include "tests/quick/scene.h"

namespace xelt::quick {
namespace {

using test::Scene;
using xelt::test::PixelAt;
using xelt::test::Px;

const CColumnas& ColumnOf(const XeltGrafItem& chart, int i) { return *std::next(chart.control().Columnas()->begin(), i); }

TEST(ItemFirstFrame, ShowsTheDeclaredBackgroundTitleAndBars) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 320; height: 240
    titulo: "Ventas"
    colorFondo: "#FFFFE0"
    colorTexto: "black"
    datos: [ { nombre: "Enero", valor: 120 }, { nombre: "Febrero", valor: 340.5, color1: "#FF0000", color2: "#FF0000" } ]
}
)");
    ASSERT_TRUE(scene.ok());
    const QImage frame = scene.Frame();
    XeltGrafItem* chart = scene.chart();
    ASSERT_EQ(frame.size(), QSize(320, 240));
    // The background, where nothing else is drawn.
    EXPECT_EQ(PixelAt(frame, 2, 2), 0xE0FFFF);
    EXPECT_EQ(PixelAt(frame, 317, 237), 0xE0FFFF);
    // The title's band: ink at the centre, between y = 10 and its height.
    int ink = 0;
    for (int y = 10; y < 24; ++y)
        for (int x = 130; x < 190; ++x) ink += PixelAt(frame, x, y) != 0xE0FFFF;
    EXPECT_GT(ink, 20);
    // Two bars where the control put them; the second in its own red.
    ASSERT_EQ(chart->control().Columnas()->Count(), 2);
    const CColumnas& febrero = ColumnOf(*chart, 1);
    EXPECT_EQ(PixelAt(frame, Px((febrero.X1 + febrero.X2) / 2), Px((febrero.Y1 + febrero.Y2) / 2)), 0x0000FF);
    const CColumnas& enero = ColumnOf(*chart, 0);
    EXPECT_LT(enero.Y1, enero.Y2);
    EXPECT_NE(PixelAt(frame, Px((enero.X1 + enero.X2) / 2), Px((enero.Y1 + enero.Y2) / 2)), 0xE0FFFF);
    // The window shows the control's picture itself, pixel for pixel.
    EXPECT_EQ(frame, chart->picture().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace xelt::quick
