// Writing the rendered picture so that it is never lost: a regular or new
// file is replaced atomically (temporary beside it, every write checked,
// fsync, rename, fsync of the folder), every step relative to a handle of
// the folder found when the run began; a target that exists and is not a
// regular file (a FIFO, a terminal, a device) is written into in order and
// never replaced; "-" is the standard output.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace xelt::tools {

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
    struct Target;
    struct Temporary;
    struct InPlace;
    enum class Mode { Replacing, InPlace };
    static constexpr qsizetype kChunk = qsizetype{1} << 20;

    void Plan();
    bool Drain(bool last);
    void Refuse(QString why);

    QString path_;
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

}  // namespace detail

}  // namespace xelt::tools
