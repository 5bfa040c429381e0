// Reading columns with libcsv. The text is fed to the parser one physical
// line at a time, so that every record knows the line it starts on and a
// parse error the line it happened on.
#include "tools/csv_input.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <csv.h>

#include "host/arith.h"

namespace xelt::tools {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsUtf8(std::string_view s) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decoder.hasError();
}

// A field as a message quotes it: long ones are cut, invalid UTF-8 is shown
// with replacement characters, and control characters (a NUL, an escape
// sequence) as \xNN, so that data never drives the terminal.
QString Quoted(std::string_view field) {
    const QString raw = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    QString text;
    for (const QChar c : raw) {
        if (text.size() >= 40) {
            text += QStringLiteral("…");
            break;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return QStringLiteral("«%1»").arg(text);
}

Status InputError(const QString& source, int line, const QString& what) {
    return Status(ErrorCode::TiposNoCoinciden, QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(what).toStdString());
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct ParseContext {
    QString source;
    std::vector<InputColumn>* out = nullptr;
    std::vector<std::string> fields;
    int line = 0;         // the physical line being fed
    int recordLine = 0;   // where the pending record started; 0 when none
    bool seenRecord = false;
    Status status;
};

Status CheckRecord(ParseContext& ctx) {
    const int line = ctx.recordLine;
    auto& f = ctx.fields;
    // A line of nothing but spaces; a line with a comma is a record.
    if (f.empty() || (f.size() == 1 && Trim(f[0]).empty())) return {};

    const bool first = !ctx.seenRecord;
    ctx.seenRecord = true;
    if (first && f.size() >= 2 && AsciiEqualsNoCase(Trim(f[1]), "valor")) return {};

    for (const auto& field : f)
        if (!IsUtf8(field)) return InputError(ctx.source, line, QStringLiteral("el texto no está en UTF-8"));
    if (f.size() < 2 || Trim(f[1]).empty())
        return InputError(ctx.source, line, QStringLiteral("falta el valor: se espera nombre,valor[,color1,color2]"));
    if (f.size() > 4)
        return InputError(ctx.source, line,
                          QStringLiteral("sobran campos (%1): se espera nombre,valor[,color1,color2]").arg(f.size()));

    InputColumn column;
    column.name = f[0];
    column.line = line;
    switch (ParseSingle(f[1], column.value)) {
    case ValueParse::Ok: break;
    case ValueParse::NotANumber:
        return InputError(ctx.source, line,
                          QStringLiteral("el valor %1 no es un número (se escribe con punto decimal, p. ej. 1234.5)")
                              .arg(Quoted(Trim(f[1]))));
    case ValueParse::OutOfRange:
        return InputError(ctx.source, line,
                          QStringLiteral("el valor %1 está fuera del intervalo de un Single (±3.4028235E+38)")
                              .arg(Quoted(Trim(f[1]))));
    }
    Colour* colours[] = {&column.colour1, &column.colour2};
    for (std::size_t i = 2; i < f.size(); ++i) {
        if (Trim(f[i]).empty()) continue;  // not given: the control's own colour
        if (!ParseColour(f[i], *colours[i - 2]))
            return InputError(ctx.source, line,
                              QStringLiteral("el color %1 no es válido: se espera #RRGGBB o un número de 32 bits")
                                  .arg(Quoted(Trim(f[i]))));
    }
    ctx.out->push_back(std::move(column));
    return {};
}

void OnField(void* data, std::size_t len, void* user) {
    auto& ctx = *static_cast<ParseContext*>(user);
    ctx.fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
}

void OnRecordEnd(int, void* user) {
    auto& ctx = *static_cast<ParseContext*>(user);
    if (ctx.status.ok()) ctx.status = CheckRecord(ctx);
    ctx.fields.clear();
    ctx.recordLine = 0;
}

// The end of the physical line that starts at `from`: just after its '\n',
// or after a '\r' that no '\n' follows.
std::size_t LineEnd(std::string_view data, std::size_t from) {
    for (std::size_t i = from; i < data.size(); ++i) {
        if (data[i] == '\n') return i + 1;
        if (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n')) return i + 1;
    }
    return data.size();
}

class Parser {
public:
    Parser() { ok_ = csv_init(&p_, CSV_STRICT | CSV_STRICT_FINI) == 0; }
    ~Parser() { csv_free(&p_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    bool ok() const { return ok_; }
    csv_parser* get() { return &p_; }

private:
    csv_parser p_{};
    bool ok_ = false;
};

}  // namespace

ValueParse ParseSingle(std::string_view text, Single& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return ValueParse::NotANumber;
    // from_chars also reads "inf" and "nan"; neither is a value of a chart.
    const char c = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(c >= '0' && c <= '9') && c != '.') return ValueParse::NotANumber;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (end != text.data() + text.size()) return ValueParse::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Below the smallest double is zero to a single as well.
        const auto e = text.find_first_of("eE");
        return e != std::string_view::npos && text.substr(e + 1).starts_with('-') ? (out = 0, ValueParse::Ok)
                                                                                    : ValueParse::OutOfRange;
    }
    if (ec != std::errc()) return ValueParse::NotANumber;
    if (!StoreSingle(v, out).ok()) return ValueParse::OutOfRange;
    return ValueParse::Ok;
}

bool ParseColour(std::string_view text, Colour& out) {
    text = Trim(text);
    const auto hexDigits = [](std::string_view s, std::uint32_t& v) {
        if (s.empty() || s.size() > 8) return false;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
        return ec == std::errc() && end == s.data() + s.size();
    };
    std::uint32_t bits = 0;
    if (text.starts_with('#')) {
        std::uint32_t rgb = 0;
        if (text.size() != 7 || !hexDigits(text.substr(1), rgb)) return false;
        const std::uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        out = ColourFromBits(r | g << 8 | b << 16);
        return true;
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        if (!hexDigits(text.substr(2), bits)) return false;
        out = ColourFromBits(bits);
        return true;
    }
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) return false;
    out = ColourFromBits(static_cast<std::uint32_t>(v));
    return true;
}

Status ParseColumns(std::string_view data, const QString& source, std::vector<InputColumn>& out) {
    if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
    Parser parser;
    if (!parser.ok()) return Status(ErrorCode::MemoriaInsuficiente);
    ParseContext ctx;
    ctx.source = source;
    std::vector<InputColumn> columns;
    ctx.out = &columns;

    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = LineEnd(data, at);
        const std::string_view chunk = data.substr(at, end - at);
        ++ctx.line;
        if (ctx.recordLine == 0 && chunk.find_first_not_of(" \t\r\n") != std::string_view::npos)
            ctx.recordLine = ctx.line;
        const std::size_t used = csv_parse(parser.get(), chunk.data(), chunk.size(), OnField, OnRecordEnd, &ctx);
        XG_TRY(ctx.status);
        if (used != chunk.size()) {
            if (csv_error(parser.get()) == CSV_ENOMEM || csv_error(parser.get()) == CSV_ETOOBIG)
                return Status(ErrorCode::MemoriaInsuficiente);
            return InputError(source, ctx.line, QStringLiteral("comillas fuera de lugar (un campo entre comillas "
                                                               "termina en la coma o el fin de línea)"));
        }
        at = end;
    }
    if (csv_fini(parser.get(), OnField, OnRecordEnd, &ctx) != 0)
        return InputError(source, ctx.recordLine ? ctx.recordLine : ctx.line,
                          QStringLiteral("comillas sin cerrar al final del archivo"));
    XG_TRY(ctx.status);
    out = std::move(columns);
    return {};
}

QString SourceName(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("entrada estándar") : path;
}

Status ReadColumns(const QString& path, std::vector<InputColumn>& out) {
    const auto unreadable = [&](const QString& why) {
        return Status(ErrorCode::ErrorDeArchivo,
                      QStringLiteral("no se puede leer %1: %2").arg(SourceName(path), why).toStdString());
    };
    QFile file;
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) return unreadable(file.errorString());
    } else {
        const QFileInfo info(path);
        if (!info.exists()) return unreadable(QStringLiteral("el archivo no existe"));
        if (info.isDir()) return unreadable(QStringLiteral("es una carpeta"));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(info.isReadable() ? file.errorString() : QStringLiteral("no hay permiso de lectura"));
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return unreadable(file.errorString());
    return ParseColumns(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), SourceName(path),
                        out);
}

}  // namespace xelt::tools
