// DataLoader: reads and checks the viewer's data file on a worker thread,
// so that the window keeps serving events while a large file is read.
//
// One copy of the data: a followed file is read twice, never held. The
// worker reads it once to check it (every row parsed, nothing kept but a
// digest of each block); the control's columns are replaced only then, by
// reading it again through the same open descriptor (LoadedData::feed),
// so that a file that does not read leaves the chart as it was. A file
// renamed over meanwhile does not matter (the descriptor keeps the old
// one); one rewritten in place is seen by its digests and read anew. Only
// a stream (standard input, a FIFO named at the start), which cannot be
// read twice, is held as columns, up to the limit of columns.
//
// Only the newest read counts: start() while another read runs supersedes
// it (its result is never delivered, and it is asked to stop where the
// reader allows). Progress and the result arrive on the loader's own (the
// GUI) thread through signals. A worker stuck in the kernel (a file system
// that does not answer) is left behind: the loader never waits for one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "host/status.h"
#include "tools/io/csv_input.h"

namespace xelt::tools {

// How a data file is read.
enum class DataKind {
    // A regular file that is followed: a read refuses anything else under
    // its name (a FIFO would wedge the reader), and reads it twice.
    File,
    // Read once as it comes, held: standard input, a FIFO or a device
    // named at the start.
    Stream,
};

// What a path names now: a stream (FIFO, device, "-") or anything else.
DataKind KindOf(const QString& path);

// A read that succeeded, to be handed to the control.
class LoadedData {
public:
    std::size_t columnCount() const { return columns_; }
    const CsvLayout& layout() const { return layout_; }

    // Hands the columns to `sink`, in order: a stream's held columns, or a
    // file read again through the descriptor the check used, each block
    // compared with the one the check read. When the file no longer holds
    // those bytes (rewritten in place since), the reading stops before
    // that block, `changed` is set and the result is an error saying so.
    Status feed(const ColumnSink& sink, bool& changed) const;

    ~LoadedData();
    LoadedData(const LoadedData&) = delete;
    LoadedData& operator=(const LoadedData&) = delete;

private:
    friend class DataLoader;
    LoadedData() = default;

    QString path_;
    CsvFormat format_;
    CsvLayout layout_;
    std::size_t columns_ = 0;
    int fd_ = -1;                         // a file's descriptor, open for the second reading
    std::vector<std::uint64_t> digests_;  // of each block of kBlock bytes
    std::int64_t size_ = 0;
    std::vector<InputColumn> held_;       // a stream's columns
};

class DataLoader final : public QObject {
    Q_OBJECT

public:
    // Bytes read at a time, and digested.
    static constexpr std::size_t kBlock = 64 * 1024;
    // Reads that may be left running at once, stuck or superseded.
    static constexpr int kMaxWorkers = 4;

    explicit DataLoader(QObject* parent = nullptr);
    // Does not wait for the reads still running: their results are dropped.
    ~DataLoader() override;

    // Starts reading `path` as `format` and `kind` say; returns the read's
    // number, which the signals carry. Any read started before is
    // superseded.
    std::uint64_t start(const QString& path, const CsvFormat& format, DataKind kind);
    // Whether a read is running or queued whose result is still wanted.
    bool busy() const { return busy_; }
    // Drops the read in progress, if any.
    void cancel();
    // Blocks until no worker runs; what they posted is delivered later by
    // the event loop (and dropped when superseded). For tests.
    void wait();

    // What a read does on the worker thread, here on the caller's.
    // `progress(done, total)` may be called; it returns false to stop the
    // read early. On failure `layout` still says what was read of the
    // header.
    static Status Read(const QString& path, const CsvFormat& format, DataKind kind,
                       const std::function<bool(std::int64_t done, std::int64_t total)>& progress,
                       std::shared_ptr<const LoadedData>& out, CsvLayout& layout);
    // One reading straight to `sink`, as a first reading needs (there is
    // no picture yet to keep), with the same refusal of what is no file.
    static Status ReadOnce(const QString& path, const CsvFormat& format, DataKind kind, const ColumnSink& sink,
                           CsvLayout& layout);

signals:
    // Percent of the file read, 0 to 100; only the current read's, only
    // when the figure changes.
    void progress(std::uint64_t read, int percent);
    // The current read's outcome. On failure `data` is null and `status`
    // says why (naming the file and line); `layout` is what was read.
    void finished(std::uint64_t read, const xelt::Status& status,
                  const std::shared_ptr<const xelt::tools::LoadedData>& data, const xelt::tools::CsvLayout& layout);

private:
    // Runs what the workers posted, in order (Shared::Post).
    Q_INVOKABLE void deliver();

    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool busy_ = false;
};

}  // namespace xelt::tools
