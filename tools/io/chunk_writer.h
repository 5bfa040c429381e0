// Threads that write a large output's chunks while the drawing makes the
// next ones, so that the copies into the page cache and the waits for the
// disk overlap the drawing instead of adding to it:
//   - the writer writes one chunk while the next may wait (memory stays
//     at two chunks);
//   - the syncer takes what is written to the disk every kSyncEvery bytes,
//     beside the writer, so that the output's final sync waits for its
//     last stretch only (a virtual disk's cache can take a quarter of a
//     second to flush 300 MB at once).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>

namespace xelt::tools {

class ChunkWriter final {
public:
    // Both run on the threads, and both say a failure with false and errno
    // set: nothing more is written, and the next Hand or Wait reports it.
    using Write = std::function<bool(const char* data, std::size_t size)>;
    using Sync = std::function<bool()>;

    static constexpr std::size_t kSyncEvery = std::size_t{32} << 20;

    // Throws std::system_error when a thread cannot be started.
    ChunkWriter(Write write, Sync sync);
    // Waits for the chunk being written and the sync under way, and starts
    // no other.
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Takes `chunk` to be written and leaves an empty buffer in its place
    // (the chunk written last, whose memory is reused). Waits while the
    // writer is still busy with the one before. False, with errno, when an
    // earlier write or sync failed; `chunk` is then left as it was.
    bool Hand(QByteArray& chunk);

    // Waits until every chunk handed is written and no sync is under way;
    // a sync asked for and not yet begun is dropped, for the caller to sync
    // the whole itself. False, with errno, when a write or sync failed.
    bool Wait();

private:
    void Writes();
    void Syncs();
    bool Failed();
    void Stop();

    Write write_;
    Sync sync_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QByteArray chunk_;  // being written, or the last one written
    bool writing_ = false;
    std::size_t unsynced_ = 0;
    bool syncWanted_ = false;
    bool syncing_ = false;
    bool stopping_ = false;
    int error_ = 0;
    // Started in the constructor's body, once the rest is ready.
    std::thread writer_;
    std::thread syncer_;
};

}  // namespace xelt::tools
