// The two number patterns of the chart, "#,#0" and "#,#0.00", with the
// decimal and grouping separators the host takes from the user's locale, and
// reading such a text back into a number.
#pragma once

#include <string>
#include <string_view>

#include "export.h"
#include "status.h"

namespace xelt {

struct Separadores {
    std::string decimal = ".";
    std::string grupo = ",";
};

enum class Patron {
    Entero,        // "#,#0": whole number, thousands grouped
    DosDecimales,  // "#,#0.00": exactly two decimals
};

// Formats a finite value with the pattern: rounded to the pattern's decimals
// (to nearest, an exact half to even), digits grouped by thousands, a leading
// '-' for a negative result; "-0" is never produced. NaN and infinities are
// the overflow error.
XELT_CORE_API Status FormatearNumero(double value, Patron patron, const Separadores& sep, std::string& out);

// Reads a text that FormatearNumero could have produced, grouping separators
// included, as a double: optional '-', digits with group separators, an
// optional decimal part. Anything else is the type-mismatch error.
XELT_CORE_API Status LeerNumero(std::string_view text, const Separadores& sep, double& out);

}  // namespace xelt
