// The chart item under the pointer and the keyboard in a Qt Quick scene:
// the balloon after its delay (a new visible window), the chart-type menu
// of QtQuick.Controls switching the chart, the keys moving the current
// column, the interaction signals. Time comes from a test clock, but for
// one test on the real timers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "qt/keyboard_walk.h"
#include "quick/detail/chart_menu.h"
#include "quick/tip_windows.h"
#include "quick/xeltgraf_item.h"
#include "tests/qt/pixels.h"
#include "tests/quick/scene.h"

namespace xelt::quick {
namespace {

using test::Scene;
using test::WaitUntil;

const CColumnas& ColumnOf(const XeltGrafItem& chart, int i) { return *std::next(chart.control().Columnas()->begin(), i); }

// A point inside column i, in window coordinates.
QPoint Inside(const XeltGrafItem& chart, int i) {
    const CColumnas& c = ColumnOf(chart, i);
    return chart.mapToScene(QPointF((c.X1 + c.X2) / 2, (c.Y1 + c.Y2) / 2)).toPoint();
}

void MoveTo(QQuickView& view, QPoint at) { QTest::mouseMove(&view, at); }

// The visible tooltip windows of the application, but for `except`.
QList<QWindow*> VisibleTips() {
    QList<QWindow*> out;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->flags().testFlag(Qt::ToolTip)) out << w;
    return out;
}

constexpr char kChart[] = R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 360; height: 240
    colorFondo: "white"
    datos: [ { nombre: "Enero", valor: 3 }, { nombre: "Febrero", valor: 1250.5 }, { nombre: "Marzo", valor: 80 } ]
}
)";

// A chart made in C++ on tip windows with a test clock, in the view's
// scene and its engine (so that it can make its menu).
class TimedChart : public ::testing::Test {
protected:
    void SetUp() override {
        chart = new XeltGrafItem(windows, view.contentItem());
        QQmlEngine::setContextForObject(chart, view.rootContext());
        chart->setSize(QSizeF(360, 240));
        // Away from the offscreen platform's cursor, which never follows the
        // test's pointer: Qt reads it when a window comes or goes, and an
        // enter there would take the pointer off the columns.
        view.setGeometry(200, 200, 360, 240);
        view.show();
        view.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(chart->call([](XeltGraf& c) {
            XG_TRY(c.Introducir("Enero", 3));
            XG_TRY(c.Introducir("Febrero", 1250.5f));
            XG_TRY(c.Introducir("Marzo", 80));
            return c.Dibujar();
        }).ok());
        view.grabWindow();
    }
    std::optional<qt::TipWindowState> Tip() const {
        return windows.State(chart->control().Estado().Tooltip->VentanaTooltip());
    }
    void Advance(std::int64_t ms) {
        now += ms;
        windows.Tick();
    }

    std::int64_t now = 1'000'000;
    QuickTooltipWindows windows{[this] { return now; }};
    QQuickView view;
    XeltGrafItem* chart = nullptr;
};

TEST_F(TimedChart, HoverShowsTheColumnsValueInANewWindowAfter400Ms) {
    QSignalSpy hovered(chart, &XeltGrafItem::columnHovered);
    ASSERT_TRUE(VisibleTips().isEmpty());
    MoveTo(view, Inside(*chart, 1));
    ASSERT_TRUE(Tip().has_value());
    // The tip made by that move watches the pointer from the next one on.
    MoveTo(view, Inside(*chart, 1) + QPoint(1, 0));
    EXPECT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.last().at(0).toInt(), 1);
    Advance(399);
    EXPECT_FALSE(Tip()->visible);
    Advance(1);
    ASSERT_TRUE(Tip()->visible);
    EXPECT_EQ(Tip()->text, "1,250.50");
    EXPECT_TRUE(Tip()->balloon);
    EXPECT_EQ(Tip()->background, 0x7BFDF0);
    ASSERT_EQ(VisibleTips().size(), 1);
    QWindow* popup = VisibleTips().front();
    EXPECT_TRUE(popup->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Near the pointer, not under it.
    const QPoint pointer = view.mapToGlobal(Inside(*chart, 1) + QPoint(1, 0));
    EXPECT_FALSE(popup->geometry().contains(pointer));
    EXPECT_LT(std::abs(popup->geometry().top() - pointer.y()), 40);
    // It goes after its 5000 ms, and at once when the pointer leaves the
    // columns (the control ends the tip).
    Advance(4999);
    EXPECT_TRUE(Tip()->visible);
    Advance(1);
    EXPECT_FALSE(Tip()->visible);
    MoveTo(view, Inside(*chart, 2));
    Advance(400);
    ASSERT_TRUE(Tip()->visible);
    EXPECT_EQ(Tip()->text, "80");
    MoveTo(view, QPoint(2, 2));
    EXPECT_EQ(windows.LiveTipWindows(), 0u);
    EXPECT_TRUE(VisibleTips().isEmpty());
    EXPECT_EQ(hovered.last().at(0).toInt(), -1);
}

