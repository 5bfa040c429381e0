// XeltGrafWidget across screens of different pixel ratios: a window moved
// to another screen gets its picture drawn anew at that screen's ratio,
// from the screen-change event alone (no paint event), smooth or classic.
// Runs on the offscreen platform with two screens (two_screens.json, ratios
// 1 and 2); skipped, with the reason, without them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "chart/xeltgraf.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"

namespace xelt::qt {
namespace {

using test::PixelAt;
using test::Px;

QScreen* ScreenOfRatio(qreal ratio) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->devicePixelRatio() == ratio) return s;
    return nullptr;
}

TEST(WidgetRatio, MovingToAScreenOfAnotherRatioRedrawsAtThatRatio) {
    QScreen* one = ScreenOfRatio(1);
    QScreen* two = ScreenOfRatio(2);
    if (one == nullptr || two == nullptr) GTEST_SKIP() << "needs screens of ratios 1 and 2 (two_screens.json)";
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "classic");
        XeltGrafWidget w;
        w.setAntialiasing(smooth);
        w.resize(300, 200);
        w.winId();  // a window without showing it: no paint event comes
        w.windowHandle()->setScreen(one);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.call([](XeltGraf& c) -> Status {
                         XG_TRY(c.Color_Fondo(0xFFFFFF));
                         XG_TRY(c.Color_Texto(0x000000));
                         XG_TRY(c.Introducir("a", 3));
                         return c.Dibujar();
                     }).ok());
        ASSERT_EQ(w.picture().size(), QSize(300, 200));

        for (const auto& [screen, ratio] : {std::pair{two, 2}, std::pair{one, 1}}) {
            SCOPED_TRACE("ratio " + std::to_string(ratio));
            w.windowHandle()->setScreen(screen);
            QCoreApplication::processEvents();
            ASSERT_EQ(w.picture().devicePixelRatio(), ratio);
            ASSERT_EQ(w.picture().size(), QSize(300 * ratio, 200 * ratio));
            // Drawn anew: the value axis is there, one unit wide, exact.
            const EstadoXeltGraf& s = w.control().Estado();
            const int x = Px(s.Eje_X) * ratio, y = Px((s.Limite_Superior + s.Linea_Base) / 2) * ratio;
            for (int d = 0; d < ratio; ++d) EXPECT_EQ(PixelAt(w.picture(), x + d, y), 0x000000u) << d;
            EXPECT_EQ(PixelAt(w.picture(), x - 1, y), 0xFFFFFFu);
            EXPECT_EQ(PixelAt(w.picture(), x + ratio, y), 0xFFFFFFu);
        }
    }
}

}  // namespace
}  // namespace xelt::qt
