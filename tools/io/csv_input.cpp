// Reading columns with libcsv as a stream. Bytes come in blocks and are fed
// to the parser one physical line (or one block of a long line) at a time,
// so that every record knows the line it starts on, a parse error the line
// it happened on, and a field that grows past its limit is stopped while
// libcsv is still collecting it.
//
//   Field texts      trimming, UTF-8, titles, messages
//   Numbers          ParseSingle with a decimal mark and thousands
//   Detection        the separator from the first non-blank line
//   ColumnReader     the stream: limits, line numbers, the header and the
//                    chosen columns, records
//   Entry points     ParseColumns, ColumnParser, ReadColumns
#include "tools/io/csv_input.h"

#include <algorithm>
#include <charconv>
#include <new>

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <csv.h>

#include "host/arith.h"
#include "tools/io/message_text.h"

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

// The header the format has always named: "valor" second.
bool IsValueHeader(const std::vector<std::string>& fields) {
    return fields.size() >= 2 && AsciiEqualsNoCase(Trim(fields[1]), "valor");
}

// A spreadsheet's error cell as its export writes it: "#N/A", "#¡DIV/0!",
// "#VALUE!", "#¿NOMBRE?", LibreOffice's "Err:502".
bool IsErrorCell(std::string_view text) {
    text = Trim(text);
    if (text.size() > 4 && text.starts_with("Err:"))
        return std::all_of(text.begin() + 4, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.size() < 3 || text.front() != '#') return false;
    for (const char* na : {"#N/A", "#N/D", "#NV", "#NA"})
        if (AsciiEqualsNoCase(text, na)) return true;
    return (text.back() == '!' || text.back() == '?') &&
           std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A value field that is a title, not a number gone wrong: it does not start
// like a number ("10,5", "0x10", "-nan", "−1", "∞"), is no spelling of NaN
// or infinity, no error cell and not a number as a sheet shows it ("(123)",
// "€5": digits and no letter).
bool LooksLikeTitle(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return false;
    if (IsErrorCell(text)) return false;
    {
        const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (std::any_of(t.begin(), t.end(), [](QChar q) { return q.isDigit(); }) &&
            std::none_of(t.begin(), t.end(), [](QChar q) { return q.isLetter(); }))
            return false;
    }
    const char c = text.front();
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',') return false;
    if (text.starts_with("\xE2\x88\x92") || text.starts_with("\xE2\x88\x9E")) return false;  // − and ∞
    for (const char* word : {"nan", "inf", "infinity", "infinito", "infinite"})
        if (AsciiEqualsNoCase(text, word)) return false;
    if (text.size() > 4 && AsciiEqualsNoCase(text.substr(0, 4), "nan(")) return false;
    return true;
}

bool IsColourTitle(std::string_view text) {
    text = Trim(text);
    return (text.size() >= 5 && AsciiEqualsNoCase(text.substr(0, 5), "color")) ||
           (text.size() >= 6 && AsciiEqualsNoCase(text.substr(0, 6), "colour"));
}

// Text that is not UTF-8 but reads as Windows-1252, as a Spanish
// spreadsheet on Windows writes it ("A\xF1o" for "Año"): every byte above
// ASCII stands for a letter or a sign of the language, and the text does
// not end in the middle of a character, as cut UTF-8 would.
bool LooksLikeWindows1252(std::string_view s) {
    // 0x80 to 0x9F as Windows-1252 has them; 0 where it has nothing.
    static constexpr char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                           0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    bool any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) continue;
        if (i + 1 == s.size()) return false;
        const char16_t c = b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b);
        if (c == 0) return false;
        const QChar q(c);
        if (!q.isLetter() && c != u'€' && c != u'¿' && c != u'¡' && c != u'º' && c != u'ª' && c != u'«' && c != u'»')
            return false;
        any = true;
    }
    return any;
}

QString NotUtf8(std::string_view field) {
    QString what = QStringLiteral("el texto no está en UTF-8");
    if (LooksLikeWindows1252(field))
        what += QStringLiteral("; si viene de Windows (Windows-1252), conviértalo a UTF-8 con iconv -f cp1252 -t utf-8, "
                               "p. ej. iconv -f cp1252 -t utf-8 datos.csv > datos-utf8.csv");
    return what;
}

QString SeparatorName(char separator) {
    if (separator == '\t') return QStringLiteral("tabulador");
    if (separator == ' ') return QStringLiteral("espacio");
    return QStringLiteral("«%1»").arg(QLatin1Char(separator));
}

