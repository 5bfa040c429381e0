// The PNG encoder of `xeltgraf dibujar`, tuned for charts: a chart has few
// colours, long runs of one colour and rows that repeat (every row through
// the bars is the row above it), so it is written as an 8-bit palette image
// with the "up" filter and fast deflate, which turns a repeated row into a
// run of zeros. A picture of more than 256 colours is written as 8-bit RGB.
//
// Qt's own PNG writer lets libpng try every filter on every row of 24-bit
// pixels; for a 579 x 450 chart it takes about 9 ms at its default
// settings (and no less at any quality), this one about 1 ms, for a file
// about a quarter larger (bench/README.md has the figures).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace xelt::tools {

// Appends the PNG file of `image` (any format; its alpha is dropped, as the
// chart's pictures have none) to `out`. False, with `error`, when libpng
// fails.
bool EncodePng(const QImage& image, QByteArray& out, QString& error);

// The CPU time the calling thread has spent in EncodePng so far, in
// nanoseconds: what lets a batch tell drawing and encoding apart while it
// calls the renderer as a single run does.
long long EncodingCpuNanoseconds();

}  // namespace xelt::tools
