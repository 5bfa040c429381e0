// XeltGrafWidget: pixels of real charts (background, blend strokes, bar
// outlines, the dotted average line, line-chart dots), the events it
// delivers (size change, buttons, pointer movement, the chart-type menu),
// failures reaching the host as signals, and the picture kept for repaints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include "chart/xeltgraf.h"
#include "qt/tooltip_windows.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

using test::PixelAt;
using test::Px;

constexpr Colour kBackground = 0xF0F0F0;
constexpr Colour kText = 0x202020;

// A widget of the given size, not shown, with plain colours: background
// kBackground, text kText.
class WidgetTest : public ::testing::Test {
protected:
    void Make(int width, int height) {
        w = std::make_unique<XeltGrafWidget>();
        w->resize(width, height);
        ASSERT_TRUE(w->initializeStatus().ok());
        ASSERT_TRUE(c().Color_Fondo(kBackground).ok());
        ASSERT_TRUE(c().Color_Texto(kText).ok());
    }
    XeltGraf& c() { return w->control(); }
    Status Draw() {
        return w->call([](XeltGraf& x) { return x.Dibujar(); });
    }
    const QImage& pic() const { return w->picture(); }
    const CColumnas& Column(int i) {
        auto it = c().Estado().Columnas->begin();
        std::advance(it, i);
        return *it;
    }
    void Press(Qt::MouseButton b, QPointF at = {5, 5}) {
        QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
        QMouseEvent r(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &r);
    }
    void Move(QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    }

    std::unique_ptr<XeltGrafWidget> w;
};

TEST_F(WidgetTest, PlacedAt579By450WithTheSystemColours) {
    XeltGrafWidget fresh;
    EXPECT_EQ(fresh.size(), QSize(579, 450));
    EXPECT_EQ(fresh.sizeHint(), QSize(579, 450));
    EXPECT_EQ(fresh.control().Color_Fondo(), kSysVentana);
    EXPECT_EQ(fresh.control().Color_Texto(), kSysTextoVentana);
    FontRef own;
    ASSERT_TRUE(fresh.canvas().Font(own).ok());
    EXPECT_EQ(fresh.control().Font(), own);  // the canvas's own object
    EXPECT_EQ(own->Name, QApplication::font().family().toStdString());
}

TEST_F(WidgetTest, BeforeAnyColumnTheChartIsTheBackgroundOnly) {
    Make(120, 90);
    // The default background is the system window colour of the widget's
    // palette.
    ASSERT_TRUE(c().Color_Fondo(kSysVentana).ok());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    w->setPalette(p);
    ASSERT_TRUE(c().Título("no se dibuja").ok());
    ASSERT_TRUE(Draw().ok());
    for (int y = 0; y < pic().height(); ++y)
        for (int x = 0; x < pic().width(); ++x) ASSERT_EQ(PixelAt(pic(), x, y), 0x563412) << x << "," << y;
}

// One bar whose box is 4 pixels wide (5 strokes): the worked example of the
// blend. The outline covers the first and last strokes and the top and
// bottom rows; the three strokes between show the blend.
class BlendTest : public WidgetTest {
protected:
    void DrawOneBarOfWidth4(Colour c1, Colour c2) {
        Make(200, 150);
        ASSERT_TRUE(c().Introducir("", 10, c1, c2).ok());
        ASSERT_TRUE(Draw().ok());
        // w = round(width - 10 - Eje_X); choose the width that gives 4.
        const int width = static_cast<int>(std::lround(c().Estado().Eje_X)) + 14;
        w->resize(width, 150);
        ASSERT_TRUE(Draw().ok());
        ASSERT_EQ(Column(0).X2 - Column(0).X1, 4);
    }
};

TEST_F(BlendTest, StrokesHaveTheBlendsExactColours) {
    struct Case {
        Colour c1, c2;
        Colour strokes[3];  // at X1 + 1, + 2, + 3
    } const cases[] = {
        {0xFF0000, 0, {0xBF0000, 0x800000, 0x400000}},  // blue 191.25, 127.5, 63.75
        {0x0000FF, 0x00FF00, {0x0040BF, 0x008080, 0x00BF40}},
        {0x00AA55, 0x00AA55, {0x00AA55, 0x00AA55, 0x00AA55}},
    };
    for (const Case& k : cases) {
        DrawOneBarOfWidth4(k.c1, k.c2);
        const CColumnas& col = Column(0);
        const int y = Px((col.Y1 + col.Y2) / 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PixelAt(pic(), Px(col.X1 + 1 + i), y), k.strokes[i])
                << std::hex << k.c1 << " stroke " << i + 1;
    }
}

