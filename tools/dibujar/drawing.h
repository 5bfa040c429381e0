// What the renderer draws from: the picture's size, scale, format and
// smoothness, the look, and the property file's name for its messages. The
// command line, the batch, the viewer's export and the tests fill it; the
// columns come beside it as a ColumnSource (render.h).
#pragma once

#include <QSize>
#include <QString>

#include "host/types.h"
#include "qt/detail/look_table.h"

namespace xelt::tools {

// What the command line says about the look (qt/detail/look_table.h).
using Appearance = qt::detail::Appearance;

enum class OutputFormat { Png, Svg, Pdf };

// The format's name, which is also its file extension.
QString FormatName(OutputFormat format);

struct Drawing {
    QSize size{579, 450};  // pixels
    double scale = 1;      // a PNG's device pixel ratio, 1 to 4
    OutputFormat format = OutputFormat::Png;
    bool smooth = true;    // antialiased text and slanted lines
    // The average line kept readable over dark bars (tools/dibujar/readable_average.h);
    // off: the control's own drawing of it.
    bool readableAverage = true;
    Appearance look;
    // The file the property store beside the drawing was read from; empty
    // for none. Only named in messages and exit codes: the store is passed.
    QString propertyFile;
};

}  // namespace xelt::tools
