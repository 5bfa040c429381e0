// The renderer: one drawing per run, the same control calls for every
// format; only the paint device differs. Nothing reaches the output file
// unless the whole drawing succeeded (and, with --estricto, showed the
// data); tools/output_file.cpp writes it.
#include "tools/render.h"

#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "qt/property_file.h"
#include "tools/appearance_store.h"
#include "tools/headless_host.h"
#include "tools/output_file.h"
#include "tools/png_writer.h"
#include "tools/refused_value.h"
#include "tools/svg_canvas.h"

namespace xelt::tools {

namespace {

// The text is read as UTF-8 by pointer and length, so it does not depend on a terminating zero.
QString Described(const Status& s) {
    return QStringLiteral("%1 (error %2)").arg(QString::fromUtf8(s.description().data(),
                                                                 static_cast<qsizetype>(s.description().size())))
        .arg(s.number());
}

// A failure in the look counts as the user's input error only when a property file was named.
// Without one, the same step is reported as a failure of the control.
int ExitFor(FailedStep step, const Options& options) {
    return step == FailedStep::Look && !options.propertyFile.isEmpty() ? kErrorDeEntrada : kFalloDelControl;
}

// A value the control refused is the user's to change, an option or a
// property of the file: a usage or file error, named.
QString Failure(const Status& s, FailedStep step, const Options& options, PropertyStore* file,
                const ChartFacts& facts, int& exit) {
    // The order of the tests decides the message: a refused value that can be named, then an
    // overflow, then the saved look, then the general text. The exit code is set here first, and
    // only the refused value replaces it, so an overflow keeps the code of its step.
    exit = ExitFor(step, options);
    if (s.code() == ErrorCode::ValorDePropiedadNoValido) {
        // The cast gives null when there is no store, or one that is not a property file;
        // RefusedValue then has only the options to go by.
        const QString refused = RefusedValue(options, dynamic_cast<const qt::PropertyFile*>(file));
        if (!refused.isEmpty()) {
            exit = kErrorDeEntrada;
            return QStringLiteral("%1 (error %2)").arg(refused).arg(s.number());
        }
    }
    if (const QString overflow = OverflowMessage(facts, s); !overflow.isEmpty())
        return QStringLiteral("el control falló: %1: %2").arg(Described(s), overflow);
    if (step == FailedStep::Look && !options.propertyFile.isEmpty())
        return QStringLiteral("%1: no se puede aplicar el aspecto guardado: %2").arg(options.propertyFile, Described(s));
    return QStringLiteral("el control falló: %1").arg(Described(s));
}

}  // namespace

// Returns the status of the first step that failed, with failedAt naming its kind; the steps after
// it are not run.
Status DrawChart(Canvas& canvas, const Options& options, PropertyStore* file,
                 const std::vector<InputColumn>& columns, FailedStep& failedAt, ChartFacts* facts) {
    // Container and tooltips are declared before the control that uses them, so they are destroyed
    // after it.
    HeadlessContainer container;
    NoTooltips tooltips;
    XeltGraf control(canvas, container, tooltips);
    // XG_TRY returns from the function it stands in. Inside this lambda a failed step leaves only
    // the lambda, so the facts below are read after a failure too.
    const Status drawn = [&]() -> Status {
        // failedAt is set ahead of each step, so an early return leaves it naming the step that
        // failed. None is reached only once Dibujar has succeeded.
        failedAt = FailedStep::Control;
        XG_TRY(control.Initialize());
        AppearanceStore store(file, options.look);
        failedAt = FailedStep::Look;
        XG_TRY(control.ReadProperties(store));
        failedAt = FailedStep::Control;
        // Set after the look has been read, so that a title from the command line has the last
        // word.
        if (options.look.title) XG_TRY(control.Título(options.look.title->toStdString()));
        for (const InputColumn& c : columns) XG_TRY(control.Introducir(c.name, c.value, c.colour1, c.colour2));
        XG_TRY(control.Dibujar());
        failedAt = FailedStep::None;
        return {};
    }();
    // Read while the control still exists. Failure needs these facts to explain an overflow, so
    // they are wanted even when the drawing failed.
    if (facts) *facts = ReadFacts(control, options.size);
    return drawn;
}

// Each format prepares its device, runs DrawChart within one session and leaves the outcome in
// drawn and step; the code after the switch turns these into message and exit code. Lack of memory
// and a failed PNG encoding return directly, before facts is filled.
int RenderToBytes(const Options& options, PropertyStore* file, const std::vector<InputColumn>& columns,
                  QByteArray& out, QString& message, ChartFacts* facts) {
    ChartFacts seen;
    const QSize size = options.size;
    // Sets the message and gives the code, so a branch can return it in one statement. The size
    // named is the one before scaling.
    const auto noMemory = [&] {
        message = QStringLiteral("no hay memoria para un dibujo de %1x%2 píxeles").arg(size.width()).arg(size.height());
        return kErrorDeEntrada;
    };
    FailedStep step = FailedStep::None;
    Status drawn;
    switch (options.format) {
    case OutputFormat::Png: {
        // At --escala N: N times the pixels at pixel ratio N, the layout of
        // `size` in logical pixels, as on a screen of that ratio.
        const double scale = options.scale;
        // Rounded up so that a partial last pixel still has room: a width of 333 at scale 1.5 is
        // 499.5, which makes an image of 500.
        QImage image(static_cast<int>(std::ceil(size.width() * scale)),
                     static_cast<int>(std::ceil(size.height() * scale)), QImage::Format_RGB32);
        if (image.isNull()) return noMemory();
        image.setDevicePixelRatio(scale);
        qt::PainterCanvas canvas;
        canvas.setKeepWidths(false);  // one drawing: nothing is measured twice
        canvas.setAntialiasing(options.smooth);
        // Stated outright because the rounded image no longer gives it exactly: 500 pixels at
        // ratio 1.5 are 333.33 logical ones, not 333.
        canvas.setLogicalSize(QSizeF(size));
        canvas.setDevice(&image);
        {
            // The inner block closes the session before the image is encoded.
            qt::PainterCanvas::Session session(canvas);
            drawn = DrawChart(canvas, options, file, columns, step, &seen);
        }
        // An incomplete picture is not encoded; the code after the switch reports the failure.
        if (!drawn.ok()) break;
        QString why;
        if (!EncodePng(image, out, why)) {
            message = QStringLiteral("no se puede codificar la imagen PNG: %1").arg(why);
            return kErrorDeEntrada;
        }
        break;
    }
    case OutputFormat::Svg: {
        SvgCanvas canvas(size);
        if (!canvas.valid()) return noMemory();
        canvas.raster().setKeepWidths(false);
        canvas.raster().setAntialiasing(options.smooth);  // the same text widths as the PNG's
        {
            // The session is held on the raster canvas, while the control draws on the SvgCanvas,
            // which passes its calls on to that raster.
            qt::PainterCanvas::Session session(canvas.raster());
            drawn = DrawChart(canvas, options, file, columns, step, &seen);
        }
        if (drawn.ok()) out = canvas.document();
        break;
    }
    case OutputFormat::Pdf: {
        // The writer's bytes go straight into out through this buffer, so a drawing that fails
        // midway can leave part of a PDF there; out is cleared below for that case.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // One page exactly the chart's size, at the canvas's own 96 dpi, so
        // that a unit of the control is a pixel of the page.
        const double dpi = qt::PainterCanvas::kFixedDpi;
        writer.setResolution(static_cast<int>(dpi));
        // Page sizes are in points, 72 to the inch: a chart 800 wide becomes 800 * 72 / 96 = 600
        // points, which at 96 dpi is 800 pixels again. ExactMatch keeps Qt from taking a standard
        // paper size that is merely close.
        writer.setPageSize(QPageSize(QSizeF(size.width() * 72 / dpi, size.height() * 72 / dpi), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch));
        // A margin would move the origin and shrink the area to draw on, and the page would no
        // longer match the chart unit for unit.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("XeltGráficos"));
        if (options.look.title) writer.setTitle(*options.look.title);
        qt::PainterCanvas canvas;
        canvas.setKeepWidths(false);
        canvas.setAntialiasing(options.smooth);
        canvas.setDevice(&writer);
        {
            qt::PainterCanvas::Session session(canvas);
            drawn = DrawChart(canvas, options, file, columns, step, &seen);
        }
        canvas.setDevice(nullptr);
        break;
    }
    }
    // Handed over on failure as well as on success.
    if (facts) *facts = seen;
    if (!drawn.ok()) {
        int exit = kFalloDelControl;
        message = Failure(drawn, step, options, file, seen, exit);
        out.clear();
        return exit;
    }
    return kSalidaCorrecta;
}

// Works in stages, each returning at its first failure: compare paths, read the columns, load the
// look, render to memory, judge the warnings, write.
int RunDibujar(const Options& options, QString& message, QStringList& warnings) {
    // Checked before anything is drawn: a run must never write its picture
    // over its own data or look, under whatever name (links, ./) it is given.
    const std::pair<const QString*, const char*> sources[] = {{&options.input, "los datos"},
                                                              {&options.propertyFile, "el archivo de propiedades"}};
    for (const auto& [source, what] : sources) {
        // An empty path names no file to compare with.
        if (!source->isEmpty() && SameFile(*source, options.output)) {
            message = QStringLiteral("la salida «%1» es el mismo archivo que %2 («%3»): no se sobrescribe; elija "
                                     "otro nombre con -o")
                          .arg(options.output, QLatin1String(what), *source);
            return kErrorDeEntrada;
        }
    }
    std::vector<InputColumn> columns;
    if (Status s = ReadColumns(options.input, columns, options.csv); !s.ok()) {
        message = QString::fromUtf8(s.description().data(), static_cast<qsizetype>(s.description().size()));
        return kErrorDeEntrada;
    }
    qt::PropertyFile file;
    if (!options.propertyFile.isEmpty()) {
        if (Status s = file.load(options.propertyFile); !s.ok()) {
            message = QString::fromUtf8(s.description().data(), static_cast<qsizetype>(s.description().size()));
            return kErrorDeEntrada;
        }
    }
    QByteArray bytes;
    ChartFacts facts;
    // Null, not an empty store, stands for a run without a property file.
    if (const int code = RenderToBytes(options, options.propertyFile.isEmpty() ? nullptr : &file, columns, bytes,
                                       message, &facts);
        code != kSalidaCorrecta)
        return code;
    warnings = ChartWarnings(facts);
    // With strict, warnings alone stop the run before anything is written. The message is left as
    // it was; the reasons are in warnings, which is already filled.
    if (options.strict && !warnings.isEmpty()) return kErrorDeEntrada;

    QString why;
    if (!WriteOutputFile(options.output, bytes, why)) {
        const QString name = options.output == QLatin1String("-") ? QStringLiteral("la salida estándar") : options.output;
        message = QStringLiteral("no se puede escribir %1: %2").arg(name, why);
        return kErrorDeEntrada;
    }
    return kSalidaCorrecta;
}

}  // namespace xelt::tools
