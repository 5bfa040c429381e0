// Writing the rendered picture so that it is never lost: a regular or new
// file is replaced atomically (temporary beside it, every write checked,
// fsync, rename, fsync of the folder), every step relative to a handle of
// the folder found when the run began; a target that exists and is not a
// regular file (a FIFO, a terminal, a device) is written into in order and
// never replaced; "-" is the standard output. A commit can also be taken
// in its steps (finish(), then a FinishedOutput's sync and rename, then one
// FolderSync per folder), so that many files share their waits for the
// disk (tools/io/group_commit.h).
//
// The property file has a writer of its own in the widget library
// (qt::detail::WriteFileAtomically, qt/property_file.cpp): it writes a few
// hundred bytes whole with QSaveFile, and a library the tool is not part of
// cannot use this one, nor would a picture streamed to a FIFO fit that one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace xelt::tools {

class FinishedOutput;

// A folder resolved once, as an OutputFile resolves its target's, for many
// outputs written into it by name: a batch's folder renamed or swapped for
// a link while the batch runs cannot send its later pictures elsewhere.
class OutputFolder final {
public:
    // Null with the reason (in Spanish, without the path) when `path` does
    // not lead to a folder.
    static std::shared_ptr<const OutputFolder> Open(const QString& path, QString& why);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    int handle() const { return fd_; }  // O_PATH
    const QByteArray& shown() const { return shown_; }  // where it was found, for messages
    bool absolute() const { return absolute_; }

private:
    OutputFolder() = default;
    int fd_ = -1;
    QByteArray shown_;
    bool absolute_ = false;
};

// A picture written as it is made, with WriteOutputFile's guarantees: a
// regular or new file goes in chunks to a temporary beside it, which
// commit() makes the file; a special file or "-" is held until commit()
// (its reader must never see part of a picture that then fails), unless
// the caller has said, by streamFromHere(), that what follows may go out
// as it comes. Nothing is opened before the first byte. Destroyed without
// a commit, it leaves the target as it was and no temporary behind; a FIFO
// is opened and closed so that a reader waiting at it sees an empty stream
// and ends.
//
// The target is resolved once, at the first byte: through symbolic links
// to the folder that holds the file, whose handle every later step uses,
// so that a folder renamed or swapped for a link meanwhile cannot send the
// picture elsewhere. Refused there: a folder, a link that leads nowhere,
// an old file the caller may not write.
//
// Open for writing from the start. A failed write returns -1 and every
// later one too; commit() then says why.
class OutputFile final : public QIODevice {
public:
    explicit OutputFile(QString path);
    // The file named as `path`'s last name in `folder`, whatever `path`'s
    // folder names by the time it is written. A name chosen for the caller:
    // only a regular or new file is written, never a FIFO or a device.
    OutputFile(QString path, std::shared_ptr<const OutputFolder> folder);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the bytes written the target's. False on any failed open,
    // write, flush, sync or rename, with `message` saying in Spanish what
    // happened (without the path); then a regular file keeps its old bytes
    // and no temporary is left, unless the message says the file was
    // replaced. An existing file keeps its permission bits (not set-user-
    // or set-group-ID) and, where the caller may give it and no link of
    // another user led to it, its owner and group; a new one gets 0666
    // less the umask. Once only.
    bool commit(QString& message);

    // The commit's first step, instead of commit(): the last bytes written,
    // the temporary given its final mode and owner and closed for writing,
    // nothing synced or renamed. The rest goes to `rest`, which holds no
    // byte of the picture in memory and no thread. A special file or "-",
    // which has nothing to rename, is committed whole here and leaves
    // `rest` empty. False with `message` as commit(); then nothing is left
    // to do and the target is as it was. Once only.
    bool finish(QString& message, std::unique_ptr<FinishedOutput>& rest);

    // From here on a special file or "-" may get the picture in chunks as
    // it is written, not only whole at commit: for a drawing that can no
    // longer fail for its data, so that a large picture is not held whole.
    // A regular file is not affected (its temporary takes the chunks).
    void streamFromHere();
    // Whether a special file or "-" has already received part of the
    // picture: after a failure, its reader has an incomplete one.
    bool sentPart() const { return sent_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend class FinishedOutput;
    friend class FolderSync;
    friend class OutputFolder;
    struct Target;
    struct Temporary;
    struct InPlace;
    enum class Mode { Replacing, InPlace };
    static constexpr qsizetype kChunk = qsizetype{1} << 20;

    void Plan();
    bool Drain(bool last);
    void Refuse(QString why);

    QString path_;
    std::shared_ptr<const OutputFolder> folder_;
    bool planned_ = false;
    bool failed_ = false;
    bool committed_ = false;
    bool streaming_ = false;
    bool sent_ = false;
    Mode mode_ = Mode::Replacing;
    std::unique_ptr<Target> target_;
    std::unique_ptr<Temporary> temporary_;
    std::unique_ptr<InPlace> inPlace_;
    QByteArray pending_;
    QString message_;
};

// A picture whole in its temporary, waiting to be synced and renamed over
// its target: what OutputFile::finish leaves. Destroyed before Replace
// succeeds, it removes its temporary and the target keeps its old bytes.
// It holds two descriptors (the temporary and its folder's handle). One
// thread at a time; different ones may work on different threads.
class FinishedOutput final {
public:
    ~FinishedOutput();
    FinishedOutput(const FinishedOutput&) = delete;
    FinishedOutput& operator=(const FinishedOutput&) = delete;

