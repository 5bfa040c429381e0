// Many finished outputs committed together, for a batch: the drawing
// threads hand each picture over once it is whole in its temporary and go
// on to the next chart, while a committer thread takes everything handed so
// far as one group, syncs the group (one sync of the output's file system
// where the kernel reports its errors, else each temporary's own sync side
// by side on a few helper threads), renames each over its target and syncs
// each folder once; the renames and the folder's sync are a second
// thread's, so that one group is renamed while the next one is synced. No
// drawing thread waits for the disk, and a group pays for one flush of the
// device, not one per file.
//
// The promise is a single commit's: a file reported written is on the disk
// with its folder; a file reported failed keeps its old bytes, unless its
// message says it was replaced (its folder's sync failed after the rename).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QString>

#include "tools/io/output_file.h"

namespace xelt::tools {

class GroupCommit final {
public:
    // The outcome of one output, called on the committer's thread (or on
    // Add's, where no thread could be started), never under a lock of ours.
    using Done = std::function<void(bool written, const QString& message)>;

    // `helpers`: threads that sync and rename side by side, the committer
    // one of them (at least 1). `bound`: how many handed outputs may wait
    // at once, each with its two descriptors; Add waits beyond it.
    // `folder`: where the outputs go, whose file system is synced whole
    // for them (FileSystemSync); none to sync each file by itself. Made
    // before the first output that it commits.
    GroupCommit(std::size_t helpers, std::size_t bound, const QString& folder = {});
    // Finish().
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Takes `output` to be committed with the next group.
    void Add(std::unique_ptr<FinishedOutput> output, Done done);
    // Commits what is left and stops the threads.
    void Finish();
    // CPU time its threads have spent, in nanoseconds; complete after Finish.
    long long CpuNanoseconds() const { return cpu_.load(); }

private:
    struct Entry {
        std::unique_ptr<FinishedOutput> output;
        Done done;
    };
    // A group between its two halves: synced, and what each file's sync said.
    struct Synced {
        std::vector<Entry> group;
        std::vector<char> ok;
        std::vector<QString> why;
    };
    void Commits();
    void Renames();
    void Helps();
    Synced SyncGroup(std::vector<Entry>& group);
    void RenameGroup(Synced& synced);
    // body(i) for every i < n, on the helpers and this thread.
    void ParallelFor(std::size_t n, const std::function<void(std::size_t)>& body);
    void AddThreadCpu();

    const std::size_t bound_;
    std::unique_ptr<FileSystemSync> fileSystem_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> queue_;
    std::size_t waiting_ = 0;  // queued and in the group being committed
    bool stopping_ = false;
    bool started_ = false;

    // The helpers' work, one loop at a time: a helper takes the job only
    // while it is posted, and counts itself busy in the same breath, so
    // the job outlives every helper that took it.
    struct Job {
        const std::function<void(std::size_t)>* body;
        std::size_t size;
        std::atomic<std::size_t> next{0};
    };
    std::mutex jobMutex_;
    std::condition_variable jobChanged_;
    Job* job_ = nullptr;
    std::size_t jobRound_ = 0;
    std::size_t jobBusy_ = 0;
    bool helpersStopping_ = false;

    // The second half: while one group is renamed the next one is synced,
    // at most one group waiting between the two.
    std::mutex syncedMutex_;
    std::condition_variable syncedChanged_;
    std::optional<Synced> synced_;
    bool syncingDone_ = false;
    std::thread renamer_;
    // One loop on the helpers at a time, whichever half asks.
    std::mutex parallelMutex_;

    std::atomic<long long> cpu_{0};
    std::thread committer_;
    std::vector<std::thread> helpers_;
};

}  // namespace xelt::tools
