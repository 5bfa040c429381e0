// GroupCommit: the committer's loop, one group's steps, and the helpers
// that run a step's files side by side.
#include "tools/io/group_commit.h"

#include <algorithm>
#include <system_error>

#include "qt/detail/thread_cpu.h"

namespace xelt::tools {

GroupCommit::GroupCommit(std::size_t helpers, std::size_t bound, const QString& folder)
    : bound_(bound < 1 ? 1 : bound) {
    if (!folder.isEmpty()) fileSystem_ = std::make_unique<FileSystemSync>(folder);
    // Without threads every output is committed alone on Add's thread, as
    // slowly as before, but committed.
    try {
        committer_ = std::thread([this] { Commits(); });
        started_ = true;
    } catch (const std::system_error&) {
        return;
    }
    // Without it the committer renames each group itself.
    try {
        renamer_ = std::thread([this] { Renames(); });
    } catch (const std::system_error&) {
    }
    for (std::size_t i = 1; i < helpers; ++i) {
        try {
            helpers_.emplace_back([this] { Helps(); });
        } catch (const std::system_error&) {
            break;  // fewer side by side
        }
    }
}

GroupCommit::~GroupCommit() { Finish(); }

void GroupCommit::Finish() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (committer_.joinable()) committer_.join();
    {
        const std::lock_guard lock(syncedMutex_);
        syncingDone_ = true;
    }
    syncedChanged_.notify_all();
    if (renamer_.joinable()) renamer_.join();
    {
        const std::lock_guard lock(jobMutex_);
        helpersStopping_ = true;
    }
    jobChanged_.notify_all();
    for (std::thread& t : helpers_)
        if (t.joinable()) t.join();
}

void GroupCommit::Add(std::unique_ptr<FinishedOutput> output, Done done) {
    std::vector<Entry> alone;
    {
        std::unique_lock lock(mutex_);
        if (started_ && !stopping_) {
            changed_.wait(lock, [&] { return waiting_ < bound_; });
            ++waiting_;
            queue_.push_back({std::move(output), std::move(done)});
            lock.unlock();
            changed_.notify_all();
            return;
        }
        ++waiting_;  // as RenameGroup counts it out
        alone.push_back({std::move(output), std::move(done)});
    }
    Synced synced = SyncGroup(alone);
    RenameGroup(synced);
}

void GroupCommit::AddThreadCpu() { cpu_ += qt::detail::ThreadCpuNow(); }

// Everything handed so far is one group: while it is synced the one
// before is renamed and the next one gathers, so a group is as large as
// the drawing is fast, and the device's flush and the folder's renames
// overlap.
void GroupCommit::Commits() {
    for (;;) {
        std::vector<Entry> group;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;
            group.swap(queue_);
        }
        Synced synced = SyncGroup(group);
        if (!renamer_.joinable()) {
            RenameGroup(synced);
            continue;
        }
        std::unique_lock lock(syncedMutex_);
        syncedChanged_.wait(lock, [&] { return !synced_; });
        synced_ = std::move(synced);
        lock.unlock();
        syncedChanged_.notify_all();
    }
    AddThreadCpu();
}

void GroupCommit::Renames() {
    for (;;) {
        Synced synced;
        {
            std::unique_lock lock(syncedMutex_);
            syncedChanged_.wait(lock, [&] { return syncingDone_ || synced_; });
            if (!synced_) break;
            synced = std::move(*synced_);
            synced_.reset();
        }
        syncedChanged_.notify_all();
        RenameGroup(synced);
    }
    AddThreadCpu();
}

void GroupCommit::Helps() {
    std::size_t seen = 0;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(jobMutex_);
            jobChanged_.wait(lock, [&] { return helpersStopping_ || (job_ && jobRound_ != seen); });
            if (helpersStopping_) break;
            seen = jobRound_;
            job = job_;
            ++jobBusy_;
        }
        for (std::size_t i; (i = job->next.fetch_add(1)) < job->size;) (*job->body)(i);
        {
            const std::lock_guard lock(jobMutex_);
            --jobBusy_;
        }
        jobChanged_.notify_all();
    }
    AddThreadCpu();
}