// The titles of a header as a message lists them: each quoted, at most a
// screenful.
QString TitleList(const std::vector<std::string>& titles, std::size_t fields) {
    constexpr std::size_t kListed = 20;
    QStringList shown;
    for (std::size_t i = 0; i < titles.size() && i < kListed; ++i) shown << Quoted(Trim(titles[i]), 40);
    QString out = shown.join(QStringLiteral(", "));
    if (fields > static_cast<std::size_t>(shown.size())) out += QStringLiteral(" y %1 más").arg(fields - static_cast<std::size_t>(shown.size()));
    return out;
}

// An example of --columnas for the two first columns: by their titles when
// they can be written so, else by number.
QString ChoiceExample(const std::vector<std::string>& titles) {
    const auto plain = [](std::string_view t) {
        t = Trim(t);
        return !t.empty() && t.size() <= 30 && IsUtf8(t) &&
               std::none_of(t.begin(), t.end(), [](char c) {
                   return c == ',' || c == '"' || c == '\'' || c == ' ' || static_cast<unsigned char>(c) < 0x20;
               });
    };
    if (titles.size() >= 2 && plain(titles[0]) && plain(titles[1]))
        return QStringLiteral("--columnas %1,%2").arg(QString::fromUtf8(Trim(titles[0]).data(), static_cast<qsizetype>(Trim(titles[0]).size())),
                                                     QString::fromUtf8(Trim(titles[1]).data(), static_cast<qsizetype>(Trim(titles[1]).size())));
    return QStringLiteral("--columnas 1,2");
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

// What to do with a value a spreadsheet shows in its own way: an error
// cell, a negative in parentheses or with its sign after it, a percentage.
// Empty when the value is none of these.
QString SheetValueHint(std::string_view text, char decimal, char thousands) {
    text = Trim(text);
    const auto number = [&](std::string_view t) {
        Single v = 0;
        return !t.empty() && ParseSingle(t, decimal, thousands, v) == ValueParse::Ok;
    };
    const auto shown = [](std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); };
    if (IsErrorCell(text))
        return QStringLiteral("; es una celda de error de la hoja de cálculo: corrija su fórmula, o quite la fila, y "
                              "exporte de nuevo");
    if (text.size() > 2 && text.front() == '(' && text.back() == ')' && number(text.substr(1, text.size() - 2)))
        return QStringLiteral("; si es un negativo entre paréntesis, escríbalo con el signo menos: -%1")
            .arg(shown(text.substr(1, text.size() - 2)));
    if (text.size() > 1 && text.back() == '-' && number(text.substr(0, text.size() - 1)))
        return QStringLiteral("; si es un negativo con el signo detrás, escríbalo delante: -%1")
            .arg(shown(text.substr(0, text.size() - 1)));
    if (text.size() > 1 && text.back() == '%' && number(Trim(text.substr(0, text.size() - 1))))
        return QStringLiteral("; escriba el número sin el signo %: %1").arg(shown(Trim(text.substr(0, text.size() - 1))));
    // A currency sign before or after, with or without a space.
    for (const std::string_view sign : {"\xE2\x82\xAC", "$", "\xC2\xA3"}) {
        std::string_view bare = text;
        if (bare.starts_with(sign)) bare = Trim(bare.substr(sign.size()));
        else if (bare.ends_with(sign)) bare = Trim(bare.substr(0, bare.size() - sign.size()));
        else continue;
        if (number(bare))
            return QStringLiteral("; escriba el número sin el signo de la moneda: %1").arg(shown(bare));
    }
    // Thousands by spaces, plain or no-break (U+00A0, U+202F), and the
    // typographic minus (U+2212).
    std::string plain(text);
    for (const std::string_view space : {"\xC2\xA0", "\xE2\x80\xAF", " "})
        for (std::size_t at; (at = plain.find(space)) != std::string::npos;) plain.erase(at, space.size());
    if (plain != text && number(plain))
        return QStringLiteral("; si los espacios separan los miles, quite los espacios: %1").arg(shown(plain));
    if (text.starts_with("\xE2\x88\x92") && number(std::string("-") + std::string(text.substr(3))))
        return QStringLiteral("; escriba el signo menos con el guion del teclado: -%1").arg(shown(text.substr(3)));
    return {};
}

// ---- Detection ----

// The fields of one line split by `separator`, quotes respected; a space
// stands for runs of spaces and tabs, and the line's own edges split
// nothing.
std::vector<std::string> SplitLine(std::string_view line, char separator) {
    if (separator == ' ') line = Trim(line);
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool splits = separator == ' ' ? (c == ' ' || c == '\t') : c == separator;
        if (c == '"') {
            quoted = !quoted;
        } else if (splits && !quoted) {
            if (separator == ' ')
                while (i + 1 < line.size() && (line[i + 1] == ' ' || line[i + 1] == '\t')) ++i;
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

char DefaultDecimal(char separator, std::string_view value) {
    if (separator == ';') return ',';
    if (separator == '\t') return value.find(',') != std::string_view::npos ? ',' : '.';
    return '.';
}

char DefaultThousands(char decimal) { return decimal == ',' ? '.' : '\0'; }

bool HasTitle(const std::vector<std::string>& fields, const std::string& title) {
    return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
        return Trim(f) == Trim(title) || AsciiEqualsNoCase(Trim(f), Trim(title));
    });
}