TEST_F(TimedChart, TheKeysMoveTheCurrentColumnAndShowItsBalloon) {
    QSignalSpy current(chart, &XeltGrafItem::currentColumnChanged);
    chart->forceActiveFocus();
    ASSERT_TRUE(chart->hasActiveFocus());
    struct Row {
        Qt::Key key;
        int current;
        const char* balloon;  // once it has rested
    };
    const Row rows[] = {
        {Qt::Key_Right, 0, "3"},      {Qt::Key_Right, 1, "1,250.50"}, {Qt::Key_End, 2, "80"},
        {Qt::Key_Right, 2, "80"},     {Qt::Key_Home, 0, "3"},          {Qt::Key_Left, 0, "3"},
        {Qt::Key_PageDown, 1, "1,250.50"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "key " << r.key);
        QTest::keyClick(&view, r.key);
        EXPECT_EQ(chart->currentColumn(), r.current);
        Advance(400);
        ASSERT_TRUE(Tip().has_value());
        EXPECT_TRUE(Tip()->visible);
        EXPECT_EQ(Tip()->text, r.balloon);
    }
    EXPECT_EQ(current.count(), 5);  // only the moves that changed the column
    // Escape hides the balloon; losing the focus ends one the keys opened.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(Tip()->visible);
    QTest::keyClick(&view, Qt::Key_End);
    Advance(400);
    ASSERT_TRUE(Tip()->visible);
    chart->setFocus(false);
    EXPECT_FALSE(Tip()->visible);
}

// The focus frame is drawn over the picture, around the current column.
TEST_F(TimedChart, TheFocusFrameGoesAroundTheCurrentColumnOverThePicture) {
    const QImage before = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    chart->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Home);
    const QImage framed = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    const QRectF r = chart->focusRect();
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    using xelt::test::Px;
    EXPECT_EQ(framed.pixelColor(Px(r.left()) - 2, Px((r.top() + r.bottom()) / 2)), highlight);
    EXPECT_EQ(framed.pixelColor(Px(r.right()) + 2, Px((r.top() + r.bottom()) / 2)), highlight);
    // Not in the picture itself.
    EXPECT_EQ(chart->picture().convertToFormat(QImage::Format_RGB32), before);
}

TEST_F(TimedChart, ALeftClickOnAColumnIsSignalled) {
    QSignalSpy clicked(chart, &XeltGrafItem::columnClicked);
    QTest::mouseClick(&view, Qt::LeftButton, {}, Inside(*chart, 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(0).toInt(), 2);
    // Pressed on one column, released on another: no click.
    QTest::mousePress(&view, Qt::LeftButton, {}, Inside(*chart, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, Inside(*chart, 1));
    EXPECT_EQ(clicked.count(), 1);
}

// The right button opens the Controls menu with the two entries; choosing
// the line chart switches and redraws; Shift+F10 and the Menu key open it
// at the current column.
TEST_F(TimedChart, TheMenuSwitchesTheChartType) {
    QSignalSpy failed(chart, &XeltGrafItem::failed);
    QSignalSpy type(chart, &XeltGrafItem::graficoBarrasChanged);
    QSignalSpy drawn(chart, &XeltGrafItem::pictureChanged);
    QTest::mouseClick(&view, Qt::RightButton, {}, Inside(*chart, 0));
    ASSERT_EQ(failed.count(), 0) << failed.first().at(2).toString().toStdString();
    auto* menu = chart->findChild<detail::ChartMenu*>();
    ASSERT_NE(menu, nullptr);
    QObject* popup = menu->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(popup->property("count").toInt(), 2);
    QQuickItem* entries[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, entries[i]), Q_ARG(int, i)));
    EXPECT_EQ(entries[0]->property("text").toString(), QStringLiteral("Gráfico de Barras"));
    EXPECT_TRUE(entries[0]->property("checked").toBool());
    EXPECT_EQ(entries[1]->property("text").toString(), QStringLiteral("Gráfico de Líneas"));
    EXPECT_FALSE(entries[1]->property("checked").toBool());

    QTest::mouseClick(&view, Qt::LeftButton, {}, entries[1]->mapToScene(entries[1]->boundingRect().center()).toPoint());
    EXPECT_FALSE(chart->graficoBarras());
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(drawn.count(), 1);  // the menu's choice draws at once
    ASSERT_TRUE(WaitUntil([&] { return !popup->property("visible").toBool(); }));

    // From the keyboard, at the current column, with the marks as they are;
    // the keyboard comes back to the chart when the menu closes.
    chart->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return popup->property("opened").toBool(); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, entries[1]), Q_ARG(int, 1)));
    EXPECT_TRUE(entries[1]->property("checked").toBool());
    const QPointF at = chart->mapFromItem(popup->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
    EXPECT_LT(std::abs(at.x() - chart->focusRect().center().x()), 30);
    QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(WaitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_TRUE(chart->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Menu);
    ASSERT_TRUE(WaitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(failed.count(), 0);
}

// The one test on the real timers, on a chart declared in QML with the
// shared tip windows: the balloon comes by itself after the pointer rests.
TEST(ItemHoverRealTimer, TheBalloonComesByItself) {
    Scene scene(kChart);
    ASSERT_TRUE(scene.ok());
    scene.Frame();
    XeltGrafItem* chart = scene.chart();
    MoveTo(scene.view, Inside(*chart, 1));
    ASSERT_TRUE(WaitUntil([] { return VisibleTips().size() == 1; }, 10000));
    const auto tip = SharedQuickTooltipWindows().State(chart->control().Estado().Tooltip->VentanaTooltip());
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->text, "1,250.50");
}

}  // namespace
}  // namespace xelt::quick
