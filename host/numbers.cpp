// Number patterns "#,#0" and "#,#0.00".
//
// Digits come from std::to_chars in fixed notation, which rounds the exact
// binary value correctly; only separators are added here.
#include "host/numbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace xelt {

// Turns doubles into grouped decimal text and back, with the caller's separators in both
// directions. Formatting rounds first, then works on the digit string alone, so the sign and the
// grouping follow the rounded value: 999.996 with two decimals becomes "1,000.00". Reading strips
// the grouping and puts '.' for the decimal separator before converting. Both write their
// out-parameter only on success.
Status FormatearNumero(double value, Patron patron, const Separadores& sep, std::string& out) {
    if (!std::isfinite(value)) return Status(ErrorCode::Desbordamiento);
    const int decimals = patron == Patron::Entero ? 0 : 2;

    char buf[400];  // the largest double in fixed notation has 309 digits
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return Status(ErrorCode::Desbordamiento);
    const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));

    const std::size_t point = digits.find('.');
    // With no decimals find gives npos, and substr then takes all the digits.
    const std::string_view whole = digits.substr(0, point);
    const std::string_view frac = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);

    // Negative only when a non-zero digit survives the rounding.
    const bool negative = std::signbit(value) && digits.find_first_not_of("0.") != std::string_view::npos;

    std::string text;
    text.reserve(whole.size() + whole.size() / 3 * sep.grupo.size() + frac.size() + sep.decimal.size() + 1);
    if (negative) text += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come: "1234567" gets a separator before i = 1 and i = 4,
        // while i > 0 keeps "123456" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0) text += sep.grupo;
        text += whole[i];
    }
    if (!frac.empty()) {
        text += sep.decimal;
        text += frac;
    }
    out = std::move(text);
    return {};
}

Status LeerNumero(std::string_view text, const Separadores& sep, double& out) {
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') plain += text[i++];
    bool digits = false;
    bool decimal = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            ++i;
        } else if (!decimal && !sep.decimal.empty() && text.substr(i).starts_with(sep.decimal)) {
            plain += '.';
            decimal = true;
            i += sep.decimal.size();
        } else if (!decimal && !sep.grupo.empty() && text.substr(i).starts_with(sep.grupo)) {
            i += sep.grupo.size();
        } else {
            return Status(ErrorCode::TiposNoCoinciden);
        }
    }
    // Stops "", "-" and a lone separator here; from_chars would fail on them too, but that would
    // be reported as an overflow.
    if (!digits) return Status(ErrorCode::TiposNoCoinciden);
    double v = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return Status(ErrorCode::Desbordamiento);
    out = v;
    return {};
}

}  // namespace xelt
