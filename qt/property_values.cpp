// The widget's property values as Qt types, on the Qt layer's conversions.
#include "qt/property_values.h"

#include "qt/conversions.h"
#include "qt/system_colours.h"

#include <algorithm>
#include <cstdint>

namespace xelt::qt {

QColor ShownColour(Colour c, const QPalette& palette) {
    QColor out;
    if (!ResolveColour(c, palette, out).ok()) return {};
    return out;
}

std::optional<Colour> PlainColour(const QColor& colour) {
    if (colour.alpha() == 0) return std::nullopt;
    return ColourFromQColor(colour);
}

QFont ToQFont(const FontObject& font) {
    QFont f = QFontFrom(font);
    // The property keeps its weight; the Bold flag, which the canvas draws
    // with, stays what it says.
    if (font.Weight >= 1 && font.Weight <= 1000) f.setWeight(static_cast<QFont::Weight>(font.Weight));
    if (font.Bold != f.bold()) f.setBold(font.Bold);
    return f;
}

FontObject FromQFont(const QFont& font) { return FontObjectFrom(font); }

}  // namespace xelt::qt
