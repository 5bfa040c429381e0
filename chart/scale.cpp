// The plot frame and the vertical scale: Calcular_Divisiones, Valor_Maximo,
// Calcular_Intervalo, Dibujar_Titulo, Dibujar_Eje_Vertical, and
// Formato_Valor, which the axis labels and the tooltip share.
#include "chart/detail/scale.h"

#include <limits>
#include <string>

#include "chart/xeltgraf.h"
#include "host/arith.h"
#include "host/numbers.h"

namespace xelt {

namespace escala {

// Chooses how many divisions fit the surface and what whole value each one stands for, then lays
// out the plot frame and draws the title and the labelled axis. The steps depend on each other
// through s_: Calcular_Divisiones stores the count that Calcular_Intervalo divides by, and
// Dibujar_Eje_Vertical multiplies the two to find the top label. The Linea_Base and Intervalo left
// there are what the marks later measure heights from.
Status Divisiones(Single alto, Single h, std::int16_t& out) {
    Single t = 0;
    XG_TRY(StoreSingle((static_cast<double>(alto) - 40) - 3.0 * h, t));
    double q = 0;
    XG_TRY(Div(t, static_cast<double>(h) + 10, q));
    std::int16_t d = 0;
    // A surface 300 high with h 13 gives 221 / 23, about 9.6, so 9 divisions.
    XG_TRY(FloorToInt16(q, d));
    // A very low surface gives zero or less; the minimum of 1 keeps Intervalo's divisor from being
    // zero.
    out = d <= 0 ? 1 : d;
    return {};
}

Status Intervalo(Single m, std::int16_t divisiones, std::int32_t& out) {
    double cociente = 0;
    XG_TRY(Div(m, divisiones, cociente));
    std::int32_t q = 0;
    XG_TRY(ToInt32(cociente, q));
    std::int32_t entero = 0;
    XG_TRY(ToInt32(m, entero));
    // Rounding may have gone down, leaving the scale short. For 91 over 9 divisions, 10.1 rounds
    // to 10 and the remainder 1 raises it to 11, so the axis reaches 99.
    if (entero % divisiones != 0) {  // divisiones is not 0: Div refused it
        if (q == std::numeric_limits<std::int32_t>::max()) return Status(ErrorCode::Desbordamiento);
        ++q;
    }
    // With no positive value the maximum is 0; a result of 1 keeps AlturaMarca from dividing by
    // zero.
    out = q <= 0 ? 1 : q;
    return {};
}

Status AnchoRanura(Single izquierdo, Single derecho, std::int32_t n, std::int16_t& out) {
    double w = 0;
    XG_TRY(Div(static_cast<double>(derecho) - izquierdo, n, w));
    return ToInt16(w, out);
}

Status LimiteSuperior(Single h, Single& out) {
    constexpr double kMargen = 10;
    return StoreSingle(2 * kMargen + 1.5 * h, out);
}

}  // namespace escala

Status XeltGraf::Calcular_Divisiones() {
    Single h = 0;
    Single alto = 0;
    XG_TRY(canvas_.TextHeight("H", h));
    XG_TRY(canvas_.ScaleHeight(alto));
    return escala::Divisiones(alto, h, s_.Divisiones);
}

Status XeltGraf::Valor_Maximo(Single& out) {
    // Starting at 0 means negative values are ignored and an empty list yields 0. The caller must
    // make sure that Columnas exists.
    Single m = 0;
    for (const CColumnas& c : *s_.Columnas)
        if (c.Valor > m) m = c.Valor;
    out = m;
    return {};
}

Status XeltGraf::Calcular_Intervalo() {
    Single m = 0;
    XG_TRY(Valor_Maximo(m));
    return escala::Intervalo(m, s_.Divisiones, s_.Intervalo);
}

Status XeltGraf::Dibujar_Titulo() {
    Single w = 0;
    Single ancho = 0;
    XG_TRY(canvas_.TextWidth(s_.Título, w));
    XG_TRY(canvas_.ScaleWidth(ancho));
    Single x = 0;
    // A title wider than the surface gets a negative x and is cut evenly at both sides.
    XG_TRY(StoreSingle((static_cast<double>(ancho) - w) / 2, x));
    XG_TRY(canvas_.CurrentX(x));
    XG_TRY(canvas_.CurrentY(10));
    return canvas_.Print(s_.Título);
}

Status XeltGraf::Dibujar_Eje_Vertical() {
    std::int32_t tope = 0;
    XG_TRY(MulInt32(s_.Divisiones, s_.Intervalo, tope));
    Single topeSingle = 0;
    XG_TRY(StoreSingle(tope, topeSingle));
    std::string etiqueta;
    XG_TRY(Formato_Valor(topeSingle, etiqueta));
    Single w = 0;
    XG_TRY(canvas_.TextWidth(etiqueta, w));
    Single h = 0;
    XG_TRY(canvas_.TextHeight("H", h));
    // Labels start at x 10, so this leaves 10 units between the end of the top label and the axis.
    XG_TRY(StoreSingle(static_cast<double>(w) + 20, s_.Eje_X));
    Single alto = 0;
    XG_TRY(canvas_.ScaleHeight(alto));
    XG_TRY(StoreSingle((static_cast<double>(alto) - 20) - h, s_.Linea_Base));
    XG_TRY(escala::LimiteSuperior(h, s_.Limite_Superior));
    Single ancho = 0;
    XG_TRY(canvas_.ScaleWidth(ancho));
    XG_TRY(StoreSingle(static_cast<double>(ancho) - 10, s_.Limite_Derecho));

    XG_TRY(canvas_.Line(s_.Eje_X, s_.Limite_Superior, s_.Eje_X, s_.Linea_Base));

    Single izquierda = 0;
    Single derecha = 0;
    XG_TRY(StoreSingle(static_cast<double>(s_.Eje_X) - 2, izquierda));
    XG_TRY(StoreSingle(static_cast<double>(s_.Eje_X) + 2, derecha));
    Single y = 0;
    // Text is placed by its top edge, so half a line up centres the label on its tick; yMarca adds
    // that half back.
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) - h / 2.0, y));
    for (std::int16_t i = 0; i <= s_.Divisiones; ++i) {
        std::int32_t v = 0;
        XG_TRY(MulInt32(i, s_.Intervalo, v));
        Single valor = 0;
        XG_TRY(StoreSingle(v, valor));
        XG_TRY(canvas_.CurrentX(10));
        XG_TRY(canvas_.CurrentY(y));
        XG_TRY(Formato_Valor(valor, etiqueta));
        XG_TRY(canvas_.Print(etiqueta));
        Single yMarca = 0;
        XG_TRY(StoreSingle(y + h / 2.0, yMarca));
        XG_TRY(canvas_.Line(izquierda, yMarca, derecha, yMarca));
        // The step h + 10 must match the factor in AlturaMarca, or marks would no longer line up
        // with the ticks.
        XG_TRY(StoreSingle(static_cast<double>(y) - 10 - h, y));
        // The 16-bit counter cannot step past its range.
        if (i == std::numeric_limits<std::int16_t>::max()) return Status(ErrorCode::Desbordamiento);
    }
    return {};
}

Status XeltGraf::Formato_Valor(Single value, std::string& out) {
    std::int32_t n = 0;
    XG_TRY(ToInt32(value, n));
    Separadores sep;
    XG_TRY(container_.NumberSeparators(sep));
    // 12 equals its rounded value and prints as a whole number; 12.5 rounds to 12, differs, and
    // gets two decimals.
    const Patron patron = static_cast<double>(value) == n ? Patron::Entero : Patron::DosDecimales;
    return FormatearNumero(value, patron, sep, out);
}

}  // namespace xelt
