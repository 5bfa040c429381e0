// Export, clipboard and printing of the viewer's chart, all drawn by the
// renderer from the chart's present state.
#include "tools/ver/export.h"

#include <vector>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>

#include "qt/canvas.h"
#include "qt/property_file.h"
#include "tools/io/output_file.h"
#include "tools/dibujar/readable_average.h"
#include "tools/dibujar/render.h"

namespace xelt::tools {

namespace {

Status HostError(const QString& text) { return Status(ErrorCode::ErrorDelHost, text.toStdString()); }

// What RenderToBytes and DrawChart take to draw the chart as it stands.
struct Snapshot {
    qt::PropertyFile look;
    Drawing drawing;  // its columns given, not read again from the viewer's file
};

Status TakeSnapshot(qt::XeltGrafWidget& chart, bool readableAverage, Snapshot& out) {
    // The look as the control would save it; the title is not saved, so
    // it goes as the command line's.
    XG_TRY(chart.call([&](XeltGraf& c) { return c.WriteProperties(out.look); }));
    out.drawing.size = chart.size();
    out.drawing.smooth = chart.antialiasing();
    out.drawing.readableAverage = readableAverage;
    const XeltGraf& control = chart.control();
    out.drawing.look.title = QString::fromStdString(control.Título());
    // The columns with the colours they were drawn with: those the control
    // gave them when they came, not its present Color_Barra1/2.
    if (const auto& held = control.Estado().Columnas) {
        std::vector<InputColumn>& columns = out.drawing.data.columns;
        columns.reserve(static_cast<std::size_t>(held->Count()));
        for (const CColumnas& c : *held) columns.push_back({c.Nombre, c.Valor, c.Color_Fondo1, c.Color_Fondo2, 0});
    }
    return {};
}

}  // namespace

bool FormatOfPath(const QString& path, OutputFormat& out) {
    return ParseFormat(QFileInfo(path).suffix(), out);
}

Status PictureBytes(qt::XeltGrafWidget& chart, OutputFormat format, QByteArray& out, bool readableAverage) {
    out.clear();
    Snapshot snap;
    XG_TRY(TakeSnapshot(chart, readableAverage, snap));
    snap.drawing.format = format;
    QString message;
    if (RenderToBytes(snap.drawing, &snap.look, out, message) != kExitOk)
        return HostError(message);
    return {};
}

Status ExportPicture(qt::XeltGrafWidget& chart, const QString& path, OutputFormat format, bool readableAverage) {
    Snapshot snap;
    XG_TRY(TakeSnapshot(chart, readableAverage, snap));
    snap.drawing.format = format;
    // Streamed to the file and committed as `dibujar` writes it.
    OutputFile out(path);
    QString message;
    if (RenderTo(snap.drawing, &snap.look, out, message) != kExitOk) return HostError(message);
    QString why;
    if (!out.commit(why))
        return Status(ErrorCode::ErrorDeArchivo, WriteFailure(path, why).toStdString());
    return {};
}

Status CopyPicture(qt::XeltGrafWidget& chart, bool readableAverage) {
    QByteArray png, svg;
    XG_TRY(PictureBytes(chart, OutputFormat::Png, png, readableAverage));
    XG_TRY(PictureBytes(chart, OutputFormat::Svg, svg, readableAverage));
    QImage image;
    if (!image.loadFromData(png, "PNG")) return HostError(QStringLiteral("no se puede leer la imagen dibujada"));
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/svg+xml"), svg);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        delete data;
        return HostError(QStringLiteral("no hay portapapeles"));
    }
    clipboard->setMimeData(data);
    return {};
}

Status PrintPicture(qt::XeltGrafWidget& chart, QPrinter& printer, bool readableAverage) {
    Snapshot snap;
    XG_TRY(TakeSnapshot(chart, readableAverage, snap));
    // The chart is laid out for the printable area, at the control's own
    // 96 units an inch, as the PDF export draws it: text keeps its point
    // size and every line and letter stays a vector where the printer
    // takes them.
    printer.setResolution(static_cast<int>(qt::PainterCanvas::kFixedDpi));
    printer.setFullPage(false);
    if (printer.docName().isEmpty()) printer.setDocName(*snap.drawing.look.title);
    qt::PainterCanvas canvas;
    canvas.setKeepWidths(false);
    canvas.setPalette(chart.palette());
    canvas.setDevice(&printer);
    FailedStep step = FailedStep::None;
    Status drawn;
    {
        qt::PainterCanvas::Session session(canvas);
        ReadableAverage layer(canvas);
        layer.setEnabled(readableAverage);
        drawn = DrawChart(layer, snap.drawing, &snap.look, step);
    }
    canvas.setDevice(nullptr);
    if (!drawn.ok()) return drawn;
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return HostError(QStringLiteral("la impresora no ha aceptado el trabajo"));
    return {};
}

}  // namespace xelt::tools
