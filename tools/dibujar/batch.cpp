// The batch renderer. Sections:
//
//   PlanBatch   inputs to charts: folders expanded, outputs named, clashes
//   MakeFolder  the output folder, with the cause when it cannot be made
//   DrawOne     one chart, drawn and written whole to its temporary
//   Reporter    failures, the progress line and the summary on stderr
//   RunBatch    the threads
//
// Nothing is shared between the threads while they draw but the read-only
// options and the index of the next chart: each chart is read, drawn on its
// own image and canvas, encoded and written to its temporary by one
// thread; the text shaper's caches are per thread already, and each thread
// has its own copy of the property file, whose reads build new font
// objects. The temporaries then go to one GroupCommit, which syncs,
// renames and reports them in groups while the threads draw on, so that no
// drawing thread waits for the disk.
#include "tools/dibujar/batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QSet>
#include <QThread>

#include "qt/conversions.h"
#include "qt/locale_separators.h"
#include "qt/property_file.h"
#include "tools/dibujar/chart_warnings.h"
#include "tools/io/csv_input.h"
#include "tools/io/group_commit.h"
#include "tools/io/message_text.h"
#include "tools/io/output_file.h"
#include "tools/io/png_writer.h"
#include "qt/detail/thread_cpu.h"
#include "tools/dibujar/render.h"

namespace xelt::tools {

namespace {

// CPU time of one thread's charts, in nanoseconds.
struct CpuTimes {
    long long reading = 0, drawing = 0, encoding = 0, writing = 0;
    void Add(const CpuTimes& o) {
        reading += o.reading;
        drawing += o.drawing;
        encoding += o.encoding;
        writing += o.writing;
    }
};

// ---- DrawOne ----

// One chart, streamed to its output and finished there: whole in its
// temporary, which `rest` takes to be synced and renamed with others (a
// special file is written whole here and leaves `rest` empty). Messages
// name the input (data errors name its line too). `warned` gets the lines
// saying where the picture cannot show the data.
int DrawOne(const BatchItem& item, const Options& options, const std::shared_ptr<const OutputFolder>& folder,
            PropertyStore* look, QString& message, QStringList& warned, std::unique_ptr<FinishedOutput>& rest,
            CpuTimes& t) {
    const long long start = qt::detail::ThreadCpuNow();
    // Read as it is drawn: the reading's time holds the control's taking
    // of each column too.
    long long reading = 0;
    Drawing drawing = options.drawing;
    drawing.data.path = item.input;
    const ColumnSource columns = ColumnsOf(drawing.data);
    const ColumnSource data = [&](const ColumnSink& sink) {
        const long long before = qt::detail::ThreadCpuNow();
        const Status read = columns(sink);
        reading += qt::detail::ThreadCpuNow() - before;
        return read;
    };
    OutputFile out(item.output, folder);
    const long long encodedBefore = EncodingCpuNanoseconds();
    ChartFacts facts;
    FailedStep step = FailedStep::None;
    const int code = RenderTo(drawing, look, data, out, message, &facts, &step);
    const long long renderEnd = qt::detail::ThreadCpuNow();
    const long long encoding = EncodingCpuNanoseconds() - encodedBefore;
    t.reading += reading;
    t.encoding += encoding;
    t.drawing += renderEnd - start - reading - encoding;
    if (code != kExitOk) {
        // A data error names its file already.
        if (step != FailedStep::Input) message = ShownPath(item.input) + QStringLiteral(": ") + message;
        return code;
    }
    const QStringList warnings = ChartWarnings(facts);
    for (const QString& w : warnings) warned.push_back(ShownPath(item.input) + QStringLiteral(": ") + w);
    if (options.strict && !warnings.isEmpty()) return kExitInputError;
    QString why;
    const bool written = out.finish(why, rest);
    if (!written) message = WriteFailure(item.output, why);
    t.writing += qt::detail::ThreadCpuNow() - renderEnd;
    return written ? kExitOk : kExitInputError;
}

// ---- Reporter ----

void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Shared by the threads: each failure is printed whole, never in the middle
// of another, and the progress line is cleared before and redrawn after.
class Reporter {
public:
    Reporter(std::size_t total, bool terminal) : total_(total), terminal_(terminal) {}

