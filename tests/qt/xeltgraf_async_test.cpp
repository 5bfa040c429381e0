// XeltGrafWidget::callAsync: the event loop keeps serving events while the
// worker draws, nothing reaches the control from the GUI thread meanwhile,
// the picture and the hover come out as the synchronous call's, a newer
// request supersedes one still waiting, and call() waits for the worker.
// What a job tells the host reaches it on the GUI thread, in order, once the
// job ends; nothing a job or a slot calls waits for itself; the getters
// answer from the look as the job began; tip windows stay the GUI thread's.
// These tests also run under ThreadSanitizer (ctest label tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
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

// What the control tells the host during a job: nothing while it runs,
// then on the GUI thread, in the order it happened, before drawnAsync().
TEST_F(AsyncTest, WhatAJobChangesIsSignalledOnTheGuiThreadInOrderWhenItEnds) {
    ASSERT_TRUE(w->call([](XeltGraf& c) { return Columns(c, 5); }).ok());
    std::vector<std::string> heard;
    bool offThread = false;
    const auto hear = [&](std::string what) {
        offThread = offThread || QThread::currentThread() != w->thread();
        heard.push_back(std::move(what));
    };
    QObject::connect(w.get(), &XeltGrafWidget::propertyChanged,
                     [&](const QString& name) { hear("propertyChanged " + name.toStdString()); });
    QObject::connect(w.get(), &XeltGrafWidget::TituloChanged,
                     [&] { hear("TituloChanged " + w->property("Título").toString().toStdString()); });
    QObject::connect(w.get(), &XeltGrafWidget::Color_FondoChanged, [&] { hear("Color_FondoChanged"); });
    QObject::connect(w.get(), &XeltGrafWidget::Grafico_BarrasChanged, [&] { hear("Grafico_BarrasChanged"); });
    QObject::connect(w.get(), &XeltGrafWidget::pictureChanged, [&] { hear("pictureChanged"); });
    QObject::connect(w.get(), &XeltGrafWidget::drawnAsync, [&](const Status&) { hear("drawnAsync"); });

    std::latch gate(1);
    std::atomic<bool> done{false};
    w->callAsync([&](XeltGraf& c) -> Status {
        XG_TRY(c.Título("A"));
        XG_TRY(c.Color_Fondo(0x123456));
        XG_TRY(c.MNU_Tipo_Click(1));  // sets the chart type without a notification, and draws
        XG_TRY(c.Título("B"));
        gate.wait();
        done = true;
        return c.Dibujar();
    });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(heard.empty());
    // The getters answer from the look as the job began.
    EXPECT_EQ(w->Titulo(), QString());
    EXPECT_TRUE(w->Grafico_Barras());
    gate.count_down();
    Drain(*w);
    ASSERT_TRUE(done);
    EXPECT_FALSE(offThread);
    EXPECT_EQ(heard, (std::vector<std::string>{"propertyChanged Título", "TituloChanged B",
                                                "propertyChanged Color_Fondo", "Color_FondoChanged",
                                                "propertyChanged Título", "TituloChanged B", "Grafico_BarrasChanged",
                                                "pictureChanged", "drawnAsync"}));
    EXPECT_EQ(w->property("Título").toString(), QStringLiteral("B"));
    EXPECT_FALSE(w->property("Gráfico_Barras").toBool());
}

// The slot anyone writes first, since setters do not redraw: Dibujar on
// every change. Connected while jobs run, it used to run on the worker and
// wait there for itself, for good.
TEST_F(AsyncTest, ASlotThatDrawsOnEveryChangeEndsAndSoDoesTheDestructor) {
    int drawn = 0, failedDrawings = 0;
    QObject::connect(w.get(), &XeltGrafWidget::propertyChanged, [&] {
        ++drawn;
        if (!w->Dibujar()) ++failedDrawings;
    });
    QObject::connect(w.get(), &XeltGrafWidget::TituloChanged, [&] { w->setMostrar_Media(true); });
    for (int round = 0; round < 3; ++round) {
        w->callAsync([round](XeltGraf& c) -> Status {
            XG_TRY(Columns(c, 200));
            XG_TRY(c.Título("Ronda " + std::to_string(round)));
            XG_TRY(c.Color_Media(0x0000FF));
            return c.Dibujar();
        });
        QCoreApplication::processEvents();
    }
    Drain(*w);
    EXPECT_FALSE(w->busy());
    EXPECT_GE(drawn, 2);
    EXPECT_EQ(failedDrawings, 0);
    EXPECT_TRUE(w->Mostrar_Media());
    // Destroyed with a job whose changes are still to be told.
    w->callAsync([](XeltGraf& c) -> Status {
        XG_TRY(Columns(c, 2000));
        return c.Título("Última");
    });
    w.reset();
    QCoreApplication::processEvents();
}

