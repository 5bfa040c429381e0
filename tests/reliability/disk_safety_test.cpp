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
//   - the mode of a replaced file and a symbolic link to it; links live,
//     chained, dangling and hard; files and folders another user (made
//     with setpriv, where the test runs as root) may not write;
//   - the standard output sent into the data or the property file, and
//     descriptors 0-2 closed at the start;
//   - a FIFO whose reader waits for a picture that never comes;
//   - a batch short of descriptors, a batch on a disk that fills, a batch
//     killed at random moments, and memory limits (RLIMIT_AS) from too
//     little to start to enough, with an SVG streamed to a pipe.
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
#include <poll.h>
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
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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

// ---- Links, permissions, descriptors and memory of the rendered output ----

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A run of the binary with more said about how it starts: as another user
// (setpriv in front), with a child set-up (limits, closed descriptors),
// its standard output to a file or appended to one, its standard input
// from one.
struct Launch {
    QStringList args;
    bool asOther = false;
    std::function<void()> setUp;
    QString stdoutFile;
    bool append = false;
    QString stdinFile;
};

struct LaunchRun {
    bool finished = false;
    bool crashed = false;
    int exit = -1;
    QByteArray out, err;
};

LaunchRun Start(const Launch& l) {
    QProcess p;
    p.setProcessEnvironment(ToolEnvironment());
    if (l.setUp) p.setChildProcessModifier(l.setUp);
    if (!l.stdoutFile.isEmpty()) p.setStandardOutputFile(l.stdoutFile, l.append ? QIODevice::Append : QIODevice::Truncate);
    if (!l.stdinFile.isEmpty()) p.setStandardInputFile(l.stdinFile);
    QStringList args = l.args;
    QString program = QStringLiteral(XELTGRAF_BIN);
    if (l.asOther) {
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
        program = QStringLiteral("setpriv");
    }
    p.start(program, args);
    LaunchRun r;
    if (!p.waitForStarted()) return r;
    r.finished = p.waitForFinished(120000);  // a guard against a hang only
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exit = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool CanBeAnotherUser(std::string& why) {
    if (::geteuid() != 0) {
        why = "another user is made with setpriv, which needs root";
        return false;
    }
    if (QProcess::execute(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "true"}) != 0) {
        why = "setpriv cannot run a command as uid 65534 here";
        return false;
    }
    return true;
}

