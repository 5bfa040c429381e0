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
};

// The longest field (a name, in practice) and the longest record, in bytes.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;
inline constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

// How the text is written. An unset member is decided by the reader:
// - separator: from the first non-blank line: the one that makes it a
//   header ("valor" second), else ';' or a tab when splitting by it gives 2
//   to 4 fields, else ','.
// - decimal: ',' with ';'; '.' with ','; with a tab, ',' when the first
//   value holds a comma, else '.'.
// - thousands: '.' with a decimal comma, none otherwise. '\0' is none.
// Thousands separators are accepted only between groups of three digits
// ("1.234,5"), so that "1.5" under a decimal comma is an error, not 15.
struct CsvFormat {
    std::optional<char> separator;  // ',', ';' or '\t'
    std::optional<char> decimal;    // '.' or ','
    std::optional<char> thousands;  // '.', ',' or '\0'
};

// The values of --separador (",", ";", "tab", a tab, or "\t" as typed) and
// --decimal ("." or ","). False for anything else.
bool ParseSeparator(const QString& text, char& out);
bool ParseDecimal(const QString& text, char& out);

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

// Parses the whole text. `source` names it in messages. Blank lines are
// skipped; a first record whose second field is "valor" (any case) is a
// header, and then no record has more fields than it (fewer leave colours
// out); a record has 2 to 4 fields. Fields may be quoted as CSV has them, line breaks
// included; a UTF-8 byte order mark at the start is ignored. Errors name
// the line: a missing value, a wrong number of fields, a value that is not
// a number or lies outside the single range, a colour that does not parse,
// text that is not UTF-8 or holds a NUL byte, a quote out of place, a field
// or record past its limit. More columns than memory holds is the error
// MemoriaInsuficiente, naming the line reached.
Status ParseColumns(std::string_view data, const QString& source, std::vector<InputColumn>& out,
                    const CsvFormat& format = {});

// Receives each column as it is read, in the file's order; it may take the
// name out of it. A failure it returns stops the reading and is its result,
// so a caller that needs every error in the file reported returns success
// and ignores what follows instead.
using ColumnSink = std::function<Status(InputColumn& column)>;

// ParseColumns without the vector: each column goes to `sink` as soon as
// its record is read. The sink has seen the columns before any error, so
// whatever it built from them is the caller's to throw away on failure.
Status ParseColumns(std::string_view data, const QString& source, const ColumnSink& sink,
                    const CsvFormat& format = {});

// Reads `path` ("-" for standard input) block by block and parses it. An
// unreadable file is an error naming it. `progress`, when given, is called
// after every block with the bytes read and the total size (-1 when
// unknown, as for a pipe); returning false stops the reading with an
// error. `out` is changed only when the whole file was read. No state is
// shared between calls, so readers may run on several threads at once.
Status ReadColumns(const QString& path, std::vector<InputColumn>& out, const CsvFormat& format = {},
                   const std::function<bool(std::int64_t done, std::int64_t total)>& progress = {});

// ReadColumns streamed to `sink` as ParseColumns is, with the same errors
// and progress; memory stays that of one record whatever the file's size.
Status StreamColumns(const QString& path, const ColumnSink& sink, const CsvFormat& format = {},
                     const std::function<bool(std::int64_t done, std::int64_t total)>& progress = {});

// How messages name a path: "entrada estándar" for "-".
QString SourceName(const QString& path);

}  // namespace xelt::tools
