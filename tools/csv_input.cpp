// Reading columns with libcsv as a stream. Bytes come in blocks and are fed
// to the parser one physical line (or one block of a long line) at a time,
// so that every record knows the line it starts on, a parse error the line
// it happened on, and a field that grows past its limit is stopped while
// libcsv is still collecting it.
//
//   Field texts      trimming, UTF-8, quoting in messages
//   Numbers          ParseSingle with a decimal mark and thousands
//   Detection        the separator from the first non-blank line
//   ColumnReader     the stream: limits, line numbers, records
//   Entry points     ParseColumns, ReadColumns
#include "tools/csv_input.h"

#include <algorithm>
#include <charconv>
#include <new>

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <csv.h>

#include "host/arith.h"

namespace xelt::tools {

namespace {

// ---- Field texts ----

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsUtf8(std::string_view s) {
    // Most fields are ASCII, and Qt's check costs a call and its setup.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return true;
    return QByteArrayView(s.data(), static_cast<qsizetype>(s.size())).isValidUtf8();
}

// A field as a message quotes it: long ones are cut, invalid UTF-8 is shown
// with replacement characters, and control characters (an escape sequence)
// as \xNN, so that data never drives the terminal. Only the start of the
// field is decoded, however long it is.
QString Quoted(std::string_view field) {
    constexpr std::size_t kShown = 40;
    std::size_t cut = std::min(field.size(), kShown * 4);
    while (cut < field.size() && cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
    const QString raw = QString::fromUtf8(field.data(), static_cast<qsizetype>(cut));
    QString text;
    bool more = cut < field.size();
    for (const QChar c : raw) {
        if (static_cast<std::size_t>(text.size()) >= kShown) {
            more = true;
            break;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (more) text += QStringLiteral("…");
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

bool IsHeader(const std::vector<std::string>& fields) {
    return fields.size() >= 2 && AsciiEqualsNoCase(Trim(fields[1]), "valor");
}

QString SeparatorName(char separator) {
    return separator == '\t' ? QStringLiteral("tabulador") : QStringLiteral("«%1»").arg(QLatin1Char(separator));
}

QString FieldName(std::size_t index) {
    switch (index) {
    case 0: return QStringLiteral("el nombre");
    case 1: return QStringLiteral("el valor");
    case 2: return QStringLiteral("el color1");
    case 3: return QStringLiteral("el color2");
    default: return QStringLiteral("el campo %1").arg(index + 1);
    }
}

// ---- Numbers ----

// `text` with the thousands separators taken out and the decimal mark made
// a point, or false when the separators are not between groups of three
// digits of the whole part.
bool Normalised(std::string_view text, char decimal, char thousands, std::string& out) {
    out.clear();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) out += text[i++];
    std::size_t group = 0;   // digits since the last separator
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            out += c;
            ++group;
        } else if (thousands != '\0' && c == thousands) {
            if (grouped ? group != 3 : (group == 0 || group > 3)) return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3) return false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == decimal) out += '.';
        else if (c == '.' || (thousands != '\0' && c == thousands)) return false;  // a mark out of place
        else out += c;
    }
    return true;
}

// A whole number of up to 15 digits, the common value, read without
// from_chars: it is exact in a double, so the single it rounds to is the
// same. "-0" stays a negative zero, as from_chars reads it.
bool WholeNumber(std::string_view text, double& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 15) return false;
    std::int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out = negative ? -static_cast<double>(n) : static_cast<double>(n);
    return true;
}

// ---- Detection ----

// The fields of one line split by `separator`, quotes respected.
std::vector<std::string> SplitLine(std::string_view line, char separator) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == separator && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

char DefaultDecimal(char separator, std::string_view value) {
    if (separator == ';') return ',';
    if (separator == '\t') return value.find(',') != std::string_view::npos ? ',' : '.';
    return '.';
}

char DefaultThousands(char decimal) { return decimal == ',' ? '.' : '\0'; }

// The separator of a file whose first non-blank line is `line`: the one
// that makes it a header, else ';' or a tab when splitting by it gives 2 to
// 4 fields, else ','.
char DetectSeparator(std::string_view line) {
    constexpr char kCandidates[] = {';', '\t', ','};
    for (const char s : kCandidates)
        if (IsHeader(SplitLine(line, s))) return s;
    for (const char s : {';', '\t'}) {
        const std::size_t n = SplitLine(line, s).size();
        if (n >= 2 && n <= 4) return s;
    }
    return ',';
}

// ---- ColumnReader ----

// Where the line that starts `s` ends ('\n' or '\r') or meets a NUL byte;
// npos when it does neither. One plain pass: find_first_of would call
// memchr once for every byte.
std::size_t LineStop(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n' || c == '\r' || c == '\0') return i;
    }
    return std::string_view::npos;
}

