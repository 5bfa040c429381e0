// Nothing stored is lost when a save cannot finish. For the property file
// (saved in-process, as the viewer's "Guardar" does) and for the rendered
// output (the real xeltgraf binary):
//   - a process killed with SIGKILL in the middle of a save, at a fixed
//     point (after the data is written, before the rename) and at random
//     moments;
//   - a full disk: a small tmpfs filled up, and a file size limit
//     (RLIMIT_FSIZE), which holds for root too;
//   - a read-only directory: a tmpfs remounted read-only, since root writes
//     through a chmod'ed one;
//   - targets that are not regular files (a FIFO, character devices made
//     with mknod in the test's folder), which are written into and never
//     replaced, and "-", the standard output;
//   - the mode of a replaced file and a symbolic link to it.
// Each case must leave the previous file whole and byte-identical, and the
// error must name the file.
//
// The mounts happen in a private mount namespace that main() enters before
// anything else runs, so they vanish with the process. Where the namespace
// cannot be made (no privilege), the cases that need a mount are skipped
// and say so.
#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "qt/property_file.h"

namespace {

bool g_privateMounts = false;
std::string g_noMountReason;

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::set<std::string> Files(const QString& dir) {
    std::set<std::string> out;
    for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) out.insert(f.toStdString());
    return out;
}

// A property file whose bytes tell which version it is; `padding` makes it
// large enough that a save takes a while.
QByteArray PropertyBytes(int version, int padding) {
    xelt::qt::PropertyFile f;
    EXPECT_TRUE(f.WriteProperty("Color_Fondo", std::int32_t{version}).ok());
    // In strings of at most 50,000 bytes: a file's texts are limited to 64 KiB.
    for (int i = 0; padding > 0; ++i, padding -= 50000)
        EXPECT_TRUE(f.WriteProperty("Relleno" + std::to_string(i),
                                    std::string(static_cast<std::size_t>(std::min(padding, 50000)), 'a' + version % 26))
                        .ok());
    return f.toJson();
}

xelt::Status SaveVersion(const QString& path, int version, int padding) {
    xelt::qt::PropertyFile f;
    EXPECT_TRUE(f.fromJson(PropertyBytes(version, padding), QStringLiteral("memoria")).ok());
    return f.save(path);
}