TEST_F(BlendTest, TheBarsOutlineIsInColorTextoAndNothingLeavesIt) {
    DrawOneBarOfWidth4(0xFF0000, 0);
    const CColumnas& col = Column(0);
    const int l = Px(col.X1), r = Px(col.X2), t = Px(col.Y1), b = Px(col.Y2);
    ASSERT_GT(b - t, 10);
    for (int x = l; x <= r; ++x) {
        EXPECT_EQ(PixelAt(pic(), x, t), kText) << "top " << x;
        EXPECT_EQ(PixelAt(pic(), x, b), kText) << "bottom " << x;
        // The left edge stands on the vertical axis.
        if (x > l) {
            EXPECT_EQ(PixelAt(pic(), x, t - 1), kBackground) << "above " << x;
        }
    }
    for (int y = t; y <= b; ++y) {
        EXPECT_EQ(PixelAt(pic(), l, y), kText) << "left " << y;
        EXPECT_EQ(PixelAt(pic(), r, y), kText) << "right " << y;
    }
    // Right of the bar: background down to the axis.
    for (int y = t; y < b - 2; ++y) EXPECT_EQ(PixelAt(pic(), r + 1, y), kBackground) << y;
}

TEST_F(BlendTest, AFirstColourThatIsASystemColourGivesTheOutlineOnly) {
    Make(200, 150);
    ASSERT_TRUE(c().Color_Barra1(kSysVentana).ok());
    ASSERT_TRUE(c().Introducir("", 10).ok());
    ASSERT_TRUE(Draw().ok());
    const CColumnas& col = Column(0);
    EXPECT_EQ(PixelAt(pic(), Px(col.X1), Px(col.Y1) + 3), kText);
    EXPECT_EQ(PixelAt(pic(), Px(col.X1) + 2, Px(col.Y1) + 3), kBackground);
}

TEST_F(WidgetTest, TheAverageLineIsDottedInColorMedia) {
    constexpr Colour kAverage = 0x00C000;
    Make(300, 200);
    ASSERT_TRUE(c().Color_Media(kAverage).ok());
    ASSERT_TRUE(c().Mostrar_Media(kTrue).ok());
    ASSERT_TRUE(c().Introducir("a", 2).ok());
    ASSERT_TRUE(c().Introducir("b", 4).ok());
    ASSERT_TRUE(Draw().ok());

    const EstadoXeltGraf& s = c().Estado();
    Single th = 0;
    ASSERT_TRUE(w->canvas().TextHeight("H", th).ok());
    const double hi = std::nearbyint(th);
    const int y = Px(static_cast<Single>(s.Linea_Base - (hi + 10) * 3.0 / s.Intervalo));
    const int from = Px(s.Eje_X), to = Px(s.Limite_Derecho);
    for (int x = from; x <= to; ++x) {
        if ((x - from) % 2 == 0)
            EXPECT_EQ(PixelAt(pic(), x, y), kAverage) << x;
        else
            EXPECT_NE(PixelAt(pic(), x, y), kAverage) << x;
    }
    EXPECT_NE(PixelAt(pic(), to + 1, y), kAverage);
    // Its label stands on it, in the same colour (its smooth edges blend
    // into the background; the stems are the colour itself).
    int labelInk = 0;
    for (int yy = y - Px(th); yy < y; ++yy)
        for (int x = from; x <= to; ++x) labelInk += PixelAt(pic(), x, yy) == kAverage;
    EXPECT_GT(labelInk, 10);
}

// In the classic look, whose pixels are exact (the smooth dot is in
// canvas_test.cpp).
TEST_F(WidgetTest, LineChartDotsAreSixPixelsAcrossAndJoinedInColorBarra1) {
    constexpr Colour kLine = 0x0000E0, kDot = 0xE00000;
    Make(300, 200);
    w->setAntialiasing(false);
    ASSERT_TRUE(c().Gráfico_Barras(kFalse).ok());
    ASSERT_TRUE(c().Color_Barra1(kLine).ok());
    ASSERT_TRUE(c().Color_Barra2(kDot).ok());
    ASSERT_TRUE(c().Introducir("a", 1).ok());
    ASSERT_TRUE(c().Introducir("b", 5).ok());
    ASSERT_TRUE(Draw().ok());

    const CColumnas& a = Column(0);
    const CColumnas& b = Column(1);
    // The second dot is whole: 6 pixels across and down, a disc.
    const int cx = Px((b.X1 + b.X2) / 2), cy = Px(b.Y1);
    int across = 0, down = 0;
    for (int x = cx - 5; x <= cx + 5; ++x) across += PixelAt(pic(), x, cy) == kDot;
    for (int y = cy - 5; y <= cy + 5; ++y) down += PixelAt(pic(), cx, y) == kDot;
    EXPECT_EQ(across, 6);
    EXPECT_EQ(down, 6);
    EXPECT_EQ(PixelAt(pic(), cx - 3, cy), kDot);
    EXPECT_EQ(PixelAt(pic(), cx + 2, cy), kDot);
    EXPECT_NE(PixelAt(pic(), cx - 3, cy - 3), kDot);
    // The segment starts over the first dot: its centre has the line's colour.
    EXPECT_EQ(PixelAt(pic(), Px((a.X1 + a.X2) / 2), Px(a.Y1)), kLine);
    EXPECT_EQ(PixelAt(pic(), Px((a.X1 + a.X2) / 2) - 3, Px(a.Y1)), kDot);
    // Half-way between the two points lies the segment.
    const double mx = ((a.X1 + a.X2) / 2 + (b.X1 + b.X2) / 2) / 2;
    const double my = (a.Y1 + b.Y1) / 2;
    int segment = 0;
    for (int y = Px(static_cast<Single>(my)) - 1; y <= Px(static_cast<Single>(my)) + 1; ++y)
        segment += PixelAt(pic(), Px(static_cast<Single>(mx)), y) == kLine;
    EXPECT_GE(segment, 1);
}