    // With --estricto the warnings are the failure itself, printed as errors.
    void Finished(const QString& failure, const QStringList& warnings, bool strict) {
        bool last = false;
        {
            const std::lock_guard lock(mutex_);
            if (!failure.isEmpty() || !warnings.isEmpty()) {
                ClearLine();
                for (const QString& w : warnings)
                    Print(QStringLiteral("xeltgraf: ") + (strict ? QString() : QStringLiteral("aviso: ")) +
                          Printable(w) + QLatin1Char('\n'));
                if (!failure.isEmpty()) Print(QStringLiteral("xeltgraf: ") + Printable(failure) + QLatin1Char('\n'));
                if (shown_) DrawLine();
            }
            last = ++done_ == total_;
        }
        // Only the last wakes the waiter: the progress line has its own
        // pace, and a wake a chart costs the drawing threads' time.
        if (last) changed_.notify_one();
    }

    // On the main thread until every chart is finished. The progress line
    // appears only on a terminal and only once the run has lasted a while.
    void Wait() {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        std::unique_lock lock(mutex_);
        while (done_ < total_) {
            changed_.wait_for(lock, milliseconds(200), [&] { return done_ == total_; });
            if (terminal_ && done_ < total_ && steady_clock::now() - start >= milliseconds(700)) {
                shown_ = true;
                DrawLine();
            }
        }
        ClearLine();
        shown_ = false;
    }

private:
    void DrawLine() { Print(QStringLiteral("\rxeltgraf: %1 de %2 gráficos…\x1b[K").arg(done_).arg(total_)); }
    void ClearLine() {
        if (shown_) Print(QStringLiteral("\r\x1b[K"));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool terminal_;
    bool shown_ = false;
};

// Threads that sync and rename a group's files side by side: renames over
// old files wait for the old blocks to be freed (discarded, on some
// disks), and files off the output's file system are synced each alone;
// few enough to stay out of the drawing's way.
constexpr std::size_t kCommitHelpers = 8;

constexpr std::size_t kChartsPerThread = 24;

// How many finished charts may wait for their commit, each holding two
// descriptors: within the descriptors left beside the drawing threads'
// own. Enough that the drawing goes on through a slow group (the first
// one's renames took 50 ms on the development machine's disk, while 15
// threads finished 250 charts), few enough that a group stays short.
std::size_t PendingBound(std::size_t threads) {
    rlimit limit{};
    long long budget = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        budget = static_cast<long long>(limit.rlim_cur);
    const long long spare = (budget - 64 - 4 * static_cast<long long>(threads)) / 2;
    return static_cast<std::size_t>(std::clamp<long long>(spare, 1, 1024));
}

QString Milliseconds(long long nanoseconds, std::size_t charts) {
    const double ms = charts == 0 ? 0 : static_cast<double>(nanoseconds) / 1e6 / static_cast<double>(charts);
    return QString::number(ms, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" ms");
}

}  // namespace

// ---- PlanBatch ----

namespace {

// A file's identity on its device, links and spellings alike; none for a
// path that does not name an existing file.
using FileKey = std::pair<quint64, quint64>;
FileKey KeyOf(const struct stat& st) {
    return FileKey{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}
std::optional<FileKey> KeyOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || path == QLatin1String("-") || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return KeyOf(st);
}

// An input as planned: its identity on the device (none when it does not
// exist) and its real path, by which the same file named twice is found.
struct Listed {
    BatchItem item;
    std::optional<FileKey> key;
    QString real;  // empty when it does not exist
};

// A named input: every spelling of it resolved by the file system.
Listed Named(const QString& input) {
    Listed listed{{input, {}, {}, kExitOk}, KeyOf(input), {}};
    if (listed.key) listed.real = QFileInfo(input).canonicalFilePath();
    return listed;
}

// The *.csv of a folder, by name. A batch of thousands is planned before
// the first chart, on one thread: an entry that is not a link is known by
// one lstat, its real path the folder's and its name; only links are
// resolved one by one.
void AddFolder(const QString& input, std::vector<Listed>& listed) {
    const QDir dir(input);
    const QStringList names = dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        listed.push_back({{input, {}, QStringLiteral("%1: la carpeta no tiene archivos .csv").arg(ShownPath(input)),
                           kExitInputError},
                          std::nullopt,
                          {}});
        return;
    }
    QString realDir = QFileInfo(input).canonicalFilePath();
    if (!realDir.endsWith(QLatin1Char('/'))) realDir += QLatin1Char('/');
    const int handle = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (handle >= 0 && ::fstatat(handle, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISLNK(st.st_mode))
            listed.push_back({{path, {}, {}, kExitOk}, KeyOf(st), realDir + name});
        else
            listed.push_back(Named(path));
    }
    if (handle >= 0) ::close(handle);
}

}  // namespace

std::vector<BatchItem> PlanBatch(const QStringList& inputs, const QString& folder, OutputFormat format,
                                 const QString& propertyFile) {
    const QDir outDir(folder);
    const QString suffix = FormatName(format);
    // Every output's absolute path, spelled as cleanPath would: the folder's
    // once, then a plain name under it.
    QString outAbsolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!outAbsolute.endsWith(QLatin1Char('/'))) outAbsolute += QLatin1Char('/');

