// Conversions of the host variant, as the runtime converts.
#include "host/variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "host/arith.h"

namespace xelt {
namespace {

// The size test has to come first: std::equal is given no end for b and would read past a shorter
// one.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Bytes of accented text can be negative as char, which std::tolower does not
               // accept, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's text, valid only while that text lives; text of blanks
// alone comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Shortest text that reads back as the same value, with the locale's decimal
// separator: a single 0.1 gives "0.1", not its double expansion.
template <typename Real>
Status DecimalText(Real d, const Separadores& sep, std::string& out) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // the conversion cannot run out of room.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string t(buf, res.ptr);
    // to_chars writes a point whatever the locale, so with a decimal comma 0.5 becomes "0,5";
    // whole numbers without a point stay as they are.
    if (const auto p = t.find('.'); p != std::string::npos) t.replace(p, 1, sep.decimal);
    out = std::move(t);
    return {};
}

}  // namespace

// The numeric conversions below, and ToBoolean for anything but a Boolean, go through this one, so
// a change here reaches them all.
Status ToDouble(const Variant& v, double& out, const Separadores& sep) {
    struct Visitor {
        double& out;
        const Separadores& sep;
        Status operator()(Empty) const { out = 0; return {}; }
        // The stored number passes through as it is: True gives -1, a Boolean holding 1 gives 1.
        Status operator()(Boolean b) const { out = b.value; return {}; }
        Status operator()(std::int16_t i) const { out = i; return {}; }
        Status operator()(std::int32_t i) const { out = i; return {}; }
        Status operator()(Single f) const { out = f; return {}; }
        Status operator()(double d) const { out = d; return {}; }
        Status operator()(const std::string& s) const {
            const std::string_view t = Trim(s);
            // The words are tried before the number reader, so " verdadero " gives -1.
            if (EqualsNoCase(t, "True") || EqualsNoCase(t, "Verdadero")) { out = -1; return {}; }
            if (EqualsNoCase(t, "False") || EqualsNoCase(t, "Falso")) { out = 0; return {}; }
            return LeerNumero(t, sep, out);
        }
        Status operator()(const FontRef&) const { return Status(ErrorCode::TiposNoCoinciden); }
    };
    return std::visit(Visitor{out, sep}, v);
}

Status ToInt32(const Variant& v, std::int32_t& out, const Separadores& sep) {
    double d = 0;
    XG_TRY(ToDouble(v, d, sep));
    // A double argument selects the overload for plain numbers, not this function again.
    return ToInt32(d, out);
}

Status ToInt16(const Variant& v, std::int16_t& out, const Separadores& sep) {
    double d = 0;
    XG_TRY(ToDouble(v, d, sep));
    return ToInt16(d, out);
}

Status ToSingle(const Variant& v, Single& out, const Separadores& sep) {
    double d = 0;
    XG_TRY(ToDouble(v, d, sep));
    return StoreSingle(d, out);
}

Status ToBoolean(const Variant& v, Boolean& out, const Separadores& sep) {
    // A Boolean stays exactly what it is: one holding 1 still counts as
    // False, also after it has been through a property store.
    if (const Boolean* b = std::get_if<Boolean>(&v)) {
        out = *b;
        return {};
    }
    double d = 0;
    XG_TRY(ToDouble(v, d, sep));
    // NaN differs from 0 and would otherwise come out as True.
    if (std::isnan(d)) return Status(ErrorCode::TiposNoCoinciden);
    // The value is not rounded first, so 0.1 is True.
    out = ToBoolean(d != 0.0);
    return {};
}

Status ToText(const Variant& v, std::string& out, const Separadores& sep) {
    struct Visitor {
        std::string& out;
        const Separadores& sep;
        Status operator()(Empty) const { out.clear(); return {}; }
        // Three cases: -1 gives "Verdadero", 0 gives "Falso", and any other value its digits, so 1
        // gives "1".
        Status operator()(Boolean b) const { out = b.IsTrue() ? "Verdadero" : (b.value == 0 ? "Falso" : std::to_string(b.value)); return {}; }
        Status operator()(std::int16_t i) const { out = std::to_string(i); return {}; }
        Status operator()(std::int32_t i) const { out = std::to_string(i); return {}; }
        Status operator()(Single f) const { return DecimalText(f, sep, out); }  // shortest as a single: 0.1, not 0.100000001
        Status operator()(double d) const { return DecimalText(d, sep, out); }
        Status operator()(const std::string& s) const { out = s; return {}; }
        Status operator()(const FontRef&) const { return Status(ErrorCode::TiposNoCoinciden); }
    };
    return std::visit(Visitor{out, sep}, v);
}

Status ToFont(const Variant& v, FontRef& out) {
    const FontRef* f = std::get_if<FontRef>(&v);
    if (f == nullptr) return Status(ErrorCode::TiposNoCoinciden);
    // The variant holds a font reference, but an empty one, which is a different error from
    // holding another type.
    if (!*f) return Status(ErrorCode::SeRequiereUnObjeto);
    // Copies the reference, not the font: both sides then share one font object.
    out = *f;
    return {};
}

const char* TypeName(const Variant& v) {
    // Indexed by the alternative's position, so this list must follow the order of Variant's
    // alternatives and grow with them.
    static constexpr const char* kNames[] = {"Empty", "Boolean", "Integer", "Long", "Single", "Double", "String", "Font"};
    return kNames[v.index()];
}

}  // namespace xelt
