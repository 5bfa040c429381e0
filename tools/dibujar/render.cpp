// The renderer: one drawing per run, the same control calls for every
// format, drawn once by one PainterCanvas; only its target differs (an
// image, the SVG sink, a PDF writer). Nothing reaches the output file
// unless the whole drawing succeeded (and, with --estricto, showed the
// data); tools/io/output_file.cpp writes it.
//
// Sections: failures; the control's calls; the targets; the command.
#include "tools/dibujar/render.h"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include "qt/canvas.h"
#include "qt/conversions.h"
#include "qt/property_file.h"
#include "tools/dibujar/appearance_store.h"
#include "tools/dibujar/headless_host.h"
#include "tools/io/message_text.h"
#include "tools/io/output_file.h"
#include "tools/io/png_writer.h"
#include "tools/dibujar/readable_average.h"
#include "tools/dibujar/refused_value.h"
#include "tools/io/svg_sink.h"

namespace xelt::tools {

using qt::Described;

namespace {

// ---- Failures ----

int ExitFor(FailedStep step, const Drawing& drawing) {
    if (step == FailedStep::Input) return kExitInputError;
    return step == FailedStep::Look && !drawing.propertyFile.isEmpty() ? kExitInputError : kExitControlFailed;
}

// A value the control refused is the user's to change, an option or a
// property of the file: a usage or file error, named.
QString Failure(const Status& s, FailedStep step, const Drawing& drawing, PropertyStore* file,
                const ChartFacts& facts, int& exit) {
    exit = ExitFor(step, drawing);
    if (step == FailedStep::Input) return qt::DescriptionOf(s);
    if (s.code() == ErrorCode::ValorDePropiedadNoValido) {
        const QString refused = RefusedValue(drawing, dynamic_cast<const qt::PropertyFile*>(file));
        if (!refused.isEmpty()) {
            exit = kExitInputError;
            return QStringLiteral("%1 (error %2)").arg(refused).arg(s.number());
        }
    }
    if (const QString overflow = OverflowMessage(facts, s); !overflow.isEmpty())
        return QStringLiteral("el control falló: %1: %2").arg(Described(s), overflow);
    if (step == FailedStep::Look && !drawing.propertyFile.isEmpty())
        return QStringLiteral("%1: no se puede aplicar el aspecto guardado: %2")
            .arg(ShownPath(drawing.propertyFile), Described(s));
    return QStringLiteral("el control falló: %1").arg(Described(s));
}

}  // namespace

bool SourceDate(std::optional<QDateTime>& date) {
    date.reset();
    const QByteArray value = qgetenv("SOURCE_DATE_EPOCH");
    if (value.isEmpty()) return true;
    // Digits only, up to the last second of year 9999 (a PDF date has four
    // digits of year).
    for (const char c : value)
        if (c < '0' || c > '9') return false;
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok);
    if (!ok || seconds > 253402300799LL) return false;
    date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return true;
}

// ---- The control's calls ----

ColumnSource ColumnsOf(const DataSource& source) {
    if (!source.path.isEmpty())
        return [&source](const ColumnSink& sink) { return StreamColumns(source.path, sink, source.csv); };
    return [&source](const ColumnSink& sink) -> Status {
        InputColumn each;  // assigned, not built, so that its name's buffer is reused
        for (const InputColumn& c : source.columns) {
            each = c;
            XG_TRY(sink(each));
        }
        return {};
    };
}

Status ShowColumns(XeltGraf& control, const std::vector<InputColumn>& columns, bool replace) {
    if (replace) XG_TRY(control.Limpiar());
    for (const InputColumn& c : columns) XG_TRY(control.Introducir(c.name, c.value, c.colour1, c.colour2));
    return control.Dibujar();
}

namespace {

Status DrawFrom(Canvas& canvas, const Drawing& drawing, PropertyStore* file, const ColumnSource& columns,
                FailedStep& failedAt, ChartFacts* facts) {
    HeadlessContainer container;
    NoTooltips tooltips;
    XeltGraf control(canvas, container, tooltips);
    ChartFacts seen;
    const Status drawn = [&]() -> Status {
        const Status prepared = [&]() -> Status {
            failedAt = FailedStep::Control;
            XG_TRY(control.Initialize());
            AppearanceStore store(file, drawing.look);
            failedAt = FailedStep::Look;
            XG_TRY(control.ReadProperties(store));
            failedAt = FailedStep::Control;
            if (drawing.look.title) XG_TRY(control.Título(drawing.look.title->toStdString()));
            // One text measured before the data: the font's fallbacks are
            // looked up at the first text, and fontconfig does not survive
            // running out of memory there, which a large input may leave
            // little of. Measured apart from the canvas, whose own
            // measures stay those of the drawing.
            (void)QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("Media: 0123456789.,"));
            return {};
        }();
        // Once the control has failed the rest is only read, for its errors.
        Status introduced = prepared;
        const Status read = columns([&](InputColumn& c) {
            NoteColumn(c, seen);
            if (introduced.ok()) introduced = control.Introducir(c.name, c.value, c.colour1, c.colour2);
            return Status{};
        });
        if (!read.ok()) {
            failedAt = FailedStep::Input;
            return read;
        }
        XG_TRY(introduced);
        failedAt = FailedStep::Control;
        XG_TRY(control.Dibujar());
        failedAt = FailedStep::None;
        // Only for the warnings: a canvas that cannot measure leaves them out.
        if (facts) (void)MeasureNames(control, canvas, seen);
        return {};
    }();
    if (facts) {
        ReadFacts(control, drawing.size, seen);
        *facts = std::move(seen);
    }
    return drawn;
}

}  // namespace

