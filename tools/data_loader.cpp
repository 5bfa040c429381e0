// The background reader of the viewer's data: one worker pool of its own,
// a read number shared with the workers to tell them they are superseded.
#include "tools/data_loader.h"

#include <algorithm>

#include <QMetaObject>

namespace xelt::tools {

DataLoader::DataLoader(QObject* parent) : QObject(parent) {
    // Two: a superseded read that cannot stop early must not hold up the
    // newer one.
    pool_.setMaxThreadCount(2);
}

DataLoader::~DataLoader() {
    cancel();
    // The workers post to this object; none may still run when it goes.
    pool_.waitForDone();
}

void DataLoader::cancel() {
    ++shared_->current;
    busy_ = false;
}

Status DataLoader::Read(const QString& path, const CsvFormat& format, std::vector<InputColumn>& out,
                        const std::function<bool(std::int64_t done, std::int64_t total)>& progress) {
    // 0 % at once: the first block may be long in coming (a pipe, a slow disk).
    if (progress && !progress(0, 1)) return {};
    return ReadColumns(path, out, format, progress);
}

std::uint64_t DataLoader::start(const QString& path, const CsvFormat& format) {
    const std::uint64_t read = ++shared_->current;
    busy_ = true;
    pool_.start([this, shared = shared_, read, path, format] {
        if (shared->current != read) return;  // superseded before it began
        const auto wanted = [&] { return shared->current.load() == read; };
        int shown = -1;
        const auto report = [&](std::int64_t done, std::int64_t total) {
            const int percent = total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
            if (percent != shown && wanted()) {
                shown = percent;
                QMetaObject::invokeMethod(
                    this, [this, read, percent] {
                        if (shared_->current == read) emit progress(read, percent);
                    },
                    Qt::QueuedConnection);
            }
            return wanted();
        };
        auto columns = std::make_shared<std::vector<InputColumn>>();
        Status status = Read(path, format, *columns, report);
        if (!wanted()) return;
        if (!status.ok()) columns->clear();
        QMetaObject::invokeMethod(
            this, [this, read, status = std::move(status), columns = std::move(columns)] {
                if (shared_->current != read) return;
                busy_ = false;
                emit finished(read, status, columns);
            },
            Qt::QueuedConnection);
    });
    return read;
}

}  // namespace xelt::tools