TEST_F(WidgetTest, TheMenuSwitchesTheChartTypeAndRedraws) {
    Make(300, 200);
    ASSERT_TRUE(c().Introducir("a", 3, 0xFF0000, 0xFF0000).ok());
    ASSERT_TRUE(Draw().ok());
    const CColumnas& col = Column(0);
    const int x = Px(col.X1) + 3, y = Px(col.Y2) - 3;
    ASSERT_EQ(PixelAt(pic(), x, y), 0xFF0000);

    std::vector<Menu> shown;
    int choice = 0;
    w->setMenuChooser([&](const Menu& m, const QPoint&) {
        shown.push_back(m);
        return choice;
    });
    QSignalSpy changed(w.get(), &XeltGrafWidget::propertyChanged);

    Press(Qt::LeftButton);
    Press(Qt::MiddleButton);
    EXPECT_TRUE(shown.empty());

    // The checked entry: nothing changes, nothing is drawn.
    ASSERT_TRUE(w->canvas().PSet(1, 1, 0x0000FF).ok());
    Press(Qt::RightButton);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].Entries.size(), 2u);
    EXPECT_EQ(shown[0].Entries[0].Caption, "Gráfico de Barras");
    EXPECT_TRUE(shown[0].Entries[0].Checked.IsTrue());
    EXPECT_FALSE(shown[0].Entries[1].Checked.IsTrue());
    EXPECT_EQ(PixelAt(pic(), 1, 1), 0x0000FF);
    EXPECT_TRUE(c().Gráfico_Barras().IsTrue());

    // "Gráfico de Líneas": a line chart, drawn at once, no change notified.
    choice = 1;
    Press(Qt::RightButton);
    EXPECT_FALSE(c().Gráfico_Barras().IsTrue());
    EXPECT_TRUE(c().MNU_Archivo().Entries[1].Checked.IsTrue());
    EXPECT_EQ(PixelAt(pic(), 1, 1), kBackground);
    EXPECT_EQ(PixelAt(pic(), x, y), kBackground);  // the bar is gone
    EXPECT_EQ(changed.count(), 0);

    // Closing the menu without a choice does nothing.
    choice = -1;
    Press(Qt::RightButton);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(c().Gráfico_Barras().IsTrue());
}

TEST_F(WidgetTest, TheRealPopupShowsTheEntriesWithCheckMarks) {
    Make(300, 200);
    ASSERT_TRUE(c().Introducir("a", 3).ok());
    const std::unique_ptr<QMenu> built = BuildPopupMenu(c().MNU_Archivo());
    ASSERT_EQ(built->actions().size(), 2);
    EXPECT_EQ(built->actions()[0]->text(), QStringLiteral("Gráfico de Barras"));
    EXPECT_EQ(built->actions()[1]->text(), QStringLiteral("Gráfico de Líneas"));
    EXPECT_TRUE(built->actions()[0]->isCheckable() && built->actions()[0]->isChecked());
    EXPECT_FALSE(built->actions()[1]->isChecked());

    // The popup opened by a right press; the keyboard picks the second entry.
    bool sawMenu = false;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr) {
            // Not the active popup: close whatever menu is open, so that
            // the test fails instead of waiting for ever.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(top); m != nullptr && m->isVisible()) m->close();
            return;
        }
        sawMenu = true;
        popup->setActiveAction(popup->actions()[1]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(popup, &enter);
    });
    Press(Qt::RightButton);
    ASSERT_TRUE(sawMenu);
    EXPECT_FALSE(c().Gráfico_Barras().IsTrue());
}