    // Folders expanded first: an output must not be any file the run
    // reads, whichever input names it.
    std::vector<Listed> listed;
    for (const QString& input : inputs) {
        if (QFileInfo(input).isDir())
            AddFolder(input, listed);
        else
            listed.push_back(Named(input));
    }
    std::map<FileKey, QString> read;  // every file the run reads -> the name it was given
    for (const Listed& l : listed)
        if (l.item.error.isEmpty() && l.key) read.emplace(*l.key, l.item.input);
    const std::optional<FileKey> lookKey = KeyOf(propertyFile);

    std::vector<BatchItem> items;
    items.reserve(listed.size());
    QSet<QString> seen;              // inputs, by their real path
    QHash<QString, QString> owners;  // output, by its absolute path -> the input that has it
    seen.reserve(static_cast<qsizetype>(listed.size()));
    owners.reserve(static_cast<qsizetype>(listed.size()));
    for (Listed& l : listed) {
        BatchItem& item = l.item;
        if (!item.error.isEmpty()) {
            items.push_back(std::move(item));
            continue;
        }
        const QString& input = item.input;
        const QFileInfo info(input);
        const QString identity = l.real.isEmpty() ? info.absoluteFilePath() : l.real;
        if (seen.contains(identity)) continue;  // the same file again: the same chart
        seen.insert(identity);
        const QString name = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        const QString fileName = name + QLatin1Char('.') + suffix;
        item.output = outDir.filePath(fileName);
        const auto refuse = [&](const QString& why) {
            item.error = QStringLiteral("%1: no se dibuja: su salida %2 %3").arg(ShownPath(input), ShownPath(item.output), why);
            item.code = kExitInputError;
        };
        const QString key = outAbsolute + fileName;
        const std::optional<FileKey> outKey = KeyOf(item.output);
        const auto source = outKey ? read.find(*outKey) : read.end();
        if (const auto owner = owners.constFind(key); owner != owners.constEnd()) {
            refuse(QStringLiteral("es ya la de %1 (cambie el nombre de uno)").arg(ShownPath(owner.value())));
        } else {
            owners.insert(key, input);
            if (outKey && outKey == lookKey)
                refuse(QStringLiteral("es el archivo de propiedades (-p %1): no se sobrescribe; elija otra carpeta "
                                      "o cambie el nombre de uno")
                           .arg(ShownPath(propertyFile)));
            else if (source != read.end() && outKey == l.key)
                refuse(QStringLiteral("es el mismo archivo de datos"));
            else if (source != read.end())
                refuse(QStringLiteral("es el archivo de datos %1, que también se lee: no se sobrescribe; elija otra "
                                      "carpeta o cambie el nombre de uno")
                           .arg(ShownPath(source->second)));
        }
        items.push_back(std::move(item));
    }
    return items;
}

