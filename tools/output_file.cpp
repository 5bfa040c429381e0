// The output writer of `xeltgraf dibujar`, on POSIX calls so that every
// failure is seen with its errno:
//
//   ErrnoText         our Spanish table of errno values
//   WriteAll          the write loop (EINTR, short writes)
//   WriteInPlace      FIFOs, devices, the standard output: written in order
//   Temporary         regular and new files: temporary, fsync, rename; a
//                     large one written and synced by a ChunkWriter
//   OutputFile        which of the two a target takes, fed in chunks
//   WriteOutputFile   one whole buffer through an OutputFile
#include "tools/output_file.h"
#include "tools/message_text.h"

#include "tools/chunk_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <system_error>

#include <QFile>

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

bool Fail(QString& message, const char* what = nullptr) {
    const QString reason = ErrnoText(errno);
    message = what ? QString::fromUtf8(what) + QStringLiteral(": ") + reason : reason;
    return false;
}

// Whether `path` reaches its file through a /proc/<pid>/fd/N or /dev/fd/N
// link: the name of an open descriptor, which must be written through and
// never renamed over.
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

bool WriteToDescriptor(int fd, const QByteArray& bytes, bool sync, QString& message) {
    IgnoreSigpipe quiet;
    if (!WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))) return Fail(message);
    // A pipe or a terminal has nothing to sync (EINVAL); a file does.
    if (sync && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return Fail(message, "no se puede llevar al disco");
    return true;
}

bool WriteInPlace(const QByteArray& path, const QByteArray& bytes, bool truncate, QString& message) {
    // No O_CREAT: it exists, and must stay what it is.
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(message);
    struct stat info {};
    const bool sync = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
    if (!WriteToDescriptor(fd, bytes, sync, message)) {
        ::close(fd);
        return false;
    }
    if (!Close(fd)) return Fail(message);
    return true;
}

QByteArray RandomSuffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(8, 'x');
    for (char& c : out) c = kChars[rng() % (sizeof kChars - 1)];
    return out;
}

}  // namespace

// The temporary that replaces a regular or new file once complete.
struct OutputFile::Temporary {
    QByteArray target, dir, base;
    QByteArray temp;  // its name; empty while unnamed (O_TMPFILE)
    int fd = -1;

    // Creates it beside `target` with the old file's owner and mode.
    bool Create(const QByteArray& path, const struct stat* old, QString& message) {
        target = path;
        const qsizetype slash = target.lastIndexOf('/');
        dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        base = slash < 0 ? target : target.mid(slash + 1);
        const mode_t mode = old ? (old->st_mode & 07777) : 0666;
        // Unnamed until complete where the file system allows it, so that a
        // killed run leaves nothing behind; otherwise a named one, made with
        // O_EXCL so that no other file is ever taken for it.
        const auto cannotCreate = [&] {
            if (errno != ENOENT && errno != ENOTDIR) return Fail(message);
            message = QStringLiteral("la carpeta no existe");
            return false;
        };
        // Naming the unnamed file at the end goes through /proc.
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS ||
                           errno == ENOSPC || errno == EDQUOT))
                return cannotCreate();
        }
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temp = dir + "/." + base + "." + RandomSuffix();
            fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST && errno != EINTR) {
                temp.clear();
                return cannotCreate();
            }
        }
        if (fd < 0) {
            temp.clear();
            return Fail(message);
        }
        if (old) {
            // The old file's owner where we may (only root may give a file
            // away, so a failure is no error), and its mode in any case
            // (open applied the umask).
            [[maybe_unused]] const int owned = ::fchown(fd, old->st_uid, old->st_gid);
            if (::fchmod(fd, mode) != 0) return Abandon(message, nullptr);
        }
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

    // Synced, named, renamed over the target, and the folder synced.
    bool Commit(QString& message) {
        writer.reset();  // idle since Put waited for it
        if (::fsync(fd) != 0) return Abandon(message, "no se puede llevar al disco");
        if (temp.isEmpty()) {
            // Named now, fully written and synced; a kill from here on leaves
            // this name behind, never a partial output.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            for (int attempt = 0; attempt < 100 && temp.isEmpty(); ++attempt) {
                QByteArray name = dir + "/." + base + "." + RandomSuffix();
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                    temp = std::move(name);
                else if (errno != EEXIST)
                    return Abandon(message, nullptr);
            }
            if (temp.isEmpty()) return Abandon(message, nullptr);
        }
        const int closing = fd;
        fd = -1;
        if (!Close(closing)) return Unlinked(message, nullptr);
        if (::rename(temp.constData(), target.constData()) != 0) return Unlinked(message, "no se puede reemplazar");
        temp.clear();
        // The rename reaches the disk with the folder.
        const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) return Fail(message, "no se puede llevar la carpeta al disco");
        const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
        const int saved = errno;
        ::close(dirFd);
        errno = saved;
        if (!synced) return Fail(message, "no se puede llevar la carpeta al disco");
        return true;
    }

    // Closes and removes it, keeping the errno that made it fail.
    bool Abandon(QString& message, const char* what) {
        const int saved = errno;
        writer.reset();  // it may be writing into fd
        if (fd >= 0) ::close(fd);
        fd = -1;
        errno = saved;
        return Unlinked(message, what);
    }
    bool Unlinked(QString& message, const char* what) {
        const int saved = errno;
        if (!temp.isEmpty()) ::unlink(temp.constData());
        temp.clear();
        errno = saved;
        return Fail(message, what);
    }
    ~Temporary() {
        writer.reset();
        QString ignored;
        if (fd >= 0 || !temp.isEmpty()) (void)Abandon(ignored, nullptr);
    }
};