class ColumnReader {
public:
    ColumnReader(const QString& source, const CsvFormat& format, const ColumnSink& sink)
        : source_(source), format_(format), sink_(sink) {
        ok_ = csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) == 0;
        // libcsv grows a field by this much at a time; its default of 128
        // bytes copies a long field over and over.
        csv_set_blk_size(&parser_, 4096);
    }
    ~ColumnReader() { csv_free(&parser_); }
    ColumnReader(const ColumnReader&) = delete;
    ColumnReader& operator=(const ColumnReader&) = delete;

    Status feed(std::string_view bytes);
    Status finish();
    // After an allocation failed (in the reader or in the sink): the error
    // says how far the reading came.
    Status outOfMemory();

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    static constexpr std::size_t kKeptFields = 5;  // enough to judge any record

    Status start();
    Status parse(std::string_view data);
    Status parsePiece(std::string_view piece);
    Status checkRecord();
    Status countError(std::size_t header) const;
    Status limitError(bool record) const;
    static void OnField(void* data, std::size_t len, void* user);
    static void OnRecordEnd(int, void* user);

    QString source_;
    CsvFormat format_;
    const ColumnSink& sink_;
    csv_parser parser_{};
    bool ok_ = false;

    // Before the separator is known: the bytes so far, at most a record.
    bool started_ = false;
    bool bomChecked_ = false;
    std::string pending_;

    char separator_ = ',';
    char decimal_ = 0;  // 0 until decided
    char thousands_ = 0;

    int line_ = 1;        // the physical line being fed
    int recordLine_ = 0;  // where the pending record started; 0 when none
    bool afterCR_ = false;
    std::vector<std::string> fields_;  // the first kKeptFields of the record
    std::size_t fieldCount_ = 0;
    std::size_t recordBytes_ = 0;
    bool seenRecord_ = false;
    std::size_t headerFields_ = 0;  // 0: no header
    Status status_;
    std::size_t columns_ = 0;  // handed to the sink
    InputColumn column_;       // the one record object handed to the sink
};

