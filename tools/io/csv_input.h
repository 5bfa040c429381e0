// The tool's data input: one column a record, "nombre,valor[,color1,color2]",
// read with libcsv as a stream, and the texts of values and colours that the
// options share with it.
//
// Memory is bounded by the columns kept, never by the file or by its longest
// line: a field past kMaxFieldBytes or a record past kMaxRecordBytes is a
// data error naming its line.
//
// Failures are xelt::Status values whose description is the whole message
// the user sees, naming the source and, where there is one, the line
// ("ventas.csv:7: …").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "host/status.h"
#include "host/types.h"

namespace xelt::tools {

// One record of data, as the control's Introducir takes it. A colour that
// was not given is -1, which the control replaces by its Color_Barra1/2.
struct InputColumn {
    std::string name;  // UTF-8, as it was in the file
    Single value = 0;
    Colour colour1 = -1;
    Colour colour2 = -1;
    int line = 0;  // 1-based line of the source where the record starts
    // The colour field, when it looks like the decimals of a value split by
    // the comma ("Enero,1234,56" in a file without a header); else empty.
    std::string splitDecimals = {};
};

// The longest field (a name, in practice) and the longest record, in bytes.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;
inline constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

// A column of the file, as --columnas names it: by its 1-based number, or
// by its title in the header.
struct ColumnRef {
    int number = 0;     // 1-based; 0 when given by title
    std::string title;  // UTF-8
};

// Which columns of the file are the chart's: --columnas NOMBRE,VALOR[,COLOR1,COLOR2].
struct ColumnChoice {
    ColumnRef name, value;
    std::optional<ColumnRef> colour1, colour2;
    bool byTitle() const;
};

// The default limit of columns read, and the largest one may ask for. A
// chart at the largest size shows about ten thousand columns; the limit
// keeps the memory of a run bounded (about 60 bytes a column in the
// control) while drawing a million rows as before.
inline constexpr std::int64_t kDefaultMaxColumns = 2000000;
inline constexpr std::int64_t kLargestMaxColumns = 2147483647;  // the control counts in 32 bits

// How the text is written and what of it is read. An unset member is
// decided by the reader:
// - separator: from the first non-blank line: the one that makes it a
//   header whose second field is "valor"; with --columnas titles, the one
//   that splits it into fields holding them; else ';' or a tab when
//   splitting by it gives 2 to 4 fields; else ',' when the line is a row
//   of data by it; else the one that gives most fields (2 or more); else
//   spaces, when the line is a row of data by them; else ','.
// - decimal: ',' with ';'; '.' with ',' and spaces; with a tab, ',' when
//   the first value holds a comma, else '.'.
// - thousands: '.' with a decimal comma, none otherwise. '\0' is none.
// Thousands separators are accepted only between groups of three digits
// ("1.234,5"), so that "1.5" under a decimal comma is an error, not 15.
// A separator ' ' stands for runs of spaces and tabs outside quotes.
struct CsvFormat {
    std::optional<char> separator;  // ',', ';', '\t' or ' '
    std::optional<char> decimal;    // '.' or ','
    std::optional<char> thousands;  // '.', ',' or '\0'
    std::optional<ColumnChoice> columns;           // --columnas; unset: nombre,valor[,color1,color2]
    std::int64_t maxColumns = kDefaultMaxColumns;  // --max-columnas
};

// What the reader settled on, as far as it read: for the viewer's choice
// of columns and for messages.
struct CsvLayout {
    bool reached = false;  // the first line was read, and what follows says what it is
    char separator = ',';
    bool header = false;
    std::vector<std::string> titles;  // the header's (at most kMaxTitles), UTF-8 as in the file
    std::size_t fields = 0;           // the header's field count
    // The reading failed on the choice of columns (a header wider than
    // nombre,valor[,colores] without --columnas, a title or number it lacks).
    bool columnsError = false;
};
inline constexpr std::size_t kMaxTitles = 256;

// The values of --separador (",", ";", "tab", a tab, or "\t" as typed;
// "espacio" or " " for spaces) and --decimal ("." or ","). False for
// anything else.
bool ParseSeparator(const QString& text, char& out);
bool ParseDecimal(const QString& text, char& out);

// The value of --columnas: two to four columns separated by commas, each a
// 1-based number or a title ("Date,Close", "1,5", "Mes,Ventas,3"). False
// with `why` for anything else.
bool ParseColumnChoice(const QString& text, ColumnChoice& out, QString& why);
// As --columnas would be written to choose it again.
QString ColumnChoiceText(const ColumnChoice& choice);

// "#RRGGBB" (hexadecimal red, green, blue), or the 32-bit number of the
// colour, decimal or with "0x": 0x00BBGGRR, or a system colour such as
// 0x80000005. Decimal numbers from -2147483648 to 4294967295 are accepted;
// those above 2147483647 are taken as their bits. Spaces around are ignored.
bool ParseColour(std::string_view text, Colour& out);

// A decimal number with '.' as the decimal point and an optional exponent.
enum class ValueParse { Ok, NotANumber, OutOfRange };
ValueParse ParseSingle(std::string_view text, Single& out);
// The same with another decimal mark and optional thousands separators
// ('\0' for none), grouped by three.
ValueParse ParseSingle(std::string_view text, char decimal, char thousands, Single& out);

// Parses the whole text. `source` names it in messages. Blank lines and
// lines of nothing but separators (a spreadsheet's empty rows) are
// skipped. A first record whose value field is not a number, and does not
// start like one, is a header, whatever its titles ("Mes;Ventas"); with
// --columnas titles the first record is the header. Then no record has
// more fields than it (fewer leave colours out); without --columnas a
// header has two fields or colour columns after them ("color1"), and a
// record has 2 to 4 fields. Fields may be quoted as CSV has them, line
// breaks included; a UTF-8 byte order mark at the start is ignored.
// Errors name the line: a missing value, a wrong number of fields, a
// title --columnas names that the header lacks (listing its titles), a
// wide file without --columnas (listing its titles), a value that is not
// a number or lies outside the single range, a colour that does not
// parse, text that is not UTF-8 (with the iconv line where it looks like
// Windows-1252) or holds a NUL byte, a quote out of place, a field or
// record past its limit, more columns than format.maxColumns. More
// columns than memory holds is the error MemoriaInsuficiente, naming the
// line reached. `layout`, when given, receives what the reader settled on,
// also after a failure.
Status ParseColumns(std::string_view data, const QString& source, std::vector<InputColumn>& out,
                    const CsvFormat& format = {}, CsvLayout* layout = nullptr);

// Receives each column as it is read, in the file's order; it may take the
// name out of it. A failure it returns stops the reading and is its result,
// so a caller that needs every error in the file reported returns success
// and ignores what follows instead.
using ColumnSink = std::function<Status(InputColumn& column)>;

// ParseColumns without the vector: each column goes to `sink` as soon as
// its record is read. The sink has seen the columns before any error, so
// whatever it built from them is the caller's to throw away on failure.
Status ParseColumns(std::string_view data, const QString& source, const ColumnSink& sink,
                    const CsvFormat& format = {}, CsvLayout* layout = nullptr);

// The reader fed by its caller, block by block, for a source it opens
// itself; the errors are ParseColumns's. Memory stays that of one record.
class ColumnParser {
public:
    ColumnParser(const QString& source, const ColumnSink& sink, const CsvFormat& format = {},
                 CsvLayout* layout = nullptr);
    ~ColumnParser();
    ColumnParser(const ColumnParser&) = delete;
    ColumnParser& operator=(const ColumnParser&) = delete;

