// The output writer of `xeltgraf dibujar`, on POSIX calls so that every
// failure is seen with its errno:
//
//   ErrnoText         our Spanish table of errno values
//   WriteAll          the write loop (EINTR, short writes)
//   Descriptors       0-2 kept open; the umask read once
//   Target            the path resolved once, to a folder handle and a name
//   InPlace           FIFOs, devices, the standard output: written in order
//   Temporary         regular and new files: temporary, fsync, rename; a
//                     large one written and synced by a ChunkWriter
//   OutputFile        which of the two a target takes, fed in chunks
//   FinishedOutput    a commit's later steps, apart: sync, rename
//   FolderSync        one folder synced for many renames
//   FileSystemSync    one file system synced for many files
//   Leftovers         named temporaries of a killed run, removed
//   WriteOutputFile   one whole buffer through an OutputFile
#include "tools/io/output_file.h"
#include "tools/io/message_text.h"

#include "tools/io/chunk_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace xelt::tools {

QString ErrnoText(int error) {
    struct Row {
        int error;
        const char* text;
    };
    static const Row rows[] = {
        {ENOSPC, "no queda espacio en el dispositivo"},
        {EDQUOT, "se ha superado la cuota de disco"},
        {EFBIG, "el archivo es demasiado grande (supera el límite de tamaño de archivo)"},
        {EACCES, "permiso denegado"},
        {EPERM, "operación no permitida"},
        {EROFS, "el sistema de archivos es de solo lectura"},
        {EISDIR, "es una carpeta"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {ENOENT, "no existe el archivo o la carpeta"},
        {EIO, "error de entrada/salida del dispositivo"},
        {EPIPE, "se cerró el otro extremo de la tubería"},
        {ENAMETOOLONG, "el nombre es demasiado largo"},
        {ELOOP, "demasiados niveles de enlaces simbólicos"},
        {ENXIO, "el dispositivo no existe o no hay quien lea en el otro extremo"},
        {ENODEV, "el dispositivo no existe"},
        {ETXTBSY, "el archivo es un programa en ejecución"},
        {EBUSY, "el dispositivo o recurso está ocupado"},
        {EMFILE, "hay demasiados archivos abiertos"},
        {ENFILE, "hay demasiados archivos abiertos en el sistema"},
        {ENOMEM, "no hay memoria suficiente"},
        {EBADF, "el descriptor de archivo no es válido (¿salida cerrada?)"},
        {EINVAL, "argumento no válido"},
        {EAGAIN, "recurso no disponible temporalmente"},
        {EEXIST, "el archivo ya existe"},
        {EXDEV, "enlace entre sistemas de archivos distintos"},
        {ENOTSUP, "operación no admitida"},
    };
    for (const Row& r : rows)
        if (r.error == error) return QString::fromUtf8(r.text);
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

std::atomic<bool> g_namedTemporaries{false};
std::function<void()> g_beforeReplace;
std::function<int(detail::CommitStep, const QByteArray&)> g_stepHook;

// The errno a test makes a step fail with; 0 to go on.
int StepFault(detail::CommitStep step, const QByteArray& name) { return g_stepHook ? g_stepHook(step, name) : 0; }

// Writing to a closed pipe is an error to report, not a signal to die of.
struct IgnoreSigpipe {
    struct sigaction old {};
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &old);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old, nullptr); }
};