void GroupCommit::ParallelFor(std::size_t n, const std::function<void(std::size_t)>& body) {
    if (helpers_.empty() || n < 2) {
        for (std::size_t i = 0; i < n; ++i) body(i);
        return;
    }
    const std::lock_guard one(parallelMutex_);
    Job job{&body, n};
    {
        const std::lock_guard lock(jobMutex_);
        job_ = &job;
        ++jobRound_;
    }
    jobChanged_.notify_all();
    for (std::size_t i; (i = job.next.fetch_add(1)) < n;) body(i);
    std::unique_lock lock(jobMutex_);
    jobChanged_.wait(lock, [&] { return jobBusy_ == 0; });
    job_ = nullptr;
}

GroupCommit::Synced GroupCommit::SyncGroup(std::vector<Entry>& group) {
    const std::size_t n = group.size();
    Synced synced{std::move(group), std::vector<char>(n, 1), std::vector<QString>(n)};
    std::vector<Entry>& files = synced.group;
    std::vector<char>& ok = synced.ok;
    std::vector<QString>& why = synced.why;

    // 1. Every temporary to the disk: those on the output's file system by
    //    one sync of it, the others (and all of them, once such a sync has
    //    failed) each by its own, side by side. Each file's own write
    //    errors are read either way.
    std::vector<char> covered(n, 0);
    bool any = false;
    for (std::size_t i = 0; fileSystem_ && i < n; ++i) any |= (covered[i] = fileSystem_->Covers(*files[i].output));
    if (any && !fileSystem_->Sync()) std::fill(covered.begin(), covered.end(), 0);
    ParallelFor(n, [&](std::size_t i) { ok[i] = files[i].output->SyncData(why[i], covered[i] != 0); });
    return synced;
}

void GroupCommit::RenameGroup(Synced& synced) {
    std::vector<Entry>& group = synced.group;
    std::vector<char>& ok = synced.ok;
    std::vector<QString>& why = synced.why;
    const std::size_t n = group.size();

    // 2. A handle of each folder before anything is renamed into it.
    std::vector<std::unique_ptr<FolderSync>> folders;
    std::vector<std::size_t> folderOf(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!ok[i]) continue;
        std::size_t f = 0;
        while (f < folders.size() && !(folders[f] && folders[f]->Holds(*group[i].output))) ++f;
        if (f == folders.size()) {
            std::unique_ptr<FolderSync> opened = FolderSync::Open(*group[i].output, why[i]);
            if (!opened) {
                ok[i] = 0;
                group[i].output.reset();  // its temporary goes; the old file stays
                continue;
            }
            folders.push_back(std::move(opened));
        }
        folderOf[i] = f;
    }

    // 3. Each renamed over its target.
    ParallelFor(n, [&](std::size_t i) {
        if (ok[i]) ok[i] = group[i].output->Replace(why[i]);
    });

    // 4. Each folder synced once, for all its renames.
    std::vector<QString> folderWhy(folders.size());
    std::vector<char> folderOk(folders.size(), 1);
    for (std::size_t f = 0; f < folders.size(); ++f) folderOk[f] = folders[f]->Sync(folderWhy[f]);
    for (std::size_t i = 0; i < n; ++i) {
        if (ok[i] && !folderOk[folderOf[i]]) {
            ok[i] = 0;
            why[i] = folderWhy[folderOf[i]];
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        group[i].output.reset();
        group[i].done(ok[i] != 0, why[i]);
    }
    // Room for as many more outputs.
    {
        const std::lock_guard lock(mutex_);
        waiting_ -= n;
    }
    changed_.notify_all();
}

}  // namespace xelt::tools