Status DrawChart(Canvas& canvas, const Drawing& drawing, PropertyStore* file, FailedStep& failedAt,
                 ChartFacts* facts) {
    return DrawFrom(canvas, drawing, file, ColumnsOf(drawing.data), failedAt, facts);
}

// ---- The targets ----

namespace {

// Where one format's drawing goes, and how it becomes the device's bytes.
class Target {
public:
    virtual ~Target() = default;
    // Points the canvas at the target; false when there is no memory for it.
    virtual bool Attach(qt::PainterCanvas& canvas) = 0;
    // Detaches the canvas and, after a drawing that succeeded, writes the
    // picture; false with `message` where it cannot be made.
    virtual bool Finish(qt::PainterCanvas& canvas, bool drawn, QString& message) = 0;
};

class PngTarget final : public Target {
public:
    // At --escala N: N times the pixels at pixel ratio N, the layout of
    // `size` in logical pixels, as on a screen of that ratio.
    PngTarget(QSize size, double scale, QIODevice& out)
        : size_(size),
          image_(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale)),
                 QImage::Format_RGB32),
          out_(out) {
        image_.setDevicePixelRatio(scale);
    }
    bool Attach(qt::PainterCanvas& canvas) override {
        if (image_.isNull()) return false;
        canvas.setLogicalSize(QSizeF(size_));
        canvas.setDevice(&image_);
        return true;
    }
    bool Finish(qt::PainterCanvas& canvas, bool drawn, QString& message) override {
        canvas.setDevice(nullptr);
        if (!drawn) return true;
        QByteArray bytes;
        QString why;
        if (!EncodePng(image_, bytes, why)) {
            message = QStringLiteral("no se puede codificar la imagen PNG: %1").arg(why);
            return false;
        }
        (void)out_.write(bytes);
        return true;
    }

private:
    QSize size_;
    QImage image_;
    QIODevice& out_;
};

class SvgTarget final : public Target {
public:
    SvgTarget(QSize size, QIODevice& out) : size_(size), sink_(out, size) {}
    bool Attach(qt::PainterCanvas& canvas) override {
        canvas.setSink(&sink_, size_);
        return true;
    }
    bool Finish(qt::PainterCanvas& canvas, bool drawn, QString&) override {
        canvas.setSink(nullptr, {});
        if (drawn) (void)sink_.finish();  // a refused write stays the device's to report
        return true;
    }

private:
    QSize size_;
    SvgSink sink_;
};

// The document's metadata holds text: control characters (an escape
// sequence in a title) are no text of it.
QString MetadataText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r')
            out += QLatin1Char(' ');
        else if (u >= 0x20 && (u < 0x7f || u > 0x9f))
            out += c;
    }
    return out;
}

