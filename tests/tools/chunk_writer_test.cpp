// ChunkWriter with recording callables: the chunks arrive whole and in
// order, the syncs come at their interval, and a failure on either thread
// is told, with its errno, to the next call of the drawing's thread.
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <vector>

#include <QByteArray>

#include <gtest/gtest.h>

#include "tools/io/chunk_writer.h"

namespace xelt::tools::test {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

QByteArray Chunk(int i) { return QByteArray(static_cast<qsizetype>(kChunk), static_cast<char>('a' + i % 26)); }

struct Record {
    std::mutex mutex;
    QByteArray bytes;
    std::vector<std::size_t> syncedAt;  // bytes written when each sync began
};

TEST(ChunkWriterTest, ChunksArriveInOrderAndAreSyncedAtTheirInterval) {
    Record r;
    const int chunks = static_cast<int>(3 * ChunkWriter::kSyncEvery / kChunk) + 5;
    QByteArray expected;
    {
        ChunkWriter w(
            [&](const char* p, std::size_t n) {
                std::lock_guard lock(r.mutex);
                r.bytes.append(p, static_cast<qsizetype>(n));
                return true;
            },
            [&] {
                std::lock_guard lock(r.mutex);
                r.syncedAt.push_back(static_cast<std::size_t>(r.bytes.size()));
                return true;
            });
        for (int i = 0; i < chunks; ++i) {
            QByteArray chunk = Chunk(i);
            expected += chunk;
            ASSERT_TRUE(w.Hand(chunk));
            EXPECT_TRUE(chunk.isEmpty());
        }
        ASSERT_TRUE(w.Wait());
    }
    EXPECT_TRUE(r.bytes == expected);
    // A sync is asked each time kSyncEvery more bytes are written; one asked
    // while another runs is folded into the next.
    ASSERT_GE(r.syncedAt.size(), 1u);
    ASSERT_LE(r.syncedAt.size(), 3u);
    for (std::size_t at : r.syncedAt) EXPECT_GE(at, ChunkWriter::kSyncEvery);
}

TEST(ChunkWriterTest, AFailureIsToldWithItsErrno) {
    const struct {
        const char* what;
        bool writeFails;
        int error;
    } cases[] = {
        {"write", true, ENOSPC},
        {"sync", false, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t written = 0;
        ChunkWriter w(
            [&](const char*, std::size_t n) {
                written += n;
                if (c.writeFails && written > 2 * kChunk) {
                    errno = c.error;
                    return false;
                }
                return true;
            },
            [&] {
                errno = c.error;
                return false;
            });
        bool failed = false;
        // Until the failure shows: a sync is asked at every interval.
        for (int i = 0; i < 2000 && !failed; ++i) {
            QByteArray chunk = Chunk(i);
            errno = 0;
            if (!w.Hand(chunk)) {
                failed = true;
                EXPECT_EQ(errno, c.error);
                EXPECT_EQ(chunk.size(), static_cast<qsizetype>(kChunk)) << "a refused chunk stays with the caller";
            }
        }
        ASSERT_TRUE(failed);
        errno = 0;
        EXPECT_FALSE(w.Wait());
        EXPECT_EQ(errno, c.error);
        errno = 0;
        QByteArray more = Chunk(0);
        EXPECT_FALSE(w.Hand(more)) << "nothing is written after a failure";
        EXPECT_EQ(errno, c.error);
    }
}

}  // namespace
}  // namespace xelt::tools::test
