// Conversions between the control's property values and Qt types.
#include "qt/property_values.h"

#include <algorithm>
#include <cstdint>

namespace xelt::qt {

QColor ToQColor(Colour c) {
    const std::uint32_t bits = ColourBits(c);
    if (IsSystemColour(c)) return QColor::fromRgba(bits & 0x00FFFFFFu);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

Colour FromQColor(const QColor& colour, Colour invalid) {
    if (!colour.isValid()) return invalid;
    const QRgb argb = colour.rgba();
    if (qAlpha(argb) == 0) return ColourFromBits(0x80000000u | (argb & 0x00FFFFFFu));
    return ColourFromBits(static_cast<std::uint32_t>(qRed(argb)) | (static_cast<std::uint32_t>(qGreen(argb)) << 8) |
                          (static_cast<std::uint32_t>(qBlue(argb)) << 16));
}

QFont ToQFont(const FontObject& font) {
    QFont f(QString::fromStdString(font.Name));
    if (font.Size > 0) f.setPointSizeF(font.Size);
    if (font.Weight >= 1 && font.Weight <= 1000) f.setWeight(static_cast<QFont::Weight>(font.Weight));
    // The Bold flag is what the canvas draws with; the weight only refines it.
    if (font.Bold != f.bold()) f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setStrikeOut(font.Strikethrough);
    f.setUnderline(font.Underline);
    return f;
}

FontObject FromQFont(const QFont& font) {
    FontObject out;
    out.Name = font.family().toStdString();
    if (font.pointSizeF() > 0) {
        out.Size = static_cast<Single>(font.pointSizeF());
    } else if (font.pixelSize() > 0) {
        out.Size = static_cast<Single>(font.pixelSize() * 72.0 / 96.0);
    }
    out.Bold = font.bold();
    out.Italic = font.italic();
    out.Strikethrough = font.strikeOut();
    out.Underline = font.underline();
    out.Weight = static_cast<std::int16_t>(std::clamp(static_cast<int>(font.weight()), 1, 1000));
    out.Charset = 0;
    return out;
}

}  // namespace xelt::qt
