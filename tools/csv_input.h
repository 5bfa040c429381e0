// The tool's data input: one column a line, "nombre,valor[,color1,color2]",
// read with libcsv, and the texts of values and colours that the options
// share with it.
//
// Failures are xelt::Status values whose description is the whole message
// the user sees, naming the source and, where there is one, the line
// ("ventas.csv:7: …").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "host/status.h"
#include "host/types.h"

namespace xelt::tools {

// One line of data, as the control's Introducir takes it. A colour that was
// not given is -1, which the control replaces by its Color_Barra1/2.
struct InputColumn {
    std::string name;  // UTF-8, as it was in the file
    Single value = 0;
    Colour colour1 = -1;
    Colour colour2 = -1;
    int line = 0;  // 1-based line of the source where the record starts
};

// "#RRGGBB" (hexadecimal red, green, blue), or the 32-bit number of the
// colour, decimal or with "0x": 0x00BBGGRR, or a system colour such as
// 0x80000005. Decimal numbers from -2147483648 to 4294967295 are accepted;
// those above 2147483647 are taken as their bits. Spaces around are ignored.
bool ParseColour(std::string_view text, Colour& out);

// A decimal number with '.' as the decimal point and an optional exponent.
enum class ValueParse { Ok, NotANumber, OutOfRange };
ValueParse ParseSingle(std::string_view text, Single& out);

// Parses the whole text. `source` names it in messages. Blank lines are
// skipped; a first line whose second field is "valor" (any case) is a
// header. Fields may be quoted as CSV has them, line breaks included; a
// UTF-8 byte order mark at the start is ignored. Errors name the line:
// a missing value, extra fields, a value that is not a number or lies
// outside the single range, a colour that does not parse, text that is not
// UTF-8, a quote out of place.
Status ParseColumns(std::string_view data, const QString& source, std::vector<InputColumn>& out);

// Reads `path` ("-" for standard input) and parses it. An unreadable file is
// an error naming it.
Status ReadColumns(const QString& path, std::vector<InputColumn>& out);

// How messages name a path: "entrada estándar" for "-".
QString SourceName(const QString& path);

}  // namespace xelt::tools
