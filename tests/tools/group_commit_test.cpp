// GroupCommit and the commit in steps (OutputFile::finish, FinishedOutput,
// FolderSync): a failure in the sync or the rename of one file keeps that
// file's old bytes while the others are written; a failed folder sync says
// the files were replaced; a process killed at each step leaves every
// file old or new and whole, and only the named temporary of the file
// being renamed, which the next batch removes once no writer holds it.
// The failures and the kills come through the writer's step hook.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tools/io/group_commit.h"
#include "tools/io/output_file.h"

namespace xelt::tools::test {
namespace {

std::set<std::string> Files(const QString& dir) {
    std::set<std::string> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name.toStdString());
    return out;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString Name(int i) { return QStringLiteral("g%1.svg").arg(i); }
QByteArray NewBytes(int i) { return "<svg>nuevo " + QByteArray::number(i) + "</svg>"; }
QByteArray OldBytes(int i) { return "antes " + QByteArray::number(i); }

class StepHook {
public:
    explicit StepHook(std::function<int(detail::CommitStep, const QByteArray&)> hook) {
        detail::SetStepHook(std::move(hook));
    }
    ~StepHook() { detail::SetStepHook({}); }
};

class NamedTemporaries {
public:
    explicit NamedTemporaries(bool on) { detail::ForceNamedTemporaries(on); }
    ~NamedTemporaries() { detail::ForceNamedTemporaries(false); }
};

struct Outcome {
    bool written = false;
    QString message;
    int calls = 0;
};

// `count` files of `dir`, each with its old bytes, written anew and handed
// to one GroupCommit; with `wholeFileSystem` it syncs dir's file system
// for them. With `allWrittenFirst` every file is written before the first
// is handed over, so that what a step finds does not hang on how far the
// writing got meanwhile.
std::map<int, Outcome> CommitAll(const QString& dir, int count, std::size_t helpers, bool wholeFileSystem = false,
                                 bool allWrittenFirst = false) {
    std::map<int, Outcome> outcomes;
    std::mutex mutex;
    GroupCommit commits(helpers, 4, wholeFileSystem ? dir : QString());
    std::vector<std::pair<int, std::unique_ptr<FinishedOutput>>> written;
    auto add = [&](int i, std::unique_ptr<FinishedOutput> rest) {
        commits.Add(std::move(rest), [&, i](bool ok, const QString& message) {
            const std::lock_guard lock(mutex);
            Outcome& o = outcomes[i];
            o.written = ok;
            o.message = message;
            ++o.calls;
        });
    };
    for (int i = 0; i < count; ++i) {
        OutputFile out(QDir(dir).filePath(Name(i)));
        EXPECT_EQ(out.write(NewBytes(i)), NewBytes(i).size());
        QString why;
        std::unique_ptr<FinishedOutput> rest;
        EXPECT_TRUE(out.finish(why, rest)) << why.toStdString();
        EXPECT_TRUE(rest);
        if (!rest) continue;
        if (allWrittenFirst)
            written.emplace_back(i, std::move(rest));
        else
            add(i, std::move(rest));
    }
    for (auto& [i, rest] : written) add(i, std::move(rest));
    commits.Finish();
    return outcomes;
}

TEST(GroupCommitTest, AFailedStepOfOneFileKeepsItsOldBytesAndTheOthersAreWritten) {
    struct Row {
        const char* what;
        detail::CommitStep step;
        int error;
        std::set<int> failing;  // by index; {-1}: every file's folder
        const char* message;
        bool replaced;          // the failed files hold their new bytes
    };
    const std::set<int> kAll{-1};
    const Row rows[] = {
        {"sync of one", detail::CommitStep::SyncData, EIO, {2},
         "no se puede llevar al disco: error de entrada/salida del dispositivo", false},
        {"sync of two", detail::CommitStep::SyncData, ENOSPC, {0, 5},
         "no se puede llevar al disco: no queda espacio en el dispositivo", false},
        {"rename of one", detail::CommitStep::Rename, EXDEV,
         {4}, "no se puede reemplazar: enlace entre sistemas de archivos distintos", false},
        {"the folder's sync", detail::CommitStep::SyncFolder, EIO, kAll,
         "el archivo se ha reemplazado, pero no se puede llevar la carpeta al disco: error de entrada/salida", true},
        // Each file is then synced by itself, and all are written.
        {"the file system's sync", detail::CommitStep::SyncFileSystem, EIO, {}, "", false},
    };
    struct Way {
        const char* name;
        bool named;
        std::size_t helpers;
        bool wholeFileSystem;
    };
    const Way ways[] = {
        {"unnamed temporaries, alone", false, 1, false},
        {"unnamed temporaries, side by side", false, 4, false},
        {"named temporaries, side by side", true, 4, false},
        {"unnamed temporaries, the file system synced whole", false, 4, true},
        {"named temporaries, the file system synced whole", true, 1, true},
    };
    constexpr int kCount = 7;
    for (const Way& way : ways) {
        {
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(row.what) + ", " + way.name);
                NamedTemporaries forced(way.named);
                QTemporaryDir dir;
                for (int i = 0; i < kCount; ++i) Write(dir.filePath(Name(i)), OldBytes(i));
                std::set<QByteArray> failingNames;
                for (const int i : row.failing) failingNames.insert(QFile::encodeName(Name(i)));
                StepHook hook([&](detail::CommitStep step, const QByteArray& name) {
                    if (step != row.step) return 0;
                    return row.failing == kAll || failingNames.count(name) || step == detail::CommitStep::SyncFileSystem
                               ? row.error
                               : 0;
                });
                const std::map<int, Outcome> outcomes = CommitAll(dir.path(), kCount, way.helpers, way.wholeFileSystem);
                ASSERT_EQ(outcomes.size(), std::size_t{kCount});
                for (int i = 0; i < kCount; ++i) {
                    SCOPED_TRACE(Name(i).toStdString());
                    const Outcome& o = outcomes.at(i);
                    EXPECT_EQ(o.calls, 1);
                    const bool fails = row.failing == kAll || row.failing.count(i);
                    EXPECT_EQ(o.written, !fails);
                    if (fails) {
                        EXPECT_TRUE(o.message.startsWith(QString::fromUtf8(row.message))) << o.message.toStdString();
                        EXPECT_EQ(Read(dir.filePath(Name(i))), row.replaced ? NewBytes(i) : OldBytes(i));
                    } else {
                        EXPECT_EQ(Read(dir.filePath(Name(i))), NewBytes(i));
                    }
                }
                std::set<std::string> expected;
                for (int i = 0; i < kCount; ++i) expected.insert(Name(i).toStdString());
                EXPECT_EQ(Files(dir.path()), expected) << "a temporary was left";
            }
        }
    }
}