bool WriteAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {  // no progress and no reason: treat as a full device
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A close that loses the error of a delayed write (NFS) is a failure too.
bool Close(int fd) {
    if (::close(fd) != 0 && errno != EINTR) return false;
    return true;
}

// Closes without touching errno, for the paths that report another error.
void Drop(int& fd) {
    if (fd < 0) return;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fd = -1;
}

bool Fail(QString& message, const char* what = nullptr) {
    const QString reason = ErrnoText(errno);
    message = what ? QString::fromUtf8(what) + QStringLiteral(": ") + reason : reason;
    return false;
}

// Whether `path` reaches its file through a /proc/<pid>/fd/N or /dev/fd/N
// link: the name of an open descriptor, which must be written through and
// never renamed over (its links name no real path to resolve).
bool ThroughDescriptorLink(const QByteArray& path) {
    QByteArray hop = path;
    for (int i = 0; i < 40; ++i) {
        if (hop.startsWith("/dev/fd/") || (hop.startsWith("/proc/") && hop.contains("/fd/"))) return true;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(hop.constData(), target, sizeof target - 1);
        if (n < 0) return false;
        QByteArray next(target, n);
        if (!next.startsWith('/')) {
            const qsizetype slash = hop.lastIndexOf('/');
            next = (slash < 0 ? QByteArray() : hop.left(slash + 1)) + next;
        }
        hop = next;
    }
    return false;
}

// A path from the file system (a link's contents, a folder reached
// through one) as a message shows it: someone else may have chosen it, so
// control characters are shown as \xNN and never reach the terminal, and
// a long one is cut.
QString Printable(const QByteArray& path) {
    constexpr qsizetype kShown = 200;
    const QString raw = QFile::decodeName(path);
    QString text;
    for (const QChar c : raw) {
        if (text.size() >= kShown) return text + QStringLiteral("…");
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QByteArray RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(8, 'x');
    for (char& c : out) c = kChars[rng() % (sizeof kChars - 1)];
    return out;
}

// ---- Descriptors ----

bool g_closed[3] = {false, false, false};

// The umask, which a new file's mode honours. Read from /proc where it can
// be, since umask() itself sets it and a thread creating a file meanwhile
// would get the wrong one.
mode_t CreationMask() {
    static const mode_t mask = [] {
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status))
                found = std::sscanf(line, "Umask: %o", &value) == 1;
            std::fclose(status);
            if (found) return static_cast<mode_t>(value);
        }
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

}  // namespace

void OpenStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        g_closed[fd] = true;
        // The lowest free number: this one, since the lower ones are open.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    (void)CreationMask();  // read while there is one thread
}

bool StandardDescriptorWasClosed(int fd) { return fd >= 0 && fd < 3 && g_closed[fd]; }

namespace detail {

void ForceNamedTemporaries(bool on) { g_namedTemporaries = on; }
void SetBeforeReplaceHook(std::function<void()> hook) { g_beforeReplace = std::move(hook); }
void SetStepHook(std::function<int(CommitStep, const QByteArray&)> hook) { g_stepHook = std::move(hook); }

}  // namespace detail

// ---- Target ----

// Where a path leads, found once by walking it a name at a time, each
// folder opened from the one before: what is written later can only go
// where this walk found, whatever is renamed or linked meanwhile.
struct OutputFile::Target {
    enum class Kind { New, Regular, Special, Folder, Dangling };
    Kind kind = Kind::New;
    int dir = -1;             // handle (O_PATH) of the folder that holds `name`
    QByteArray name;          // the final name in it
    QByteArray folder;        // that folder as a path, for messages
    QByteArray pointsTo;      // what the last link followed names
    struct stat info {};      // Regular, Special
    bool foreignLink = false;  // a link on the way belongs to another user
    QByteArray trap;           // another user's link in a shared folder, not followed

    // Walks `path`; false with errno set where it cannot be walked (a
    // folder on the way missing or unreadable, a loop of links). A
    // relative path starts at `base` when it is given. With `hold`, a
    // folder reached is kept in `dir` (and `folder` names it).
    bool Resolve(const QByteArray& path, const OutputFolder* base = nullptr, bool hold = false);

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() { Drop(dir); }
};

namespace {

QByteArray Shown(bool absolute, const QByteArrayList& where) {
    if (absolute) return "/" + where.join('/');
    return where.isEmpty() ? QByteArray(".") : where.join('/');
}

}  // namespace

