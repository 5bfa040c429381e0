// `xeltgraf dibujar`: the control drawn without a window, once, by one
// canvas onto an image, an SVG record or a PDF page, and the result written
// atomically.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "host/canvas.h"
#include "host/property_store.h"
#include "host/status.h"
#include "chart/xeltgraf.h"
#include "tools/dibujar/chart_warnings.h"
#include "tools/io/csv_input.h"
#include "tools/dibujar/drawing.h"
#include "tools/dibujar/options.h"

namespace xelt::tools {

// Where a drawing failed: in reading the data (its message is the whole
// of it, naming the file and line), in reading the look (the property
// store or the font it gives) or in the control's own work.
enum class FailedStep { None, Input, Look, Control };

// A drawing's columns as they are read: `sink` is called with each in
// turn, and the result says how the reading ended. Callers read it once: a
// file source may be standard input, which cannot be read again.
using ColumnSource = std::function<Status(const ColumnSink& sink)>;

// The columns `source` names: its file streamed as it is read, or its
// columns as they are; `source` outlives the reading.
ColumnSource ColumnsOf(const DataSource& source);

// Hands `columns` to the control and draws them, the calls DrawChart makes
// as its source is read; the viewer's way in. `replace` first empties what the control
// holds (Limpiar); without it a control with no columns yet and no input
// draws its background only, as the control does before any Introducir.
Status ShowColumns(XeltGraf& control, const std::vector<InputColumn>& columns, bool replace);

// One whole drawing on `canvas`: the control is created, reads its look
// from `file` (may be null) overlaid with the command line, takes the title
// and the columns straight from `drawing.data` as they are read, and draws
// once. `facts`, when given, receives what the drawing shows of the data,
// also after a failure. The source is read to its end even when the
// control failed first, so that an error in the data is the one reported
// (FailedStep::Input), wherever in the data it lies.
Status DrawChart(Canvas& canvas, const Drawing& drawing, PropertyStore* file, FailedStep& failedAt,
                 ChartFacts* facts = nullptr);

// The picture of `drawing` in its format, written to `device` (open for writing)
// as it is drawn: an SVG element by element, a PNG once encoded, a PDF as
// its writer ends. `message` explains a failure, naming the option or
// property the control refused, or the largest value when the value axis
// overflowed; the result is an exit code. After a failure the device may
// hold part of a picture, to be thrown away (an uncommitted OutputFile).
// A write the device refuses is not reported here: the device keeps it
// (OutputFile::commit says why). `failedAt`, when given, says which step
// failed; a data error's message is the reader's, unprefixed.
int RenderTo(const Drawing& drawing, PropertyStore* file, QIODevice& device, QString& message,
             ChartFacts* facts = nullptr, FailedStep* failedAt = nullptr);
// The same, reading the columns through `read` instead: ColumnsOf(drawing.data)
// wrapped by a caller that must know when the reading starts or ends (the
// batch's times, the command's streaming once all is read).
int RenderTo(const Drawing& drawing, PropertyStore* file, const ColumnSource& read, QIODevice& device,
             QString& message, ChartFacts* facts = nullptr, FailedStep* failedAt = nullptr);

// RenderTo in memory; `out` is empty after a failure.
int RenderToBytes(const Drawing& drawing, PropertyStore* file, QByteArray& out, QString& message,
                  ChartFacts* facts = nullptr);

// The date SOURCE_DATE_EPOCH gives (seconds since 1970, UTC), for the
// PDF's creation date, so that a run repeated gives the same bytes; none
// when it is not set. False when it is set and is not such a number.
bool SourceDate(std::optional<QDateTime>& date);

// The whole command. Returns the exit code; `message` is what goes to the
// standard error on failure (it may be empty when `warnings` say it all).
// `warnings` are the lines saying where the picture cannot show the data;
// with --estricto they are errors and nothing is written.
int RunDibujar(const Options& options, QString& message, QStringList& warnings);

}  // namespace xelt::tools
