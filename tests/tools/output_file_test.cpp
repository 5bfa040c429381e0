// OutputFile, the streaming form of the output writer: a picture written in
// chunks becomes the file only at commit, whole, and a dropped or failed
// one leaves the target as it was with nothing beside it; the temporary is
// private while it is written; a folder swapped for a link while it is
// written does not move it; a commit that cannot have what it needs fails
// before the rename; a FIFO's reader is never left waiting.
//
// The cases with another user need root (the user is made with setpriv);
// they are skipped with the reason elsewhere.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// More than one chunk, so that the temporary is written before the end.
QByteArray Picture() {
    QByteArray out;
    for (int i = 0; out.size() < (3 << 20); ++i) out += "<line n=\"" + QByteArray::number(i) + "\"/>\n";
    return out;
}

TEST(OutputFileTest, ARegularFileBecomesTheNewBytesOnlyAtCommit) {
    struct Row {
        const char* what;
        bool exists;
        bool commit;
    };
    const QByteArray picture = Picture();
    for (const Row row : {Row{"replaced", true, true}, Row{"new", false, true}, Row{"dropped over an old file", true, false},
                          Row{"dropped, new", false, false}}) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("grafico.svg");
        if (row.exists) Write(path, "el dibujo anterior");
        {
            OutputFile out(path);
            for (qsizetype at = 0; at < picture.size(); at += 100000)
                ASSERT_EQ(out.write(picture.mid(at, 100000)), std::min<qsizetype>(100000, picture.size() - at));
            if (row.exists) {
                EXPECT_EQ(Read(path), "el dibujo anterior");
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
            if (row.commit) {
                QString why;
                ASSERT_TRUE(out.commit(why)) << why.toStdString();
            }
        }
        if (row.commit) {
            EXPECT_TRUE(Read(path) == picture);
        } else if (row.exists) {
            EXPECT_EQ(Read(path), "el dibujo anterior");
        }
        const std::set<std::string> expected =
            row.exists || row.commit ? std::set<std::string>{"grafico.svg"} : std::set<std::string>{};
        EXPECT_EQ(Files(dir.path()), expected);
    }
}

TEST(OutputFileTest, AFailureToOpenIsToldAtCommit) {
    QTemporaryDir dir;
    Write(dir.filePath("datos.csv"), "Enero,1\n");
    ASSERT_EQ(::symlink("nada/grafico.svg", QFile::encodeName(dir.filePath("roto.svg")).constData()), 0);
    ASSERT_EQ(::symlink("bucle.svg", QFile::encodeName(dir.filePath("bucle.svg")).constData()), 0);
    ASSERT_EQ(::symlink("\x1b[2Jfalta", QFile::encodeName(dir.filePath("trampa.svg")).constData()), 0);
    const struct {
        const char* what;
        QString path;
        const char* message;
    } rows[] = {
        {"missing folder", dir.filePath("no/grafico.svg"), "la carpeta no existe"},
        {"a folder", dir.path(), "es una carpeta"},
        {"a folder by its slash", dir.path() + "/", "es una carpeta"},
        {"a file named as a folder", dir.filePath("datos.csv/"), "una parte de la ruta no es una carpeta"},
        // As cp: a link that names nothing is not written through, and no
        // file is made where it points.
        {"a dangling link", dir.filePath("roto.svg"),
         "es un enlace simbólico a «nada/grafico.svg», que no existe: no se escribe a través de él"},
        {"a link to itself", dir.filePath("bucle.svg"), "demasiados niveles de enlaces simbólicos"},
        // Someone else's link: its text reaches no terminal as it is.
        {"a dangling link with an escape sequence", dir.filePath("trampa.svg"),
         "es un enlace simbólico a «\\x1b[2Jfalta», que no existe: no se escribe a través de él"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OutputFile out(row.path);
        EXPECT_EQ(out.write("<svg/>"), -1);
        EXPECT_EQ(out.write("more"), -1);
        QString why;
        EXPECT_FALSE(out.commit(why));
        EXPECT_EQ(why.toStdString(), row.message);
    }
    EXPECT_EQ(Files(dir.path()), (std::set<std::string>{"bucle.svg", "datos.csv", "roto.svg", "trampa.svg"}));
}

// A reader at the other end of a pipe sees nothing of a picture before it
// is whole: a drawing that then fails has sent it nothing.
TEST(OutputFileTest, APipeGetsThePictureOnlyAtCommit) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("tubo"));
    if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char buf[64];
    {
        OutputFile dropped(QFile::decodeName(fifo));
        ASSERT_EQ(dropped.write("parte"), 5);
    }
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    OutputFile out(QFile::decodeName(fifo));
    ASSERT_EQ(out.write("<svg/>"), 6);
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    QString why;
    ASSERT_TRUE(out.commit(why)) << why.toStdString();
    ASSERT_EQ(::read(reader, buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "<svg/>");
    ::close(reader);
}