#define REQUIRE_ANOTHER_USER()                                  \
    do {                                                        \
        std::string why;                                        \
        if (!CanBeAnotherUser(why)) GTEST_SKIP() << why;        \
    } while (false)

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// What a link promises: a live one is written through and stays a link
// (a chain too); one that names nothing is refused, as cp refuses it, and
// nothing is made where it points; a hard link is a second name of the
// old file, which keeps the old bytes while the name given gets a new
// file (the rename that keeps the output whole makes a new inode).
TEST_F(RenderedOutput, LinksAreWrittenThroughOrRefusedAsTheyPromise) {
    const QByteArray v1 = Expected(1);
    struct Row {
        const char* what;
        const char* make;      // "soft", "chain", "dangling", "dangling folder", "hard"
        int exit;
        const char* reason;    // the end of the message, for a refusal
    };
    const Row rows[] = {
        {"a live link", "soft", 0, ""},
        {"a chain of links", "chain", 0, ""},
        {"a dangling link", "dangling", 2,
         "es un enlace simbólico a «falta.png», que no existe: no se escribe a través de él"},
        {"a link into a missing folder", "dangling folder", 2,
         "es un enlace simbólico a «no/hay.png», que no existe: no se escribe a través de él"},
        {"a hard link", "hard", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString out = dir.filePath("salida.png"), file = dir.filePath("guardado.png");
        const std::string make = row.make;
        Write(file, "el dibujo anterior");
        if (make == "soft") {
            ASSERT_EQ(::symlink("guardado.png", Bytes(out).constData()), 0);
        }
        if (make == "chain") {
            ASSERT_EQ(::symlink("guardado.png", Bytes(dir.filePath("medio.png")).constData()), 0);
            ASSERT_EQ(::symlink("medio.png", Bytes(out).constData()), 0);
        }
        if (make == "dangling") {
            ASSERT_EQ(::symlink("falta.png", Bytes(out).constData()), 0);
        }
        if (make == "dangling folder") {
            ASSERT_EQ(::symlink("no/hay.png", Bytes(out).constData()), 0);
        }
        if (make == "hard") {
            ASSERT_EQ(::link(Bytes(file).constData(), Bytes(out).constData()), 0);
        }
        const std::set<std::string> before = Files(dir.path());
        const ToolRun r = RunTool(DrawArgs(data_, out, 1));
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        struct stat info {};
        if (row.exit != 0) {
            EXPECT_EQ(r.err.toStdString(), ("xeltgraf: no se puede escribir " + out + ": " + row.reason + "\n").toStdString());
            ASSERT_EQ(::lstat(Bytes(out).constData(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode));
            EXPECT_EQ(Files(dir.path()), before) << "a file was made where the link points";
            continue;
        }
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_EQ(Files(dir.path()), before);
        ASSERT_EQ(::lstat(Bytes(out).constData(), &info), 0);
        if (make == "hard") {
            EXPECT_TRUE(Read(out) == v1);
            EXPECT_EQ(Read(file), "el dibujo anterior") << "the other name is the old file";
            EXPECT_EQ(info.st_nlink, 1u);
        } else {
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
            EXPECT_TRUE(Read(file) == v1);
        }
    }
}

// As cp and sort -o: a user's run does not replace a file that user may
// not write, nor make one in a folder they may not write, and says which
// it is; root may, as it may write into the file.
TEST_F(RenderedOutput, AFileOrFolderTheCallerMayNotWriteIsRefused) {
    REQUIRE_ANOTHER_USER();
    ASSERT_EQ(::chmod(Bytes(home_.path()).constData(), 0755), 0);
    struct Row {
        const char* what;
        bool asOther;
        mode_t fileMode, folderMode;
        int exit;
        const char* reason;  // "%1" is the folder
    };
    const Row rows[] = {
        {"their own file, write-protected", true, 0444, 0755, 2, "permiso denegado"},
        {"a writable file in a folder they may not write", true, 0666, 0555, 2, "permiso denegado en la carpeta «%1»"},
        {"root and a write-protected file", false, 0444, 0555, 0, ""},
    };
    const QByteArray v1 = Expected(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir top;
        ASSERT_EQ(::chmod(Bytes(top.path()).constData(), 0755), 0);
        const QString folder = top.filePath("carpeta"), out = folder + "/salida.png";
        ASSERT_TRUE(QDir().mkpath(folder));
        Write(out, "el dibujo anterior");
        ASSERT_EQ(::chown(Bytes(out).constData(), 65534, 65534), 0);
        if (row.fileMode == 0444) {
            ASSERT_EQ(::chown(Bytes(folder).constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(Bytes(out).constData(), row.fileMode), 0);
        ASSERT_EQ(::chmod(Bytes(folder).constData(), row.folderMode), 0);
        Launch l;
        l.args = DrawArgs(data_, out, 1);
        l.asOther = row.asOther;
        const LaunchRun r = Start(l);
        ASSERT_TRUE(r.finished && !r.crashed);
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        if (row.exit != 0) {
            EXPECT_EQ(r.err.toStdString(),
                      ("xeltgraf: no se puede escribir " + out + ": " + QString::fromUtf8(row.reason).replace("%1", folder) + "\n")
                          .toStdString());
            EXPECT_EQ(Read(out), "el dibujo anterior");
        } else {
            EXPECT_TRUE(Read(out) == v1);
            struct stat info {};
            ASSERT_EQ(::stat(Bytes(out).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, row.fileMode);
        }
        EXPECT_EQ(Files(folder), std::set<std::string>{"salida.png"});
    }
}

// The standard output sent to the data or the property file (> or >>)
// is the same file, as -o with its name is: refused, the file untouched,
// as cat refuses "input file is output file". Another file takes the
// picture.
TEST_F(RenderedOutput, TheStandardOutputNeverWritesOverASource) {
    const QByteArray data = Read(data_);
    const QString look = home_.filePath("aspecto.json");
    Write(look, PropertyBytes(0, 0));
    struct Row {
        const char* what;
        const char* into;  // "data", "look" or "other"
        bool dataOnStdin;
        const char* reason;
    };
    const Row rows[] = {
        {"appended to the data", "data", false, "es el mismo archivo que los datos"},
        {"appended to the property file", "look", false, "es el mismo archivo que el archivo de propiedades"},
        {"the data on standard input, appended to", "data", true, "es el mismo archivo que los datos (la entrada estándar)"},
        {"another file", "other", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string into = row.into;
        QTemporaryDir dir;
        const QString other = dir.filePath("otro.png");
        const QString target = into == "data" ? data_ : into == "look" ? look : other;
        const QByteArray before = Read(target);
        const QStringList args = {"dibujar", "-p", look, "-o", "-", row.dataOnStdin ? QStringLiteral("-") : data_};
        Launch l;
        l.args = args;
        l.stdoutFile = target;
        l.append = true;
        if (row.dataOnStdin) l.stdinFile = data_;
        const LaunchRun r = Start(l);
        ASSERT_TRUE(r.finished && !r.crashed);
        if (into == "other") {
            EXPECT_EQ(r.exit, 0) << r.err.toStdString();
            EXPECT_FALSE(QImage::fromData(Read(other), "PNG").isNull());
            continue;
        }
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.startsWith("xeltgraf: la salida estándar es el mismo archivo")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(row.reason)) << r.err.toStdString();
        EXPECT_EQ(Read(target), before);
    }
    EXPECT_EQ(Read(data_), data);
}

// A descriptor 0-2 closed at the start is reopened on /dev/null before
// anything else opens a file, so that nothing written goes into a file
// that took its number; -o - and - as the data then say it is closed.
TEST_F(RenderedOutput, ClosedStandardDescriptorsAreNeverWrittenInto) {
    const QByteArray v0 = Expected(0);
    struct Row {
        const char* what;
        std::vector<int> closed;
        const char* output;  // "-", "file", or "link": a link in the folder to /proc/self/fd/1
        bool fromStdin;
        int exit;
        const char* err;  // nullptr where standard error is closed too
    };
    const Row rows[] = {
        {"standard output closed, -o -", {1}, "-", false, 2, "xeltgraf: la salida estándar está cerrada\n"},
        {"standard output closed, -o a link to descriptor 1", {1}, "link", false, 2,
         "xeltgraf: no se puede escribir %1: la salida estándar está cerrada\n"},
        {"standard output closed, -o a file", {1}, "file", false, 0, ""},
        {"standard input closed, - as the data", {0}, "file", true, 2, "xeltgraf: la entrada estándar está cerrada\n"},
        {"all three closed, -o a file", {0, 1, 2}, "file", false, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("salida.png"), link = dir.filePath("descriptor");
        const std::string output = row.output;
        if (output == "link") {
            ASSERT_EQ(::symlink("/proc/self/fd/1", Bytes(link).constData()), 0);
        }
        const QString out = output == "-" ? QStringLiteral("-") : output == "link" ? link : file;
        const std::vector<int> closed = row.closed;
        Launch l;
        l.args = DrawArgs(row.fromStdin ? "-" : data_, out, 0);
        l.setUp = [closed] {
            for (const int fd : closed) ::close(fd);
        };
        const LaunchRun r = Start(l);
        ASSERT_TRUE(r.finished && !r.crashed);
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        if (row.err) {
            EXPECT_EQ(r.err.toStdString(), QString::fromUtf8(row.err).replace("%1", out).toStdString());
        }
        if (row.exit == 0) {
            EXPECT_TRUE(Read(file) == v0) << "the picture is not whole";
        } else {
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// A FIFO given to -o and a run that fails before its picture: a reader
// waiting there sees an empty stream and ends; with no reader the run
// ends at once all the same.
TEST_F(RenderedOutput, AFifoReaderIsNeverLeftWaiting) {
    const QString bad = home_.filePath("mal.csv");
    // A later line: a first line whose value is not a number is a header.
    Write(bad, "Enero,10\nFebrero,diez\n");
    struct Row {
        const char* what;
        QStringList options;
        QString data;
        bool reader;
    };
    const Row rows[] = {
        {"a data error, a reader waiting", {}, bad, true},
        {"a property file that does not load, a reader waiting", {"-p", home_.filePath("falta.json")}, data_, true},
        {"a data error, no reader", {}, bad, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QByteArray fifo = Bytes(dir.filePath("tubo"));
        if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
        // Opened without waiting, so that it is there before the run: it
        // sees POLLHUP only once a writer has come and gone.
        const int reader = row.reader ? ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(reader >= 0, row.reader);
        const ToolRun r = RunTool(QStringList{"dibujar"} + row.options + QStringList{"-o", dir.filePath("tubo"), row.data});
        ASSERT_TRUE(r.finished && !r.crashed);
        EXPECT_EQ(r.exit, 2) << r.err.toStdString();
        if (reader >= 0) {
            pollfd p{reader, POLLIN, 0};
            EXPECT_EQ(::poll(&p, 1, 0), 1) << "the reader would wait for ever";
            EXPECT_TRUE(p.revents & POLLHUP);
            char buf[16];
            EXPECT_EQ(::read(reader, buf, sizeof buf), 0);
            ::close(reader);
        }
        struct stat info {};
        ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

// The case as it was met: many charts on many threads, short of
// descriptors. Whichever charts fail, each one reported failed still has
// its old file, and each one counted as written has its new one.
TEST_F(RenderedOutput, ABatchShortOfDescriptorsNeverReportsAReplacedFileAsFailed) {
    QTemporaryDir dir;
    const QString in = dir.filePath("datos"), out = dir.filePath("salida");
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QDir().mkpath(out));
    constexpr int kCharts = 48;
    for (int i = 0; i < kCharts; ++i) {
        Write(in + QStringLiteral("/g%1.csv").arg(i), "Enero,10\nFebrero,20\nMarzo,15\n");
        Write(out + QStringLiteral("/g%1.png").arg(i), "el dibujo anterior");
    }
    int failedOld = 0, written = 0;
    for (const rlim_t limit : {rlim_t{12}, rlim_t{14}, rlim_t{16}, rlim_t{20}}) {
        SCOPED_TRACE("descriptors " + std::to_string(limit));
        for (int i = 0; i < kCharts; ++i) Write(out + QStringLiteral("/g%1.png").arg(i), "el dibujo anterior");
        Launch l;
        l.args = QStringList{"dibujar", "-j", "16", "-d", out, in};
        l.setUp = [limit] {
            const rlimit descriptors{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        };
        const LaunchRun r = Start(l);
        ASSERT_TRUE(r.finished && !r.crashed) << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        for (int i = 0; i < kCharts; ++i) {
            const QString output = out + QStringLiteral("/g%1.png").arg(i);
            const QString input = in + QStringLiteral("/g%1.csv").arg(i);
            const bool reported = err.contains(output + ":") || err.contains(input + ":");
            const QByteArray now = Read(output);
            if (reported) {
                EXPECT_EQ(now, "el dibujo anterior") << output.toStdString() << " reported failed, but replaced:\n"
                                                     << err.toStdString();
                ++failedOld;
            } else if (r.exit == 0 || now != "el dibujo anterior") {
                EXPECT_FALSE(QImage::fromData(now, "PNG").isNull()) << output.toStdString();
                ++written;
            }
        }
        EXPECT_EQ(Files(out).size(), static_cast<std::size_t>(kCharts)) << "a temporary was left";
    }
    std::printf("batch short of descriptors: %d charts reported failed with their old file, %d written\n", failedOld,
                written);
}

// A batch of charts all for one folder. Each chart's output is its name's
// PNG; `version` is in the title, so that two versions differ.
class BatchOutput : public RenderedOutput {
protected:
    static constexpr int kCharts = 24;
    void SetUp() override {
        RenderedOutput::SetUp();
        in_ = home_.filePath("lote");
        ASSERT_TRUE(QDir().mkpath(in_));
        for (int i = 0; i < kCharts; ++i) ASSERT_TRUE(QFile::copy(data_, Input(i)));
    }
    QString Input(int i) const { return in_ + QStringLiteral("/g%1.csv").arg(i, 2, 10, QLatin1Char('0')); }
    static QString Output(const QString& folder, int i) {
        return folder + QStringLiteral("/g%1.png").arg(i, 2, 10, QLatin1Char('0'));
    }
    static QStringList Args(const QString& folder, const QString& in, int version) {
        return {"dibujar", "-t", "Versión " + QString::number(version), "-s", "1000x800", "-j", "6", "-d", folder, in};
    }
    // A single run's bytes for `version`: what every chart of the batch is.
    QByteArray Expected(int version) {
        const QString out = home_.filePath("esperado.png");
        const ToolRun r = RunTool({"dibujar", "-t", "Versión " + QString::number(version), "-s", "1000x800", "-o", out, data_});
        EXPECT_EQ(r.exit, 0) << r.err.toStdString();
        return Read(out);
    }
    QString in_;
};

// Killed anywhere (start-up, drawing, the group's sync, the renames, the
// folder's sync), every output is one whole version; what a kill between
// naming a temporary and its rename leaves, the next batch removes once it
// is a minute old.
TEST_F(BatchOutput, KilledAtRandomMomentsEveryFileIsAWholeVersion) {
    const QByteArray v0 = Expected(0), v1 = Expected(1);
    ASSERT_NE(v0, v1);
    QTemporaryDir dir;
    for (int i = 0; i < kCharts; ++i) Write(Output(dir.path(), i), v0);
    // Kills fall anywhere within the time a whole run takes here.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool(Args(home_.filePath("medida"), in_, 0)).exit, 0);
    const int span = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before).count());
    std::mt19937 rng(20261225);
    int kills = 0, mixed = 0;
    std::size_t leftovers = 0;
    for (int run = 0; run < 30; ++run) {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(QStringLiteral(XELTGRAF_BIN), Args(dir.path(), in_, (run + 1) % 2));
        ASSERT_TRUE(p.waitForStarted());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, span)(rng)));
        if (const qint64 pid = p.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(120000));
        if (p.exitStatus() == QProcess::CrashExit) ++kills;
        int old = 0;
        for (int i = 0; i < kCharts; ++i) {
            const QByteArray now = Read(Output(dir.path(), i));
            ASSERT_TRUE(now == v0 || now == v1) << "after run " << run << ", " << Output(dir.path(), i).toStdString()
                                                << " is " << now.size() << " bytes of neither version";
            old += now == v0 ? 1 : 0;
        }
        if (old != 0 && old != kCharts) ++mixed;
        leftovers = std::max(leftovers, Files(dir.path()).size() - kCharts);
    }
    // Leftovers a minute old go with the next batch into the folder.
    for (const std::string& f : Files(dir.path())) {
        const QByteArray path = Bytes(dir.filePath(QString::fromStdString(f)));
        const timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    const ToolRun last = RunTool(Args(dir.path(), in_, 0));
    EXPECT_EQ(last.exit, 0) << last.err.toStdString();
    EXPECT_EQ(Files(dir.path()).size(), static_cast<std::size_t>(kCharts)) << "a leftover temporary stayed";
    std::printf("batch killed: %d of 30 runs killed, %d of them with old and new files side by side; every file whole; "
                "at most %zu temporaries left at once, none after the next batch\n",
                kills, mixed, leftovers);
}

// A disk that fills in the middle of a batch: every chart reported failed
// keeps its old file, every other one is its new picture, and nothing else
// is left in the folder.
TEST_F(BatchOutput, ADiskThatFillsLeavesEveryFailedChartItsOldFile) {
    REQUIRE_MOUNTS();
    const QByteArray picture = Expected(1);
    ASSERT_FALSE(picture.isEmpty());
    QTemporaryDir dir;
    // The old files and room for about half of the new pictures.
    const int pages = static_cast<int>((picture.size() + 4095) / 4096);
    Tmpfs fs(dir.path(), 4 * kCharts + 4 * pages * kCharts / 2);
    ASSERT_TRUE(fs.ok()) << fs.error();
    const QByteArray old = "el dibujo anterior";
    for (int i = 0; i < kCharts; ++i) Write(Output(dir.path(), i), old);
    const ToolRun r = RunTool(Args(dir.path(), in_, 1));
    ASSERT_TRUE(r.finished && !r.crashed) << r.err.toStdString();
    const QString err = QString::fromUtf8(r.err);
    int failed = 0, written = 0;
    for (int i = 0; i < kCharts; ++i) {
        const QString output = Output(dir.path(), i);
        const QByteArray now = Read(output);
        if (err.contains("no se puede escribir " + output + ": ")) {
            EXPECT_EQ(now, old) << output.toStdString() << " reported failed, but replaced";
            ++failed;
        } else {
            EXPECT_TRUE(now == picture) << output.toStdString() << " neither reported failed nor its new picture";
            ++written;
        }
    }
    EXPECT_GT(failed, 0) << "the disk did not fill: " << err.toStdString();
    EXPECT_GT(written, 0) << err.toStdString();
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(err.endsWith(QStringLiteral("xeltgraf: %1 de %2 gráficos escritos en %3 (%4 con errores)\n")
                                 .arg(written)
                                 .arg(kCharts)
                                 .arg(dir.path())
                                 .arg(failed)))
        << err.toStdString();
    EXPECT_EQ(Files(dir.path()).size(), static_cast<std::size_t>(kCharts)) << "a temporary was left";
}

// Out of memory anywhere in a run (reading, drawing, writing the SVG) is
// an error in Spanish with exit 2, never an abort, and the old file
// stays. The limits step through the whole range, from too little to
// start to enough for all; at least one must fail past the reading.
TEST_F(RenderedOutput, OutOfMemoryIsAnErrorAtEveryStage) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
    QByteArray rows;
    for (int i = 0; i < 200000; ++i) rows += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 997) + "\n";
    const QString data = home_.filePath("grande.csv");
    Write(data, rows);
    QTemporaryDir dir;
    const QString out = dir.filePath("grafico.svg");
    Write(out, "el dibujo anterior");
    int unstarted = 0, reading = 0, later = 0, succeeded = 0;
    for (rlim_t mib = 48; mib <= 512 && succeeded < 3; ++mib) {
        const rlim_t bytes = mib << 20;
        Launch l;
        l.args = QStringList{"dibujar", "-o", out, data};
        l.setUp = [bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        };
        const LaunchRun r = Start(l);
        ASSERT_TRUE(r.finished) << mib << " MiB";
        // Not the tool's yet: the loader that cannot map a library (127),
        // Qt that cannot load its platform plugin (it aborts by design).
        // Below the first limit the tool itself answered at, a crash without
        // a word of ours is the libraries' start: Qt Gui's static
        // initialisers throwing bad_alloc before main() (seen at 77 MiB),
        // fontconfig failing while it reads its configuration (78 MiB),
        // which the tool makes happen before it reads any data; and the
        // OpenMP runtime that Qt Core's hashing library loads, which exits
        // with its own message when its start-up allocation fails (77 MiB).
        const bool libraries = (r.crashed || r.err.contains("libgomp: Out of memory")) &&
                               reading + later + succeeded == 0 && !r.err.contains("xeltgraf");
        if (r.exit == 127 || (r.crashed && r.err.contains("no Qt platform plugin could be initialized")) || libraries) {
            ++unstarted;
            continue;
        }
        ASSERT_FALSE(r.crashed) << "killed by a signal at " << mib << " MiB:\n" << r.err.toStdString();
        if (r.exit == 0) {
            ++succeeded;
            Write(out, "el dibujo anterior");
            continue;
        }
        // Fontconfig reports its own failed allocations (and the warnings
        // that follow from them) on the standard error while Qt loads
        // fonts; those lines are not the tool's. When
        // it failed while reading its configuration, the fonts it left may
        // make the drawing fail otherwise (a text of no height): whatever
        // the tool then says, the old file must stay.
        const bool fontsFailed = r.err.contains("Fontconfig error");
        const QString err = QString::fromUtf8(r.err)
                                .remove(QRegularExpression("xeltgraf: aviso: [^\n]*\n"))
                                .remove(QRegularExpression("(?m)^Fontconfig (error|warning): [^\n]*\n"));
        if (!fontsFailed || err.contains("no hay memoria")) {
            EXPECT_EQ(r.exit, 2) << mib << " MiB: " << r.err.toStdString();
            EXPECT_TRUE(err.startsWith("xeltgraf: ") && err.contains("no hay memoria") && err.count('\n') == 1)
                << mib << " MiB: " << r.err.toStdString();
        } else {
            EXPECT_TRUE(err.startsWith("xeltgraf: ")) << mib << " MiB: " << r.err.toStdString();
        }
        (err.contains("no hay memoria para más columnas") ? reading : later) += 1;
        EXPECT_EQ(Read(out), "el dibujo anterior") << mib << " MiB";
        EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.svg"}) << mib << " MiB";
    }
    std::printf("out of memory: %d limits too low to start, %d failed reading, %d failed drawing or writing, "
                "%d succeeded\n",
                unstarted, reading, later, succeeded);
    EXPECT_GT(later, 0) << "no limit failed past the reading";
    EXPECT_GT(succeeded, 0);
}

// -o - streams a large SVG once the data is read, instead of holding the
// whole document: 290 MiB of SVG goes through a pipe under a 320 MiB
// address-space limit. A reader that stops early gets part of it, and the
// run says the picture is incomplete.
TEST_F(RenderedOutput, TheStandardOutputTakesALargeSvgAsItIsDrawn) {
    // A sanitizer's shadow memory does not fit under an address-space
    // limit: there the limit is left out, and the rest holds.
    const rlim_t limit = kSanitized ? RLIM_INFINITY : rlim_t{320} << 20;
    QByteArray rows;
    for (int i = 0; i < 1000000; ++i) rows += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 997) + "\n";
    const QString data = home_.filePath("millon.csv");
    Write(data, rows);
    QTemporaryDir dir;
    const QByteArray errFile = Bytes(dir.filePath("errores"));
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "the reader stops early" : "the reader takes it all");
        // A pipe of our own, whose reading end this test closes when it
        // has had enough, as `| head` would.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        QByteArrayList env;
        for (const QString& v : ToolEnvironment().toStringList()) env.push_back(v.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        QByteArrayList args = {XELTGRAF_BIN, "dibujar", "-f", "svg", "-o", "-", Bytes(data)};
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            const int err = ::open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            const rlimit space{limit, limit};
            ::setrlimit(RLIMIT_AS, &space);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        qint64 received = 0;
        QByteArray head;
        char buf[1 << 16];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) {
            if (head.size() < 64) head.append(buf, std::min<ssize_t>(n, 64));
            received += n;
            if (early && received >= 100000) break;
        }
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
        const QByteArray err = Read(QFile::decodeName(errFile));
        EXPECT_TRUE(head.startsWith("<?xml")) << head.toStdString();
        if (!early) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << err.toStdString();
            EXPECT_GT(received, qint64{250} << 20) << err.toStdString();
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_TRUE(err.endsWith("no se puede escribir la salida estándar: se cerró el otro extremo de la tubería "
                                     "(la salida estándar ha recibido ya parte del dibujo, que queda incompleto)\n"))
                << err.toStdString();
        }
    }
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

// The tool's runs under a memory limit must not write the font caches
// that every program reads: fontconfig that finds a folder's cache out of
// date (a font package installed since) scans the folder again, loads no
// font under the limit, and as root writes that empty cache, so that the
// machine has no DejaVu Sans until fc-cache runs. In this process's own
// mount namespace the caches are bind-mounted read-only; they are still
// read.
void ProtectFontCaches() {
    QStringList caches{QStringLiteral("/var/cache/fontconfig")};
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty())
        caches << QString::fromLocal8Bit(home) + QStringLiteral("/.cache/fontconfig");
    for (const QString& dir : caches) {
        const QByteArray path = QFile::encodeName(dir);
        struct stat info {};
        if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            std::fprintf(stderr, "could not make %s read-only: %s\n", path.constData(), std::strerror(errno));
    }
}

int main(int argc, char** argv) {
    // Before any thread exists: a mount namespace of our own, private, so
    // that nothing mounted here is seen outside or outlives the process.
    if (::unshare(CLONE_NEWNS) != 0) {
        g_noMountReason = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_noMountReason = std::string("making / private: ") + std::strerror(errno);
    } else {
        g_privateMounts = true;
        ProtectFontCaches();
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
