// The column pass: the horizontal axis, then per column its tick, its name
// (Escribir_Nombre) and its mark, with the rectangle each column occupies;
// last the dotted average line with its "Media: " label.
#include <cmath>
#include <string>

#include "chart/detail/scale.h"
#include "chart/xeltgraf.h"
#include "host/arith.h"
#include "host/numbers.h"

namespace xelt {

// Lays the slots side by side from Eje_X, each one's right edge being the next one's left: with
// Eje_X 40 and a width of 50, 40 to 90, then 90 to 140. An error ends the pass at once; columns
// already done keep their new rectangles and the rest their old ones.
Status XeltGraf::Dibujar_Columnas() {
    if (!s_.Columnas) return Status(ErrorCode::ObjetoNoEstablecido);
    const std::int32_t n = s_.Columnas->Count();
    std::int16_t w = 0;
    // Worked out before the first line, so a failure here leaves nothing drawn.
    XG_TRY(escala::AnchoRanura(s_.Eje_X, s_.Limite_Derecho, n, w));
    XG_TRY(canvas_.Line(s_.Eje_X, s_.Linea_Base, s_.Limite_Derecho, s_.Linea_Base));

    Single marcaArriba = 0;
    Single marcaAbajo = 0;
    Single nombreArriba = 0;
    // Y grows downwards: for a base line at 400 the ticks run from 398 to 402 and the names start
    // at 410.
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) - 2, marcaArriba));
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) + 2, marcaAbajo));
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) + 10, nombreArriba));

    const bool barras = s_.Gráfico_Barras.IsTrue();
    Single x = s_.Eje_X;
    Single suma = 0;
    for (CColumnas& c : *s_.Columnas) {
        Single derecha = 0;
        XG_TRY(StoreSingle(static_cast<double>(x) + w, derecha));
        XG_TRY(canvas_.Line(derecha, marcaArriba, derecha, marcaAbajo));
        XG_TRY(Escribir_Nombre(x, derecha, nombreArriba, c.Nombre));
        Single y = 0;
        if (barras)
            XG_TRY(Dibujar_Barra(x, derecha, c.Valor, c.Color_Fondo1, c.Color_Fondo2, y));
        else
            XG_TRY(Dibujar_Punto(x, derecha, c.Valor, y));
        // Set only once the tick, name and mark have succeeded; y is the height the mark reported.
        c.X1 = x;
        c.X2 = derecha;
        c.Y1 = y;
        c.Y2 = s_.Linea_Base;
        // The sum is cut to Single at every step, so the order of the columns can affect it:
        // 16777216 plus 1 stays 16777216.
        XG_TRY(StoreSingle(static_cast<double>(suma) + c.Valor, suma));
        x = derecha;
    }

    // Drawn last, so that the line lies over the columns.
    if (s_.Mostrar_Media.IsTrue()) XG_TRY(Dibujar_Media(suma, n));
    return {};
}

Status XeltGraf::Dibujar_Media(double suma, std::int32_t n) {
    Single th = 0;
    XG_TRY(canvas_.TextHeight("H", th));
    std::int32_t hi = 0;
    XG_TRY(ToInt32(th, hi));

    // The average as "#,#0.00" shows it: formatted and read back.
    double cociente = 0;
    // A sum of 10 over 3 columns gives "3.33" and so 3.33. Both directions must use the same
    // separators.
    XG_TRY(Div(suma, n, cociente));
    Separadores sep;
    XG_TRY(container_.NumberSeparators(sep));
    std::string texto;
    XG_TRY(FormatearNumero(cociente, Patron::DosDecimales, sep, texto));
    double leida = 0;
    XG_TRY(LeerNumero(texto, sep, leida));
    Single media = 0;
    XG_TRY(StoreSingle(leida, media));
    // Zero and negative averages draw nothing, nor does one that rounds to zero, such as 0.004.
    if (!(media > 0)) return {};

    double altura = 0;
    // One Intervalo of value takes a text height plus 10. With hi 13, Intervalo 5 and an average
    // of 10, that is 23 * 10 / 5 = 46 above the base line.
    XG_TRY(Div((static_cast<double>(hi) + 10) * media, static_cast<double>(s_.Intervalo), altura));
    Single ym = 0;
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) - altura, ym));
    XG_TRY(canvas_.DrawStyle(kPunteado));
    if (Status st = canvas_.Line(s_.Eje_X, ym, s_.Limite_Derecho, ym, s_.Color_Media); !st.ok())
        return Deshacer(st, canvas_.DrawStyle(kSolido));
    XG_TRY(canvas_.DrawStyle(kSolido));

    std::string etiqueta;
    XG_TRY(FormatearNumero(media, Patron::DosDecimales, sep, etiqueta));
    etiqueta.insert(0, "Media: ");
    XG_TRY(canvas_.ForeColor(s_.Color_Media));
    Single ancho = 0;
    XG_TRY(canvas_.TextWidth(etiqueta, ancho));
    Single x = 0;
    Single y = 0;
    // Centred between the axis and the right limit, one text height above the line: limits 40 and
    // 540 with a width of 60 give x = 260.
    XG_TRY(StoreSingle((static_cast<double>(s_.Eje_X) + s_.Limite_Derecho - ancho) / 2, x));
    XG_TRY(StoreSingle(static_cast<double>(ym) - hi, y));
    XG_TRY(canvas_.CurrentX(x));
    XG_TRY(canvas_.CurrentY(y));
    XG_TRY(canvas_.Print(etiqueta));
    return canvas_.ForeColor(s_.Color_Texto);
}

Status XeltGraf::Escribir_Nombre(Single left, Single right, Single top, std::string_view text) {
    Single w = 0;
    Single f = 0;
    XG_TRY(canvas_.TextWidth(text, w));
    XG_TRY(canvas_.FontSize(f));
    Single hueco = 0;
    XG_TRY(StoreSingle(static_cast<double>(right) - left, hueco));
    Single x = 0;
    // The test for a width of zero also keeps the division below from dividing by it.
    if (hueco >= w || w <= 0) {
        XG_TRY(StoreSingle((static_cast<double>(left) + right - w) / 2, x));
        XG_TRY(canvas_.CurrentX(x));
        XG_TRY(canvas_.CurrentY(top));
        return canvas_.Print(text);
    }

    // Too wide for its slot: one smaller size, then back.
    double proporcion = 0;
    // The size shrinks in proportion and loses its fraction: a slot of 31, a name 45 wide and size
    // 9 give 6.2, so 6. Below 1 it becomes 1, and the name may then still overrun its slot.
    XG_TRY(Div(static_cast<double>(hueco) * f, w, proporcion));
    Single s = 0;
    XG_TRY(StoreSingle(Fix(proporcion), s));
    XG_TRY(canvas_.SetFontSize(s <= 0 ? 1 : s));
    const auto imprimir = [&]() -> Status {
        Single w2 = 0;
        // Measured again, because text width need not scale exactly with the font size.
        XG_TRY(canvas_.TextWidth(text, w2));
        XG_TRY(StoreSingle((static_cast<double>(left) + right - w2) / 2, x));
        XG_TRY(canvas_.CurrentX(x));
        XG_TRY(canvas_.CurrentY(top));
        return canvas_.Print(text);
    };
    // The size goes back on both paths; otherwise the next name would start from the reduced one.
    if (Status st = imprimir(); !st.ok()) return Deshacer(st, canvas_.SetFontSize(f));
    return canvas_.SetFontSize(f);
}

}  // namespace xelt
