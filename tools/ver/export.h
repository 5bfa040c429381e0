// The viewer's picture leaving it: exported to a PNG, SVG or PDF file,
// copied to the clipboard, printed. Every one draws through the renderer
// of `xeltgraf dibujar` (RenderTo, or DrawChart for the printer's page),
// from what the chart holds now:
// its look (written to an in-memory property file), its title, its
// columns and its size. `readableAverage` is the viewer's choice of the
// average line's look (tools/dibujar/readable_average.h).
#pragma once

#include <QByteArray>
#include <QString>

#include "host/status.h"
#include "qt/xeltgraf_widget.h"
#include "tools/dibujar/options.h"

class QPrinter;

namespace xelt::tools {

// The format an output file's extension names (any case); false for none
// of png, svg, pdf.
bool FormatOfPath(const QString& path, OutputFormat& out);

// The chart's present picture in `format`. A failure is the control's
// (its own error code) or the host's, described in Spanish.
Status PictureBytes(qt::XeltGrafWidget& chart, OutputFormat format, QByteArray& out, bool readableAverage = true);

// The picture written to `path`, whole or not at all.
Status ExportPicture(qt::XeltGrafWidget& chart, const QString& path, OutputFormat format,
                     bool readableAverage = true);

// The clipboard gets the picture as an image and as SVG (image/svg+xml).
Status CopyPicture(qt::XeltGrafWidget& chart, bool readableAverage = true);

// One page: the chart laid out for the printable area as DrawChart lays
// it out for any size, at 96 units an inch; lines and text stay vectors
// where the printer takes them (a PDF file does). The printer's resolution
// is set to match.
Status PrintPicture(qt::XeltGrafWidget& chart, QPrinter& printer, bool readableAverage = true);

}  // namespace xelt::tools
