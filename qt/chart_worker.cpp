// The worker thread: one job at a time, handed over and waited for under
// one mutex; its end rung on an eventfd.
#include "qt/chart_worker.h"

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace xelt::qt {

// Runs jobs one at a time on a single thread, which the first Start creates and the destructor
// joins. Start stores the job and sets pending_; Loop moves the job out, runs it with the mutex
// released, clears pending_ and then rings the eventfd. Callers and worker share one condition
// variable for both directions, and mutex_ guards the state they exchange.
ChartWorker::ChartWorker() : bell_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ChartWorker::~ChartWorker() {
    if (thread_.joinable()) {
        {
            std::unique_lock lock(mutex_);
            // Loop tests quit_ before it looks for a job, so setting quit_ without this wait could
            // drop a job not yet picked up.
            changed_.wait(lock, [this] { return !pending_; });
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Closed after the join because Loop clears pending_ before it writes to the bell: the wait
    // above can end with that write still to come.
    if (bell_ >= 0) close(bell_);
}

void ChartWorker::Start(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    // Blocks while an earlier job is pending, so a job that called Start on its own worker would
    // wait for itself.
    changed_.wait(lock, [this] { return !pending_; });
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Loop(); });
        // Set under the mutex, which the new thread must take before it gets a job, so OnWorker
        // already answers correctly inside the first one.
        id_ = thread_.get_id();
    }
    job_ = std::move(job);
    pending_ = true;
    lock.unlock();
    changed_.notify_all();
}

void ChartWorker::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
}

bool ChartWorker::Done() const {
    std::lock_guard lock(mutex_);
    return !pending_;
}

bool ChartWorker::OnWorker() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable() && std::this_thread::get_id() == id_;
}

// One read takes the eventfd's whole count and resets it to 0, so several rings clear together.
// The descriptor is non-blocking: without a ring the read returns at once.
void ChartWorker::TakeRing() {
    std::uint64_t rings = 0;
    if (bell_ >= 0) (void)!read(bell_, &rings, sizeof rings);
}

void ChartWorker::Loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || (pending_ && job_); });
            if (quit_) return;
            job = std::move(job_);
            job_ = nullptr;
        }
        job();
        job = nullptr;  // dropped here, on the worker, before the host may go on
        {
            std::lock_guard lock(mutex_);
            pending_ = false;
        }
        // pending_ is already false here, so a host woken by the bell finds Done() true.
        changed_.notify_all();
        const std::uint64_t one = 1;
        if (bell_ >= 0) (void)!write(bell_, &one, sizeof one);
    }
}

}  // namespace xelt::qt
