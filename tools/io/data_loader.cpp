// The background reader of the viewer's data: a detached thread per read,
// a read number shared with the workers to tell them they are superseded,
// and the open descriptor that lets a checked file be read a second time.
//
//   Opening     what a followed file may be, and the refusal of the rest
//   LoadedData  the second reading, block by block against the digests
//   Reading     the check on the worker, and a first reading
//               (the three readings share one loop, EachBlock)
//   DataLoader  the workers and what they post
#include "tools/io/data_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include <QFile>
#include <QMetaObject>

#include "tools/io/message_text.h"
#include "tools/io/output_file.h"

namespace xelt::tools {

// ---- Opening ----

namespace {

QString KindName(mode_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("una tubería con nombre (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("un dispositivo");
    if (S_ISSOCK(mode)) return QStringLiteral("un socket");
    if (S_ISDIR(mode)) return QStringLiteral("una carpeta");
    return QStringLiteral("algo que no es un archivo");
}

// An open descriptor, closed when it goes out of scope unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Opens a followed file without ever waiting for it: O_NONBLOCK, so that a
// FIFO that took the file's name opens at once and is refused here rather
// than hold the reader (and the viewer's exit) in open().
Status OpenRegular(const QString& path, Descriptor& out, std::int64_t& size) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        const QString why = WhyUnreadable(path);
        return UnreadableError(path, why.isEmpty() ? ErrnoText(error) : why);
    }
    Descriptor opened(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return UnreadableError(path, ErrnoText(errno));
    if (!S_ISREG(info.st_mode))
        return Status(ErrorCode::ErrorDeArchivo,
                      QStringLiteral("no se lee %1: ya no es un archivo, sino %2; el gráfico sigue como estaba")
                          .arg(SourceName(path), KindName(info.st_mode))
                          .toStdString());
    // Reads of a regular file never wait anyway; blocking from here on.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<std::int64_t>(info.st_size);
    out.reset(opened.release());
    return {};
}

// The next block at `offset`, whole unless the file ends first.
bool ReadBlock(int fd, std::int64_t offset, std::vector<char>& block, std::size_t& got) {
    got = 0;
    while (got < block.size()) {
        const ssize_t n = ::pread(fd, block.data() + got, block.size() - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t Digest(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// Every reading of a file: its blocks from the start, each handed to
// `each(bytes, offset)` until the file ends, `limit` blocks were handed or
// `each` fails (its failure is the result). A block that comes short ends
// it too: a file that grows while it is read is read up to a block's end;
// what comes after is the next change's.
template <class Each>
Status EachBlock(int fd, const QString& path, std::size_t limit, Each&& each) {
    std::vector<char> block(DataLoader::kBlock);
    std::int64_t offset = 0;
    for (std::size_t handed = 0; handed < limit; ++handed) {
        std::size_t got = 0;
        if (!ReadBlock(fd, offset, block, got)) return UnreadableError(path, ErrnoText(errno));
        if (got == 0) break;
        XG_TRY(each(std::string_view(block.data(), got), offset));
        offset += static_cast<std::int64_t>(got);
        if (got < block.size()) break;
    }
    return {};
}

constexpr std::size_t kEveryBlock = SIZE_MAX;

}  // namespace

DataKind KindOf(const QString& path) {
    if (path == QLatin1String("-")) return DataKind::Stream;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return DataKind::File;
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? DataKind::File : DataKind::Stream;
}

// ---- LoadedData ----

LoadedData::~LoadedData() {
    if (fd_ >= 0) ::close(fd_);
}

Status LoadedData::feed(const ColumnSink& sink, bool& changed) const {
    changed = false;
    if (fd_ < 0) {
        InputColumn each;
        for (const InputColumn& c : held_) {
            each = c;
            XG_TRY(sink(each));
        }
        return {};
    }
    ColumnParser parser(path_, sink, format_);
    const auto moved = [&] {
        changed = true;
        return Status(ErrorCode::ErrorDeArchivo, QStringLiteral("%1 cambió mientras se leía").arg(SourceName(path_)).toStdString());
    };
    // As many blocks as the check digested, each of the length it had then.
    std::size_t next = 0;
    XG_TRY(EachBlock(fd_, path_, digests_.size(), [&](std::string_view bytes, std::int64_t offset) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset, DataLoader::kBlock));
        if (bytes.size() < want || Digest(bytes.substr(0, want)) != digests_[next]) return moved();
        ++next;
        return parser.feed(bytes.substr(0, want));
    }));
    if (next < digests_.size()) return moved();  // ended before the check's end
    return parser.finish();
}

// ---- Reading ----

Status DataLoader::Read(const QString& path, const CsvFormat& format, DataKind kind,
                        const std::function<bool(std::int64_t done, std::int64_t total)>& progress,
                        std::shared_ptr<const LoadedData>& out, CsvLayout& layout) {
    out.reset();
    layout = {};
    // 0 % at once: the first block may be long in coming (a pipe, a slow disk).
    if (progress && !progress(0, 1)) return {};
    std::shared_ptr<LoadedData> data(new LoadedData);
    data->path_ = path;
    data->format_ = format;
    if (kind == DataKind::Stream) {
        XG_TRY(ReadColumns(path, data->held_, format, progress, &layout));
        data->columns_ = data->held_.size();
        data->layout_ = layout;
        out = std::move(data);
        return {};
    }
    Descriptor fd;
    std::int64_t size = 0;
    XG_TRY(OpenRegular(path, fd, size));
    std::size_t columns = 0;
    ColumnParser parser(path, [&](InputColumn&) { return ++columns, Status{}; }, format, &layout);
    std::int64_t read = 0;
    XG_TRY(EachBlock(fd.get(), path, kEveryBlock, [&](std::string_view bytes, std::int64_t offset) {
        data->digests_.push_back(Digest(bytes));
        XG_TRY(parser.feed(bytes));
        read = offset + static_cast<std::int64_t>(bytes.size());
        if (progress && !progress(read, std::max(size, read)))
            return Status(ErrorCode::ErrorDeArchivo, QStringLiteral("%1: lectura cancelada").arg(SourceName(path)).toStdString());
        return Status{};
    }));
    XG_TRY(parser.finish());
    data->size_ = read;
    data->columns_ = columns;
    data->layout_ = layout;
    data->fd_ = fd.release();
    out = std::move(data);
    return {};
}

Status DataLoader::ReadOnce(const QString& path, const CsvFormat& format, DataKind kind, const ColumnSink& sink,
                            CsvLayout& layout) {
    layout = {};
    if (kind == DataKind::Stream) return StreamColumns(path, sink, format, {}, &layout);
    Descriptor fd;
    std::int64_t size = 0;
    XG_TRY(OpenRegular(path, fd, size));
    ColumnParser parser(path, sink, format, &layout);
    XG_TRY(EachBlock(fd.get(), path, kEveryBlock, [&](std::string_view bytes, std::int64_t) { return parser.feed(bytes); }));
    return parser.finish();
}

// ---- DataLoader ----

struct DataLoader::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    DataLoader* owner = nullptr;  // null once the loader is gone
    std::atomic<std::uint64_t> current{0};

