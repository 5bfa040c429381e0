// Colours as the control hands them to the canvas: 0x00BBGGRR, or with the
// top bit set an index into the classic list of system colours, resolved
// against a palette.
#pragma once

#include <QColor>
#include <QPalette>

#include "../host/status.h"
#include "../host/types.h"
#include "conversions.h"  // ColourFromQColor, the way back
#include "export.h"

namespace xelt::qt {

// The highest index of the classic list (30, the menu bar).
inline constexpr int kLastSystemColour = 30;

// Resolves `c`. A plain colour uses its low 24 bits (the top byte is
// ignored, as the platform's drawing calls ignore it). A system colour
// 0x80000000 | i takes the palette role nearest to index i: 5 the window
// background, 8 the window text, 13 the selection, 15 the button face,
// 23/24 the tooltip text and background, and so on. An index above 30 is
// the invalid-property-value error and leaves `out` unchanged.
XELT_QT_API Status ResolveColour(Colour c, const QPalette& palette, QColor& out);

}  // namespace xelt::qt
