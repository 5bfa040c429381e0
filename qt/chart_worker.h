// A chart's worker thread, and what a job on it may touch.
//
// While a job runs, the worker owns the control and the canvas: the job is
// handed both (ChartJob), and the host's thread makes no call into either
// until Wait() has returned. What the control tells its host meanwhile
// (property changes, a menu to show) is recorded as JobEvents on the worker
// and delivered by the host on its own thread once the job has ended, in
// order. The end of a job rings a doorbell, a file descriptor the host
// watches on its own thread. Plain C++ and POSIX (a thread, a mutex, a
// condition variable, an eventfd), so that every hand-over is one a thread
// checker sees, and nothing of Qt's crosses the threads; for the widget and
// any other Qt host of the control.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "../chart/xeltgraf.h"
#include "../host/menu.h"
#include "../host/status.h"
#include "chart_look.h"
#include "export.h"

namespace xelt::qt {

class PainterCanvas;

// A job: runs on the worker with the control and the canvas it draws with,
// and returns the status the host reports. It should end with a drawing.
using ChartJob = std::function<Status(XeltGraf& control, PainterCanvas& canvas)>;

// One thing the control told its host while a job ran.
struct XELT_QT_API JobEvent {
    std::string property;     // the name of a change notification; empty for a menu
    ChartLook look;           // the look right after the change
    std::optional<Menu> menu; // a popup the control asked for
};

class XELT_QT_API ChartWorker {
public:
    // Makes the doorbell; the thread comes with the first job.
    ChartWorker();
    // Waits for the job in progress, then ends the thread.
    ~ChartWorker();
    ChartWorker(const ChartWorker&) = delete;
    ChartWorker& operator=(const ChartWorker&) = delete;

    // Runs `job` on the worker thread, then rings the doorbell. One job at
    // a time: the host waits (Wait, or Done and the doorbell) before the
    // next Start().
    void Start(std::function<void()> job);
    // Blocks until the job started last has run; all it wrote is then
    // visible to the caller. Returns at once when none was started. Must
    // not be called on the worker.
    void Wait();
    // Whether the job started last has run, with Wait()'s visibility.
    bool Done() const;
    // Whether the calling thread is this worker's.
    bool OnWorker() const;

    // Readable once a job has ended (an eventfd; -1 when the system gives
    // none, and then only Wait and Done tell). The host watches it on its
    // own thread and clears it with TakeRing.
    int doorbell() const { return bell_; }
    void TakeRing();

private:
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool pending_ = false;  // handed over and not yet run to its end
    bool quit_ = false;
    std::thread::id id_;
    std::thread thread_;
    int bell_ = -1;
};

}  // namespace xelt::qt
