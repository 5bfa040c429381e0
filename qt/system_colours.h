// Colours as the control hands them to the canvas: 0x00BBGGRR, or with the
// top bit set an index into the classic list of system colours, resolved
// against a palette. SystemColour names the indices for Qt's property
// system (Designer, .ui files, style sheets, QML).
#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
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

// A namespace for the enumeration alone, so that QML and its tools read
// SystemColour.Ventana as they read Qt's own enumerations.
namespace SystemColour {
Q_NAMESPACE_EXPORT(XELT_QT_NAMESPACE_API)

// The classic list by index; Ninguno for a colour that is no system
// colour.
enum Index : int {
    Ninguno = -1,
    BarraDesplazamiento = 0,
    Escritorio = 1,
    TituloActivo = 2,
    TituloInactivo = 3,
    FondoMenu = 4,
    Ventana = 5,
    MarcoVentana = 6,
    TextoMenu = 7,
    TextoVentana = 8,
    TextoTitulo = 9,
    BordeActivo = 10,
    BordeInactivo = 11,
    EspacioAplicacion = 12,
    Seleccion = 13,
    TextoSeleccion = 14,
    CaraBoton = 15,
    SombraBoton = 16,
    TextoGris = 17,
    TextoBoton = 18,
    TextoTituloInactivo = 19,
    ResaltadoBoton = 20,
    Sombra3D = 21,
    Luz3D = 22,
    TextoInfo = 23,
    FondoInfo = 24,
    SinUso25 = 25,
    ElementoSenalado = 26,
    DegradadoTituloActivo = 27,
    DegradadoTituloInactivo = 28,
    ResaltadoMenu = 29,
    BarraMenu = 30,
};
Q_ENUM_NS(Index)

}  // namespace SystemColour

// The index of a system colour, Ninguno for a plain one. An index beyond
// the list comes back as it is, a value the enumeration does not name.
XELT_QT_API SystemColour::Index SystemIndexOf(Colour c);
// The control's colour for index i (0x80000000 | i).
constexpr Colour SystemColourValue(int index) { return ColourFromBits(0x80000000u | static_cast<std::uint32_t>(index)); }

}  // namespace xelt::qt