// Passes the PDF writer's bytes on to `out` with the document's creation
// date, which QPdfWriter always takes from the clock, made `date`: the same
// drawing then gives the same bytes. The date is written over in place, in
// a form of the same length, so that no offset of the document moves; a
// document that does not have it where the writer puts it (in its first
// object) passes unchanged.
class PdfDateDevice final : public QIODevice {
public:
    PdfDateDevice(QIODevice& out, const QDateTime& date) : out_(out), date_(date) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    // Passes on what is still held.
    void finish() { Release(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (passing_) return out_.write(data, size) == size ? size : -1;
        held_.append(data, static_cast<qsizetype>(size));
        static constexpr char kKey[] = "/CreationDate (D:";
        if (const qsizetype at = held_.indexOf(kKey); at >= 0) {
            const qsizetype from = at + qsizetype{sizeof kKey - 1};
            const qsizetype end = held_.indexOf(')', from);
            if (end < 0) return size;
            // D:YYYYMMDDHHmmSS, then Z or an offset as +HH'MM'.
            const QByteArray old = held_.mid(from, end - from);
            QByteArray now = date_.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            now += old.endsWith('Z') ? QByteArray("Z") : QByteArray("+00'00'");
            if (now.size() == old.size()) held_.replace(from, old.size(), now);
        } else if (held_.size() < 4096) {
            return size;
        }
        return Release() ? size : -1;
    }

private:
    bool Release() {
        passing_ = true;
        const bool ok = held_.isEmpty() || out_.write(held_) == held_.size();
        held_ = QByteArray();
        return ok;
    }

    QIODevice& out_;
    QDateTime date_;
    QByteArray held_;
    bool passing_ = false;
};

class PdfTarget final : public Target {
public:
    PdfTarget(QSize size, const Drawing& drawing, QIODevice& out, std::optional<QDateTime> date)
        : date_(date ? std::make_unique<PdfDateDevice>(out, *date) : nullptr),
          writer_(date_ ? static_cast<QIODevice*>(date_.get()) : &out) {
        // One page exactly the chart's size, at the canvas's own 96 dpi, so
        // that a unit of the control is a pixel of the page.
        const double dpi = qt::kFixedDpi;
        writer_.setResolution(static_cast<int>(dpi));
        writer_.setPageSize(QPageSize(QSizeF(size.width() * 72 / dpi, size.height() * 72 / dpi), QPageSize::Point,
                                      QString(), QPageSize::ExactMatch));
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_.setCreator(QStringLiteral("XeltGráficos"));
        if (drawing.look.title) writer_.setTitle(MetadataText(*drawing.look.title));
    }
    bool Attach(qt::PainterCanvas& canvas) override {
        canvas.setDevice(&writer_);
        return true;
    }
    bool Finish(qt::PainterCanvas& canvas, bool, QString&) override {
        canvas.setDevice(nullptr);  // ends the painter: the document is written
        if (date_) date_->finish();
        return true;
    }

private:
    std::unique_ptr<PdfDateDevice> date_;  // before the writer, which writes into it
    QPdfWriter writer_;
};

std::unique_ptr<Target> TargetFor(const Drawing& drawing, QIODevice& out) {
    switch (drawing.format) {
    case OutputFormat::Png: return std::make_unique<PngTarget>(drawing.size, drawing.scale, out);
    case OutputFormat::Svg: return std::make_unique<SvgTarget>(drawing.size, out);
    case OutputFormat::Pdf: {
        std::optional<QDateTime> date;
        (void)SourceDate(date);  // a malformed one is RunDibujar's to refuse; the clock here
        return std::make_unique<PdfTarget>(drawing.size, drawing, out, date);
    }
    }
    return nullptr;
}

}  // namespace

int RenderTo(const Drawing& drawing, PropertyStore* file, const ColumnSource& columns, QIODevice& device,
             QString& message, ChartFacts* facts, FailedStep* failedAt) {
    ChartFacts seen;
    FailedStep step = FailedStep::None;
    if (failedAt) *failedAt = step;
    const std::unique_ptr<Target> target = TargetFor(drawing, device);
    qt::PainterCanvas canvas;     // destroyed before its target
    canvas.setKeepWidths(false);  // one drawing: nothing is measured twice
    canvas.setAntialiasing(drawing.smooth);
    if (!target->Attach(canvas)) {
        // An error in the data is still the one reported first.
        if (const Status read = columns([](InputColumn&) { return Status{}; }); !read.ok()) {
            if (failedAt) *failedAt = FailedStep::Input;
            message = qt::DescriptionOf(read);
            return kExitInputError;
        }
        if (failedAt) *failedAt = FailedStep::Control;
        message = QStringLiteral("no hay memoria para un dibujo de %1x%2 píxeles")
                      .arg(drawing.size.width())
                      .arg(drawing.size.height());
        return kExitInputError;
    }
    Status drawn;
    bool finished = false;
    try {
        {
            qt::PainterCanvas::Session session(canvas);
            ReadableAverage layer(canvas);
            layer.setEnabled(drawing.readableAverage);
            drawn = DrawFrom(layer, drawing, file, columns, step, &seen);
        }
        finished = target->Finish(canvas, drawn.ok(), message);
    } catch (const std::bad_alloc&) {
        // Past what the reader and the image guard themselves: the SVG's
        // and the PDF's records, the painter's own. What the device holds
        // is thrown away by its owner; the canvas lets go of the target
        // as it ends, before it.
        if (failedAt) *failedAt = FailedStep::Control;
        message = QStringLiteral("no hay memoria suficiente para terminar el dibujo");
        return kExitInputError;
    }
    if (facts) *facts = seen;
    if (failedAt) *failedAt = step;
    if (!drawn.ok()) {
        int exit = kExitControlFailed;
        message = Failure(drawn, step, drawing, file, seen, exit);
        return exit;
    }
    return finished ? kExitOk : kExitInputError;
}

