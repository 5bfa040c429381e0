// The PNG encoder of `xeltgraf dibujar` and of the viewer's export, tuned
// for charts: a chart has few colours, long runs of one colour and rows that
// repeat (every row through the bars is the row above it). The picture is
// written as 8-bit palette indices when it has at most 256 colours (the
// classic look nearly always has; the smooth one often has a few hundred),
// else as 8-bit RGB; every row takes the "up" filter, which turns a repeated
// row into zeros; ISA-L's deflate at level 1 compresses them, reading such
// runs many times as fast as zlib does, for a file of about the same size.
// bench/README.md, "PNG encoding", has the figures of every choice measured.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace xelt::tools {

// Appends the PNG file of `image` (any format; its alpha is dropped, as the
// chart's pictures have none) to `out`. False, with `error`, for a null
// image, when memory runs out, or when the compressor refuses.
bool EncodePng(const QImage& image, QByteArray& out, QString& error);

// The CPU time the calling thread has spent in EncodePng so far, in
// nanoseconds: what lets a batch tell drawing and encoding apart while it
// calls the renderer as a single run does.
long long EncodingCpuNanoseconds();

}  // namespace xelt::tools
