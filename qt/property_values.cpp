// The widget's property values as Qt types, on the Qt layer's conversions.
#include "qt/property_values.h"

#include "qt/conversions.h"

#include <algorithm>
#include <cstdint>

namespace xelt::qt {

QColor ToQColor(Colour c) {
    if (IsSystemColour(c)) return QColor::fromRgba(ColourBits(c) & 0x00FFFFFFu);
    return QColorFrom(c);
}

Colour FromQColor(const QColor& colour, Colour invalid) {
    if (!colour.isValid()) return invalid;
    const QRgb argb = colour.rgba();
    if (qAlpha(argb) == 0) return ColourFromBits(0x80000000u | (argb & 0x00FFFFFFu));
    return ColourFromBits(static_cast<std::uint32_t>(qRed(argb)) | (static_cast<std::uint32_t>(qGreen(argb)) << 8) |
                          (static_cast<std::uint32_t>(qBlue(argb)) << 16));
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