Status ColumnReader::feed(std::string_view bytes) {
    if (!ok_) return Status(ErrorCode::MemoriaInsuficiente);
    XG_TRY(status_);
    if (started_) return parse(bytes);
    pending_.append(bytes);
    if (!bomChecked_ && pending_.size() >= 3) {
        if (pending_.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
        bomChecked_ = true;
    }
    // Decided once the first non-blank line is whole, or sooner when the
    // text cannot be a CSV file anyway (a NUL) or the line is too long.
    if (format_.separator || pending_.find('\0') != std::string::npos || pending_.size() > kMaxRecordBytes)
        return start();
    const std::size_t text = pending_.find_first_not_of(" \t\r\n");
    if (text != std::string::npos && pending_.find_first_of("\r\n", text) != std::string::npos) return start();
    return {};
}

Status ColumnReader::start() {
    started_ = true;
    if (!bomChecked_ && pending_.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
    bomChecked_ = true;
    if (format_.separator) {
        separator_ = *format_.separator;
    } else {
        const std::size_t text = pending_.find_first_not_of(" \t\r\n");
        std::string_view first;
        if (text != std::string::npos) {
            first = std::string_view(pending_).substr(text);
            first = first.substr(0, first.find_first_of("\r\n"));
        }
        separator_ = DetectSeparator(first);
    }
    csv_set_delim(&parser_, static_cast<unsigned char>(separator_));
    if (format_.decimal) decimal_ = *format_.decimal;
    else if (separator_ != '\t') decimal_ = DefaultDecimal(separator_, {});
    std::string bytes;
    bytes.swap(pending_);
    return parse(bytes);
}

Status ColumnReader::parse(std::string_view data) {
    while (!data.empty()) {
        XG_TRY(status_);
        // The '\n' of a "\r\n" split between two blocks belongs to the line
        // already counted.
        if (afterCR_ && data.front() == '\n') {
            afterCR_ = false;
            --line_;
            XG_TRY(parsePiece(data.substr(0, 1)));
            ++line_;
            data.remove_prefix(1);
            continue;
        }
        afterCR_ = false;
        const std::string_view window = data.substr(0, kPiece);
        const std::size_t end = LineStop(window);
        if (end != std::string_view::npos && window[end] == '\0')
            return status_ = InputError(source_, line_,
                                        QStringLiteral("hay un byte nulo (NUL): el texto no es UTF-8 (¿es un archivo "
                                                       "binario o en UTF-16?)"));
        const bool endsLine = end != std::string_view::npos;
        std::size_t length = endsLine ? end + 1 : window.size();
        if (endsLine && window[end] == '\r') {
            if (end + 1 < data.size() && data[end + 1] == '\n') ++length;
            else if (end + 1 == data.size()) afterCR_ = true;
        }
        XG_TRY(parsePiece(data.substr(0, length)));
        if (endsLine) ++line_;
        data.remove_prefix(length);
    }
    return status_;
}

// `piece` holds no NUL byte: parse has looked.
Status ColumnReader::parsePiece(std::string_view piece) {
    if (recordLine_ == 0) {
        const bool tabIsText = separator_ == '\t';
        const auto text = [tabIsText](char c) { return !(c == ' ' || c == '\r' || c == '\n' || (c == '\t' && !tabIsText)); };
        if (std::any_of(piece.begin(), piece.end(), text)) recordLine_ = line_;
    }
    const std::size_t used = csv_parse(&parser_, piece.data(), piece.size(), OnField, OnRecordEnd, this);
    XG_TRY(status_);
    if (used != piece.size()) {
        if (csv_error(&parser_) == CSV_ENOMEM || csv_error(&parser_) == CSV_ETOOBIG)
            return status_ = Status(ErrorCode::MemoriaInsuficiente);
        return status_ = InputError(source_, line_,
                                    QStringLiteral("comillas fuera de lugar (un campo entre comillas termina en el "
                                                   "separador %1 o el fin de línea)")
                                        .arg(SeparatorName(separator_)));
    }
    // The field libcsv is still collecting.
    if (parser_.entry_pos > kMaxFieldBytes) return status_ = limitError(false);
    if (recordBytes_ + parser_.entry_pos > kMaxRecordBytes) return status_ = limitError(true);
    return {};
}

Status ColumnReader::limitError(bool record) const {
    const int at = recordLine_ ? recordLine_ : line_;
    if (record)
        return InputError(source_, at, QStringLiteral("el registro pasa del límite de %1 bytes (1 MiB)").arg(kMaxRecordBytes));
    return InputError(source_, at,
                      QStringLiteral("%1 pasa del límite de %2 bytes (64 KiB)").arg(FieldName(fieldCount_)).arg(kMaxFieldBytes));
}

void ColumnReader::OnField(void* data, std::size_t len, void* user) {
    auto& r = *static_cast<ColumnReader*>(user);
    if (!r.status_.ok()) return;
    // libcsv hands over a field only when it ends, up to a piece past the
    // limit that parsePiece checks.
    if (len > kMaxFieldBytes) {
        r.status_ = r.limitError(false);
        return;
    }
    r.recordBytes_ += len + 1;
    if (r.recordBytes_ > kMaxRecordBytes) {
        r.status_ = r.limitError(true);
        return;
    }
    if (r.fields_.size() < kKeptFields) r.fields_.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
    ++r.fieldCount_;
}

void ColumnReader::OnRecordEnd(int, void* user) {
    auto& r = *static_cast<ColumnReader*>(user);
    if (r.recordLine_ == 0) r.recordLine_ = r.line_;
    if (r.status_.ok()) r.status_ = r.checkRecord();
    r.fields_.clear();
    r.fieldCount_ = 0;
    r.recordBytes_ = 0;
    r.recordLine_ = 0;
}

Status ColumnReader::countError(std::size_t header) const {
    QString what = QStringLiteral("%1 campos, y la cabecera tiene %2").arg(fieldCount_).arg(header);
    // "Enero,1.234,5": a value with a decimal comma split in two.
    if (separator_ == ',' && fieldCount_ == header + 1 && fields_.size() >= 3) {
        Single v = 0;
        const std::string joined = std::string(Trim(fields_[1])) + "," + std::string(Trim(fields_[2]));
        if (ParseSingle(joined, ',', '.', v) == ValueParse::Ok)
            what += QStringLiteral(": si el valor lleva coma decimal, separe los campos con «;» (Enero;1.234,5) o "
                                   "escriba el valor entre comillas con --decimal , (Enero,\"1.234,5\")");
    }
    return InputError(source_, recordLine_, what);
}

Status ColumnReader::checkRecord() {
    const int line = recordLine_;
    auto& f = fields_;
    // A line of nothing but spaces; a line with a separator is a record.
    if (fieldCount_ == 0 || (fieldCount_ == 1 && Trim(f[0]).empty())) return {};

    const bool first = !seenRecord_;
    seenRecord_ = true;
    if (first && IsHeader(f)) {
        if (fieldCount_ > 4)
            return InputError(source_, line,
                              QStringLiteral("la cabecera tiene %1 campos: se espera nombre,valor[,color1,color2]")
                                  .arg(fieldCount_));
        headerFields_ = fieldCount_;
        return {};
    }
    for (const auto& field : f)
        if (!IsUtf8(field)) return InputError(source_, line, QStringLiteral("el texto no está en UTF-8"));
    // The colour columns a header names stay optional in each record (the
    // bundled example leaves them out), but a record never has more fields
    // than the header: that is a value split by the separator.
    if (headerFields_ != 0 && fieldCount_ > headerFields_) return countError(headerFields_);
    if (f.size() < 2 || Trim(f[1]).empty())
        return InputError(source_, line, QStringLiteral("falta el valor: se espera nombre,valor[,color1,color2]"));
    if (fieldCount_ > 4)
        return InputError(source_, line,
                          QStringLiteral("sobran campos (%1): se espera nombre,valor[,color1,color2]").arg(fieldCount_));

    if (decimal_ == 0) decimal_ = DefaultDecimal(separator_, f[1]);
    if (thousands_ == 0) thousands_ = format_.thousands.value_or(DefaultThousands(decimal_));
    InputColumn& column = column_;
    column.line = line;
    column.colour1 = column.colour2 = -1;
    switch (ParseSingle(f[1], decimal_, thousands_, column.value)) {
    case ValueParse::Ok: break;
    case ValueParse::NotANumber: {
        QString what = decimal_ == ','
                           ? QStringLiteral("el valor %1 no es un número (se escribe con coma decimal, p. ej. "
                                            "1.234,5 o 1234,5)")
                           : QStringLiteral("el valor %1 no es un número (se escribe con punto decimal, p. ej. "
                                            "1234.5)");
        // A number written with the other mark: say how to read it.
        const char other = decimal_ == ',' ? '.' : ',';
        Single v = 0;
        if (!format_.decimal && ParseSingle(f[1], other, DefaultThousands(other), v) == ValueParse::Ok)
            what += QStringLiteral("; si los valores llevan %1 decimal, use --decimal %2")
                        .arg(other == ',' ? QStringLiteral("coma") : QStringLiteral("punto"))
                        .arg(QLatin1Char(other));
        return InputError(source_, line, what.arg(Quoted(Trim(f[1]))));
    }
    case ValueParse::OutOfRange:
        return InputError(source_, line,
                          QStringLiteral("el valor %1 está fuera del intervalo de un Single (±3.4028235E+38)")
                              .arg(Quoted(Trim(f[1]))));
    }
    Colour* colours[] = {&column.colour1, &column.colour2};
    for (std::size_t i = 2; i < f.size() && i < 4; ++i) {
        if (Trim(f[i]).empty()) continue;  // not given: the control's own colour
        if (!ParseColour(f[i], *colours[i - 2]))
            return InputError(source_, line,
                              QStringLiteral("el color %1 no es válido: se espera #RRGGBB o un número de 32 bits")
                                  .arg(Quoted(Trim(f[i]))));
    }
    column.name = std::move(f[0]);
    XG_TRY(sink_(column));
    ++columns_;
    return {};
}

Status ColumnReader::outOfMemory() {
    const std::size_t read = columns_;
    std::vector<std::string>().swap(fields_);
    std::string().swap(column_.name);
    return Status(ErrorCode::MemoriaInsuficiente,
                  QStringLiteral("%1:%2: no hay memoria para más columnas (%3 leídas)")
                      .arg(source_)
                      .arg(line_)
                      .arg(read)
                      .toStdString());
}

Status ColumnReader::finish() {
    if (!ok_) return Status(ErrorCode::MemoriaInsuficiente);
    XG_TRY(status_);
    if (!started_) XG_TRY(start());
    if (csv_fini(&parser_, OnField, OnRecordEnd, this) != 0)
        return InputError(source_, recordLine_ ? recordLine_ : line_,
                          QStringLiteral("comillas sin cerrar al final del archivo"));
    return status_;
}

}  // namespace

bool ParseSeparator(const QString& text, char& out) {
    if (text == QLatin1String(",")) out = ',';
    else if (text == QLatin1String(";")) out = ';';
    else if (text == QLatin1String("\t") || text == QLatin1String("\\t") ||
             text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 ||
             text.compare(QLatin1String("tabulador"), Qt::CaseInsensitive) == 0)
        out = '\t';
    else return false;
    return true;
}

bool ParseDecimal(const QString& text, char& out) {
    if (text == QLatin1String(".")) out = '.';
    else if (text == QLatin1String(",")) out = ',';
    else return false;
    return true;
}

ValueParse ParseSingle(std::string_view text, Single& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return ValueParse::NotANumber;
    // from_chars also reads "inf" and "nan"; neither is a value of a chart.
    const char c = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(c >= '0' && c <= '9') && c != '.') return ValueParse::NotANumber;
    double v = 0;
    if (WholeNumber(text, v)) return StoreSingle(v, out).ok() ? ValueParse::Ok : ValueParse::OutOfRange;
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

ValueParse ParseSingle(std::string_view text, char decimal, char thousands, Single& out) {
    text = Trim(text);
    if (decimal == '.' && thousands == '\0') return ParseSingle(text, out);
    std::string plain;
    if (!Normalised(text, decimal, thousands, plain)) return ValueParse::NotANumber;
    return ParseSingle(plain, out);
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

// ---- Entry points ----

// A file of more columns than memory holds ends in an error, not in an
// abort of the program.
template <class Step>
Status Guarded(ColumnReader& reader, Step&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return reader.outOfMemory();
    }
}

Status ParseColumns(std::string_view data, const QString& source, const ColumnSink& sink, const CsvFormat& format) {
    ColumnReader reader(source, format, sink);
    return Guarded(reader, [&]() -> Status {
        constexpr std::size_t kBlock = 64 * 1024;
        for (std::size_t at = 0; at < data.size(); at += kBlock) XG_TRY(reader.feed(data.substr(at, kBlock)));
        return reader.finish();
    });
}

namespace {

// The columns gathered, handed over only when the whole text was good.
Status Collected(std::vector<InputColumn>& out, const std::function<Status(const ColumnSink&)>& read) {
    std::vector<InputColumn> columns;
    XG_TRY(read([&](InputColumn& c) {
        columns.push_back(std::move(c));
        return Status{};
    }));
    out = std::move(columns);
    return {};
}

}  // namespace

Status ParseColumns(std::string_view data, const QString& source, std::vector<InputColumn>& out,
                    const CsvFormat& format) {
    return Collected(out, [&](const ColumnSink& sink) { return ParseColumns(data, source, sink, format); });
}

QString SourceName(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("entrada estándar") : path;
}

Status ReadColumns(const QString& path, std::vector<InputColumn>& out, const CsvFormat& format,
                   const std::function<bool(std::int64_t done, std::int64_t total)>& progress) {
    return Collected(out, [&](const ColumnSink& sink) { return StreamColumns(path, sink, format, progress); });
}

Status StreamColumns(const QString& path, const ColumnSink& sink, const CsvFormat& format,
                     const std::function<bool(std::int64_t done, std::int64_t total)>& progress) {
    const auto unreadable = [&](const QString& why) {
        return Status(ErrorCode::ErrorDeArchivo,
                      QStringLiteral("no se puede leer %1: %2").arg(SourceName(path), why).toStdString());
    };
    QFile file;
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) return unreadable(file.errorString());
    } else {
        const QFileInfo info(path);
        if (!info.exists()) return unreadable(QStringLiteral("el archivo no existe"));
        if (info.isDir()) return unreadable(QStringLiteral("es una carpeta"));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return unreadable(info.isReadable() ? file.errorString() : QStringLiteral("no hay permiso de lectura"));
    }
    const std::int64_t total = file.isSequential() ? -1 : file.size();
    ColumnReader reader(SourceName(path), format, sink);
    std::vector<char> block(64 * 1024);
    std::int64_t done = 0;
    for (;;) {
        const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
        if (n < 0) return unreadable(file.errorString());
        if (n == 0) break;
        done += n;
        XG_TRY(Guarded(reader, [&] { return reader.feed(std::string_view(block.data(), static_cast<std::size_t>(n))); }));
        if (progress && !progress(done, total))
            return Status(ErrorCode::ErrorDeArchivo,
                          QStringLiteral("%1: lectura cancelada").arg(SourceName(path)).toStdString());
    }
    return Guarded(reader, [&] { return reader.finish(); });
}

}  // namespace xelt::tools