// A tmpfs of `kib` KiB mounted on `dir`, gone when `dir`'s guard ends.
class Tmpfs {
public:
    Tmpfs(const QString& dir, int kib) : dir_(QFile::encodeName(dir)) {
        const std::string opts = "size=" + std::to_string(kib) + "k";
        ok_ = ::mount("tmpfs", dir_.constData(), "tmpfs", 0, opts.c_str()) == 0;
        if (!ok_) error_ = std::strerror(errno);
    }
    ~Tmpfs() {
        if (ok_) ::umount2(dir_.constData(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    bool MakeReadOnly(int kib) {
        const std::string opts = "size=" + std::to_string(kib) + "k";
        return ::mount("tmpfs", dir_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, opts.c_str()) == 0;
    }
    // Fills what is left, so that the next write meets a full disk.
    void Fill() {
        const QByteArray path = dir_ + "/relleno";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        char block[4096];
        std::memset(block, 'x', sizeof block);
        while (::write(fd, block, sizeof block) > 0) {
        }
        // Byte by byte to the very last one.
        while (::write(fd, block, 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }

private:
    QByteArray dir_;
    bool ok_ = false;
    std::string error_;
};

#define REQUIRE_MOUNTS()                                                             \
    do {                                                                             \
        if (!g_privateMounts) GTEST_SKIP() << "no private mounts here: " << g_noMountReason; \
    } while (false)

// ---- The rendered output, through the binary ----

struct ToolRun {
    bool finished = false;
    bool crashed = false;
    int exit = -1;
    QByteArray err;
};

QProcessEnvironment ToolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

QStringList DrawArgs(const QString& data, const QString& out, int version) {
    return {"dibujar", "-t", "Versión " + QString::number(version), "-s", "4000x3000", "-o", out, data};
}

// The file size limit. The tool itself turns SIGXFSZ into EFBIG, so its
// runs get the limit alone; a save in this process needs the signal
// ignored as well.
rlim_t g_fileSizeLimit = 0;
void OnlyLimitFileSize() {
    const rlimit limit{g_fileSizeLimit, g_fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}
void LimitFileSize() {
    ::signal(SIGXFSZ, SIG_IGN);
    OnlyLimitFileSize();
}

ToolRun RunTool(const QStringList& args, rlim_t fileSizeLimit = 0) {
    QProcess p;
    p.setProcessEnvironment(ToolEnvironment());
    g_fileSizeLimit = fileSizeLimit;
    if (fileSizeLimit != 0) p.setChildProcessModifier(OnlyLimitFileSize);
    p.start(QStringLiteral(XELTGRAF_BIN), args);
    ToolRun r;
    if (!p.waitForStarted()) return r;
    r.finished = p.waitForFinished(120000);  // a guard against a hang only
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exit = p.exitCode();
    r.err = p.readAllStandardError();
    return r;
}

class RenderedOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        data_ = home_.filePath("datos.csv");
        Write(data_, "Enero,10\nFebrero,20\nMarzo,15\n");
    }
    // The exact bytes the binary writes for `version`.
    QByteArray Expected(int version) {
        const QString out = home_.filePath("esperado.png");
        const ToolRun r = RunTool(DrawArgs(data_, out, version));
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        return Read(out);
    }

    QTemporaryDir home_;
    QString data_;
};

TEST_F(RenderedOutput, KilledAtRandomMomentsTheFileIsAlwaysAWholeVersion) {
    const QByteArray v0 = Expected(0), v1 = Expected(1);
    ASSERT_NE(v0, v1);
    QTemporaryDir dir;
    const QString out = dir.filePath("grafico.png");
    Write(out, v0);
    std::mt19937 rng(20261222);
    int kills = 0, whole0 = 0, whole1 = 0, finished = 0;
    for (int i = 0; i < 40; ++i) {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(QStringLiteral(XELTGRAF_BIN), DrawArgs(data_, out, (i + 1) % 2));
        ASSERT_TRUE(p.waitForStarted());
        // Anywhere in a run: start-up, drawing, encoding, writing, renaming.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 180000)(rng)));
        // Until waitForFinished reaps it, an ended run is a zombie and the
        // signal does nothing.
        if (const qint64 pid = p.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(120000));
        (p.exitStatus() == QProcess::CrashExit ? kills : finished) += 1;
        const QByteArray now = Read(out);
        ASSERT_TRUE(now == v0 || now == v1) << "after run " << i << " the file is " << now.size() << " bytes of neither";
        (now == v0 ? whole0 : whole1) += 1;
    }
    // Where the file system has no unnamed temporary files (O_TMPFILE), a
    // killed save leaves its named one behind; the output itself is whole.
    const std::size_t leftovers = Files(dir.path()).size() - 1;
    std::printf("rendered output: %d runs killed, %d finished; the file was whole every time (%d old, %d new); "
                "%zu temporary files left\n",
                kills, finished, whole0, whole1, leftovers);
    RecordProperty("kills", kills);
}

// Every format, on a disk with no room: the failed write is an error in
// Spanish, the old file stays byte for byte and no temporary is left.
TEST_F(RenderedOutput, AFullDiskLeavesTheOldFileInEveryFormat) {
    REQUIRE_MOUNTS();
    for (const char* name : {"grafico.png", "grafico.svg", "grafico.pdf"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        Tmpfs fs(dir.path(), 512);
        ASSERT_TRUE(fs.ok()) << fs.error();
        const QString out = dir.filePath(name);
        const QByteArray old = "el dibujo anterior";
        Write(out, old);
        fs.Fill();
        const ToolRun r = RunTool(DrawArgs(data_, out, 1));
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.err.toStdString(),
                  ("xeltgraf: no se puede escribir " + out + ": no queda espacio en el dispositivo\n").toStdString());
        EXPECT_EQ(Read(out), old);
        EXPECT_EQ(Files(dir.path()), (std::set<std::string>{name, "relleno"}));
    }
}

// The case as it was met: 12 KiB free and a chart of 1000 x 800, whose PNG
// is larger than what is left.
TEST_F(RenderedOutput, AlmostFullDiskLeavesTheOldFile) {
    REQUIRE_MOUNTS();
    QTemporaryDir dir;
    Tmpfs fs(dir.path(), 12);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const QString out = dir.filePath("out.png");
    Write(out, "x");
    const ToolRun r = RunTool({"dibujar", "-s", "1000x800", "-o", out, data_});
    EXPECT_EQ(r.exit, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(": no queda espacio en el dispositivo\n")) << r.err.toStdString();
    EXPECT_EQ(Read(out), "x");
    EXPECT_EQ(Files(dir.path()), std::set<std::string>{"out.png"});
}

// A picture of many megabytes is written as it is drawn, on a thread of
// its own: a disk that fills, or a size limit met, in its middle is told
// as at the start, and the old file stays.
TEST_F(RenderedOutput, AFailureInTheMiddleOfALargePictureLeavesTheOldFile) {
    REQUIRE_MOUNTS();
    QByteArray rows;
    for (int i = 0; i < 40000; ++i) rows += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 97) + "\n";
    const QString data = home_.filePath("muchas.csv");
    Write(data, rows);
    const struct {
        const char* what;
        int diskKib;
        rlim_t sizeLimit;
        const char* why;
    } cases[] = {
        {"disk fills", 3072, 0, "no queda espacio en el dispositivo"},
        {"size limit", 65536, 5 << 20, "el archivo es demasiado grande (supera el límite de tamaño de archivo)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Tmpfs fs(dir.path(), c.diskKib);
        ASSERT_TRUE(fs.ok()) << fs.error();
        const QString out = dir.filePath("grafico.svg");
        Write(out, "el dibujo anterior");
        const ToolRun r = RunTool({"dibujar", "-o", out, data}, c.sizeLimit);
        ASSERT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.endsWith(("no se puede escribir " + out + ": " + c.why + "\n").toUtf8()))
            << r.err.toStdString();
        EXPECT_EQ(Read(out), "el dibujo anterior");
        EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.svg"});
    }
}

TEST_F(RenderedOutput, AFileSizeLimitLeavesTheOldFile) {
    const QByteArray old = Expected(0);
    QTemporaryDir dir;
    const QString out = dir.filePath("grafico.png");
    Write(out, old);
    const ToolRun r = RunTool(DrawArgs(data_, out, 1), 1000);
    ASSERT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err.toStdString(), ("xeltgraf: no se puede escribir " + out +
                                    ": el archivo es demasiado grande (supera el límite de tamaño de archivo)\n")
                                       .toStdString());
    EXPECT_EQ(Read(out), old);
    EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.png"});
}

TEST_F(RenderedOutput, AReadOnlyDirectoryLeavesTheOldFile) {
    REQUIRE_MOUNTS();
    const QByteArray old = Expected(0);
    QTemporaryDir dir;
    Tmpfs fs(dir.path(), 4096);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const QString out = dir.filePath("grafico.png");
    Write(out, old);
    ASSERT_TRUE(fs.MakeReadOnly(4096)) << std::strerror(errno);
    const ToolRun r = RunTool(DrawArgs(data_, out, 1));
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err.toStdString(),
              ("xeltgraf: no se puede escribir " + out + ": el sistema de archivos es de solo lectura\n").toStdString());
    EXPECT_EQ(Read(out), old);
}

// A target that exists and is not a regular file is written into, in
// order, and is still the same kind of file afterwards: never replaced.
TEST_F(RenderedOutput, SpecialFilesAreWrittenIntoAndNeverReplaced) {
    const QByteArray expected = Expected(0);
    struct Row {
        const char* what;
        mode_t type;
        dev_t device;  // for character devices: the kernel's own null and full
        int exit;
        const char* reason;  // the end of the message, for a failure
    };
    const Row rows[] = {
        {"named pipe", S_IFIFO, 0, 0, ""},
        {"character device that takes everything", S_IFCHR, makedev(1, 3), 0, ""},
        {"character device that is always full", S_IFCHR, makedev(1, 7), 2, "no queda espacio en el dispositivo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString target = dir.filePath("destino");
        const QByteArray path = QFile::encodeName(target);
        if (::mknod(path.constData(), row.type | 0600, row.device) != 0) {
            if (errno == EPERM) {
                std::printf("skipped \"%s\": mknod needs root here\n", row.what);
                continue;
            }
            FAIL() << "mknod: " << std::strerror(errno);
        }
        // The reader of the pipe takes what arrives until the writer closes.
        QByteArray received;
        std::thread reader;
        if (row.type == S_IFIFO) {
            reader = std::thread([&] {
                const int fd = ::open(path.constData(), O_RDONLY);
                char buf[65536];
                for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, n);
                if (fd >= 0) ::close(fd);
            });
        }
        const ToolRun r = RunTool(DrawArgs(data_, target, 0));
        if (reader.joinable()) reader.join();
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        if (row.exit == 0) {
            EXPECT_EQ(r.err.toStdString(), "");
        } else {
            EXPECT_EQ(r.err.toStdString(),
                      ("xeltgraf: no se puede escribir " + target + ": " + QString::fromUtf8(row.reason) + "\n").toStdString());
        }
        if (row.type == S_IFIFO) {
            EXPECT_EQ(received, expected) << "the pipe got " << received.size() << " bytes";
        }
        struct stat after {};
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, row.type) << "replaced by another kind of file";
        if (row.type == S_IFCHR) {
            EXPECT_EQ(after.st_rdev, row.device);
        }
        EXPECT_EQ(Files(dir.path()), std::set<std::string>{"destino"});
    }
}

