// The chart item on a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, which the
// executable's main sets): the picture is drawn at the device's pixels, not
// enlarged, and shown one texel a pixel.
#include <gtest/gtest.h>

#include "quick/xeltgraf_item.h"
#include "tests/qt/pixels.h"
#include "tests/quick/scene.h"

namespace xelt::quick {
namespace {

using xelt::test::PixelAt;

TEST(ItemRatio, DrawnAtTheDevicesPixelsAndShownOneTexelAPixel) {
    test::Scene scene(R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 320; height: 240
    titulo: "Ventas del año"
    colorFondo: "white"
    colorTexto: "black"
    datos: [ { nombre: "Enero", valor: 120, color1: "#FF0000", color2: "#0000FF" }, { nombre: "Febrero", valor: 340.5 } ]
}
)");
    ASSERT_TRUE(scene.ok());
    const qreal ratio = scene.view.effectiveDevicePixelRatio();
    if (ratio != 2) GTEST_SKIP() << "the screen's ratio is " << ratio << ", not 2";
    const QImage frame = scene.Frame();
    XeltGrafItem* chart = scene.chart();
    const QImage& picture = chart->picture();
    ASSERT_EQ(picture.size(), QSize(640, 480));
    EXPECT_EQ(picture.devicePixelRatio(), 2);
    EXPECT_EQ(frame, picture.convertToFormat(QImage::Format_RGB32));
    // A bar: every unit a 2 x 2 block of one colour, its outline included:
    // sharp edges, no blur between pixels.
    const CColumnas& bar = *chart->control().Columnas()->begin();
    const int l = 2 * xelt::test::Px(bar.X1), r = 2 * xelt::test::Px(bar.X2);
    const int t = 2 * xelt::test::Px(bar.Y1), b = 2 * xelt::test::Px(bar.Y2);
    int uneven = 0;
    for (int y = t; y < b; y += 2)
        for (int x = l; x < r; x += 2) {
            const Colour p = PixelAt(frame, x, y);
            uneven += PixelAt(frame, x + 1, y) != p || PixelAt(frame, x, y + 1) != p || PixelAt(frame, x + 1, y + 1) != p;
        }
    EXPECT_EQ(uneven, 0);
    // The title: drawn at the device's pixels, its glyphs' edges fall inside
    // units, which an enlarged picture would never show.
    int finer = 0;
    for (int y = 20; y < 50; y += 2)
        for (int x = 200; x < 440; x += 2) {
            const Colour p = PixelAt(frame, x, y);
            finer += PixelAt(frame, x + 1, y) != p || PixelAt(frame, x, y + 1) != p;
        }
    EXPECT_GT(finer, 20);
}

}  // namespace
}  // namespace xelt::quick