// The separator of a file whose first non-blank line is `line`; see
// CsvFormat.
char DetectSeparator(std::string_view line, const std::optional<ColumnChoice>& choice) {
    constexpr char kCandidates[] = {';', '\t', ','};
    for (const char s : kCandidates)
        if (IsValueHeader(SplitLine(line, s))) return s;
    if (choice && choice->byTitle()) {
        for (const char s : kCandidates) {
            const std::vector<std::string> fields = SplitLine(line, s);
            bool all = true;
            for (const ColumnRef* r : {&choice->name, &choice->value, choice->colour1 ? &*choice->colour1 : nullptr,
                                       choice->colour2 ? &*choice->colour2 : nullptr})
                if (r && r->number == 0 && !HasTitle(fields, r->title)) all = false;
            if (all) return s;
        }
    }
    for (const char s : {';', '\t'}) {
        const std::size_t n = SplitLine(line, s).size();
        if (n >= 2 && n <= 4) return s;
    }
    // A row of data by commas: its value reads as a number.
    const std::vector<std::string> commas = SplitLine(line, ',');
    const std::size_t valueAt = choice && choice->value.number > 0 ? static_cast<std::size_t>(choice->value.number - 1) : 1;
    Single v = 0;
    if (commas.size() >= 2 && valueAt < commas.size() && ParseSingle(commas[valueAt], v) != ValueParse::NotANumber)
        return ',';
    char most = ',';
    std::size_t fields = 1;
    for (const char s : kCandidates) {
        const std::size_t n = SplitLine(line, s).size();
        if (n > fields) {
            most = s;
            fields = n;
        }
    }
    if (fields >= 2) return most;
    // Aligned columns ("Enero   10"), when the line is a row of data by
    // them; a header of spaced titles is too like a sentence to guess.
    const std::vector<std::string> spaced = SplitLine(line, ' ');
    if (spaced.size() >= 2 && valueAt < spaced.size() && ParseSingle(spaced[valueAt], v) != ValueParse::NotANumber)
        return ' ';
    return ',';
}

// Where the first line from `from` ends ('\r' or '\n'), outside a quoted
// field, as a sheet writes a name of two lines; npos when not yet. A quote
// opens a field only at its start, as the strict parser reads it.
std::size_t FirstLineEnd(std::string_view s, std::size_t from) {
    bool quoted = false;
    char before = ',';  // the last character outside spaces: a field starts after a separator
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') ++i;
                else quoted = false;
            }
            continue;
        }
        if (c == '\r' || c == '\n') return i;
        if (c == '"' && (before == ',' || before == ';' || before == '\t')) quoted = true;
        if (c != ' ') before = c == '\t' ? '\t' : c;
    }
    return std::string_view::npos;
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
    ColumnReader(const QString& source, const CsvFormat& format, const ColumnSink& sink, CsvLayout* layout)
        : source_(ShownPath(source)), format_(format), sink_(sink), layout_(layout) {
        ok_ = csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) == 0;
        // libcsv grows a field by this much at a time; its default of 128
        // bytes copies a long field over and over.
        csv_set_blk_size(&parser_, 4096);
        if (format_.columns) {
            const ColumnChoice& c = *format_.columns;
            at_[0] = c.name.number - 1;
            at_[1] = c.value.number - 1;
            at_[2] = c.colour1 ? c.colour1->number - 1 : -1;
            at_[3] = c.colour2 ? c.colour2->number - 1 : -1;
        }
        if (layout_) *layout_ = {};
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
    static constexpr std::size_t kJudged = 5;  // fields enough to judge a record without --columnas
    static constexpr int kTitleRows = 5;       // title rows above a header, at most

    Status start();
    Status parse(std::string_view data);
    Status parsePiece(std::string_view piece);
    Status firstRecord(bool& header);
    Status checkRecord();
    Status countError(std::size_t header) const;
    Status limitError(bool record) const;
    Status wideError() const;
    Status missingValue(int line, const std::string& first, std::size_t fields) const;
    QString fieldName(std::size_t index) const;
    // The kept field at `index`, or null when the record has none there.
    const std::string* field(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < fields_.size() ? &fields_[static_cast<std::size_t>(index)]
                                                                               : nullptr;
    }
    std::size_t kept() const;
    static void onField(void* data, std::size_t len, void* user);
    static void onRecordEnd(int, void* user);

    QString source_;
    CsvFormat format_;
    const ColumnSink& sink_;
    CsvLayout* layout_;
    csv_parser parser_{};
    bool ok_ = false;

    // Before the separator is known: the bytes so far, at most a record.
    bool started_ = false;
    bool bomChecked_ = false;
    bool utf16_ = false;  // began with a UTF-16 byte order mark
    bool sepLine_ = false;  // the first line is Excel's "sep=;", still to skip
    std::string pending_;

    char separator_ = ',';
    char decimal_ = 0;  // 0 until decided
    char thousands_ = 0;
    // Where the name, the value and the two colours are among the fields
    // (0-based; -1: none). Titles of --columnas are looked up in the header.
    int at_[4] = {0, 1, 2, 3};
    std::size_t needed_ = kJudged;  // fields kept of each record after the first

    // Runs of spaces as one separator: the state of the squeezing.
    bool inQuotes_ = false, spacePending_ = false, lineStart_ = true;
    std::string squeezed_;

    int line_ = 1;        // the physical line being fed
    int recordLine_ = 0;  // where the pending record started; 0 when none
    bool afterCR_ = false;
    std::vector<std::string> fields_;  // the kept fields of the record, from the first
    std::size_t fieldCount_ = 0;
    std::size_t textFields_ = 0;  // up to the last field with text
    std::size_t recordBytes_ = 0;
    bool seenRecord_ = false;
    std::size_t headerFields_ = 0;  // 0: no header
    std::vector<std::string> titles_;
    int titleRows_ = 0, titleLine_ = 0;  // rows of a title alone before the first record
    std::string titleText_;
    Status status_;
    std::size_t columns_ = 0;  // handed to the sink
    InputColumn column_;       // the one record object handed to the sink
};