// "-" is the standard output, whether it is a pipe or a file; no file named
// "-" appears.
TEST_F(RenderedOutput, DashWritesTheStandardOutput) {
    const QByteArray expected = Expected(0);
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "to a file" : "to a pipe");
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.setWorkingDirectory(dir.path());
        if (toFile) p.setStandardOutputFile(dir.filePath("capturado"));
        p.start(QStringLiteral(XELTGRAF_BIN), DrawArgs(data_, "-", 0));
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(toFile ? Read(dir.filePath("capturado")) : p.readAllStandardOutput(), expected);
        EXPECT_FALSE(QFile::exists(dir.filePath("-")));
    }
}

// The replaced file keeps its permission bits; a new one gets what the
// umask leaves of 0666; a symbolic link stays a link to the new picture.
TEST_F(RenderedOutput, ModesAndLinksAreKept) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("guardado.png");
    Write(kept, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_EQ(RunTool(DrawArgs(data_, kept, 0)).exit, 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const QString fresh = dir.filePath("nuevo.png");
    QProcess p;
    p.setProcessEnvironment(ToolEnvironment());
    p.setChildProcessModifier([] { ::umask(027); });
    p.start(QStringLiteral(XELTGRAF_BIN), DrawArgs(data_, fresh, 0));
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const QString link = dir.filePath("enlace.png");
    ASSERT_EQ(::symlink("guardado.png", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(RunTool(DrawArgs(data_, link, 1)).exit, 0);
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(kept), Expected(1));
}

// ---- The property file, in-process ----

class PropertyFileSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Runs `body` in a child process and returns how it ended.
    template <class Body>
    int InChild(Body&& body) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    QTemporaryDir dir_;
};

TEST_F(PropertyFileSave, KilledBetweenWritingAndRenamingLeavesTheOldFile) {
    const QString path = dir_.filePath("aspecto.json");
    ASSERT_TRUE(SaveVersion(path, 0, 100).ok());
    const QByteArray old = Read(path);
    const int status = InChild([&] {
        xelt::qt::PropertyFile f;
        (void)f.fromJson(PropertyBytes(1, 100000), QStringLiteral("memoria"));
        (void)xelt::qt::detail::WriteFileAtomically(path, f.toJson(), [] {
            ::raise(SIGKILL);
            return true;
        });
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Read(path), old);
    EXPECT_TRUE(Files(dir_.path()).contains("aspecto.json"));
}

TEST_F(PropertyFileSave, KilledAtRandomMomentsTheFileIsAlwaysAWholeVersion) {
    constexpr int kPadding = 4 << 20;  // 4 MiB, so that kills land inside writes
    const QString path = dir_.filePath("aspecto.json");
    ASSERT_TRUE(SaveVersion(path, 0, kPadding).ok());
    const QByteArray v0 = Read(path), v1 = PropertyBytes(1, kPadding);
    std::mt19937 rng(1222);
    int kills = 0, old = 0, fresh = 0;
    for (int i = 0; i < 100; ++i) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Saves the two versions by turns until it is killed; one save
            // takes some tens of milliseconds, most of it in fsync.
            xelt::qt::PropertyFile versions[2];
            for (int v = 0; v < 2; ++v) (void)versions[v].fromJson(PropertyBytes(v, kPadding), QStringLiteral("memoria"));
            for (int v = 1;; v = 1 - v) (void)versions[v].save(path);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 250000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        const QByteArray now = Read(path);
        ASSERT_TRUE(now == v0 || now == v1) << "after kill " << i << " the file is " << now.size() << " bytes of neither";
        (now == v0 ? old : fresh) += 1;
    }
    const std::size_t leftovers = Files(dir_.path()).size() - 1;
    std::printf("property file: %d save loops killed; the file was whole every time (%d first version, %d second); "
                "%zu temporary files left\n",
                kills, old, fresh, leftovers);
    RecordProperty("kills", kills);
}

TEST_F(PropertyFileSave, AFullDiskLeavesTheOldFileAndTheErrorNamesIt) {
    REQUIRE_MOUNTS();
    Tmpfs fs(dir_.path(), 256);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const QString path = dir_.filePath("aspecto.json");
    ASSERT_TRUE(SaveVersion(path, 0, 100).ok());
    const QByteArray old = Read(path);
    fs.Fill();
    const xelt::Status s = SaveVersion(path, 1, 100000);
    EXPECT_EQ(s.code(), xelt::ErrorCode::ErrorDeArchivo);
    EXPECT_NE(std::string(s.description()).find(path.toStdString()), std::string::npos) << s.description();
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Files(dir_.path()), (std::set<std::string>{"aspecto.json", "relleno"}));
}