// From inside a job the widget's members never wait for the job: the
// setters run once it has ended, in order; call() and the methods fail at
// once with the invalid-call error; control() and the getters are the
// worker's own.
TEST_F(AsyncTest, CallsFromInsideAJobNeverWaitForThemselves) {
    QSignalSpy warned(w.get(), &XeltGrafWidget::warning);
    Status inner;
    bool introduced = true, drew = true;
    bool sameControl = false;
    QString titleInside;
    w->callAsync([&](XeltGraf& c) -> Status {
        XG_TRY(Columns(c, 10));
        w->setTitulo(QStringLiteral("desde el trabajo"));
        w->setColor_Fondo(QColor(1, 2, 3));
        inner = w->call([](XeltGraf& x) { return x.Dibujar(); });
        introduced = w->Introducir(QStringLiteral("x"), 1);
        drew = w->Dibujar();
        w->waitForDrawing();  // returns: nothing waits for itself
        sameControl = &w->control() == &c;
        XG_TRY(c.Título("propio"));
        titleInside = w->Titulo();
        return c.Dibujar();
    });
    Drain(*w);
    EXPECT_EQ(inner.code(), ErrorCode::LlamadaNoValida);
    EXPECT_NE(std::string(inner.description()).find("XeltGrafWidget::call"), std::string::npos);
    EXPECT_FALSE(introduced);
    EXPECT_FALSE(drew);
    EXPECT_TRUE(sameControl);
    EXPECT_EQ(titleInside, QStringLiteral("propio"));
    // The setters ran after the job, over what the job set.
    EXPECT_EQ(w->control().Título(), "desde el trabajo");
    EXPECT_EQ(w->control().Color_Fondo(), 0x030201);
    EXPECT_EQ(w->control().Columnas()->Count(), 10);  // Introducir added nothing
    // Then the refusals, in the order of the calls: Dibujar's came last.
    EXPECT_EQ(w->lastErrorNumber(), static_cast<int>(ErrorCode::LlamadaNoValida));
    ASSERT_EQ(warned.count(), 2);
    EXPECT_TRUE(warned[0][0].toString().contains(QStringLiteral("Introducir")));
    EXPECT_TRUE(warned[1][0].toString().contains(QStringLiteral("Dibujar")));
}

// A job gets the canvas it draws with; a hover it drives shows no tip, and
// a tip it lets go is closed on the GUI thread once it ends.
TEST_F(AsyncTest, AJobGetsTheCanvasAndTheTipWindowsStayTheGuiThreads) {
    ASSERT_TRUE(w->call([](XeltGraf& c) { return Columns(c, 3); }).ok());
    const CColumnas& first = *w->control().Columnas()->begin();
    Move(*w, Centre(first));
    ASSERT_EQ(tips.live.size(), 1u);
    const std::size_t before = tips.calls.size();
    std::latch gate(1);
    bool keptWidths = true;
    w->callAsync([&](XeltGraf& c, PainterCanvas& canvas) -> Status {
        canvas.setKeepWidths(false);
        keptWidths = false;
        XG_TRY(c.MouseMove(0, 0, 1, 1));  // off the columns: the tip goes
        XG_TRY(c.MouseMove(0, 0, Centre(first).x(), Centre(first).y()));
        gate.wait();
        return c.Dibujar();
    });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(tips.calls.size(), before);  // nothing from the worker
    gate.count_down();
    Drain(*w);
    EXPECT_FALSE(keptWidths);
    EXPECT_EQ(tips.live.size(), 0u);  // closed after the job, none made in it
    ASSERT_GT(tips.calls.size(), before);
    for (std::size_t i = before; i < tips.calls.size(); ++i)
        EXPECT_EQ(tips.calls[i].kind, test::TooltipCall::Kind::DestroyWindow);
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
