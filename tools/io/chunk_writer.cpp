// ChunkWriter: the two threads and what they share, under one mutex.
#include "tools/io/chunk_writer.h"

#include <cerrno>
#include <utility>

namespace xelt::tools {

ChunkWriter::ChunkWriter(Write write, Sync sync) : write_(std::move(write)), sync_(std::move(sync)) {
    writer_ = std::thread([this] { Writes(); });
    try {
        syncer_ = std::thread([this] { Syncs(); });
    } catch (...) {
        // A thread left running would end the program with the throw.
        Stop();
        throw;
    }
}

ChunkWriter::~ChunkWriter() { Stop(); }

void ChunkWriter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (syncer_.joinable()) syncer_.join();
}

// With the mutex held.
bool ChunkWriter::Failed() {
    if (error_ == 0) return false;
    errno = error_;
    return true;
}

bool ChunkWriter::Hand(QByteArray& chunk) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !writing_ || error_ != 0; });
        if (Failed()) return false;
        std::swap(chunk_, chunk);
        writing_ = true;
    }
    changed_.notify_all();
    chunk.resize(0);
    return true;
}

bool ChunkWriter::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return error_ != 0 || (!writing_ && !syncing_); });
    // The caller syncs the whole next; one more here would only delay it.
    syncWanted_ = false;
    return !Failed();
}

void ChunkWriter::Writes() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stopping_; });
        if (!writing_) return;
        // Only this thread touches chunk_ while writing_ is set.
        lock.unlock();
        const bool written = write_(chunk_.constData(), static_cast<std::size_t>(chunk_.size()));
        const int error = written ? 0 : errno;
        lock.lock();
        if (error != 0 && error_ == 0) error_ = error;
        writing_ = false;
        unsynced_ += static_cast<std::size_t>(chunk_.size());
        if (unsynced_ >= kSyncEvery && !syncing_) {
            syncWanted_ = true;
            unsynced_ = 0;
        }
        changed_.notify_all();
        if (error_ != 0) return;
    }
}

void ChunkWriter::Syncs() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return syncWanted_ || stopping_ || error_ != 0; });
        if (stopping_ || error_ != 0) return;
        syncWanted_ = false;
        syncing_ = true;
        lock.unlock();
        const bool synced = sync_();
        const int error = synced ? 0 : errno;
        lock.lock();
        if (error != 0 && error_ == 0) error_ = error;
        syncing_ = false;
        changed_.notify_all();
    }
}

}  // namespace xelt::tools
