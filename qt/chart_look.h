// The chart's look as one plain value: the control's properties at one
// moment, as the Qt properties show them. A host keeps the last look it
// signalled, answers its getters from it while a worker owns the control,
// and compares two looks to know which change signals are due. Plain C++,
// for the widget and any other Qt host of the control.
#pragma once

#include <cstdint>
#include <string>

#include "../chart/xeltgraf.h"
#include "../host/font.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

struct XELT_QT_API ChartLook {
    FontObject Font;
    std::string Título;
    Boolean Mostrar_Leyenda, Gráfico_Barras, Mostrar_Media;
    Colour Color_Fondo = 0, Color_Barra1 = 0, Color_Barra2 = 0, Color_Texto = 0, Color_Media = 0;

    friend bool operator==(const ChartLook&, const ChartLook&) = default;
};

// The look of `control` now; a control not initialised yet has no font
// object, which reads as the default FontObject.
XELT_QT_API ChartLook LookOf(const XeltGraf& control);

// One bit per property, in the order of the interface.
enum LookField : std::uint32_t {
    kLookFont = 1u << 0,
    kLookTitulo = 1u << 1,
    kLookMostrar_Leyenda = 1u << 2,
    kLookColor_Fondo = 1u << 3,
    kLookColor_Barra1 = 1u << 4,
    kLookColor_Barra2 = 1u << 5,
    kLookGrafico_Barras = 1u << 6,
    kLookColor_Texto = 1u << 7,
    kLookMostrar_Media = 1u << 8,
    kLookColor_Media = 1u << 9,
};
using LookChanges = std::uint32_t;

// The fields in which `a` and `b` differ.
XELT_QT_API LookChanges Differences(const ChartLook& a, const ChartLook& b);

// The colour fields of `look` that hold a system colour: those whose shown
// colour follows the palette.
XELT_QT_API LookChanges SystemColourFields(const ChartLook& look);

}  // namespace xelt::qt