// A special file has nothing to rename: finish writes it whole and leaves
// nothing for the group.
TEST(GroupCommitTest, AFifoIsWrittenWholeByFinish) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("tubo"));
    if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    OutputFile out(QFile::decodeName(fifo));
    ASSERT_EQ(out.write("<svg/>"), 6);
    QString why;
    std::unique_ptr<FinishedOutput> rest;
    ASSERT_TRUE(out.finish(why, rest)) << why.toStdString();
    EXPECT_FALSE(rest);
    char buf[16];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 6);
    ::close(reader);
}

// Sets the modification time of `path` `seconds` back.
void Age(const QString& path, int seconds) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    const timespec times[2] = {{info.st_mtime - seconds, 0}, {info.st_mtime - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A child commits kCount files in one GroupCommit, its committer alone so
// that the files go through each step in order, and is killed at `step`
// of file 3 (its folder's first sync, for SyncFolder).
TEST(GroupCommitTest, KilledAtEachStepEveryFileIsOldOrNewAndWhole) {
    constexpr int kCount = 6, kKilled = 3;
    struct Row {
        const char* what;
        detail::CommitStep step;
        bool named;
        bool leftover;  // file 3's temporary, named for its rename, stays
    };
    const Row rows[] = {
        {"before a sync, unnamed temporaries", detail::CommitStep::SyncData, false, false},
        {"before a rename, unnamed temporaries", detail::CommitStep::Rename, false, true},
        {"before the folder's sync", detail::CommitStep::SyncFolder, false, false},
        {"before a rename, named temporaries", detail::CommitStep::Rename, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        for (int i = 0; i < kCount; ++i) Write(dir.filePath(Name(i)), OldBytes(i));
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            detail::ForceNamedTemporaries(row.named);
            const QByteArray killedName = QFile::encodeName(Name(kKilled));
            detail::SetStepHook([&](detail::CommitStep step, const QByteArray& name) {
                if (step == row.step && (step == detail::CommitStep::SyncFolder || name == killedName))
                    ::raise(SIGKILL);
                return 0;
            });
            (void)CommitAll(dir.path(), kCount, 1, false, true);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
        int renewed = 0;
        for (int i = 0; i < kCount; ++i) {
            const QByteArray now = Read(dir.filePath(Name(i)));
            ASSERT_TRUE(now == OldBytes(i) || now == NewBytes(i)) << Name(i).toStdString() << ": " << now.toStdString();
            if (now == NewBytes(i)) ++renewed;
            // A file at or after the one killed in its sync or rename was
            // never renamed.
            if (i >= kKilled && row.step != detail::CommitStep::SyncFolder) {
                EXPECT_EQ(now, OldBytes(i)) << Name(i).toStdString();
            }
        }
        if (row.step == detail::CommitStep::SyncFolder) {
            EXPECT_GE(renewed, 1);
        }
        if (row.step == detail::CommitStep::Rename) {
            EXPECT_EQ(renewed, kKilled);  // those before it, in order
        }

        std::set<std::string> targets;
        for (int i = 0; i < kCount; ++i) targets.insert(Name(i).toStdString());
        const std::set<std::string> left = Files(dir.path());
        std::set<std::string> extra;
        for (const std::string& f : left)
            if (!targets.count(f)) extra.insert(f);
        // Unnamed temporaries vanish with the process, but for the one
        // named for its rename; named ones stay for every file not renamed.
        std::set<std::string> leftFor;
        for (int i = kKilled; i < kCount; ++i)
            if (row.named || (row.leftover && i == kKilled)) leftFor.insert(".g" + std::to_string(i) + ".svg.");
        ASSERT_EQ(extra.size(), leftFor.size());
        QStringList names;
        for (const std::string& f : extra) {
            const std::string prefix = f.substr(0, f.size() - 8);
            EXPECT_TRUE(leftFor.count(prefix)) << f;
            EXPECT_EQ(Read(dir.filePath(QString::fromStdString(f))),
                      NewBytes(std::stoi(prefix.substr(2, prefix.size() - 7))));
            names << QString::fromStdString(prefix.substr(1, prefix.size() - 2));
        }
        if (extra.empty()) continue;
        // Left alone while it may be a writer's just made; removed once a
        // minute old, since no live writer holds it.
        EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), names), 0);
        for (const std::string& f : extra) Age(dir.filePath(QString::fromStdString(f)), 120);
        EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), {"g2.svg"}), 0);  // not one of the names
        EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), names), static_cast<int>(extra.size()));
        EXPECT_EQ(Files(dir.path()), targets);
    }
}

// A live writer's named temporary, however old, is never taken for a
// leftover: it holds its lock until the rename.
TEST(GroupCommitTest, ALiveWritersTemporaryIsNotALeftover) {
    NamedTemporaries forced(true);
    QTemporaryDir dir;
    OutputFile out(dir.filePath("grafico.svg"));
    ASSERT_EQ(out.write("<svg/>"), 6);
    QString temporary;
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        if (f.startsWith(".grafico.svg.")) temporary = dir.filePath(f);
    ASSERT_FALSE(temporary.isEmpty());
    Age(temporary, 3600);
    EXPECT_EQ(RemoveLeftoverTemporaries(dir.path(), {"grafico.svg"}), 0);
    QString why;
    ASSERT_TRUE(out.commit(why)) << why.toStdString();
    EXPECT_EQ(Read(dir.filePath("grafico.svg")), "<svg/>");
    EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.svg"});
}

}  // namespace
}  // namespace xelt::tools::test