bool OutputFile::Target::Resolve(const QByteArray& path, const OutputFolder* base, bool hold) {
    Target& t = *this;
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    std::deque<QByteArray> rest;
    const auto push = [&rest](const QByteArray& p) {
        const QByteArrayList parts = p.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->isEmpty()) rest.push_front(*it);
    };
    bool absolute = path.startsWith('/');
    const bool fromBase = base && !absolute;
    int cur = fromBase ? ::openat(base->handle(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                       : ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cur < 0) return false;
    const auto fail = [&cur](int error) {
        Drop(cur);
        errno = error;
        return false;
    };
    QByteArrayList where;            // the folder reached, as a path
    if (fromBase) {
        absolute = base->absolute();
        for (const QByteArray& part : base->shown().split('/'))
            if (!part.isEmpty() && part != ".") where.append(part);
    }
    bool wantFolder = path.endsWith('/');
    bool throughFinalLink = false;  // the name given was a link, followed
    int links = 0;
    push(path);
    while (!rest.empty()) {
        const QByteArray c = std::move(rest.front());
        rest.pop_front();
        const bool last = rest.empty();
        struct stat st {};
        if (::fstatat(cur, c.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && throughFinalLink) {
                t.kind = Kind::Dangling;
                Drop(cur);
                return true;
            }
            if (errno == ENOENT && last && !wantFolder) {
                t.kind = Kind::New;
                t.dir = cur;
                t.name = c;
                t.folder = Shown(absolute, where);
                return true;
            }
            return fail(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40) return fail(ELOOP);
            QByteArray to(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(cur, c.constData(), to.data(), to.size());
            if (n < 0) return fail(errno);
            to.truncate(n);
            // Root trusts its own links and those of nobody else but root.
            if (st.st_uid != 0 && st.st_uid != ::geteuid()) t.foreignLink = true;
            // The links are followed here, not by the kernel, so its rule
            // for shared folders (sticky and writable by all, as /tmp) is
            // kept here: a link there is followed only when it is the
            // caller's or the folder owner's.
            struct stat folder {};
            if (::fstat(cur, &folder) != 0) return fail(errno);
            if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && st.st_uid != ::geteuid() &&
                st.st_uid != folder.st_uid) {
                QByteArrayList shown = where;
                shown.append(c);
                t.trap = Shown(absolute, shown);
                return fail(EACCES);
            }
            if (last) {
                throughFinalLink = true;
                t.pointsTo = to;
                wantFolder = wantFolder || to.endsWith('/');
            }
            if (to.startsWith('/')) {
                const int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (top < 0) return fail(errno);
                ::close(cur);
                cur = top;
                absolute = true;
                where.clear();
            }
            push(to);
            continue;
        }
        if (last) {
            t.folder = Shown(absolute, where);
            if (S_ISDIR(st.st_mode)) {
                t.kind = Kind::Folder;
                if (hold) {
                    t.dir = ::openat(cur, c.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (t.dir < 0) return fail(errno);
                    if (c != ".") where.append(c);
                    t.folder = Shown(absolute, where);
                }
                Drop(cur);
                return true;
            }
            if (wantFolder) return fail(ENOTDIR);
            t.kind = S_ISREG(st.st_mode) ? Kind::Regular : Kind::Special;
            t.dir = cur;
            t.name = c;
            t.info = st;
            return true;
        }
        if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
        const int next = ::openat(cur, c.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return fail(errno);
        ::close(cur);
        cur = next;
        if (c == "..") {
            if (!where.isEmpty() && where.last() != "..")
                where.removeLast();
            else if (!absolute)
                where.append(c);
        } else if (c != ".") {
            where.append(c);
        }
    }
    // Nothing left to name: "/", or a link to it.
    t.kind = Kind::Folder;
    if (hold) {
        t.dir = cur;
        t.folder = Shown(absolute, where);
        return true;
    }
    Drop(cur);
    return true;
}

// Why a path through another user's link in a shared folder is refused.
QString TrapMessage(const QByteArray& link) {
    return QStringLiteral("«%1» es un enlace simbólico de otro usuario en una carpeta compartida: no se escribe a "
                          "través de él; escriba en otra carpeta o quite el enlace")
        .arg(Printable(link));
}

// ---- OutputFolder ----

std::shared_ptr<const OutputFolder> OutputFolder::Open(const QString& path, QString& why) {
    OutputFile::Target t;
    if (!t.Resolve(QFile::encodeName(path), nullptr, true)) {
        if (!t.trap.isEmpty())
            why = TrapMessage(t.trap);
        else why = errno == ENOENT ? QStringLiteral("la carpeta no existe") : ErrnoText(errno);
        return nullptr;
    }
    if (t.kind != OutputFile::Target::Kind::Folder || t.dir < 0) {
        why = QStringLiteral("no es una carpeta");
        return nullptr;
    }
    std::shared_ptr<OutputFolder> folder(new OutputFolder);
    folder->fd_ = std::exchange(t.dir, -1);
    folder->shown_ = t.folder;
    folder->absolute_ = t.folder.startsWith('/');
    return folder;
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0) ::close(fd_);
}

// ---- InPlace ----

// A special file or the standard output, written into in order: opened at
// its first byte, never created, never replaced.
struct OutputFile::InPlace {
    QByteArray path;        // empty for the standard output
    bool descriptor = false;  // `path` names an open descriptor (/dev/fd/N)
    bool truncate = false;    // of a regular file behind such a name
    int dir = -1;           // else the folder's handle (the Target's)
    QByteArray name;
    int fd = -1;
    bool sync = false;  // a regular file or a block device

    bool Open(QString& message) {
        if (fd >= 0) return true;
        if (path.isEmpty()) {
            fd = STDOUT_FILENO;
        } else {
            // No O_CREAT: it exists, and must stay what it is. A file behind
            // a descriptor's name is written from its start, as a shell's
            // redirection would.
            do {
                fd = descriptor ? ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0))
                                : ::openat(dir, name.constData(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) return Fail(message);
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) return Fail(message);
        sync = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
        return true;
    }

    bool Write(const QByteArray& bytes, QString& message) {
        IgnoreSigpipe quiet;
        if (!WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))) return Fail(message);
        return true;
    }

    bool Finish(QString& message) {
        // A pipe or a terminal has nothing to sync (EINVAL); a file does.
        if (sync && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
            return Fail(message, "no se puede llevar al disco");
        if (fd == STDOUT_FILENO) return true;
        const int closing = fd;
        fd = -1;
        return Close(closing) || Fail(message);
    }

    ~InPlace() {
        if (fd != STDOUT_FILENO) Drop(fd);
    }
};