OutputFile::OutputFile(QString path) : path_(std::move(path)) { QIODevice::open(QIODevice::WriteOnly); }

OutputFile::~OutputFile() = default;

// Decided at the first byte, so that nothing is touched before the
// drawing has something to write, and a drawing that fails first reports
// its own error.
void OutputFile::Plan() {
    if (planned_) return;
    planned_ = true;
    if (path_ == QLatin1String("-")) {
        mode_ = Mode::Held;
        return;
    }
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT) {
            failed_ = !Fail(message_);
            return;
        }
        Begin(name, nullptr);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        message_ = QStringLiteral("es una carpeta");
        failed_ = true;
        return;
    }
    // Written into only once complete: a reader at the other end, or a
    // device, must never see part of a picture that then fails.
    if (!S_ISREG(info.st_mode)) {
        mode_ = Mode::Held;
        return;
    }
    if (ThroughDescriptorLink(name)) {
        mode_ = Mode::HeldTruncating;
        return;
    }
    // Through a symbolic link the file it names is replaced; the link stays.
    char resolved[PATH_MAX];
    const QByteArray target = ::realpath(name.constData(), resolved) ? QByteArray(resolved) : name;
    Begin(target, &info);
}

void OutputFile::Begin(const QByteArray& target, const struct stat* old) {
    mode_ = Mode::Replacing;
    temporary_ = std::make_unique<Temporary>();
    if (!temporary_->Create(target, old, message_)) {
        temporary_.reset();
        failed_ = true;
    }
}

bool OutputFile::Drain(bool last) {
    if (failed_ || mode_ != Mode::Replacing || (pending_.isEmpty() && !last)) return !failed_;
    // pending_ comes back empty but allocated: a fresh megabyte for every
    // chunk costs its page faults.
    if (!temporary_->Put(pending_, last, message_)) {
        temporary_.reset();
        failed_ = true;
    }
    return !failed_;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    Plan();
    if (failed_ || committed_) return -1;
    pending_.append(data, static_cast<qsizetype>(size));
    if (mode_ == Mode::Replacing && pending_.size() >= kChunk && !Drain(false)) return -1;
    return size;
}

bool OutputFile::commit(QString& message) {
    Plan();
    if (!failed_ && !committed_) {
        committed_ = true;
        QIODevice::close();
        switch (mode_) {
        case Mode::Replacing:
            if (Drain(true) && !temporary_->Commit(message_)) failed_ = true;
            temporary_.reset();
            break;
        case Mode::Held:
        case Mode::HeldTruncating:
            failed_ = !WriteHeld(message_);
            break;
        }
        pending_ = QByteArray();
    }
    message = message_;
    return !failed_;
}

bool OutputFile::WriteHeld(QString& message) {
    if (path_ == QLatin1String("-")) {
        struct stat info {};
        if (::fstat(STDOUT_FILENO, &info) != 0) return Fail(message);
        return WriteToDescriptor(STDOUT_FILENO, pending_, S_ISREG(info.st_mode), message);
    }
    return WriteInPlace(QFile::encodeName(path_), pending_, mode_ == Mode::HeldTruncating, message);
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

bool SameFile(const QString& a, const QString& b) {
    if (a == QLatin1String("-") || b == QLatin1String("-")) return false;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace xelt::tools