// Once told that the rest may go out as it comes, a pipe gets the picture
// in chunks before the commit, and says it has part of one.
TEST(OutputFileTest, APipeTakesThePictureAsItComesOnceAllowed) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("tubo"));
    if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A pipe holds 64 KiB: one of a MiB, the largest a user may ask for by
    // default, so that a chunk fits unread.
    (void)::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
    if (::fcntl(reader, F_GETPIPE_SZ) < (1 << 20)) GTEST_SKIP() << "no pipe of a MiB here";
    OutputFile out(QFile::decodeName(fifo));
    const QByteArray chunk((1 << 20) - 1, 'x');  // a byte short of a chunk
    ASSERT_EQ(out.write(chunk), chunk.size());
    char buf[64];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "sent before it was allowed";
    EXPECT_FALSE(out.sentPart());
    out.streamFromHere();
    ASSERT_EQ(out.write("y"), 1);
    EXPECT_TRUE(out.sentPart());
    QByteArray received;
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) received.append(buf, n);
    EXPECT_EQ(received.size(), chunk.size() + 1);
    QString why;
    ASSERT_TRUE(out.commit(why)) << why.toStdString();
    ::close(reader);
}

// ---- The temporary, the folder and the owner ----

// Both kinds of temporary: unnamed (O_TMPFILE) where the file system has
// them, and the named one made where it has not.
struct TemporaryKind {
    const char* name;
    bool named;
};
constexpr TemporaryKind kKinds[] = {{"unnamed temporary", false}, {"named temporary", true}};

class NamedTemporaries {
public:
    explicit NamedTemporaries(bool on) { detail::ForceNamedTemporaries(on); }
    ~NamedTemporaries() { detail::ForceNamedTemporaries(false); }
};

class BeforeReplace {
public:
    explicit BeforeReplace(std::function<void()> hook) { detail::SetBeforeReplaceHook(std::move(hook)); }
    ~BeforeReplace() { detail::SetBeforeReplaceHook({}); }
};

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct stat StatOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The temporary this process has open in `dir`, named or not, by its
// descriptor's link in /proc.
QString OpenTemporary(const QString& dir) {
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        if (target.startsWith(dir + "/#") || target.startsWith(dir + "/.grafico.svg."))
            return QStringLiteral("/proc/self/fd/") + fd;
    }
    return {};
}

// Another user's file must not be readable by anyone else while its new
// picture is being written: the temporary is 0600 until it is whole, and
// only then gets the old file's mode (or a new file's).
TEST(OutputFileTest, TheTemporaryIsPrivateUntilItIsWhole) {
    struct Row {
        const char* what;
        int old;  // the old file's mode, or -1 for none
        mode_t expected;
    };
    const QByteArray picture = Picture();
    for (const TemporaryKind kind : kKinds) {
        for (const Row row : {Row{"0644 file", 0644, 0644}, Row{"0600 file", 0600, 0600},
                              Row{"set-user-ID bit dropped", 04755, 0755}, Row{"new file", -1, 0666 & ~022}}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + row.what);
            NamedTemporaries forced(kind.named);
            QTemporaryDir dir;
            const QString path = dir.filePath("grafico.svg");
            if (row.old >= 0) {
                Write(path, "antes");
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(row.old)), 0);
            }
            const mode_t mask = ::umask(022);
            OutputFile out(path);
            ASSERT_EQ(out.write(picture), picture.size());
            const QString temporary = OpenTemporary(dir.path());
            ASSERT_FALSE(temporary.isEmpty()) << "no temporary open in the folder";
            struct stat during {};
            ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &during), 0);
            EXPECT_EQ(during.st_mode & 07777, 0600u);
            QString why;
            ASSERT_TRUE(out.commit(why)) << why.toStdString();
            ::umask(mask);
            EXPECT_EQ(ModeOf(path), row.expected);
            EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.svg"});
        }
    }
}

bool IsRoot() { return ::geteuid() == 0; }

// The other user of these tests: nobody, whose numbers Debian fixes.
constexpr uid_t kOther = 65534;
constexpr gid_t kOtherGroup = 65534;

