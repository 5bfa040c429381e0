// The worker thread: one job at a time, handed over and waited for under
// one mutex.
#include "qt/chart_worker.h"

#include <utility>

namespace xelt::qt {

ChartWorker::~ChartWorker() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_; });
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChartWorker::Start(std::function<void()> job, std::function<void()> finished) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Loop(); });
        id_ = thread_.get_id();
    }
    job_ = std::move(job);
    finished_ = std::move(finished);
    pending_ = true;
    lock.unlock();
    changed_.notify_all();
}

void ChartWorker::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
}

bool ChartWorker::OnWorker() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable() && std::this_thread::get_id() == id_;
}

void ChartWorker::Loop() {
    for (;;) {
        std::function<void()> job, finished;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || (pending_ && job_); });
            if (quit_) return;
            job = std::move(job_);
            finished = std::move(finished_);
            job_ = nullptr;
            finished_ = nullptr;
        }
        job();
        if (finished) finished();
        // Dropped here, on the worker, before the host may go on.
        job = nullptr;
        finished = nullptr;
        {
            std::lock_guard lock(mutex_);
            pending_ = false;
        }
        changed_.notify_all();
    }
}

}  // namespace xelt::qt
