// The Qt layer's conversions between the control's values and Qt's: text,
// a status's description, colours, Booleans, fonts. One rule each, named
// for what it gives (XFrom), used by every part of the Qt layer and by its
// hosts' properties.
//
// A QColor is always a real colour. A system colour shows as the colour the
// palette gives it now; the index itself travels apart (SystemColour in
// qt/system_colours.h), so no QColor a user picks, transparent ones
// included, can turn into a system colour.
#pragma once

#include <optional>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "../host/font.h"
#include "../host/status.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

// The resolution point sizes are measured against on every device.
inline constexpr double kFixedDpi = 96;

// UTF-8 as the control keeps its texts; invalid bytes become U+FFFD.
XELT_QT_API QString FromUtf8(std::string_view text);

// The status's Spanish description ("División por cero"); empty for
// success.
XELT_QT_API QString DescriptionOf(const Status& status);
// The description with its error number: "División por cero (error 11)";
// empty for success.
XELT_QT_API QString Described(const Status& status);

// A plain colour 0x00BBGGRR as a QColor; the top byte is ignored (see
// ResolveColour in qt/system_colours.h for system colours).
XELT_QT_API QColor QColorFrom(Colour colour);
// The colour the control would write for `colour`: 0x00BBGGRR, opaque.
XELT_QT_API Colour ColourFromQColor(const QColor& colour);
// The colour a property shows for `c`: a plain colour as it is (its top
// byte ignored), a system colour as `palette` resolves it (opaque); an
// index beyond the classic list gives an invalid QColor.
XELT_QT_API QColor ShownQColorFrom(Colour c, const QPalette& palette);
// The plain colour 0x00BBGGRR of a valid QColor, its alpha dropped (the
// chart draws opaque); nullopt for a fully transparent one, which the chart
// cannot draw. An invalid QColor is the caller's to handle.
XELT_QT_API std::optional<Colour> PlainColourFrom(const QColor& colour);

constexpr bool BoolFrom(Boolean b) { return b.IsTrue(); }

// The QFont of a font object at `scale` times its point size: family,
// bold (weight 700, else 400), italic, strike-out, underline. A size of 0
// or below takes the font object's default size (8.25 points).
// This is the font the canvas draws with, which knows bold or normal only.
XELT_QT_API QFont QFontFrom(const FontObject& font, double scale = 1);
// The QFont a font property shows: QFontFrom's, with the font object's
// weight kept where it is one Qt has (1 to 1000), so that it comes back
// through FontObjectFrom; the Bold flag still decides bold.
XELT_QT_API QFont PropertyQFontFrom(const FontObject& font);
// The font object of a QFont. A font sized in pixels is measured at 96 dpi,
// the canvas's fixed resolution; one with no size takes the default size.
// Weight is Qt's own (400 normal, 700 bold), within 1 to 1000; the
// character set is 0.
XELT_QT_API FontObject FontObjectFrom(const QFont& font);

}  // namespace xelt::qt