// Runs `command` with sh as the other user.
int AsOther(const QString& command) {
    return QProcess::execute(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "sh",
                                                         "-c", command});
}

#define REQUIRE_ROOT_AND_SETPRIV()                                                                  \
    do {                                                                                            \
        if (!IsRoot()) GTEST_SKIP() << "another user's folders need root to be made";              \
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())                    \
            GTEST_SKIP() << "setpriv (util-linux) is not installed";                                \
    } while (false)

// The attack as it was met: root writes to home/salida.svg, a link of
// another user's to their att/x.sh; while the picture is written they
// rename att away and put a link to a folder of root's in its place. The
// picture must land in the folder it was resolved to (now att.old), never
// in root's, and must not become theirs.
TEST(OutputFileTest, AFolderSwappedWhileWritingDoesNotMoveThePicture) {
    REQUIRE_ROOT_AND_SETPRIV();
    const QByteArray picture = Picture();
    for (const TemporaryKind kind : kKinds) {
        SCOPED_TRACE(kind.name);
        NamedTemporaries forced(kind.named);
        QTemporaryDir top;
        ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        const QString home = top.filePath("home"), rootDir = top.filePath("ROOTDIR");
        ASSERT_TRUE(QDir().mkpath(home + "/att"));
        ASSERT_TRUE(QDir().mkpath(rootDir));
        Write(home + "/att/x.sh", "#!/bin/sh\n");
        for (const QString& p : {home, home + "/att", home + "/att/x.sh"})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), kOther, kOtherGroup), 0);
        ASSERT_EQ(AsOther("ln -s att/x.sh '" + home + "/salida.svg'"), 0);

        bool swapped = false;
        BeforeReplace hook([&] {
            swapped = AsOther("cd '" + home + "' && mv att att.old && ln -s '" + rootDir + "' att") == 0;
        });
        OutputFile out(home + "/salida.svg");
        ASSERT_EQ(out.write(picture), picture.size());
        QString why;
        ASSERT_TRUE(out.commit(why)) << why.toStdString();
        ASSERT_TRUE(swapped) << "the other user could not swap the folder";

        EXPECT_TRUE(QDir(rootDir).isEmpty()) << "the picture went through the swapped link";
        EXPECT_TRUE(Read(home + "/att.old/x.sh") == picture);
        // Reached through their link: root's file now, not theirs.
        EXPECT_EQ(StatOf(home + "/att.old/x.sh").st_uid, 0u);
        EXPECT_EQ(Files(home + "/att.old"), std::set<std::string>{"x.sh"});
    }
}

// Root replacing another user's file keeps it theirs, as writing into it
// would, unless a link of someone else's chose the file: then the new
// file is root's, with the old mode.
TEST(OutputFileTest, TheOwnerIsKeptOnlyWhereNoOtherUsersLinkLedThere) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Row {
        const char* what;
        const char* linkOwner;  // "" for no link, "root" or "other"
        uid_t owner;            // of the new file
    };
    for (const Row row : {Row{"the file itself", "", kOther}, Row{"through root's link", "root", kOther},
                          Row{"through the other user's link", "other", 0}}) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("suyo.svg"), link = dir.filePath("enlace.svg");
        Write(file, "antes");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOther, kOtherGroup), 0);
        const std::string linked = row.linkOwner;
        if (!linked.empty()) {
            ASSERT_EQ(::symlink("suyo.svg", QFile::encodeName(link).constData()), 0);
            if (linked == "other") {
                ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOther, kOtherGroup), 0);
            }
        }
        QString why;
        ASSERT_TRUE(WriteOutputFile(linked.empty() ? file : link, "nuevo", why)) << why.toStdString();
        EXPECT_EQ(Read(file), "nuevo");
        EXPECT_EQ(StatOf(file).st_uid, row.owner);
        EXPECT_EQ(StatOf(file).st_gid, row.owner == 0 ? 0u : kOtherGroup);
        EXPECT_EQ(ModeOf(file), 0640u);
    }
}

