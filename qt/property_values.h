// The control's property values as Qt types: colours as QColor, Booleans as
// bool, font objects as QFont. Used by the widget's meta-object properties;
// the plain conversions underneath are qt/conversions.h's.
//
// A QColor carries a system colour too: a fully transparent QColor (alpha 0)
// stands for the system colour whose index is its 24-bit RGB value, so
// 0x80000005 (the window background) is QColor::fromRgba(0x00000005). The
// chart draws opaque, so alpha is free for this; any other alpha is an
// ordinary RGB colour whose alpha is dropped.
#pragma once

#include <QColor>
#include <QFont>

#include "../host/font.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

XELT_QT_API QColor ToQColor(Colour c);
// An invalid QColor gives `invalid`.
XELT_QT_API Colour FromQColor(const QColor& colour, Colour invalid);

constexpr bool ToBool(Boolean b) { return b.IsTrue(); }

// QFontFrom (qt/conversions.h), with the font object's weight kept where it
// is one Qt has (1 to 1000); the Bold flag still decides bold.
XELT_QT_API QFont ToQFont(const FontObject& font);
// FontObjectFrom: a font sized in pixels is taken at 96 dpi; the character
// set is 0.
XELT_QT_API FontObject FromQFont(const QFont& font);

}  // namespace xelt::qt
