// What the renderer draws from: the picture's size, scale, format and
// smoothness, the look, the property file's name for its messages, and
// where the columns come from. The command line, the batch, the viewer's
// export and the tests fill it.
#pragma once

#include <vector>

#include <QSize>
#include <QString>

#include "host/types.h"
#include "qt/detail/look_table.h"
#include "tools/io/csv_input.h"

namespace xelt::tools {

// What the command line says about the look (qt/detail/look_table.h).
using Appearance = qt::detail::Appearance;

enum class OutputFormat { Png, Svg, Pdf };

// The format's name, which is also its file extension.
QString FormatName(OutputFormat format);

// Where a drawing's columns come from: the data file `path` ("-" for
// standard input) read as `csv` says (separators, choice of columns, the
// column limit), streamed as it is drawn and read once; with no file named,
// `columns` as they are (the viewer's export, the tests).
struct DataSource {
    QString path;
    CsvFormat csv;  // --separador, --decimal, --columnas, --max-columnas; unset members are detected
    std::vector<InputColumn> columns;
};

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
    DataSource data;
};

}  // namespace xelt::tools