TEST_F(PropertyFileSave, AFileSizeLimitLeavesTheOldFileAndTheErrorNamesIt) {
    const QString path = dir_.filePath("aspecto.json");
    ASSERT_TRUE(SaveVersion(path, 0, 100).ok());
    const QByteArray old = Read(path);
    const std::string name = path.toStdString();
    const int status = InChild([&] {
        g_fileSizeLimit = 4096;
        LimitFileSize();
        const xelt::Status s = SaveVersion(path, 1, 100000);
        const bool named = std::string(s.description()).find(name) != std::string::npos;
        ::_exit(s.code() == xelt::ErrorCode::ErrorDeArchivo && named ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the file error naming the file";
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Files(dir_.path()), std::set<std::string>{"aspecto.json"});
}

TEST_F(PropertyFileSave, AReadOnlyDirectoryLeavesTheOldFileAndTheErrorNamesIt) {
    REQUIRE_MOUNTS();
    Tmpfs fs(dir_.path(), 1024);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const QString path = dir_.filePath("aspecto.json");
    ASSERT_TRUE(SaveVersion(path, 0, 100).ok());
    const QByteArray old = Read(path);
    ASSERT_TRUE(fs.MakeReadOnly(1024)) << std::strerror(errno);
    const xelt::Status s = SaveVersion(path, 1, 100);
    EXPECT_EQ(s.code(), xelt::ErrorCode::ErrorDeArchivo);
    EXPECT_NE(std::string(s.description()).find(path.toStdString()), std::string::npos) << s.description();
    EXPECT_EQ(Read(path), old);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists: a mount namespace of our own, private, so
    // that nothing mounted here is seen outside or outlives the process.
    if (::unshare(CLONE_NEWNS) != 0) {
        g_noMountReason = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_noMountReason = std::string("making / private: ") + std::strerror(errno);
    } else {
        g_privateMounts = true;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
