// Colours go through qt::ResolveColour and font sizes through a canvas's
// SetFontSize: the same checks the drawing made.
#include "tools/dibujar/refused_value.h"

#include <optional>

#include <QGuiApplication>

#include "qt/canvas.h"
#include "qt/system_colours.h"
#include "tools/io/message_text.h"

namespace xelt::tools {

namespace {

// Resolves against the application's current palette and drops the result: only whether it
// resolves counts.
bool ColourAccepted(Colour c) {
    QColor out;
    return qt::ResolveColour(c, QGuiApplication::palette(), out).ok();
}

// Tried on a throwaway canvas, so the one that was drawn on keeps its font.
bool FontSizeAccepted(Single points) {
    qt::PainterCanvas canvas;
    return canvas.SetFontSize(points).ok();
}

// Padded to eight digits, and only the digits are made upper case: 255 gives 0x000000FF.
QString Hex(std::uint32_t bits) { return QStringLiteral("0x") + QString::number(bits, 16).rightJustified(8, '0').toUpper(); }

// A small negative number is shown as it was most likely written, too.
QString ColourText(Colour c) {
    // The cast keeps the bits, so -1 reads "-1 (0xFFFFFFFF)"; a system colour such as 0x80000005
    // is negative too, but lies below -0xFFFFFF and is shown in hexadecimal alone.
    const QString hex = Hex(static_cast<std::uint32_t>(c));
    return c < 0 && c >= -0xFFFFFF ? QStringLiteral("%1 (%2)").arg(c).arg(hex) : hex;
}

// The upper end is computed from kLastSystemColour, so the message follows that constant.
QString ColourRule() {
    return QStringLiteral("se espera #RRGGBB, un número de 0 a 0x00FFFFFF o un color del sistema de 0x80000000 a %1")
        .arg(Hex(0x80000000u + static_cast<unsigned>(qt::kLastSystemColour)));
}

QString SizeRule() {
    return QStringLiteral("se espera un tamaño de más de 0 y hasta %1 puntos").arg(qt::PainterCanvas::kMaxFontPoints);
}

using qt::detail::LookKind;
using qt::detail::LookRow;
using qt::detail::LookRows;

// The name comes from the table's first FontSize row; without such a row it is empty.
const char* FontSizeOption() {
    for (const LookRow& row : LookRows())
        if (row.kind == LookKind::FontSize) return row.on.name;
    return "";
}

}  // namespace

// Returns at the first refusal, so the order of the checks decides which value is named when
// several are bad.
QString RefusedValue(const Drawing& drawing, const qt::PropertyFile* file) {
    const Appearance& look = drawing.look;
    for (const LookRow& row : LookRows()) {
        if (row.kind != LookKind::Colour) continue;
        const std::optional<Colour>& given = look.*(row.colour);
        if (given && !ColourAccepted(*given))
            return QStringLiteral("opción --%1: el control no acepta el color %2: %3")
                .arg(QLatin1String(row.on.name), ColourText(*given), ColourRule());
    }
    if (look.fontSize && !FontSizeAccepted(*look.fontSize))
        return QStringLiteral("opción --%1: el control no acepta el tamaño %2: %3")
            .arg(QLatin1String(FontSizeOption()))
            .arg(static_cast<double>(*look.fontSize))
            .arg(SizeRule());
    // RenderTo's Failure also passes null when its store is not a PropertyFile; only the options
    // can be named then.
    if (!file) return {};
    const auto& values = file->values();
    for (const LookRow& row : LookRows()) {
        // A colour given as an option replaces the file's, so the file's is not blamed.
        if (row.kind != LookKind::Colour || (look.*(row.colour)).has_value()) continue;
        const auto it = values.find(row.property);
        std::int32_t c = 0;
        // ToInt32 must run before ColourAccepted, as it fills `c`; a value it cannot convert is
        // passed over, not reported as a refused colour.
        if (it == values.end() || !ToInt32(it->second, c).ok() || ColourAccepted(c)) continue;
        return QStringLiteral("%1: propiedad «%2»: el control no acepta el color %3: %4")
            .arg(ShownPath(drawing.propertyFile), QString::fromUtf8(row.property), ColourText(c), ColourRule());
    }
    // The font's size is read only once the conversion succeeded and gave a non-null font.
    if (!look.fontSize) {
        const auto it = values.find("Font");
        FontRef font;
        if (it != values.end() && ToFont(it->second, font).ok() && font && !FontSizeAccepted(font->Size))
            return QStringLiteral("%1: propiedad «Font»: el control no acepta el tamaño %2: %3")
                .arg(ShownPath(drawing.propertyFile))
                .arg(static_cast<double>(font->Size))
                .arg(SizeRule());
    }
    // On an empty result Failure goes on to its more general messages.
    return {};
}

}  // namespace xelt::tools
