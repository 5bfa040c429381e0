// XeltGrafWidget::callAsync: the control's calls for a large drawing on a
// worker thread, so that the window keeps serving events meanwhile.
//
// While a job runs the worker owns the control and the canvas (drawing into
// back_); the GUI thread only paints picture_ and notes what has to follow.
// The container services the control calls from those members are the
// number separators, plain data that changes only between jobs.
#include "qt/xeltgraf_widget.h"

#include <QMetaObject>
#include <QThreadPool>

#include "qt/locale_separators.h"

namespace xelt::qt {

void XeltGrafWidget::callAsync(Job f) {
    if (busy_) {
        queued_ = std::move(f);  // any older request still waiting is dropped
        return;
    }
    StartJob(std::move(f));
}

void XeltGrafWidget::StartJob(Job job, bool report) {
    if (!pool_) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(1);
    }
    FitPicture();
    refitPending_ = false;  // the job draws at the present size
    busyFocus_ = FocusRect();
    busyBack_ = canvas_.backColour();
    back_ = picture_.copy();
    back_.setDevicePixelRatio(picture_.devicePixelRatio());
    canvas_.setOnDrawn({});  // update() is for the GUI thread; EndJob repaints
    canvas_.setDevice(&back_);
    busy_ = true;
    reportRun_ = report;
    const std::uint64_t run = ++asyncRun_;
    pool_->start([this, job = std::move(job), run] {
        Status status;
        {
            PainterCanvas::Session session(canvas_);
            status = job(control_);
        }
        asyncStatus_ = status;
        // Dropped by Qt if the widget is gone; a run already taken in by
        // WaitIdle() is ignored.
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (busy_ && run == asyncRun_) EndJob();
            },
            Qt::QueuedConnection);
    });
}

void XeltGrafWidget::EndJob() {
    pool_->waitForDone();
    busy_ = false;
    canvas_.setDevice(nullptr);
    picture_ = std::move(back_);
    back_ = QImage();
    canvas_.setDevice(&picture_);
    InstallOnDrawn();
    drawnSinceSeen_ = true;
    if (paletteDirty_) canvas_.setPalette(palette());
    if (localeDirty_) separators_ = SeparadoresDelSistema();
    paletteDirty_ = localeDirty_ = false;
    const Status status = asyncStatus_;
    ColumnsMayHaveChanged();
    update();
    std::vector<std::function<void()>> deferred;
    deferred.swap(deferred_);
    for (const auto& f : deferred) f();
    if (!queued_ && reportRun_) emit drawnAsync(status);  // a newer request is the one that counts
    if (busy_) return;  // a slot started another drawing already
    if (queued_) {
        Job next = std::move(*queued_);
        queued_.reset();
        StartJob(std::move(next));
    } else if (refitPending_ || FitPicture()) {
        // The size or pixel ratio changed while it drew: drawn again.
        StartJob([](XeltGraf& c) { return c.Resize(); }, false);
    }
}

void XeltGrafWidget::WaitIdle() {
    while (busy_) EndJob();
}

}  // namespace xelt::qt