std::size_t ColumnReader::kept() const { return seenRecord_ ? needed_ : std::max(needed_, kMaxTitles); }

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
    if (text != std::string::npos && FirstLineEnd(pending_, text) != std::string::npos) return start();
    return {};
}

Status ColumnReader::start() {
    started_ = true;
    if (!bomChecked_ && pending_.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
    if (pending_.starts_with("\xFF\xFE") || pending_.starts_with("\xFE\xFF")) utf16_ = true;
    bomChecked_ = true;
    if (format_.separator) {
        separator_ = *format_.separator;
    } else {
        const std::size_t text = pending_.find_first_not_of(" \t\r\n");
        std::string_view first;
        if (text != std::string::npos) {
            const std::size_t end = FirstLineEnd(pending_, text);
            first = std::string_view(pending_).substr(text, end == std::string::npos ? std::string::npos : end - text);
        }
        // Excel's first line naming the separator ("sep=;").
        if (const std::string_view t = Trim(first);
            t.size() == 5 && t.starts_with("sep=") && (t[4] == ',' || t[4] == ';')) {
            separator_ = t[4];
            sepLine_ = true;
        } else if (first.size() == 5 && first.starts_with("sep=") && first[4] == '\t') {
            separator_ = '\t';
            sepLine_ = true;
        } else {
            separator_ = DetectSeparator(first, format_.columns);
        }
    }
    if (layout_) {
        layout_->reached = true;
        layout_->separator = separator_;
    }
    csv_set_delim(&parser_, static_cast<unsigned char>(separator_));
    if (format_.decimal) decimal_ = *format_.decimal;
    else if (separator_ != '\t') decimal_ = DefaultDecimal(separator_, {});
    int highest = 0;
    for (const int at : at_) highest = std::max(highest, at + 1);
    needed_ = std::max<std::size_t>(static_cast<std::size_t>(highest), format_.columns ? 1 : kJudged);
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
            return status_ = InputError(
                       source_, line_,
                       utf16_ ? QStringLiteral("el texto está en UTF-16, no en UTF-8: conviértalo con iconv -f UTF-16 -t "
                                               "UTF-8, p. ej. iconv -f UTF-16 -t UTF-8 datos.csv > datos-utf8.csv")
                              : QStringLiteral("hay un byte nulo (NUL): el texto no es UTF-8 (¿es un archivo "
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
    if (separator_ == ' ') {
        // Runs of spaces and tabs outside quotes become one space, none at
        // the edges of a line, so that libcsv splits aligned columns once.
        squeezed_.clear();
        for (const char c : piece) {
            if (inQuotes_) {
                squeezed_ += c;
                if (c == '"') inQuotes_ = false;
            } else if (c == ' ' || c == '\t') {
                spacePending_ = !lineStart_;
            } else if (c == '\n' || c == '\r') {
                spacePending_ = false;
                lineStart_ = true;
                squeezed_ += c;
            } else {
                if (spacePending_) squeezed_ += ' ';
                spacePending_ = lineStart_ = false;
                squeezed_ += c;
                if (c == '"') inQuotes_ = true;
            }
        }
        piece = squeezed_;
    }
    const std::size_t used = csv_parse(&parser_, piece.data(), piece.size(), onField, onRecordEnd, this);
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

QString ColumnReader::fieldName(std::size_t index) const {
    const int i = static_cast<int>(index);
    if (i == at_[0]) return QStringLiteral("el nombre");
    if (i == at_[1]) return QStringLiteral("el valor");
    if (i == at_[2]) return QStringLiteral("el color1");
    if (i == at_[3]) return QStringLiteral("el color2");
    return QStringLiteral("el campo %1").arg(index + 1);
}

Status ColumnReader::limitError(bool record) const {
    const int at = recordLine_ ? recordLine_ : line_;
    if (record)
        return InputError(source_, at, QStringLiteral("el registro pasa del límite de %1 bytes (1 MiB)").arg(kMaxRecordBytes));
    return InputError(source_, at,
                      QStringLiteral("%1 pasa del límite de %2 bytes (64 KiB)").arg(fieldName(fieldCount_)).arg(kMaxFieldBytes));
}

void ColumnReader::onField(void* data, std::size_t len, void* user) {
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
    const std::string_view text(data ? static_cast<const char*>(data) : "", data ? len : 0);
    if (!Trim(text).empty()) r.textFields_ = r.fieldCount_ + 1;
    if (r.fields_.size() < r.kept()) r.fields_.emplace_back(text);
    ++r.fieldCount_;
}

void ColumnReader::onRecordEnd(int, void* user) {
    auto& r = *static_cast<ColumnReader*>(user);
    if (r.recordLine_ == 0) r.recordLine_ = r.line_;
    // The empty columns a sheet exports after its last ("Enero;5;;") are
    // no fields of the record, nor titles of the header; --columnas may
    // still name them.
    if (!r.format_.columns && r.textFields_ > 0 && r.fieldCount_ > r.textFields_) {
        r.fieldCount_ = r.textFields_;
        if (r.fields_.size() > r.fieldCount_) r.fields_.resize(r.fieldCount_);
    }
    if (r.status_.ok()) r.status_ = r.checkRecord();
    r.fields_.clear();
    r.fieldCount_ = 0;
    r.textFields_ = 0;
    r.recordBytes_ = 0;
    r.recordLine_ = 0;
}

Status ColumnReader::countError(std::size_t header) const {
    QString what = QStringLiteral("%1 campos, y la cabecera tiene %2").arg(fieldCount_).arg(header);
    // "Enero,1.234,5": a value with a decimal comma split in two.
    if (!format_.columns && separator_ == ',' && fieldCount_ == header + 1 && fields_.size() >= 3) {
        Single v = 0;
        const std::string joined = std::string(Trim(fields_[1])) + "," + std::string(Trim(fields_[2]));
        if (ParseSingle(joined, ',', '.', v) == ValueParse::Ok)
            what += QStringLiteral(": si el valor lleva coma decimal, separe los campos con «;» (Enero;1.234,5) o "
                                   "escriba el valor entre comillas con --decimal , (Enero,\"1.234,5\")");
    }
    return InputError(source_, recordLine_, what);
}

Status ColumnReader::missingValue(int line, const std::string& first, std::size_t fields) const {
    const std::optional<ColumnChoice>& choice = format_.columns;
    QString what;
    if (!choice) what = QStringLiteral("falta el valor: se espera nombre,valor[,color1,color2]");
    else if (headerFields_ != 0 && static_cast<std::size_t>(at_[1]) < titles_.size())
        what = QStringLiteral("falta el valor (columna %1, %2)").arg(at_[1] + 1).arg(Quoted(Trim(titles_[static_cast<std::size_t>(at_[1])]), 40));
    else if (static_cast<std::size_t>(at_[1]) >= fields)
        what = QStringLiteral("falta el valor (columna %1: la línea tiene %2 %3)")
                   .arg(at_[1] + 1)
                   .arg(fields)
                   .arg(fields == 1 ? QStringLiteral("campo") : QStringLiteral("campos"));
    else what = QStringLiteral("falta el valor (columna %1)").arg(at_[1] + 1);
    if (!choice && fields == 1 && separator_ != ' ' && SplitLine(first, ' ').size() >= 2)
        what += QStringLiteral("; si los campos van separados por espacios, use --separador espacio");
    return InputError(source_, line, what);
}

Status ColumnReader::wideError() const {
    return InputError(source_, recordLine_,
                      QStringLiteral("la cabecera tiene %1 columnas (%2): diga cuáles son el nombre y el valor con "
                                     "--columnas NOMBRE,VALOR, por su título o su número, p. ej. %3")
                          .arg(headerFields_)
                          .arg(TitleList(titles_, headerFields_), ChoiceExample(titles_)));
}

// The first record with text: the header or the first row. Settles where
// the chosen columns are.
Status ColumnReader::firstRecord(bool& header) {
    const int line = recordLine_;
    const std::optional<ColumnChoice>& choice = format_.columns;
    const bool byTitle = choice && choice->byTitle();
    const std::string* value = field(at_[1]);
    header = byTitle || (value && LooksLikeTitle(*value));
    if (!header) return {};
    headerFields_ = fieldCount_;
    titles_ = fields_;
    if (layout_) {
        layout_->header = true;
        layout_->titles = titles_;
        layout_->fields = headerFields_;
    }
    for (const std::string& t : titles_)
        if (!IsUtf8(t)) return InputError(source_, line, NotUtf8(t));
    if (byTitle) {
        const ColumnRef* refs[] = {&choice->name, &choice->value, choice->colour1 ? &*choice->colour1 : nullptr,
                                   choice->colour2 ? &*choice->colour2 : nullptr};
        for (std::size_t k = 0; k < 4; ++k) {
            const ColumnRef* r = refs[k];
            if (!r || r->number > 0) continue;
            // The title as written, else the same letters in another case.
            int found = -1;
            for (std::size_t i = 0; i < titles_.size() && found < 0; ++i)
                if (Trim(titles_[i]) == Trim(r->title)) found = static_cast<int>(i);
            for (std::size_t i = 0; i < titles_.size() && found < 0; ++i)
                if (AsciiEqualsNoCase(Trim(titles_[i]), Trim(r->title))) found = static_cast<int>(i);
            if (found < 0 && layout_) layout_->columnsError = true;
            if (found < 0)
                return InputError(source_, line,
                                  QStringLiteral("la cabecera no tiene ninguna columna %1 (opción --columnas); sus "
                                                 "columnas son %2")
                                      .arg(Quoted(r->title), TitleList(titles_, headerFields_)));
            at_[k] = found;
        }
        int highest = 0;
        for (const int at : at_) highest = std::max(highest, at + 1);
        needed_ = static_cast<std::size_t>(highest);
    }
    for (int k = 0; k < 4; ++k)
        if (at_[k] >= 0 && static_cast<std::size_t>(at_[k]) >= headerFields_ && choice) {
            if (layout_) layout_->columnsError = true;
            return InputError(source_, line,
                              QStringLiteral("--columnas pide la columna %1, y la cabecera tiene %2 (%3)")
                                  .arg(at_[k] + 1)
                                  .arg(headerFields_)
                                  .arg(TitleList(titles_, headerFields_)));
        }
    if (!choice) {
        // Beyond the name and the value only colour columns are read
        // without --columnas: a third column of numbers would be taken as
        // colours.
        bool colours = headerFields_ <= 4;
        for (std::size_t i = 2; i < titles_.size() && colours; ++i) colours = IsColourTitle(titles_[i]);
        if (!colours || headerFields_ > 4) {
            if (layout_) layout_->columnsError = true;
            return wideError();
        }
    }
    return {};
}

Status ColumnReader::checkRecord() {
    const int line = recordLine_;
    // A blank line, or one of separators only: a spreadsheet's empty row.
    if (fieldCount_ == 0 || textFields_ == 0) return {};
    if (sepLine_) {
        sepLine_ = false;
        return {};
    }

    if (!seenRecord_) {
        // A spreadsheet's title above its header ("Ventas de 2024;;"): text
        // in the first field alone. Skipped when a header follows; else it
        // is the row without a value it looks like.
        const bool titleRow = fieldCount_ <= fields_.size() &&
                              std::all_of(fields_.begin() + 1, fields_.end(), [](const std::string& t) { return Trim(t).empty(); });
        if (titleRow && titleRows_ < kTitleRows) {
            if (titleRows_++ == 0) {
                titleLine_ = line;
                titleText_ = fields_[0];
            }
            return {};
        }
        bool header = false;
        XG_TRY(firstRecord(header));
        if (!header && titleRows_ > 0) return missingValue(titleLine_, titleText_, 1);
        seenRecord_ = true;
        // From here only the chosen fields are kept.
        if (fields_.size() > needed_) fields_.resize(needed_);
        if (header) return {};
    }
    auto& f = fields_;
    // Only what is drawn: a column --columnas leaves out may hold anything.
    for (const int at : at_)
        if (const std::string* text = field(at); text && !IsUtf8(*text)) return InputError(source_, line, NotUtf8(*text));
    // The colour columns a header names stay optional in each record (the
    // bundled example leaves them out), but a record never has more fields
    // than the header: that is a value split by the separator.
    if (headerFields_ != 0 && fieldCount_ > headerFields_) return countError(headerFields_);
    const std::optional<ColumnChoice>& choice = format_.columns;
    const std::string* valueField = field(at_[1]);
    if (!valueField || Trim(*valueField).empty()) return missingValue(line, f[0], fieldCount_);
    if (!choice && fieldCount_ > 4)
        return InputError(source_, line,
                          QStringLiteral("sobran campos (%1): se espera nombre,valor[,color1,color2]; para dibujar dos "
                                         "de ellos, elíjalos con --columnas NOMBRE,VALOR, p. ej. --columnas 1,2")
                              .arg(fieldCount_));
    const std::string* nameField = field(at_[0]);
    if (!nameField)
        return InputError(source_, line, QStringLiteral("falta el nombre (columna %1)").arg(at_[0] + 1));
    if (static_cast<std::int64_t>(columns_) >= format_.maxColumns)
        return InputError(source_, line,
                          QStringLiteral("hay más de %1 columnas, el límite (un gráfico muestra como mucho unas 10000); "
                                         "agrupe los datos, o suba el límite con --max-columnas N")
                              .arg(format_.maxColumns));

    if (decimal_ == 0) decimal_ = DefaultDecimal(separator_, *valueField);
    if (thousands_ == 0) thousands_ = format_.thousands.value_or(DefaultThousands(decimal_));
    InputColumn& column = column_;
    column.line = line;
    column.colour1 = column.colour2 = -1;
    column.splitDecimals.clear();
    switch (ParseSingle(*valueField, decimal_, thousands_, column.value)) {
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
        if (!format_.decimal && ParseSingle(*valueField, other, DefaultThousands(other), v) == ValueParse::Ok)
            what += QStringLiteral("; si los valores llevan %1 decimal, use --decimal %2")
                        .arg(other == ',' ? QStringLiteral("coma") : QStringLiteral("punto"))
                        .arg(QLatin1Char(other));
        what = what.arg(Quoted(Trim(*valueField)));
        what += SheetValueHint(*valueField, decimal_, thousands_);
        return InputError(source_, line, what);
    }
    case ValueParse::OutOfRange:
        return InputError(source_, line,
                          QStringLiteral("el valor %1 está fuera del intervalo de un Single (±3.4028235E+38)")
                              .arg(Quoted(Trim(*valueField))));
    }
    Colour* colours[] = {&column.colour1, &column.colour2};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string* c = field(at_[k + 2]);
        if (!c || Trim(*c).empty()) continue;  // not given: the control's own colour
        if (!ParseColour(*c, *colours[k]))
            return InputError(source_, line,
                              QStringLiteral("el color %1 no es válido: se espera #RRGGBB o un número de 32 bits")
                                  .arg(Quoted(Trim(*c))));
    }
    // "Enero,1234,56": how a decimal comma is typed into a comma file. A
    // colour is rarely written as a number of one to three digits.
    if (!choice && headerFields_ == 0 && separator_ == ',' && fieldCount_ == 3) {
        const std::string_view third = Trim(f[2]);
        if (!third.empty() && third.size() <= 3 && std::all_of(third.begin(), third.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            column.splitDecimals = third;
    }
    column.name = std::move(f[static_cast<std::size_t>(at_[0])]);
    XG_TRY(sink_(column));
    ++columns_;
    return {};
}

Status ColumnReader::outOfMemory() {
    const std::size_t read = columns_;
    std::vector<std::string>().swap(fields_);
    std::vector<std::string>().swap(titles_);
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
    if (csv_fini(&parser_, onField, onRecordEnd, this) != 0)
        return InputError(source_, recordLine_ ? recordLine_ : line_,
                          QStringLiteral("comillas sin cerrar al final del archivo"));
    XG_TRY(status_);
    if (!seenRecord_ && titleRows_ > 0) return missingValue(titleLine_, titleText_, 1);
    return {};
}

}  // namespace

bool ParseSeparator(const QString& text, char& out) {
    if (text == QLatin1String(",")) out = ',';
    else if (text == QLatin1String(";")) out = ';';
    else if (text == QLatin1String("\t") || text == QLatin1String("\\t") ||
             text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 ||
             text.compare(QLatin1String("tabulador"), Qt::CaseInsensitive) == 0)
        out = '\t';
    else if (text == QLatin1String(" ") || text.compare(QLatin1String("espacio"), Qt::CaseInsensitive) == 0 ||
             text.compare(QLatin1String("espacios"), Qt::CaseInsensitive) == 0)
        out = ' ';
    else return false;
    return true;
}

bool ColumnChoice::byTitle() const {
    return name.number == 0 || value.number == 0 || (colour1 && colour1->number == 0) ||
           (colour2 && colour2->number == 0);
}

bool ParseColumnChoice(const QString& text, ColumnChoice& out, QString& why) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 4) {
        why = QStringLiteral("se esperan de 2 a 4 columnas separadas por comas, NOMBRE,VALOR[,COLOR1,COLOR2], p. ej. "
                             "--columnas Date,Close o --columnas 1,5");
        return false;
    }
    std::vector<ColumnRef> refs;
    for (const QString& part : parts) {
        const QString t = part.trimmed();
        if (t.isEmpty()) {
            why = QStringLiteral("falta una columna entre las comas");
            return false;
        }
        bool number = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        ColumnRef r;
        if (number) {
            bool ok = false;
            const long long n = t.toLongLong(&ok);
            if (!ok || n < 1 || n > 1000000) {
                why = QStringLiteral("la columna %1 no es un número de 1 en adelante").arg(Quoted(t));
                return false;
            }
            r.number = static_cast<int>(n);
        } else {
            r.title = t.toStdString();
        }
        refs.push_back(std::move(r));
    }
    out = {};
    out.name = refs[0];
    out.value = refs[1];
    if (refs.size() > 2) out.colour1 = refs[2];
    if (refs.size() > 3) out.colour2 = refs[3];
    return true;
}

QString ColumnChoiceText(const ColumnChoice& c) {
    const auto one = [](const ColumnRef& r) {
        return r.number > 0 ? QString::number(r.number) : QString::fromStdString(r.title);
    };
    QString out = one(c.name) + QLatin1Char(',') + one(c.value);
    if (c.colour1) out += QLatin1Char(',') + one(*c.colour1);
    if (c.colour2) out += QLatin1Char(',') + one(*c.colour2);
    return out;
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

Status ParseColumns(std::string_view data, const QString& source, const ColumnSink& sink, const CsvFormat& format,
                    CsvLayout* layout) {
    ColumnReader reader(source, format, sink, layout);
    return Guarded(reader, [&]() -> Status {
        constexpr std::size_t kBlock = 64 * 1024;
        for (std::size_t at = 0; at < data.size(); at += kBlock) XG_TRY(reader.feed(data.substr(at, kBlock)));
        return reader.finish();
    });
}

class ColumnParser::Reader : public ColumnReader {
public:
    using ColumnReader::ColumnReader;
};

ColumnParser::ColumnParser(const QString& source, const ColumnSink& sink, const CsvFormat& format, CsvLayout* layout)
    : sink_(sink), reader_(std::make_unique<Reader>(source, format, sink_, layout)) {}

ColumnParser::~ColumnParser() = default;

Status ColumnParser::feed(std::string_view bytes) {
    return Guarded(*reader_, [&] { return reader_->feed(bytes); });
}

Status ColumnParser::finish() {
    return Guarded(*reader_, [&] { return reader_->finish(); });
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
                    const CsvFormat& format, CsvLayout* layout) {
    return Collected(out, [&](const ColumnSink& sink) { return ParseColumns(data, source, sink, format, layout); });
}

QString SourceName(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("entrada estándar") : ShownPath(path);
}

Status UnreadableError(const QString& path, const QString& why) {
    return Status(ErrorCode::ErrorDeArchivo,
                  QStringLiteral("no se puede leer %1: %2").arg(SourceName(path), why).toStdString());
}

QString WhyUnreadable(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return QStringLiteral("es una carpeta, no un archivo de datos");
    if (!info.exists()) {
        // A path that names a folder, or whose folder is missing, says so.
        if (path.endsWith(QLatin1Char('/'))) return QStringLiteral("la carpeta no existe");
        const QFileInfo folder(info.absolutePath());
        if (!folder.exists()) return QStringLiteral("la carpeta %1 no existe").arg(ShownPath(info.path()));
        if (!folder.isDir()) return QStringLiteral("%1 no es una carpeta").arg(ShownPath(info.path()));
        return QStringLiteral("el archivo no existe");
    }
    if (!info.isReadable()) return QStringLiteral("no hay permiso de lectura");
    return {};
}

Status ReadColumns(const QString& path, std::vector<InputColumn>& out, const CsvFormat& format,
                   const std::function<bool(std::int64_t done, std::int64_t total)>& progress, CsvLayout* layout) {
    return Collected(out, [&](const ColumnSink& sink) { return StreamColumns(path, sink, format, progress, layout); });
}

Status StreamColumns(const QString& path, const ColumnSink& sink, const CsvFormat& format,
                     const std::function<bool(std::int64_t done, std::int64_t total)>& progress, CsvLayout* layout) {
    const auto unreadable = [&](const QString& why) { return UnreadableError(path, why); };
    QFile file;
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) return unreadable(file.errorString());
    } else {
        if (const QString why = WhyUnreadable(path); !why.isEmpty()) return unreadable(why);
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return unreadable(file.errorString());
    }
    const std::int64_t total = file.isSequential() ? -1 : file.size();
    ColumnReader reader(SourceName(path), format, sink, layout);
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