int RenderTo(const Drawing& drawing, PropertyStore* file, QIODevice& device, QString& message,
             ChartFacts* facts, FailedStep* failedAt) {
    return RenderTo(drawing, file, ColumnsOf(drawing.data), device, message, facts, failedAt);
}

int RenderToBytes(const Drawing& drawing, PropertyStore* file, QByteArray& out, QString& message,
                  ChartFacts* facts) {
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const int code = RenderTo(drawing, file, buffer, message, facts);
    buffer.close();
    if (code != kExitOk) out.clear();
    return code;
}

// ---- The command ----

int RunDibujar(const Options& options, QString& message, QStringList& warnings) {
    // Made first, so that every way out below lets a reader waiting at a
    // FIFO go; it opens nothing before the first byte.
    OutputFile out(options.output);
    const bool toStdout = options.output == QLatin1String("-");
    // A closed descriptor was reopened on /dev/null: the picture would go
    // nowhere, and the data would be empty.
    if (toStdout && StandardDescriptorWasClosed(STDOUT_FILENO)) {
        message = QStringLiteral("la salida estándar está cerrada");
        return kExitInputError;
    }
    if (options.drawing.data.path == QLatin1String("-") && StandardDescriptorWasClosed(STDIN_FILENO)) {
        message = QStringLiteral("la entrada estándar está cerrada");
        return kExitInputError;
    }
    // Checked before anything is drawn: a run must never write its picture
    // over its own data or look, under whatever name (links, ./, the
    // standard output sent to it with > or >>) it is given.
    const std::pair<const QString*, const char*> sources[] = {{&options.drawing.data.path, "los datos"},
                                                              {&options.drawing.propertyFile, "el archivo de propiedades"}};
    for (const auto& [source, what] : sources) {
        if (source->isEmpty() || !SameFile(*source, options.output)) continue;
        const QString named = *source == QLatin1String("-") ? QStringLiteral("(la entrada estándar)")
                                                            : QStringLiteral("(%1)").arg(Quoted(ShownPath(*source), kShownPathChars + 1));
        message = toStdout ? QStringLiteral("la salida estándar es el mismo archivo que %1 %2: no se escribe en "
                                            "ella; envíela a otro archivo o elija uno con -o")
                                 .arg(QLatin1String(what), named)
                           : QStringLiteral("la salida %1 es el mismo archivo que %2 %3: no se sobrescribe; "
                                            "elija otro nombre con -o")
                                 .arg(Quoted(ShownPath(options.output), kShownPathChars + 1), QLatin1String(what), named);
        return kExitInputError;
    }
    std::optional<QDateTime> date;
    if (options.drawing.format == OutputFormat::Pdf && !SourceDate(date)) {
        message = QStringLiteral("SOURCE_DATE_EPOCH no es un número de segundos desde 1970 («%1»)")
                      .arg(Shown(QString::fromLocal8Bit(qgetenv("SOURCE_DATE_EPOCH")), 40));
        return kExitInputError;
    }
    // The data goes from the reader into the control row by row: no copy
    // of the whole file is ever held beside the control's columns. Once it
    // is all read the drawing cannot fail for it, and a special file or
    // the standard output may take the picture as it comes instead of
    // being held whole; with --estricto the warnings, known only at the
    // end, may still refuse it.
    const ColumnSource read = ColumnsOf(options.drawing.data);
    const ColumnSource data = [&](const ColumnSink& sink) {
        const Status s = read(sink);
        if (s.ok() && !options.strict) out.streamFromHere();
        return s;
    };
    qt::PropertyFile file;
    if (!options.drawing.propertyFile.isEmpty()) {
        if (Status s = file.load(options.drawing.propertyFile); !s.ok()) {
            // The data's errors are told first, as they were when it was
            // read before the look.
            const Status result = read([](InputColumn&) { return Status{}; });
            message = qt::DescriptionOf(result.ok() ? s : result);
            return kExitInputError;
        }
    }
    // The reader of a stream that got part of the picture must know it has
    // a broken one.
    const auto incomplete = [&](int code) {
        if (out.sentPart())
            message += QStringLiteral(" (%1 ha recibido ya parte del dibujo, que queda incompleto)")
                           .arg(toStdout ? QStringLiteral("la salida estándar") : options.output);
        return code;
    };
    // Streamed: the picture goes to the output's temporary as it is drawn,
    // and becomes the output only once whole and shown.
    ChartFacts facts;
    if (const int code =
            RenderTo(options.drawing, options.drawing.propertyFile.isEmpty() ? nullptr : &file, data, out, message, &facts, nullptr);
        code != kExitOk)
        return incomplete(code);
    warnings = ChartWarnings(facts);
    if (options.strict && !warnings.isEmpty()) return kExitInputError;

    QString why;
    if (!out.commit(why)) {
        message = WriteFailure(options.output, why);
        return incomplete(kExitInputError);
    }
    return kExitOk;
}

}  // namespace xelt::tools
