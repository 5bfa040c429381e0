// XeltGrafWidget::callAsync: the control's calls for a large drawing on a
// worker thread, so that the window keeps serving events meanwhile.
//
// While a job runs the worker owns the control, the canvas (drawing into
// back_) and jobEvents_, where the container services record what the
// control tells the host; the GUI thread only paints picture_ and notes
// what has to follow. The other container services the control calls from
// those members are plain data that changes only between jobs (the number
// separators, the window handle). The worker's mutex orders every hand-over
// (StartJob before the job, the job before EndJob's Wait), and the end of a
// job comes to the GUI thread through the worker's doorbell: nothing of
// Qt's (no posted event, no queued call) crosses from the worker, so a
// thread checker sees every hand-over. The widget's members a job calls
// are kept in jobCalls_ the same way, for the GUI thread after the job.
//
// When a job ends, what it told the host becomes a JobEnd: the property
// changes, each with the change signals it calls for, the menus, the calls
// that waited for the job and the drawnAsync() status. Ends are delivered
// oldest first by one loop, so that a slot that starts another job, or
// waits for one, never reorders or re-enters them.
#include "qt/xeltgraf_widget.h"

#include <QCursor>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include "qt/conversions.h"
#include "qt/locale_separators.h"

namespace xelt::qt {

struct XeltGrafWidget::JobEnd {
    struct Step {
        std::string property;  // a notification's name; empty for a menu alone
        LookChanges changes = 0;
        ChartLook look;
        std::optional<Menu> menu;
    };
    std::vector<Step> steps;
    std::vector<std::function<void()>> deferred;
    std::optional<Status> drawn;  // drawnAsync's, when it is told
};

void XeltGrafWidget::callAsync(ChartJob job) {
    if (!OnGuiThread()) {
        // From a job: queued behind it, as any request while one runs.
        RunOnGuiThread([this, job = std::move(job)] { callAsync(job); });
        return;
    }
    if (busy_) {
        queued_ = std::move(job);  // any older request still waiting is dropped
        return;
    }
    StartJob(std::move(job));
}

void XeltGrafWidget::callAsync(std::function<Status(XeltGraf&)> job) {
    callAsync(ChartJob([job = std::move(job)](XeltGraf& control, PainterCanvas&) { return job(control); }));
}

void XeltGrafWidget::RunOnGuiThread(std::function<void()> f) {
    if (InJob()) {
        jobCalls_.push_back(std::move(f));  // the worker's until the job ends
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, f = std::move(f)] {
            if (busy_) deferred_.push_back(f);
            else f();
        },
        Qt::QueuedConnection);
}

void XeltGrafWidget::StartJob(ChartJob job, bool report) {
    if (!worker_) {
        worker_ = std::make_unique<ChartWorker>();
        // The worker rings when a job has ended; a job taken in already by
        // WaitIdle(), or one still running, is left alone.
        if (worker_->doorbell() >= 0) {
            doorbell_ = new QSocketNotifier(static_cast<qintptr>(worker_->doorbell()), QSocketNotifier::Read, this);
            connect(doorbell_, &QSocketNotifier::activated, this, [this] {
                worker_->TakeRing();
                if (busy_ && worker_->Done()) EndJob(true);
            });
        }
    }
    SyncProperties();  // what the getters answer with meanwhile
    FitPicture();
    refitPending_ = false;  // the job draws at the present size
    redrawDue_ = false;     // and draws what changed before it
    busyFocus_ = FocusRect();
    busyBack_ = canvas_.backColour();
    back_ = picture_.copy();
    back_.setDevicePixelRatio(picture_.devicePixelRatio());
    canvas_.setOnDrawn({});  // update() is for the GUI thread; EndJob repaints
    canvas_.setDevice(&back_);
    tooltips_.Hold();
    jobEvents_.clear();
    jobCalls_.clear();
    busy_ = true;
    reportRun_ = report;
    worker_->Start([this, job = std::move(job)] {
        Status status;
        {
            PainterCanvas::Session session(canvas_);
            status = job(control_, canvas_);
        }
        asyncStatus_ = status;
    });
    // Without a doorbell the loop asks until the job has ended.
    if (worker_->doorbell() < 0) PollForEnd();
}

