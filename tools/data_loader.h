// DataLoader: reads and parses the viewer's data file on a worker thread,
// so that the window keeps serving events while a large file is read.
//
// Only the newest read counts: start() while another read runs supersedes
// it (its result is never delivered, and it is asked to stop where the
// reader allows). Progress and the result arrive on the loader's own
// (the GUI) thread through signals.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "host/status.h"
#include "tools/csv_input.h"

namespace xelt::tools {

class DataLoader final : public QObject {
    Q_OBJECT

public:
    explicit DataLoader(QObject* parent = nullptr);
    // Waits for the reads still running; their results are dropped.
    ~DataLoader() override;

    // Starts reading `path` as `format` says; returns the read's number,
    // which the signals carry. Any read started before is superseded.
    std::uint64_t start(const QString& path, const CsvFormat& format = {});
    // Whether a read is running or queued whose result is still wanted.
    bool busy() const { return busy_; }
    // Drops the read in progress, if any.
    void cancel();
    // Blocks until no worker runs; what they posted is delivered later by
    // the event loop (and dropped when superseded).
    void wait() { pool_.waitForDone(); }

    // What a read does on the worker thread: the reading and parsing
    // itself. `progress(done, total)` may be called from it; it returns
    // false once the read is superseded, to stop it early.
    static Status Read(const QString& path, const CsvFormat& format, std::vector<InputColumn>& out,
                       const std::function<bool(std::int64_t done, std::int64_t total)>& progress);

signals:
    // Percent of the file read, 0 to 100; only the current read's, only
    // when the figure changes.
    void progress(std::uint64_t read, int percent);
    // The current read's outcome. On failure `columns` is empty and
    // `status` says why (naming the file and line).
    void finished(std::uint64_t read, const xelt::Status& status,
                  const std::shared_ptr<std::vector<xelt::tools::InputColumn>>& columns);

private:
    struct Shared {
        std::atomic<std::uint64_t> current{0};
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    QThreadPool pool_;
    bool busy_ = false;
};

}  // namespace xelt::tools