// ---- Temporary ----

namespace {

constexpr const char* kFolderNotSynced = "el archivo se ha reemplazado, pero no se puede llevar la carpeta al disco";

// False with errno; a file system that cannot sync a folder (EINVAL)
// commits its renames itself.
bool SyncFolderHandle(int handle, const QByteArray& folderName) {
    if (const int fault = StepFault(detail::CommitStep::SyncFolder, folderName)) {
        errno = fault;
        return false;
    }
    return ::fsync(handle) == 0 || errno == EINVAL;
}

}  // namespace


// The temporary that replaces a regular or new file once complete, made in
// the Target's folder and only ever reached through its handle.
struct OutputFile::Temporary {
    int dir = -1;  // the Target's, which outlives this
    QByteArray name, folder;
    QByteArray temp;  // its name; empty while unnamed (O_TMPFILE)
    int fd = -1;
    mode_t mode = 0;
    bool keepOwner = false;
    uid_t uid = 0;
    gid_t gid = 0;
    int syncFd = -1;  // the folder, opened for its fsync before the rename

    // Private (0600) until sealed: another user must not read the picture
    // of a file that is not theirs to read while it is being written.
    bool Create(const Target& t, QString& message) {
        dir = t.dir;
        name = t.name;
        folder = t.folder;
        const bool old = t.kind == Target::Kind::Regular;
        if (old) {
            // As cp and sort -o: a file the caller may not write is not
            // replaced (root may, as it may write into it).
            if (::faccessat(dir, name.constData(), W_OK, AT_EACCESS) != 0 &&
                (errno == EACCES || errno == EPERM || errno == EROFS))
                return Fail(message);
            // The bits that would make a picture a program are not kept.
            mode = t.info.st_mode & 0777;
            // Its owner only where no one else chose, through a link, which
            // file this is (see RELIABILITY.md).
            keepOwner = !t.foreignLink;
            uid = t.info.st_uid;
            gid = t.info.st_gid;
        } else {
            mode = 0666 & ~CreationMask();
        }
        const auto cannotCreate = [&] {
            if (errno == EACCES)
                message = QStringLiteral("permiso denegado en la carpeta «%1»").arg(Printable(folder));
            else if (errno == ENOENT)
                message = QStringLiteral("la carpeta no existe");
            else
                Fail(message);
            return false;
        };
        // Unnamed until complete where the file system allows it, so that a
        // killed run leaves nothing behind; otherwise a named one, made with
        // O_EXCL so that no other file is ever taken for it. Naming the
        // unnamed file at the end goes through /proc.
        if (!g_namedTemporaries && ::access("/proc/self/fd", X_OK) == 0) {
            fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS ||
                           errno == ENOSPC || errno == EDQUOT || errno == EMFILE || errno == ENFILE))
                return cannotCreate();
        }
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temp = "." + name + "." + RandomSuffix();
            fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST && errno != EINTR) {
                temp.clear();
                return cannotCreate();
            }
        }
        if (fd < 0) {
            temp.clear();
            return Fail(message);
        }
        // Held until the rename: what tells a live writer's named
        // temporary from one a killed run left (RemoveLeftoverTemporaries).
        // A file system without locks leaves the leftovers alone.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        return true;
    }

    // Writes a chunk and leaves `chunk` empty. A chunk that is not the last
    // goes to the writer threads, started at the first such chunk (a small
    // output never starts them); the last is written, or waited for, here.
    bool Put(QByteArray& chunk, bool last, QString& message) {
        if (!last && !writer) {
            try {
                // A file system that cannot sync (EINVAL) is left for the
                // final fsync to judge, as it was before these syncs.
                writer = std::make_unique<ChunkWriter>([this](const char* p, std::size_t n) { return Write(p, n); },
                                                       [this] { return ::fdatasync(fd) == 0 || errno == EINVAL; });
            } catch (const std::system_error&) {
                // No thread to be had: written here, as slowly as before.
            } catch (const std::bad_alloc&) {
            }
        }
        bool ok = true;
        if (writer) {
            ok = writer->Hand(chunk) && (!last || writer->Wait());
        } else {
            ok = Write(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            chunk.resize(0);
        }
        return ok || Abandon(message, nullptr);
    }

    // False with errno set. On the writer thread once there is one.
    bool Write(const char* data, std::size_t size) {
        if (!WriteAll(fd, data, size)) return false;
        // A large output is handed to the disk as it grows, so that the
        // syncs wait for little more than the device's own cache. A failure
        // here shows again, and is reported, at the next sync.
        written += static_cast<off_t>(size);
        if (written - handed >= kHandOver) {
            (void)::sync_file_range(fd, handed, written - handed, SYNC_FILE_RANGE_WRITE);
            handed = written;
        }
        return true;
    }
    static constexpr off_t kHandOver = off_t{8} << 20;
    off_t written = 0, handed = 0;
    std::unique_ptr<ChunkWriter> writer;

    // The commit, in steps that a caller may drive apart (a batch syncs
    // many temporaries side by side, renames each, then syncs the folder
    // once): Seal, SyncData, Replace, SyncFolder. Every resource the
    // rename needs is taken before it, so that a failure reported before
    // SyncFolder always leaves the old file in place.

    // Given its final mode and owner; the writer threads are gone.
    bool Seal(QString& message) {
        writer.reset();  // idle since Put waited for it
        // Only root may give a file away, so a failure is no error; the
        // group alone may still be ours to give.
        if (keepOwner && ::fchown(fd, uid, gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), gid);
        if (::fchmod(fd, mode) != 0) return Abandon(message, nullptr);
        return true;
    }

    // Bytes, mode and owner on the disk. fsync, not fdatasync: the mode
    // is metadata that a data sync may leave behind. After a sync of the
    // whole file system only this file's write errors are left to read:
    // sync_file_range waiting for its pages reports them to this
    // descriptor, opened before any was written, on every kernel.
    bool SyncData(QString& message, bool synced) {
        if (fd < 0) {
            errno = EBADF;
            return Fail(message);
        }
        constexpr unsigned kWait =
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
        if (const int fault = StepFault(detail::CommitStep::SyncData, name)) errno = fault;
        else if (synced ? ::sync_file_range(fd, 0, 0, kWait) == 0 : ::fsync(fd) == 0) return true;
        return Abandon(message, "no se puede llevar al disco");
    }

    // Named, closed and renamed over the target. With `ownFolderSync` the
    // folder's handle for SyncFolder is taken first; else the caller holds
    // one (FolderSync).
    bool Replace(QString& message, bool ownFolderSync) {
        if (fd < 0) {
            errno = EBADF;
            return Fail(message);
        }
        // The folder's handle for its sync, before anything is renamed. A
        // folder we may write but not read cannot be opened for it: its
        // rename is left to the file system's own commit.
        if (ownFolderSync) {
            syncFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (syncFd < 0 && errno != EACCES) return Abandon(message, "no se puede llevar la carpeta al disco");
        }
        if (temp.isEmpty()) {
            // Named now, fully written and synced; a kill from here on leaves
            // this name behind, never a partial output.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            for (int attempt = 0; attempt < 100 && temp.isEmpty(); ++attempt) {
                QByteArray candidate = "." + name + "." + RandomSuffix();
                if (::linkat(AT_FDCWD, self.constData(), dir, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                    temp = std::move(candidate);
                else if (errno != EEXIST)
                    return Abandon(message, nullptr);
            }
            if (temp.isEmpty()) return Abandon(message, nullptr);
        }
        if (const int fault = StepFault(detail::CommitStep::Rename, name)) {
            errno = fault;
            return Abandon(message, "no se puede reemplazar");
        }
        const int closing = fd;
        fd = -1;
        if (!Close(closing)) return Unlinked(message, nullptr);
        if (::renameat(dir, temp.constData(), dir, name.constData()) != 0)
            return Unlinked(message, "no se puede reemplazar");
        temp.clear();
        return true;
    }

    // The rename reaches the disk with the folder. The file is replaced
    // already, and a failure here says so.
    bool SyncFolder(QString& message) {
        if (syncFd < 0) return true;
        const bool synced = SyncFolderHandle(syncFd, folder);
        Drop(syncFd);
        return synced || Fail(message, kFolderNotSynced);
    }

    // The steps after Seal, for a file committed alone.
    bool CommitAlone(QString& message) {
        if (!SyncData(message, false)) return false;
        if (g_beforeReplace) g_beforeReplace();
        return Replace(message, true) && SyncFolder(message);
    }

    // Closes and removes it, keeping the errno that made it fail.
    bool Abandon(QString& message, const char* what) {
        const int saved = errno;
        writer.reset();  // it may be writing into fd
        Drop(fd);
        errno = saved;
        return Unlinked(message, what);
    }
    bool Unlinked(QString& message, const char* what) {
        const int saved = errno;
        if (!temp.isEmpty()) ::unlinkat(dir, temp.constData(), 0);
        temp.clear();
        Drop(syncFd);
        errno = saved;
        return Fail(message, what);
    }
    ~Temporary() {
        writer.reset();
        QString ignored;
        if (fd >= 0 || !temp.isEmpty()) (void)Abandon(ignored, nullptr);
        Drop(syncFd);
    }
};

// ---- OutputFile ----

OutputFile::OutputFile(QString path) : path_(std::move(path)) { QIODevice::open(QIODevice::WriteOnly); }

OutputFile::OutputFile(QString path, std::shared_ptr<const OutputFolder> folder)
    : path_(std::move(path)), folder_(std::move(folder)) {
    QIODevice::open(QIODevice::WriteOnly);
}

OutputFile::~OutputFile() {
    temporary_.reset();
    if (committed_ || path_ == QLatin1String("-") || (inPlace_ && inPlace_->fd >= 0)) return;
    // A reader waiting at a FIFO for a picture that will not come is let
    // go with an empty stream (an open and a close); with no reader there
    // the open fails at once (ENXIO), and that is all.
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

void OutputFile::Refuse(QString why) {
    message_ = std::move(why);
    failed_ = true;
}

// Decided at the first byte, so that nothing is touched before the
// drawing has something to write, and a drawing that fails first reports
// its own error.
void OutputFile::Plan() {
    if (planned_) return;
    planned_ = true;
    if (path_ == QLatin1String("-")) {
        if (StandardDescriptorWasClosed(STDOUT_FILENO)) return Refuse(QStringLiteral("está cerrada"));
        mode_ = Mode::InPlace;
        inPlace_ = std::make_unique<InPlace>();
        return;
    }
    const QByteArray name = QFile::encodeName(path_);
    if (ThroughDescriptorLink(name)) {
        struct stat info {}, out {};
        if (::stat(name.constData(), &info) != 0) return Refuse(ErrnoText(errno));
        if (S_ISDIR(info.st_mode)) return Refuse(QStringLiteral("es una carpeta"));
        // /dev/stdout names what took the closed descriptor's place.
        if (StandardDescriptorWasClosed(STDOUT_FILENO) && ::fstat(STDOUT_FILENO, &out) == 0 &&
            out.st_dev == info.st_dev && out.st_ino == info.st_ino)
            return Refuse(QStringLiteral("la salida estándar está cerrada"));
        mode_ = Mode::InPlace;
        inPlace_ = std::make_unique<InPlace>();
        inPlace_->path = name;
        inPlace_->descriptor = true;
        inPlace_->truncate = S_ISREG(info.st_mode);
        return;
    }
    target_ = std::make_unique<Target>();
    const bool resolved = folder_ ? target_->Resolve(QFile::encodeName(QFileInfo(path_).fileName()), folder_.get())
                                  : target_->Resolve(name);
    if (!resolved) {
        if (!target_->trap.isEmpty()) return Refuse(TrapMessage(target_->trap));
        return Refuse(errno == ENOENT ? QStringLiteral("la carpeta no existe") : ErrnoText(errno));
    }
    switch (target_->kind) {
    case Target::Kind::Folder: return Refuse(QStringLiteral("es una carpeta"));
    case Target::Kind::Dangling:
        // As cp: the file a link names is written, never made; and a link
        // that names nothing may be someone's trap in a shared folder.
        return Refuse(QStringLiteral("es un enlace simbólico a «%1», que no existe: no se escribe a través de él")
                        .arg(Printable(target_->pointsTo)));
    case Target::Kind::Special:
        // A name the tool chose in a folder of pictures is no stream: a
        // FIFO there would hold the batch until someone read it, and a
        // device would take a picture no one asked it to.
        if (folder_)
            return Refuse(QStringLiteral("no es un archivo regular (es una FIFO o un dispositivo): -d solo escribe "
                                         "archivos; quítelo de la carpeta o elija otra"));
        // Written into in order, held until the picture is whole: a reader
        // at the other end, or a device, must never see part of a picture
        // that then fails.
        mode_ = Mode::InPlace;
        inPlace_ = std::make_unique<InPlace>();
        inPlace_->path = name;
        inPlace_->dir = target_->dir;
        inPlace_->name = target_->name;
        return;
    case Target::Kind::New:
    case Target::Kind::Regular:
        // Through a symbolic link the file it names is replaced; the link
        // stays.
        mode_ = Mode::Replacing;
        temporary_ = std::make_unique<Temporary>();
        if (!temporary_->Create(*target_, message_)) {
            temporary_.reset();
            failed_ = true;
        }
        return;
    }
}

void OutputFile::streamFromHere() { streaming_ = true; }

bool OutputFile::Drain(bool last) {
    if (failed_) return false;
    if (mode_ == Mode::Replacing) {
        if (pending_.isEmpty() && !last) return true;
        // pending_ comes back empty but allocated: a fresh megabyte for every
        // chunk costs its page faults.
        if (!temporary_->Put(pending_, last, message_)) {
            temporary_.reset();
            failed_ = true;
        }
        return !failed_;
    }
    if (!inPlace_->Open(message_) || !inPlace_->Write(pending_, message_) || (last && !inPlace_->Finish(message_)))
        failed_ = true;
    if (!last && !pending_.isEmpty()) sent_ = true;
    pending_.resize(0);
    return !failed_;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    Plan();
    if (failed_ || committed_) return -1;
    try {
        pending_.append(data, static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        // What was held is let go, so that the run can say why it stops.
        pending_ = QByteArray();
        temporary_.reset();
        Refuse(ErrnoText(ENOMEM));
        return -1;
    }
    if (pending_.size() >= kChunk && (mode_ == Mode::Replacing || streaming_) && !Drain(false)) return -1;
    return size;
}

// Destroyed in reverse: the temporary, then the folder's handle it uses.
struct FinishedOutput::Parts {
    std::unique_ptr<OutputFile::Target> target;
    std::unique_ptr<OutputFile::Temporary> temporary;
};

bool OutputFile::finish(QString& message, std::unique_ptr<FinishedOutput>& rest) {
    rest.reset();
    Plan();
    if (!failed_ && !committed_) {
        committed_ = true;
        QIODevice::close();
        if (Drain(true) && mode_ == Mode::Replacing) {
            if (temporary_->Seal(message_)) {
                auto parts = std::make_unique<FinishedOutput::Parts>();
                parts->target = std::move(target_);
                parts->temporary = std::move(temporary_);
                rest.reset(new FinishedOutput(std::move(parts)));
            } else {
                failed_ = true;
            }
        }
        temporary_.reset();
        pending_ = QByteArray();
    }
    message = message_;
    return !failed_;
}

bool OutputFile::commit(QString& message) {
    std::unique_ptr<FinishedOutput> rest;
    if (finish(message, rest) && rest && !rest->parts_->temporary->CommitAlone(message_)) {
        failed_ = true;
        message = message_;
    }
    return !failed_;
}

// ---- FinishedOutput ----

FinishedOutput::FinishedOutput(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {
    struct stat info {};
    if (::fstat(parts_->target->dir, &info) == 0) {
        folderDev_ = info.st_dev;
        folderIno_ = info.st_ino;
    }
}

FinishedOutput::~FinishedOutput() = default;

bool FinishedOutput::SyncData(QString& message, bool synced) { return parts_->temporary->SyncData(message, synced); }

bool FinishedOutput::Replace(QString& message) {
    if (g_beforeReplace) g_beforeReplace();
    return parts_->temporary->Replace(message, false);
}

// ---- FolderSync ----

std::unique_ptr<FolderSync> FolderSync::Open(const FinishedOutput& file, QString& message) {
    std::unique_ptr<FolderSync> sync(new FolderSync);
    sync->dev_ = file.folderDevice();
    sync->ino_ = file.folderInode();
    sync->name_ = file.parts_->temporary->folder;
    sync->fd_ = ::openat(file.parts_->target->dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sync->fd_ < 0 && errno != EACCES) {
        Fail(message, "no se puede llevar la carpeta al disco");
        return nullptr;
    }
    return sync;
}

FolderSync::~FolderSync() { Drop(fd_); }

bool FolderSync::Sync(QString& message) {
    if (fd_ < 0) return true;
    const bool synced = SyncFolderHandle(fd_, name_);
    Drop(fd_);
    return synced || Fail(message, kFolderNotSynced);
}

// ---- FileSystemSync ----

namespace {

// syncfs reports writeback errors from Linux 5.8 on.
bool SyncfsReportsErrors() {
    utsname u{};
    int major = 0, minor = 0;
    return ::uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
}

}  // namespace

FileSystemSync::FileSystemSync(const QString& folder) : name_(QFile::encodeName(folder)) {
    static const bool reports = SyncfsReportsErrors();
    if (!reports) return;
    fd_ = ::open(name_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0)
        dev_ = info.st_dev;
    else
        Drop(fd_);
}

FileSystemSync::~FileSystemSync() { Drop(fd_); }

bool FileSystemSync::Covers(const FinishedOutput& file) const { return fd_ >= 0 && file.folderDevice() == dev_; }

bool FileSystemSync::Sync() {
    if (fd_ < 0) return false;
    if (StepFault(detail::CommitStep::SyncFileSystem, name_) == 0 && ::syncfs(fd_) == 0) return true;
    Drop(fd_);
    return false;
}

// ---- Leftovers ----

int RemoveLeftoverTemporaries(const QString& folder, const QStringList& names) {
    QSet<QByteArray> wanted;
    for (const QString& n : names) wanted.insert(QFile::encodeName(n));
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return 0;
    DIR* listing = ::fdopendir(handle);
    if (!listing) {
        ::close(handle);
        return 0;
    }
    const int dir = ::dirfd(listing);
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        // ".NAME.xxxxxxxx", as Temporary names them.
        const QByteArray name(entry->d_name);
        constexpr qsizetype kSuffix = 8;
        if (name.size() < kSuffix + 3 || name[0] != '.' || name[name.size() - kSuffix - 1] != '.') continue;
        const QByteArray suffix = name.right(kSuffix);
        if (!std::all_of(suffix.begin(), suffix.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            continue;
        if (!wanted.contains(name.mid(1, name.size() - kSuffix - 2))) continue;
        struct stat info {};
        if (::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_nlink != 1)
            continue;
        // A writer locks its temporary just after making it: the minute
        // covers that moment, and the moment between closing it and the
        // rename.
        if (now - info.st_mtime < 60) continue;
        const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dir, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

QString WriteFailure(const QString& path, const QString& why) {
    const QString name = path == QLatin1String("-") ? QStringLiteral("la salida estándar") : ShownPath(path);
    return QStringLiteral("no se puede escribir %1: %2").arg(name, why);
}

bool WriteOutputFile(const QString& path, const QByteArray& bytes, QString& message) {
    OutputFile out(path);
    if (!bytes.isEmpty()) (void)out.write(bytes);
    return out.commit(message);
}

bool SameFile(const QString& source, const QString& output) {
    const auto look = [](const QString& path, int fd, struct stat& info) {
        if (path == QLatin1String("-")) return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        return ::stat(QFile::encodeName(path).constData(), &info) == 0;
    };
    struct stat s {}, o {};
    return look(source, STDIN_FILENO, s) && look(output, STDOUT_FILENO, o) && s.st_dev == o.st_dev &&
           s.st_ino == o.st_ino;
}

}  // namespace xelt::tools
