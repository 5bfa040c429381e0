// The chart's look: read from the control, compared field by field.
#include "qt/chart_look.h"

namespace xelt::qt {

// Copies the control's properties into a plain ChartLook and reduces looks to LookField bit masks.
// LookOf takes the snapshot; Differences compares two such snapshots, and SystemColourFields
// examines one. Both masks use the same bits, so a caller can combine them with | and handle the
// result in one pass.
ChartLook LookOf(const XeltGraf& c) {
    ChartLook v;
    if (c.Font()) v.Font = *c.Font();
    v.Título = c.Título();
    v.Mostrar_Leyenda = c.Mostrar_Leyenda();
    v.Gráfico_Barras = c.Gráfico_Barras();
    v.Mostrar_Media = c.Mostrar_Media();
    v.Color_Fondo = c.Color_Fondo();
    v.Color_Barra1 = c.Color_Barra1();
    v.Color_Barra2 = c.Color_Barra2();
    v.Color_Texto = c.Color_Texto();
    v.Color_Media = c.Color_Media();
    return v;
}

// Compares what is stored, not what is shown; looks that differ in title and legend give 2 | 4 =
// 6. A field added to ChartLook needs a line here and in LookOf: the defaulted operator== picks it
// up by itself and would then call two looks unequal while this mask stays 0.
LookChanges Differences(const ChartLook& a, const ChartLook& b) {
    LookChanges out = 0;
    if (a.Font != b.Font) out |= kLookFont;
    if (a.Título != b.Título) out |= kLookTitulo;
    if (a.Mostrar_Leyenda != b.Mostrar_Leyenda) out |= kLookMostrar_Leyenda;
    if (a.Color_Fondo != b.Color_Fondo) out |= kLookColor_Fondo;
    if (a.Color_Barra1 != b.Color_Barra1) out |= kLookColor_Barra1;
    if (a.Color_Barra2 != b.Color_Barra2) out |= kLookColor_Barra2;
    if (a.Gráfico_Barras != b.Gráfico_Barras) out |= kLookGrafico_Barras;
    if (a.Color_Texto != b.Color_Texto) out |= kLookColor_Texto;
    if (a.Mostrar_Media != b.Mostrar_Media) out |= kLookMostrar_Media;
    if (a.Color_Media != b.Color_Media) out |= kLookColor_Media;
    return out;
}

// Covers what Differences cannot see: a palette change alters the shown colour while the stored
// index stays the same.
LookChanges SystemColourFields(const ChartLook& v) {
    LookChanges out = 0;
    if (IsSystemColour(v.Color_Fondo)) out |= kLookColor_Fondo;
    if (IsSystemColour(v.Color_Barra1)) out |= kLookColor_Barra1;
    if (IsSystemColour(v.Color_Barra2)) out |= kLookColor_Barra2;
    if (IsSystemColour(v.Color_Texto)) out |= kLookColor_Texto;
    if (IsSystemColour(v.Color_Media)) out |= kLookColor_Media;
    return out;
}

}  // namespace xelt::qt
