// The host's variant: the value type of the property store and of late-bound
// calls, with the runtime's conversions to the types the control stores.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "export.h"
#include "font.h"
#include "numbers.h"
#include "status.h"
#include "types.h"

namespace xelt {

struct Empty {
    friend bool operator==(Empty, Empty) = default;
};

// Alternatives in this order: Empty, Boolean, 16-bit integer, 32-bit integer,
// single, double, string, font object.
using Variant = std::variant<Empty, Boolean, std::int16_t, std::int32_t, Single, double, std::string, FontRef>;

// The runtime's conversions. Numbers round half to even and fail with the
// overflow error outside the target range; Booleans give -1 or 0; strings
// are read as numbers with the given separators; a Boolean converts to a
// Boolean unchanged, whatever its value (a Boolean also from "True",
// "False", "Verdadero" or "Falso", any case); Empty is 0 or False. Anything
// else, a font object among them, is the type-mismatch error.
XELT_CORE_API Status ToInt32(const Variant& v, std::int32_t& out, const Separadores& sep = {});
XELT_CORE_API Status ToInt16(const Variant& v, std::int16_t& out, const Separadores& sep = {});
XELT_CORE_API Status ToBoolean(const Variant& v, Boolean& out, const Separadores& sep = {});
XELT_CORE_API Status ToSingle(const Variant& v, Single& out, const Separadores& sep = {});
XELT_CORE_API Status ToDouble(const Variant& v, double& out, const Separadores& sep = {});
XELT_CORE_API Status ToText(const Variant& v, std::string& out, const Separadores& sep = {});
// A font object; a missing one (an empty reference) is the object-required
// error.
XELT_CORE_API Status ToFont(const Variant& v, FontRef& out);

// The runtime's name of the variant's type ("Boolean", "Long", "String", …).
XELT_CORE_API const char* TypeName(const Variant& v);

}  // namespace xelt
