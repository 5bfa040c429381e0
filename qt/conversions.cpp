// Conversions between the control's values and Qt's.
#include "qt/conversions.h"
#include "qt/system_colours.h"

#include <algorithm>
#include <cstdint>

namespace xelt::qt {
// Translates between the control's values and Qt's: colours and fonts in both directions, texts
// and statuses towards Qt only. The functions keep no state and build on one another, so a change
// to FromUtf8, ColourFromQColor or QFontFrom reaches the richer variants as well. System colours
// are resolved in ShownQColorFrom alone; QColorFrom just reads the bits.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString DescriptionOf(const Status& status) { return FromUtf8(status.description()); }

QString Described(const Status& status) {
    if (status.ok()) return {};
    return QStringLiteral("%1 (error %2)").arg(DescriptionOf(status)).arg(status.number());
}

// Red is the low byte: 0x000080FF gives red 255, green 128, blue 0.
QColor QColorFrom(Colour colour) {
    const std::uint32_t bits = ColourBits(colour);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

Colour ColourFromQColor(const QColor& colour) {
    // Brings a colour specified as HSV or CMYK to RGB before its components are read.
    const QColor rgb = colour.toRgb();
    return static_cast<Colour>(static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
                               (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

QColor ShownQColorFrom(Colour c, const QPalette& palette) {
    QColor out;
    if (!ResolveColour(c, palette, out).ok()) return {};
    return out;
}

std::optional<Colour> PlainColourFrom(const QColor& colour) {
    // Only alpha 0 is refused; a half-transparent colour converts as if it were opaque.
    if (colour.alpha() == 0) return std::nullopt;
    return ColourFromQColor(colour);
}

QFont QFontFrom(const FontObject& a, double scale) {
    QFont f(QString::fromStdString(a.Name));
    // The default size is substituted before scaling, so a size of 0 at scale 2 gives 16.5 points.
    f.setPointSizeF((a.Size > 0 ? a.Size : FontObject{}.Size) * scale);
    f.setWeight(a.Bold ? QFont::Bold : QFont::Normal);
    f.setItalic(a.Italic);
    f.setStrikeOut(a.Strikethrough);
    f.setUnderline(a.Underline);
    return f;
}

QFont PropertyQFontFrom(const FontObject& font) {
    QFont f = QFontFrom(font);
    // The property keeps its weight; the Bold flag, which the canvas draws
    // with, stays what it says.
    if (font.Weight >= 1 && font.Weight <= 1000) f.setWeight(static_cast<QFont::Weight>(font.Weight));
    // Has to follow setWeight, which can change what bold() reports: Qt counts weights above 500
    // as bold. Weight 600 with Bold set stays 600, while 400 with Bold set is raised to 700.
    if (font.Bold != f.bold()) f.setBold(font.Bold);
    return f;
}

FontObject FontObjectFrom(const QFont& f) {
    FontObject o;
    o.Name = f.family().toStdString();
    // Qt reports a point size of -1 for a font sized in pixels, so the pixel branch applies then:
    // 11 pixels give 11 * 72 / 96 = 8.25 points.
    if (f.pointSizeF() > 0)
        o.Size = static_cast<Single>(f.pointSizeF());
    else if (f.pixelSize() > 0)
        o.Size = static_cast<Single>(f.pixelSize() * 72.0 / kFixedDpi);
    // Taken from the same weight as o.Weight below, so the two agree and PropertyQFontFrom can
    // restore a weight such as 600 unchanged.
    o.Bold = f.bold();
    o.Italic = f.italic();
    o.Strikethrough = f.strikeOut();
    o.Underline = f.underline();
    o.Weight = static_cast<std::int16_t>(std::clamp(static_cast<int>(f.weight()), 1, 1000));
    return o;
}

}  // namespace xelt::qt
