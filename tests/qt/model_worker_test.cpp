// XeltGrafWidget drawing its model on the worker: two drawings of the
// model in a row that took longer than a quarter of a frame send the next
// one to the worker (and a quick one brings it back), changes that come
// meanwhile are drawn together once it ends, its failure is reported as
// the GUI thread's would be, and input that comes while it draws waits for
// it instead of being lost. The slowness is a canvas layer that keeps the
// processor busy in Cls. These tests also run under ThreadSanitizer
// (ctest label tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "chart/xeltgraf.h"
#include "qt/detail/thread_cpu.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

std::chrono::nanoseconds ThreadTime() { return std::chrono::nanoseconds(detail::ThreadCpuNow()); }

// Forwards every call to the widget's canvas; Cls first keeps its thread
// busy for `pause` milliseconds of processor time (the widget weighs a
// drawing by that) and notes whether it ran on the GUI thread.
class SlowCanvas final : public Canvas {
public:
    explicit SlowCanvas(PainterCanvas& to) : to_(to) {}
    std::atomic<int> pause{0};
    std::atomic<int> onGui{0}, onWorker{0};
    std::thread::id gui = std::this_thread::get_id();

    Status BackColor(Colour c) override { return to_.BackColor(c); }
    Status ForeColor(Colour c) override { return to_.ForeColor(c); }
    Status Cls() override {
        ++(std::this_thread::get_id() == gui ? onGui : onWorker);
        const auto until = ThreadTime() + std::chrono::milliseconds(pause.load());
        while (ThreadTime() < until) {
        }
        return to_.Cls();
    }
    Status ScaleWidth(Single& out) override { return to_.ScaleWidth(out); }
    Status ScaleHeight(Single& out) override { return to_.ScaleHeight(out); }
    Status TextWidth(std::string_view t, Single& out) override { return to_.TextWidth(t, out); }
    Status TextHeight(std::string_view t, Single& out) override { return to_.TextHeight(t, out); }
    Status CurrentX(Single x) override { return to_.CurrentX(x); }
    Status CurrentY(Single y) override { return to_.CurrentY(y); }
    Status Print(std::string_view t) override { return to_.Print(t); }
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> c, bool box) override {
        return to_.Line(x1, y1, x2, y2, c, box);
    }
    Status PSet(Single x, Single y, Colour c) override { return to_.PSet(x, y, c); }
    Status DrawWidth(std::int16_t w) override { return to_.DrawWidth(w); }
    Status DrawStyle(std::int16_t s) override { return to_.DrawStyle(s); }
    Status FontSize(Single& out) override { return to_.FontSize(out); }
    Status SetFontSize(Single p) override { return to_.SetFontSize(p); }
    Status SetFontName(std::string_view n) override { return to_.SetFontName(n); }
    Status SetFontBold(bool on) override { return to_.SetFontBold(on); }
    Status SetFontItalic(bool on) override { return to_.SetFontItalic(on); }
    Status SetFontStrikethru(bool on) override { return to_.SetFontStrikethru(on); }
    Status SetFontUnderline(bool on) override { return to_.SetFontUnderline(on); }
    Status Font(FontRef& out) override { return to_.Font(out); }

private:
    PainterCanvas& to_;
};

QList<QStandardItem*> Row(const QString& name, double value) {
    auto* v = new QStandardItem;
    v->setData(value, Qt::DisplayRole);
    return {new QStandardItem(name), v};
}

void Turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Drain(XeltGrafWidget& w) {
    while (w.busy()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

void Mouse(XeltGrafWidget& w, QEvent::Type type, Qt::MouseButton b, QPointF at) {
    QMouseEvent e(type, at, w.mapToGlobal(at), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b),
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

class ModelWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<XeltGrafWidget>([this](PainterCanvas& to) -> std::unique_ptr<Canvas> {
            auto c = std::make_unique<SlowCanvas>(to);
            slow = c.get();
            return c;
        });
        w->resize(300, 200);
        w->show();
        for (const char* name : {"Enero", "Febrero", "Marzo"}) model.appendRow(Row(name, 100));
        w->setMenuChooser([this](const Menu&, const QPoint&) { return ++menus, -1; });
        QCoreApplication::processEvents();
    }
    // Draws the model twice on the GUI thread, slowly, so that the next
    // drawing of it goes to the worker.
    void SlowFirstDrawings() {
        slow->pause = 30;
        const int before = slow->onGui;  // the drawings of the widget's size
        w->setModel(&model);
        Turn();
        ASSERT_EQ(w->control().Columnas()->Count(), 3);
        model.setData(model.index(2, 1), 90);
        Turn();
        ASSERT_FALSE(w->busy());  // one slow drawing may be a first one
        ASSERT_EQ(slow->onGui, before + 2);
        ASSERT_EQ(slow->onWorker, 0);
    }
    // Starts the next drawing of the model (row 0 to `value`), which runs
    // on the worker.
    void ChangeOnWorker(double value) {
        model.setData(model.index(0, 1), value);
        Turn();
        ASSERT_TRUE(w->busy());
    }
    // A point of column i's bar just above the axis, whatever its value.
    QPointF FootOf(int i) {
        const CColumnas& c = *std::next(w->control().Columnas()->begin(), i);
        return {(c.X1 + c.X2) / 2, c.Y2 - 2};
    }
    SlowCanvas* slow = nullptr;
    std::unique_ptr<XeltGrafWidget> w;
    QStandardItemModel model;
    int menus = 0;
};

TEST_F(ModelWorkerTest, ASlowDrawingSendsTheNextToTheWorkerAndAQuickOneBringsItBack) {
    SlowFirstDrawings();
    const int gui = slow->onGui;
    QSignalSpy pictures(w.get(), &XeltGrafWidget::pictureChanged);
    QSignalSpy async(w.get(), &XeltGrafWidget::drawnAsync);
    QSignalSpy failed(w.get(), &XeltGrafWidget::failed);

    slow->pause = 0;  // this one is quick, on the worker
    ChangeOnWorker(150);
    Drain(*w);
    EXPECT_EQ(slow->onWorker, 1);
    EXPECT_EQ(w->control().Columnas()->begin()->Valor, 150);
    EXPECT_EQ(pictures.count(), 1);
    EXPECT_EQ(async.count(), 0);  // the widget's own drawing, not a callAsync
    EXPECT_EQ(failed.count(), 0);

    // Back on the GUI thread. (The worker's first drawing builds its own
    // caches of shaped text; under a sanitizer that alone may take longer
    // than the budget, and the next drawing is then the worker's again.)
    int workerDrawings = 1;
    for (double v = 160; slow->onGui == gui && workerDrawings < 5; ++v) {
        const int before = slow->onWorker;
        model.setData(model.index(0, 1), v);
        Turn();
        if (w->busy()) Drain(*w);
        // Counted by the drawing itself: a quick one on the worker may end
        // within the turn, before busy() is asked.
        if (slow->onWorker > before) ++workerDrawings;
    }
    EXPECT_EQ(slow->onGui, gui + 1);
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(slow->onWorker, workerDrawings);
}

TEST_F(ModelWorkerTest, ChangesWhileItDrawsAreDrawnTogetherOnceItEnds) {
    SlowFirstDrawings();
    ChangeOnWorker(1);
    QSignalSpy pictures(w.get(), &XeltGrafWidget::pictureChanged);
    for (int v = 2; v <= 4; ++v) model.setData(model.index(v - 2, 1), v);
    model.appendRow(Row("Abril", 5));
    Drain(*w);
    EXPECT_EQ(pictures.count(), 2);  // the one running, then one for the rest
    std::vector<Single> values;
    for (const CColumnas& c : *w->control().Columnas()) values.push_back(c.Valor);
    EXPECT_EQ(values, (std::vector<Single>{2, 3, 4, 5}));
}

TEST_F(ModelWorkerTest, AFailureOnTheWorkerIsReportedAsTheGuiThreadsWouldBe) {
    SlowFirstDrawings();
    QSignalSpy failed(w.get(), &XeltGrafWidget::failed);
    ChangeOnWorker(3e9);  // beyond what the value axis holds
    Drain(*w);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.front()[0].toString(), "Dibujar");
    EXPECT_EQ(failed.front()[1].toInt(), static_cast<int>(ErrorCode::Desbordamiento));
    EXPECT_TRUE(failed.front()[2].toString().contains("Enero")) << failed.front()[2].toString().toStdString();
}

// Each kind of input that comes while the model draws on the worker is
// handled once the drawing has ended, in the order it came.
TEST_F(ModelWorkerTest, InputWhileItDrawsWaitsForItAndIsNotLost) {
    SlowFirstDrawings();
    const QPointF second = FootOf(1);
    const QPointF third = FootOf(2);
    QSignalSpy clicked(w.get(), &XeltGrafWidget::columnClicked);
    QSignalSpy current(w.get(), &XeltGrafWidget::currentColumnChanged);
    QSignalSpy hovered(w.get(), &XeltGrafWidget::columnHovered);
    const struct {
        const char* name;
        std::function<void()> input;
        std::function<bool()> handled;
    } cases[] = {
        {"a left click",
         [&] {
             Mouse(*w, QEvent::MouseButtonPress, Qt::LeftButton, second);
             Mouse(*w, QEvent::MouseButtonRelease, Qt::LeftButton, second);
         },
         [&] { return clicked.count() == 1 && clicked.back()[0].toInt() == 1; }},
        {"a right press opens the menu", [&] { Mouse(*w, QEvent::MouseButtonPress, Qt::RightButton, second); },
         [&] { return menus == 1; }},
        {"a key",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
             QApplication::sendEvent(w.get(), &key);
         },
         [&] { return !current.isEmpty() && current.back()[0].toInt() == 2; }},
    };
    double value = 120;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ChangeOnWorker(++value);
        k.input();
        EXPECT_FALSE(w->busy());  // it waited for the drawing
        EXPECT_TRUE(k.handled());
        Drain(*w);
    }

    // A move is not waited for: the last one is kept, and handled once the
    // drawing has ended.
    ChangeOnWorker(200);
    hovered.clear();
    Mouse(*w, QEvent::MouseMove, Qt::NoButton, second);
    Mouse(*w, QEvent::MouseMove, Qt::NoButton, third);
    EXPECT_TRUE(w->busy());
    EXPECT_TRUE(hovered.isEmpty());
    Drain(*w);
    ASSERT_FALSE(hovered.isEmpty());
    EXPECT_EQ(hovered.back()[0].toInt(), 2);
    EXPECT_EQ(w->control().Columna_Actual(), 3);  // the control saw the move too
}

}  // namespace
}  // namespace xelt::qt
