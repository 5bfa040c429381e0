// XeltGrafWidget::callAsync: the event loop keeps serving events while the
// worker draws, nothing reaches the control from the GUI thread meanwhile,
// the picture and the hover come out as the synchronous call's, a newer
// request supersedes one still waiting, and call() waits for the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include "chart/xeltgraf.h"
#include "qt/xeltgraf_widget.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

using test::RecordingTooltips;

Status Columns(XeltGraf& c, int n, float base = 0) {
    XG_TRY(c.Limpiar());
    for (int i = 0; i < n; ++i)
        XG_TRY(c.Introducir("c" + std::to_string(i), base + static_cast<float>(i % 97) + 1));
    return c.Dibujar();
}

void Move(XeltGrafWidget& w, QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Press(XeltGrafWidget& w, Qt::MouseButton b, QPointF at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), b, b, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Runs the event loop until the widget has nothing left to draw.
void Drain(XeltGrafWidget& w) {
    while (w.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

QPointF Centre(const CColumnas& c) { return {(c.X1 + c.X2) / 2, (c.Y1 + c.Y2) / 2}; }

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<XeltGrafWidget>(tips);
        w->resize(300, 200);
        w->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->initializeStatus().ok());
    }
    RecordingTooltips tips;
    std::unique_ptr<XeltGrafWidget> w;
};

TEST_F(AsyncTest, TheLoopServesEventsAndTheControlIsLeftAloneWhileItDraws) {
    std::latch gate(1);
    std::atomic<bool> ran{false};
    int menus = 0;
    w->setMenuChooser([&](const Menu&, const QPoint&) { return ++menus, -1; });
    QSignalSpy drawn(w.get(), &XeltGrafWidget::drawnAsync);
    w->callAsync([&](XeltGraf& c) {
        gate.wait();
        ran = true;
        return Columns(c, 10000);
    });
    ASSERT_TRUE(w->busy());

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(0);
    while (ticks < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->resize(360, 240);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(360, 240));
    const std::size_t calls = tips.calls.size();
    Move(*w, {150, 100});
    Press(*w, Qt::RightButton, {150, 100});
    QCoreApplication::processEvents();
    EXPECT_EQ(tips.calls.size(), calls);  // no balloon from the GUI thread
    EXPECT_EQ(menus, 0);
    w->setAntialiasing(false);  // the canvas is the worker's: applied after
    EXPECT_TRUE(w->antialiasing());
    EXPECT_TRUE(w->busy());
    EXPECT_FALSE(ran);

    gate.count_down();
    Drain(*w);
    EXPECT_TRUE(ran);
    ASSERT_EQ(drawn.count(), 1);  // the redraw for the new size is silent
    EXPECT_TRUE(drawn.front().front().value<Status>().ok());
    // Drawn again at the size it got meanwhile.
    EXPECT_EQ(w->picture().size(), QSize(360, 240) * w->picture().devicePixelRatio());
    EXPECT_EQ(w->control().Columnas()->Count(), 10000);
    EXPECT_FALSE(w->antialiasing());
}

TEST_F(AsyncTest, ThePictureAndTheHoverAreTheSynchronousCallsOnes) {
    RecordingTooltips otherTips;
    XeltGrafWidget sync(otherTips);
    sync.resize(300, 200);
    sync.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sync.call([](XeltGraf& c) { return Columns(c, 3000); }).ok());
    w->callAsync([](XeltGraf& c) { return Columns(c, 3000); });
    Drain(*w);
    EXPECT_EQ(w->picture(), sync.picture());

    const Col_Columnas& cols = *sync.control().Columnas();
    const QPointF at = Centre(*std::next(cols.begin(), 1200));
    Move(sync, at);
    Move(*w, at);
    EXPECT_NE(sync.control().Columna_Actual(), 0);
    EXPECT_EQ(w->control().Columna_Actual(), sync.control().Columna_Actual());
    EXPECT_EQ(w->currentPosition(), sync.currentPosition());
}

TEST_F(AsyncTest, ANewerRequestSupersedesOneStillWaiting) {
    std::latch gate(1);
    std::atomic<int> firstRan{0}, secondRan{0}, thirdRan{0};
    QSignalSpy drawn(w.get(), &XeltGrafWidget::drawnAsync);
    w->callAsync([&](XeltGraf& c) {
        gate.wait();
        ++firstRan;
        return Columns(c, 500);
    });
    w->callAsync([&](XeltGraf&) {
        ++secondRan;
        return Status(ErrorCode::Desbordamiento);
    });
    w->callAsync([&](XeltGraf& c) {
        ++thirdRan;
        return Columns(c, 700, 1000);
    });
    gate.count_down();
    Drain(*w);
    EXPECT_EQ(firstRan, 1);
    EXPECT_EQ(secondRan, 0);
    EXPECT_EQ(thirdRan, 1);
    ASSERT_EQ(drawn.count(), 1);  // only the newest tells
    EXPECT_TRUE(drawn.front().front().value<Status>().ok());
    EXPECT_EQ(w->control().Columnas()->Count(), 700);
    EXPECT_EQ(w->control().Columnas()->begin()->Valor, 1001.0f);
}

TEST_F(AsyncTest, CallWaitsForTheDrawingInProgress) {
    std::latch gate(1);
    w->callAsync([&](XeltGraf& c) {
        gate.wait();
        return Columns(c, 400);
    });
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.count_down();
    });
    // Adds to the worker's columns, never to the ones before them.
    const Status added = w->call([](XeltGraf& c) -> Status {
        XG_TRY(c.Introducir("más", 1));
        return c.Dibujar();
    });
    opener.join();
    EXPECT_TRUE(added.ok());
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->control().Columnas()->Count(), 401);
    // A setter waits the same way.
    w->callAsync([](XeltGraf& c) { return Columns(c, 300); });
    w->setTitulo(QStringLiteral("Después"));
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->control().Título(), "Después");
}

TEST(AsyncLifetime, AWidgetDestroyedWhileItDrawsWaitsAndDropsTheResult) {
    RecordingTooltips tips;
    auto w = std::make_unique<XeltGrafWidget>(tips);
    w->show();
    w->callAsync([](XeltGraf& c) { return Columns(c, 5000); });
    w.reset();
    QCoreApplication::processEvents();  // the worker's posted end finds no widget
    SUCCEED();
}

}  // namespace
}  // namespace xelt::qt