    // What the workers posted, for the owner's thread. The work itself
    // crosses under `mutex`; Qt's event only wakes the owner and carries
    // nothing of ours, since its queue locks in a way ThreadSanitizer does
    // not see (RELIABILITY.md).
    std::vector<std::function<void()>> posted;

    // Runs `post` on the owner's thread, if there is an owner still.
    template <class F>
    void Post(F&& post) {
        const std::lock_guard lock(mutex);
        if (!owner) return;
        posted.emplace_back(std::forward<F>(post));
        QMetaObject::invokeMethod(owner, "deliver", Qt::QueuedConnection);
    }
};

void DataLoader::deliver() {
    std::vector<std::function<void()>> due;
    {
        const std::lock_guard lock(shared_->mutex);
        due.swap(shared_->posted);
    }
    for (const std::function<void()>& f : due) f();
}

DataLoader::DataLoader(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

DataLoader::~DataLoader() {
    cancel();
    // What a worker posts from now on goes nowhere; what it posted before
    // goes with this object (dropped outside the lock: the posts hold the
    // shared state). Nothing waits for a worker that cannot end.
    std::vector<std::function<void()>> dropped;
    const std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
    dropped.swap(shared_->posted);
}

void DataLoader::cancel() {
    ++shared_->current;
    busy_ = false;
}

void DataLoader::wait() {
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [&] { return shared_->running == 0; });
}

std::uint64_t DataLoader::start(const QString& path, const CsvFormat& format, DataKind kind) {
    const std::uint64_t read = ++shared_->current;
    busy_ = true;
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->running >= kMaxWorkers) {
            // Earlier reads that never ended hold their threads: say so
            // rather than start yet another one behind them.
            const Status refused(ErrorCode::ErrorDeArchivo,
                                 QStringLiteral("no se lee %1: las lecturas anteriores no terminan (¿un disco o una "
                                                "carpeta de red que no responde?)")
                                     .arg(SourceName(path))
                                     .toStdString());
            QMetaObject::invokeMethod(
                this, [this, read, refused] {
                    if (shared_->current != read) return;
                    busy_ = false;
                    emit finished(read, refused, nullptr, CsvLayout{});
                },
                Qt::QueuedConnection);
            return read;
        }
        ++shared_->running;
    }
    // The worker's own copy of the path: a QString shared across threads
    // is counted by Qt's atomics, which ThreadSanitizer does not see.
    std::thread([shared = shared_, read, path = QString(path.constData(), path.size()), format, kind] {
        const auto wanted = [&] { return shared->current.load() == read; };
        if (wanted()) {
            int shown = -1;
            const auto report = [&](std::int64_t done, std::int64_t total) {
                const int percent =
                    total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
                // Asked once: a read that reports its progress goes on at
                // least to its next block.
                const bool want = wanted();
                if (percent != shown && want) {
                    shown = percent;
                    shared->Post([shared, read, percent] {
                        if (shared->current == read && shared->owner) emit shared->owner->progress(read, percent);
                    });
                }
                return want;
            };
            std::shared_ptr<const LoadedData> data;
            CsvLayout layout;
            Status status = Read(path, format, kind, report, data, layout);
            if (wanted()) {
                if (!status.ok()) data.reset();
                shared->Post([shared, read, status = std::move(status), data = std::move(data),
                              layout = std::move(layout)] {
                    DataLoader* owner = shared->owner;
                    if (!owner || shared->current != read) return;
                    owner->busy_ = false;
                    emit owner->finished(read, status, data, layout);
                });
            }
        }
        const std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->idle.notify_all();
    }).detach();
    return read;
}

}  // namespace xelt::tools
