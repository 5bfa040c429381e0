// `xeltgraf dibujar`: the control drawn without a window onto an image, an
// SVG record or a PDF page, and the result written atomically.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "host/canvas.h"
#include "host/property_store.h"
#include "host/status.h"
#include "tools/csv_input.h"
#include "tools/options.h"

namespace xelt::tools {

// Where a drawing failed: in reading the look (the property store or the
// font it gives) or in the control's own work.
enum class FailedStep { None, Look, Control };

// One whole drawing on `canvas`: the control is created, reads its look
// from `file` (may be null) overlaid with the command line, takes the title
// and the columns, and draws once.
Status DrawChart(Canvas& canvas, const Options& options, PropertyStore* file,
                 const std::vector<InputColumn>& columns, FailedStep& failedAt);

// The picture in the chosen format, in memory. `message` explains a
// failure; the result is an exit code.
int RenderToBytes(const Options& options, PropertyStore* file, const std::vector<InputColumn>& columns,
                  QByteArray& out, QString& message);

// The whole command. Returns the exit code; `message` is what goes to the
// standard error on failure.
int RunDibujar(const Options& options, QString& message);

}  // namespace xelt::tools