void XeltGrafWidget::PollForEnd() {
    QTimer::singleShot(5, this, [this] {
        if (!busy_) return;
        if (worker_->Done()) EndJob(true);
        else PollForEnd();
    });
}

void XeltGrafWidget::EndJob(bool fromLoop) {
    worker_->Wait();
    busy_ = false;
    tooltips_.Release();
    canvas_.setDevice(nullptr);
    picture_ = std::move(back_);
    back_ = QImage();
    canvas_.setDevice(&picture_);
    InstallOnDrawn();
    drawnSinceSeen_ = true;
    ++drawings_;
    if (paletteDirty_) {
        canvas_.setPalette(palette());
        SystemColoursShowAnew();
    }
    if (localeDirty_) separators_ = SystemSeparators();
    paletteDirty_ = localeDirty_ = false;

    // The change signals each step calls for, from the look signalled
    // before the job; the look at the end is the one signalled from now on.
    auto end = std::make_shared<JobEnd>();
    ChartLook before = bridgeLook();
    for (JobEvent& e : jobEvents_) {
        end->steps.push_back({std::move(e.property), Differences(before, e.look), e.look, std::move(e.menu)});
        before = end->steps.back().look;
    }
    jobEvents_.clear();
    const ChartLook now = LookOf(control_);
    end->steps.push_back({std::string(), Differences(before, now), now, std::nullopt});
    SetBridgeLook(now);
    end->deferred.swap(deferred_);
    for (auto& f : jobCalls_) end->deferred.push_back(std::move(f));  // the job's own calls
    jobCalls_.clear();
    if (!queued_ && reportRun_) end->drawn = asyncStatus_;  // a newer request is the one that counts
    if (std::exchange(modelJob_, false) && !asyncStatus_.ok()) {
        // Named now, while the control is the GUI thread's for certain.
        end->deferred.push_back([this, failure = Drawn(asyncStatus_)] { Report("Dibujar", failure); });
    }
    ColumnsMayHaveChanged();
    update();
    ends_.push_back(std::move(end));

    const QPointer<XeltGrafWidget> self(this);
    Deliver();
    if (!self || busy_) return;  // gone, or a slot started another drawing already
    if (std::exchange(fontDirty_, false)) ApplyWidgetFont();
    // The pointer's last move meanwhile, before anything new is drawn; from
    // inside a caller's wait, at the next turn instead.
    if (fromLoop) ReplayHeldMove();
    else if (heldMove_) QMetaObject::invokeMethod(this, [this] { ReplayHeldMove(); }, Qt::QueuedConnection);
    if (!self || busy_) return;
    if (std::exchange(modelDue_, false)) ShowModel();
    if (busy_) return;
    if (queued_) {
        ChartJob next = std::move(*queued_);
        queued_.reset();
        StartJob(std::move(next));
    } else if (refitPending_ || FitPicture()) {
        // The size or pixel ratio changed while it drew: drawn again.
        StartJob([](XeltGraf& c, PainterCanvas&) { return c.Resize(); }, false);
    }
}

void XeltGrafWidget::Deliver() {
    if (delivering_) return;  // the loop below takes it in turn
    delivering_ = true;
    const QPointer<XeltGrafWidget> self(this);
    while (!ends_.empty()) {
        const std::shared_ptr<JobEnd> end = std::move(ends_.front());
        ends_.pop_front();
        for (JobEnd::Step& step : end->steps) {
            if (!step.property.empty()) emit propertyChanged(FromUtf8(step.property));
            if (!self) return;
            EmitLookChanges(step.changes, step.look);
            if (!self) return;
            if (step.menu) QueueMenu(*step.menu, QCursor::pos());
        }
        if (drawings_ != drawingsTold_ && !busy_) TellPicture();
        if (!self) return;
        for (const auto& f : end->deferred) {
            f();
            if (!self) return;
        }
        if (end->drawn) emit drawnAsync(*end->drawn);
        if (!self) return;
    }
    delivering_ = false;
}

void XeltGrafWidget::WaitIdle() {
    if (!OnGuiThread()) return;  // a job never waits for itself
    while (busy_) EndJob();
}

}  // namespace xelt::qt