// A link in a shared folder (sticky and writable by all, as /tmp) is
// followed only where the kernel's own rule would follow it: it is the
// caller's, or the folder's owner's. Another user's link there is their
// trap for root's output, aimed at a file of root's, which stays whole.
TEST(OutputFileTest, AnotherUsersLinkInASharedFolderIsNotWrittenThrough) {
    REQUIRE_ROOT_AND_SETPRIV();
    struct Row {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool throughFolder;  // the link names a folder on the way, not the file
        bool written;
    };
    const Row rows[] = {
        {"the other user's link in a shared folder", 01777, 0, kOther, false, false},
        {"the other user's link to a folder on the way", 01777, 0, kOther, true, false},
        {"root's own link in a shared folder", 01777, 0, 0, false, true},
        {"the link of the shared folder's owner", 01777, kOther, kOther, false, true},
        {"the other user's link in a folder that is not shared", 0755, kOther, kOther, false, true},
        {"sticky but writable only by its owner", 01755, 0, kOther, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir top;
        ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        const QString shared = top.filePath("compartida"), mine = top.filePath("de_root");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_TRUE(QDir().mkpath(mine));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), row.folderOwner, row.folderOwner ? kOtherGroup : 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), row.folderMode), 0);
        const QString victim = mine + "/passwd";
        Write(victim, "root:x:0:0\n");
        const QString link = shared + (row.throughFolder ? "/carpeta" : "/salida.svg");
        const QByteArray to = QFile::encodeName(row.throughFolder ? mine : victim);
        ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), row.linkOwner, row.linkOwner ? kOtherGroup : 0), 0);
        const QString output = row.throughFolder ? link + "/passwd" : link;
        QString why;
        const bool ok = WriteOutputFile(output, "nuevo", why);
        EXPECT_EQ(ok, row.written) << why.toStdString();
        if (row.written) {
            EXPECT_TRUE(Read(victim) == "nuevo");
        } else {
            EXPECT_TRUE(Read(victim) == "root:x:0:0\n") << "root's file was replaced through the link";
            EXPECT_TRUE(why.contains("enlace simbólico de otro usuario")) << why.toStdString();
            EXPECT_EQ(Files(mine), std::set<std::string>{"passwd"});
        }
    }
}

// Every resource the commit needs is taken before the rename: a commit
// that cannot open one more descriptor fails with the old file in place.
// Run in a child, whose descriptor limit is then set so that no new one
// can be had.
TEST(OutputFileTest, ACommitThatFailsLeavesTheOldFile) {
    // Under the size that starts the writer's threads: a thread that first
    // runs after the limit is set meets UndefinedBehaviorSanitizer's type
    // check, which needs a descriptor of its own, and the commit is the
    // same either way.
    const QByteArray picture = Picture().left(512 << 10);
    for (const TemporaryKind kind : kKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("grafico.svg");
        Write(path, "el dibujo anterior");
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            detail::ForceNamedTemporaries(kind.named);
            bool ok = false;
            QByteArray why;
            {
                OutputFile out(path);
                if (out.write(picture) == picture.size()) {
                    // Below the numbers already open, which stay usable: a
                    // descriptor closed in the commit cannot be had again,
                    // as when another thread takes it first.
                    const rlimit limit{3, 3};
                    ::setrlimit(RLIMIT_NOFILE, &limit);
                    QString message;
                    ok = out.commit(message);
                    why = message.toUtf8();
                }
            }
            (void)::write(report[1], why.constData(), static_cast<std::size_t>(why.size()));
            ::_exit(ok ? 0 : 1);
        }
        ::close(report[1]);
        QByteArray why;
        char buf[512];
        for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) why.append(buf, n);
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the commit succeeded without a descriptor to spare";
        EXPECT_TRUE(why.contains("hay demasiados archivos abiertos")) << why.toStdString();
        EXPECT_TRUE(Read(path) == "el dibujo anterior") << "a failure reported with the file replaced";
        EXPECT_EQ(Files(dir.path()), std::set<std::string>{"grafico.svg"});
    }
}

// A reader opened at a FIFO for a picture that never comes (the drawing
// failed before its first byte, or after a few) is let go: it sees the
// writer come and go (POLLHUP) and an empty stream. With no reader the
// drop is immediate.
TEST(OutputFileTest, AFifoWithoutItsPictureLetsItsReaderGo) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("tubo"));
    if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
    for (const char* before : {"", "parte"}) {
        SCOPED_TRACE(*before ? "after some bytes" : "before any byte");
        // Opened without waiting, so that the reader is there before the
        // writer comes: a writer that never comes leaves no POLLHUP.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        {
            OutputFile dropped(QFile::decodeName(fifo));
            if (*before) {
                ASSERT_EQ(dropped.write(before), 5);
            }
        }
        pollfd p{reader, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the reader was left waiting";
        EXPECT_TRUE(p.revents & POLLHUP);
        char buf[16];
        EXPECT_EQ(::read(reader, buf, sizeof buf), 0);
        ::close(reader);
    }
    { OutputFile noReader(QFile::decodeName(fifo)); }
}

}  // namespace
}  // namespace xelt::tools::test
