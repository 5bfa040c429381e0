// The control's property values as Qt types: colours as QColor, Booleans as
// bool, font objects as QFont. Used by the widget's meta-object properties;
// the plain conversions underneath are qt/conversions.h's.
//
// A QColor is always a real colour. A system colour shows as the colour the
// palette gives it now; the index itself travels apart (SystemColour in
// qt/system_colours.h), so no QColor a user picks, transparent ones
// included, can turn into a system colour.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "../host/font.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

// The colour a property shows for `c`: a plain colour as it is (its top
// byte ignored), a system colour as `palette` resolves it (opaque); an
// index beyond the classic list gives an invalid QColor.
XELT_QT_API QColor ShownColour(Colour c, const QPalette& palette);
// The plain colour 0x00BBGGRR of a valid QColor, its alpha dropped (the
// chart draws opaque); nullopt for a fully transparent one, which the chart
// cannot draw. An invalid QColor is the caller's to handle.
XELT_QT_API std::optional<Colour> PlainColour(const QColor& colour);

constexpr bool ToBool(Boolean b) { return b.IsTrue(); }

// QFontFrom (qt/conversions.h), with the font object's weight kept where it
// is one Qt has (1 to 1000); the Bold flag still decides bold.
XELT_QT_API QFont ToQFont(const FontObject& font);
// FontObjectFrom: a font sized in pixels is taken at 96 dpi; the character
// set is 0.
XELT_QT_API FontObject FromQFont(const QFont& font);

}  // namespace xelt::qt