    // The temporary's bytes, mode and owner to the disk (fsync, which
    // reports this file's own write errors on every kernel). With
    // `synced`, a FileSystemSync that covers the file has succeeded since
    // it was finished: then only this file's own write errors are read
    // (sync_file_range, with no sync of its own). False with the reason;
    // the temporary is then removed.
    bool SyncData(QString& message, bool synced = false);
    // Named and renamed over the target, after SyncData; the folder is
    // not synced (FolderSync). False with the reason, the old file in place
    // and the temporary removed.
    bool Replace(QString& message);

    // The folder the file goes to, as its device and inode.
    dev_t folderDevice() const { return folderDev_; }
    ino_t folderInode() const { return folderIno_; }

private:
    friend class OutputFile;
    friend class FolderSync;
    struct Parts;
    explicit FinishedOutput(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
    dev_t folderDev_ = 0;
    ino_t folderIno_ = 0;
};

// The one sync of a folder for every file renamed into it. Opened before
// the first of them is renamed, since a failure to open it must still
// leave every old file; a folder the caller may write but not read gives
// no handle, and its renames are left to the file system's own commit, as
// a single commit leaves them.
class FolderSync final {
public:
    // The folder `file` goes to; null with the reason when it cannot be
    // opened.
    static std::unique_ptr<FolderSync> Open(const FinishedOutput& file, QString& message);
    ~FolderSync();
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    bool Holds(const FinishedOutput& file) const {
        return file.folderDevice() == dev_ && file.folderInode() == ino_;
    }
    // The renames into it to the disk. The files are replaced already, and
    // the message says so.
    bool Sync(QString& message);

private:
    FolderSync() = default;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    QByteArray name_;  // for the step hook
};

// One sync of a whole file system for many files on it (syncfs): a single
// flush of the device instead of one per file. The kernel reports through
// it the write errors of any file on that file system since the handle was
// opened or last synced, from Linux 5.8 on; before, it reports none, and
// this covers nothing. Open it before the first of the files is made, so
// that no write error of theirs comes before it. Each file's own errors
// are still read, by FinishedOutput::SyncData, which tells which file
// failed.
class FileSystemSync final {
public:
    // The file system `folder` is on; it covers nothing when the folder
    // cannot be opened.
    explicit FileSystemSync(const QString& folder);
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;

    // Whether `file` is on it (by its folder's device) and no sync
    // through it has failed.
    bool Covers(const FinishedOutput& file) const;
    // Everything written on the file system to the disk. False when the
    // kernel reports an error: from then on it covers nothing, and each
    // file is synced by itself, since the one report may have been a
    // later file's only one.
    bool Sync();

private:
    int fd_ = -1;
    dev_t dev_ = 0;
    QByteArray name_;  // for the step hook
};

// Removes what a run killed between naming a temporary and renaming it
// left in `folder` for one of `names` (".NAME.xxxxxxxx"): a regular file
// of the caller's with one link, held by no live writer (each holds a lock
// on its temporary) and unchanged for a minute. Returns how many went.
int RemoveLeftoverTemporaries(const QString& folder, const QStringList& names);

// The message of a failed write: "no se puede escribir PATH: WHY", with
// "-" named as the standard output.
QString WriteFailure(const QString& path, const QString& why);

// Writes `bytes` to `path` through an OutputFile.
bool WriteOutputFile(const QString& path, const QByteArray& bytes, QString& message);

// The Spanish text of an errno value, from our own table (the C library's
// translations may be missing); strerror() for the rest.
QString ErrnoText(int error);

// Whether the output would write over the source: the same existing file
// (same device and inode, so links and different spellings count). "-" is
// the standard input as a source and the standard output as the output,
// compared only where it is a regular file (a pipe or a terminal is never
// a file of the run's).
bool SameFile(const QString& source, const QString& output);

// Makes sure descriptors 0, 1 and 2 are open, reopening a closed one on
// /dev/null, so that no file opened later takes its number (a picture
// written into whatever took descriptor 1). Called first in main(), before
// anything opens a file; remembers which were closed.
void OpenStandardDescriptors();
// Whether OpenStandardDescriptors found `fd` (0, 1 or 2) closed.
bool StandardDescriptorWasClosed(int fd);

namespace detail {

// Seams for the tests; the tool never sets them.
//
// Every temporary a named one, as where the file system or a missing /proc
// leaves no unnamed one.
void ForceNamedTemporaries(bool on);
// Called once a temporary is written and synced, before it is named and
// renamed over the target: the moment a swapped folder would aim at.
void SetBeforeReplaceHook(std::function<void()> hook);
// Called before each step of a commit with the target's name (the
// folder's, for its sync); a nonzero errno makes that step fail with it.
// The rename step comes once the temporary is named, so that a test that
// kills the process there finds the named temporary left.
enum class CommitStep { SyncFileSystem, SyncData, Rename, SyncFolder };
void SetStepHook(std::function<int(CommitStep step, const QByteArray& name)> hook);

}  // namespace detail

}  // namespace xelt::tools
