// The classic system-colour indices and the palette role that stands for
// each on Qt.
#include "qt/system_colours.h"

#include <array>
#include <cstdint>

namespace xelt::qt {
namespace {

struct PaletteRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup D = QPalette::Disabled;
constexpr QPalette::ColorGroup I = QPalette::Inactive;

// Index by index, the nearest role. Captions map to the selection colours,
// the 3-D edges to Qt's bevel roles, and "grey" texts to the disabled group.
constexpr std::array<PaletteRole, kLastSystemColour + 1> kRoles = {{
    {A, QPalette::Button},           // 0 scroll bar
    {A, QPalette::Dark},             // 1 desktop
    {A, QPalette::Highlight},        // 2 active caption
    {I, QPalette::Highlight},        // 3 inactive caption
    {A, QPalette::Window},           // 4 menu
    {A, QPalette::Window},           // 5 window background
    {A, QPalette::Shadow},           // 6 window frame
    {A, QPalette::WindowText},       // 7 menu text
    {A, QPalette::WindowText},       // 8 window text
    {A, QPalette::HighlightedText},  // 9 caption text
    {A, QPalette::Button},           // 10 active border
    {I, QPalette::Button},           // 11 inactive border
    {A, QPalette::Dark},             // 12 application workspace
    {A, QPalette::Highlight},        // 13 selection
    {A, QPalette::HighlightedText},  // 14 selected text
    {A, QPalette::Button},           // 15 button face
    {A, QPalette::Dark},             // 16 button shadow
    {D, QPalette::Text},             // 17 grey text
    {A, QPalette::ButtonText},       // 18 button text
    {I, QPalette::HighlightedText},  // 19 inactive caption text
    {A, QPalette::Light},            // 20 button highlight
    {A, QPalette::Shadow},           // 21 3-D dark shadow
    {A, QPalette::Midlight},         // 22 3-D light
    {A, QPalette::ToolTipText},      // 23 tooltip text
    {A, QPalette::ToolTipBase},      // 24 tooltip background
    {A, QPalette::Button},           // 25 (unassigned in the classic list)
    {A, QPalette::Link},             // 26 hot-tracked item
    {A, QPalette::Highlight},        // 27 active caption gradient
    {I, QPalette::Highlight},        // 28 inactive caption gradient
    {A, QPalette::Highlight},        // 29 menu highlight
    {A, QPalette::Window},           // 30 menu bar
}};

}  // namespace

Status ResolveColour(Colour c, const QPalette& palette, QColor& out) {
    const std::uint32_t bits = ColourBits(c);
    if (!IsSystemColour(c)) {
        out = QColorFrom(c);
        return {};
    }
    const std::uint32_t index = bits & 0x7FFFFFFFu;
    if (index > kLastSystemColour) return Status(ErrorCode::ValorDePropiedadNoValido);
    const PaletteRole p = kRoles[index];
    out = palette.color(p.group, p.role);
    out.setAlpha(255);
    return {};
}

SystemColour::Index SystemIndexOf(Colour c) {
    if (!IsSystemColour(c)) return SystemColour::Ninguno;
    return static_cast<SystemColour::Index>(static_cast<int>(ColourBits(c) & 0x7FFFFFFFu));
}

}  // namespace xelt::qt