// ---- MakeFolder ----

bool MakeFolder(const QString& path, QString& why) {
    const QString clean = QDir::cleanPath(path);
    QStringList steps;  // each folder from the top down, the last one `path`
    for (qsizetype i = 1; i < clean.size(); ++i)
        if (clean[i] == QLatin1Char('/')) steps << clean.left(i);
    steps << clean;
    for (const QString& step : steps) {
        const QByteArray native = QFile::encodeName(step);
        const auto failed = [&](int error) {
            why = ErrnoText(error);
            if (step != clean) why += QStringLiteral(" (al crear %1)").arg(ShownPath(step));
            return false;
        };
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            why = QStringLiteral("%1 es un archivo, no una carpeta").arg(ShownPath(step));
            return false;
        }
        if (errno != ENOENT) return failed(errno);
        // Another process may make it meanwhile: that is as good.
        if (::mkdir(native.constData(), 0777) != 0 && !(errno == EEXIST && QFileInfo(step).isDir()))
            return failed(errno);
    }
    return true;
}

// ---- RunBatch ----

namespace {

// `work` on a thread of its own beside the caller's, joined when this
// goes (an exception's way out too); on the caller's thread where no
// thread can be started.
class Beside {
public:
    template <typename Work>
    explicit Beside(Work work) {
        try {
            thread_ = std::thread(work);
        } catch (const std::system_error&) {
            work();
        }
    }
    ~Beside() {
        if (thread_.joinable()) thread_.join();
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::thread thread_;
};

}  // namespace

int RunBatch(const Options& options) {
    const auto fail = [](const QString& message) {
        Print(QStringLiteral("xeltgraf: ") + Printable(message) + QLatin1Char('\n'));
        return kExitInputError;
    };
    qt::PropertyFile look;
    if (!options.drawing.propertyFile.isEmpty())
        if (const Status s = look.load(options.drawing.propertyFile); !s.ok()) return fail(qt::DescriptionOf(s));
    const QFileInfo folderInfo(options.folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return fail(QStringLiteral("opción -d: %1 no es una carpeta").arg(ShownPath(options.folder)));
    if (QString why; !MakeFolder(options.folder, why))
        return fail(QStringLiteral("opción -d: no se puede crear la carpeta %1: %2").arg(ShownPath(options.folder), why));
    // Found once: every chart goes to this folder, whatever its name leads
    // to later (another user's folder renamed and replaced by a link).
    QString folderWhy;
    const std::shared_ptr<const OutputFolder> folder = OutputFolder::Open(options.folder, folderWhy);
    if (!folder)
        return fail(QStringLiteral("opción -d: no se puede escribir en la carpeta %1: %2").arg(ShownPath(options.folder), folderWhy));

    // What every drawing reads on first use, made ready before the threads
    // start so that none is the first to build it: the application's
    // palette and font, the locale, and below Qt the font configuration and
    // HarfBuzz's language tables (thread-safe, but built lazily with atomics
    // that a race detector cannot see into), by one small chart of the same
    // look. The chart is drawn while the batch is planned: neither touches
    // what the other does.
    (void)QGuiApplication::palette();
    (void)QGuiApplication::font();
    (void)qt::SystemSeparators();
    const auto warmUp = [&] {
        QByteArray ignored;
        QString why;
        qt::PropertyFile warmLook = look;
        Drawing warm = options.drawing;
        warm.data.path.clear();
        warm.data.columns = {InputColumn{"A", 1, -1, -1, 1}};
        (void)RenderToBytes(warm, options.drawing.propertyFile.isEmpty() ? nullptr : &warmLook, ignored, why);
    };
    std::optional<Beside> warming(std::in_place, warmUp);

    const std::vector<BatchItem> items =
        PlanBatch(options.inputs, options.folder, options.drawing.format, options.drawing.propertyFile);
    Reporter reporter(items.size(), isatty(STDERR_FILENO) == 1);
    std::vector<int> codes(items.size(), kExitOk);
    // By default a thread per core, but none for fewer than kChartsPerThread
    // charts: a thread's first chart builds its own fonts (Qt keeps them per
    // thread, built under one lock for all), about as much work as eight
    // charts more, so that a small batch is done sooner by fewer threads.
    const std::size_t cores = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    const std::size_t wanted = options.threads > 0 ? static_cast<std::size_t>(options.threads)
                                                   : std::min(cores, std::max<std::size_t>(1, items.size() / kChartsPerThread));
    const std::size_t threadCount = std::clamp<std::size_t>(wanted, 1, std::max<std::size_t>(1, items.size()));

    // What a run killed between naming a temporary and its rename left,
    // swept beside the drawing: the sweep leaves a temporary younger than
    // a minute or locked by its writer, as every one of this run's is.
    const Beside sweeping([&] {
        QStringList names;
        for (const BatchItem& item : items)
            if (item.error.isEmpty()) names << QFileInfo(item.output).fileName();
        (void)RemoveLeftoverTemporaries(options.folder, names);
    });
    warming.reset();
    const auto wallStart = std::chrono::steady_clock::now();
    GroupCommit commits(std::min<std::size_t>(threadCount, kCommitHelpers), PendingBound(threadCount), options.folder);

    std::atomic<std::size_t> next{0};
    std::mutex timesMutex;
    CpuTimes times;
    const auto work = [&] {
        qt::PropertyFile ownLook = look;
        PropertyStore* store = options.drawing.propertyFile.isEmpty() ? nullptr : &ownLook;
        CpuTimes mine;
        for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
            const BatchItem& item = items[i];
            QString message = item.error;
            QStringList warned;
            std::unique_ptr<FinishedOutput> rest;
            codes[i] = item.error.isEmpty() ? DrawOne(item, options, folder, store, message, warned, rest, mine) : item.code;
            if (!rest) {
                reporter.Finished(codes[i] == kExitOk ? QString() : message, warned, options.strict);
                continue;
            }
            // Reported once on the disk, or failed with the old file kept.
            const long long before = qt::detail::ThreadCpuNow();
            commits.Add(std::move(rest), [&, i, warned](bool written, const QString& why) {
                codes[i] = written ? kExitOk : kExitInputError;
                reporter.Finished(written ? QString() : WriteFailure(items[i].output, why), warned, options.strict);
            });
            mine.writing += qt::detail::ThreadCpuNow() - before;
        }
        const std::lock_guard lock(timesMutex);
        times.Add(mine);
    };
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i) threads.emplace_back(work);
    reporter.Wait();
    for (std::thread& t : threads) t.join();
    commits.Finish();
    times.writing += commits.CpuNanoseconds();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    const auto written = static_cast<std::size_t>(std::count(codes.begin(), codes.end(), kExitOk));
    const int worst = codes.empty() ? kExitOk : *std::max_element(codes.begin(), codes.end());
    QString summary = QStringLiteral("xeltgraf: %1 de %2 gráficos escritos en %3").arg(written).arg(items.size())
                          .arg(ShownPath(options.folder));
    if (written < items.size()) summary += QStringLiteral(" (%1 con errores)").arg(items.size() - written);
    Print(summary + QLatin1Char('\n'));
    if (options.times) {
        const std::size_t n = items.size();
        Print(QStringLiteral("xeltgraf: tiempo de CPU por gráfico: lectura %1, dibujo %2, codificación %3, "
                             "escritura %4; %5 gráficos por segundo con %6\n")
                  .arg(Milliseconds(times.reading, n), Milliseconds(times.drawing, n),
                       Milliseconds(times.encoding, n), Milliseconds(times.writing, n),
                       QString::number(wall > 0 ? static_cast<double>(n) / wall : 0, 'f', 1)
                           .replace(QLatin1Char('.'), QLatin1Char(',')))
                  .arg(threadCount == 1 ? QStringLiteral("1 hilo") : QStringLiteral("%1 hilos").arg(threadCount)));
    }
    return worst;
}

}  // namespace xelt::tools