    // The next bytes of the source; a failure stops the reading.
    Status feed(std::string_view bytes);
    // After the last bytes.
    Status finish();

private:
    class Reader;
    ColumnSink sink_;  // a copy: the reader calls it until the end
    std::unique_ptr<Reader> reader_;
};

// Reads `path` ("-" for standard input) block by block and parses it. An
// unreadable file is an error naming it. `progress`, when given, is called
// after every block with the bytes read and the total size (-1 when
// unknown, as for a pipe); returning false stops the reading with an
// error. `out` is changed only when the whole file was read. No state is
// shared between calls, so readers may run on several threads at once.
Status ReadColumns(const QString& path, std::vector<InputColumn>& out, const CsvFormat& format = {},
                   const std::function<bool(std::int64_t done, std::int64_t total)>& progress = {},
                   CsvLayout* layout = nullptr);

// ReadColumns streamed to `sink` as ParseColumns is, with the same errors
// and progress; memory stays that of one record whatever the file's size.
Status StreamColumns(const QString& path, const ColumnSink& sink, const CsvFormat& format = {},
                     const std::function<bool(std::int64_t done, std::int64_t total)>& progress = {},
                     CsvLayout* layout = nullptr);

// Why `path` cannot be opened for reading, as messages say it ("el archivo
// no existe", "la carpeta no existe", "es una carpeta"); the error names it.
Status UnreadableError(const QString& path, const QString& why);
QString WhyUnreadable(const QString& path);

// How messages name a path: "entrada estándar" for "-", any other as
// ShownPath shows it (tools/io/message_text.h).
QString SourceName(const QString& path);

}  // namespace xelt::tools