TEST_F(WidgetTest, HandlerFailuresReachTheHostAsSignals) {
    Make(300, 200);
    QSignalSpy failed(w.get(), &XeltGrafWidget::failed);
    ASSERT_TRUE(c().Limpiar().ok());  // an empty collection: the column pass divides by zero
    w->show();
    w->resize(310, 200);
    ASSERT_GE(failed.count(), 1);
    const QList<QVariant> first = failed.takeFirst();
    EXPECT_EQ(first[0].toString(), QStringLiteral("Resize"));
    EXPECT_EQ(first[1].toInt(), static_cast<int>(ErrorCode::DivisionPorCero));
    EXPECT_FALSE(first[2].toString().isEmpty());

    // A menu choice that redraws into the same failure is the click's.
    failed.clear();
    w->setMenuChooser([](const Menu&, const QPoint&) { return 1; });
    Press(Qt::RightButton);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("Click"));
    EXPECT_EQ(failed[0][1].toInt(), static_cast<int>(ErrorCode::DivisionPorCero));
}

TEST_F(WidgetTest, PropertySettersNotifyTheHostByName) {
    Make(100, 100);
    QSignalSpy changed(w.get(), &XeltGrafWidget::propertyChanged);
    ASSERT_TRUE(c().Título("Ventas").ok());
    ASSERT_TRUE(c().Gráfico_Barras(kFalse).ok());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("Título"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("Gráfico_Barras"));
}

TEST_F(WidgetTest, PointerMovementFindsTheColumnUnderIt) {
    Make(300, 200);
    ASSERT_TRUE(c().Introducir("a", 3).ok());
    ASSERT_TRUE(c().Introducir("b", 5).ok());
    ASSERT_TRUE(Draw().ok());
    const CColumnas& b = Column(1);
    const std::size_t tips = SharedTooltipWindows().LiveTipWindows();
    Move(QPointF((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2));
    EXPECT_EQ(c().Estado().Columna_Actual, 2);
    EXPECT_EQ(SharedTooltipWindows().LiveTipWindows(), tips + 1);
    Move(QPointF(2, 2));
    EXPECT_EQ(c().Estado().Columna_Actual, 0);
    EXPECT_EQ(SharedTooltipWindows().LiveTipWindows(), tips);
}

TEST_F(WidgetTest, RepaintsComeFromThePictureAlone) {
    Make(200, 150);
    w->show();  // delivers the pending size change (a redraw) now
    ASSERT_TRUE(c().Introducir("a", 3).ok());
    ASSERT_TRUE(Draw().ok());
    // A mark the control would erase if a repaint ran it.
    ASSERT_TRUE(w->canvas().PSet(2, 2, 0x0000FF).ok());
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, pic().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(PixelAt(shown, 2, 2), 0x0000FF);
}

// The same bar chart at pixel ratios 1 and 2: the same geometry in units,
// and each unit of the plot a 2 x 2 block of the same colour.
TEST(WidgetHiDpi, TheChartKeepsItsUnitsAndStaysSharp) {
    const auto draw = [](QImage& image, EstadoXeltGraf& state) {
        PainterCanvas canvas;
        canvas.setDevice(&image);
        test::FakeContainer host;
        test::RecordingTooltips tips;
        XeltGraf chart(canvas, host, tips);
        PainterCanvas::Session session(canvas);
        ASSERT_TRUE(chart.Initialize().ok());
        ASSERT_TRUE(chart.Color_Fondo(kBackground).ok());
        ASSERT_TRUE(chart.Color_Texto(kText).ok());
        ASSERT_TRUE(chart.Introducir("a", 3, 0xFF0000, 0x0000FF).ok());
        ASSERT_TRUE(chart.Introducir("b", 7).ok());
        ASSERT_TRUE(chart.Dibujar().ok());
        state.Eje_X = chart.Estado().Eje_X;
        state.Linea_Base = chart.Estado().Linea_Base;
        state.Limite_Derecho = chart.Estado().Limite_Derecho;
        state.Limite_Superior = chart.Estado().Limite_Superior;
        state.Intervalo = chart.Estado().Intervalo;
    };
    QImage one(300, 200, QImage::Format_RGB32);
    QImage two(600, 400, QImage::Format_RGB32);
    two.setDevicePixelRatio(2);
    EstadoXeltGraf a, b;
    draw(one, a);
    draw(two, b);
    EXPECT_EQ(a.Eje_X, b.Eje_X);
    EXPECT_EQ(a.Linea_Base, b.Linea_Base);
    EXPECT_EQ(a.Limite_Derecho, b.Limite_Derecho);
    EXPECT_EQ(a.Intervalo, b.Intervalo);
    int differing = 0;
    for (int y = Px(a.Limite_Superior); y <= Px(a.Linea_Base); ++y)
        for (int x = Px(a.Eje_X); x <= Px(a.Limite_Derecho); ++x) {
            const Colour p = PixelAt(one, x, y);
            for (int d = 0; d < 4; ++d) differing += PixelAt(two, 2 * x + d % 2, 2 * y + d / 2) != p;
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace xelt::qt
