// The earlier names of the property conversions, now in qt/conversions.h
// under its one naming scheme. Kept so that code written against them
// still builds; new code includes qt/conversions.h.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "conversions.h"

namespace xelt::qt {

[[deprecated("use ShownQColorFrom")]] inline QColor ShownColour(Colour c, const QPalette& palette) {
    return ShownQColorFrom(c, palette);
}
[[deprecated("use PlainColourFrom")]] inline std::optional<Colour> PlainColour(const QColor& colour) {
    return PlainColourFrom(colour);
}
[[deprecated("use BoolFrom")]] constexpr bool ToBool(Boolean b) { return BoolFrom(b); }
[[deprecated("use PropertyQFontFrom")]] inline QFont ToQFont(const FontObject& font) { return PropertyQFontFrom(font); }
[[deprecated("use FontObjectFrom")]] inline FontObject FromQFont(const QFont& font) { return FontObjectFrom(font); }

}  // namespace xelt::qt
