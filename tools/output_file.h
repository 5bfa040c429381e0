// Writing the rendered picture so that it is never lost: a regular or new
// file is replaced atomically (temporary beside it, every write checked,
// fsync, rename, fsync of the folder); a target that exists and is not a
// regular file (a FIFO, a terminal, a device) is written into in order and
// never replaced; "-" is the standard output.
#pragma once

#include <QByteArray>
#include <QString>

namespace xelt::tools {

// Writes `bytes` to `path`. False on any failed open, write, flush, sync or
// rename, with `message` saying in Spanish what happened (without the path);
// then a regular file keeps its old bytes and no temporary is left. An
// existing file keeps its permission bits; a new one gets 0666 less the
// umask.
bool WriteOutputFile(const QString& path, const QByteArray& bytes, QString& message);

// The Spanish text of an errno value, from our own table (the C library's
// translations may be missing); strerror() for the rest.
QString ErrnoText(int error);

// Whether the two paths name the same existing file (same device and inode,
// so links and different spellings count). "-" is never the same as anything.
bool SameFile(const QString& a, const QString& b);

}  // namespace xelt::tools
