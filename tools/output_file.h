// Writing the rendered picture so that it is never lost: a regular or new
// file is replaced atomically (temporary beside it, every write checked,
// fsync, rename, fsync of the folder); a target that exists and is not a
// regular file (a FIFO, a terminal, a device) is written into in order and
// never replaced; "-" is the standard output.
#pragma once

#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QString>

struct stat;

namespace xelt::tools {

// A picture written as it is made, with WriteOutputFile's guarantees: a
// regular or new file goes in chunks to a temporary beside it, which
// commit() makes the file; a special file or "-" is written, whole, only
// at commit() (its reader must never see part of a picture that then
// fails). Nothing is opened before the first byte. Destroyed without a
// commit, it leaves the target as it was and no temporary behind.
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
    // and no temporary is left. An existing file keeps its permission
    // bits; a new one gets 0666 less the umask. Once only.
    bool commit(QString& message);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Temporary;
    enum class Mode { Replacing, Held, HeldTruncating };
    static constexpr qsizetype kChunk = qsizetype{1} << 20;

    void Plan();
    void Begin(const QByteArray& target, const struct stat* old);
    bool Drain(bool last);
    bool WriteHeld(QString& message);

    QString path_;
    bool planned_ = false;
    bool failed_ = false;
    bool committed_ = false;
    Mode mode_ = Mode::Replacing;
    std::unique_ptr<Temporary> temporary_;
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

// Whether the two paths name the same existing file (same device and inode,
// so links and different spellings count). "-" is never the same as anything.
bool SameFile(const QString& a, const QString& b);

}  // namespace xelt::tools
