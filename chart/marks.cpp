// The marks of one column: Dibujar_Barra with its blend box
// Dibujar_Degradado, and Dibujar_Punto for the line chart.
#include "chart/detail/marks.h"

#include <cmath>
#include <utility>

#include "chart/xeltgraf.h"
#include "host/arith.h"

namespace xelt {

// How far above Linea_Base a value lies: (h + 10) * value / Intervalo.
Status XeltGraf::AlturaMarca(Single value, Single& out) {
    Single th = 0;
    XG_TRY(canvas_.TextHeight("H", th));
    double h = 0;
    XG_TRY(Div((static_cast<double>(th) + 10) * value, static_cast<double>(s_.Intervalo), h));
    return StoreSingle(h, out);
}

Status XeltGraf::Dibujar_Barra(Single left, Single right, Single value, Colour c1, Colour c2, Single& top) {
    Single h = 0;
    XG_TRY(AlturaMarca(value, h));
    Single y = 0;
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) - h, y));
    XG_TRY(Dibujar_Degradado(left, y, right, s_.Linea_Base, c1, c2));
    top = y;
    return {};
}

Status XeltGraf::Dibujar_Degradado(Single x1, Single y1, Single x2, Single y2, Colour c1, Colour c2) {
    Single left = x1, right = x2, top = y1, bottom = y2;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);

    const double w = static_cast<double>(right) - left;
    if (w == 0) return {};

    const marcas::Canales a = marcas::Separar(c1);
    const marcas::Canales b = marcas::Separar(c2);
    Single stepR = 0, stepG = 0, stepB = 0;
    XG_TRY(StoreSingle((a.r - b.r) / w, stepR));
    XG_TRY(StoreSingle((a.g - b.g) / w, stepG));
    XG_TRY(StoreSingle((a.b - b.b) / w, stepB));
    Single curR = static_cast<Single>(a.r);
    Single curG = static_cast<Single>(a.g);
    Single curB = static_cast<Single>(a.b);

    if (c1 >= 0) {
        for (Single x = left; x <= right;) {
            // Running channels stay within 0..255 (clamped below, and they
            // move towards the second colour), so the rounding cannot fail.
            const Colour colour = marcas::Empaquetar(static_cast<std::int32_t>(std::nearbyint(curR)),
                                                     static_cast<std::int32_t>(std::nearbyint(curG)),
                                                     static_cast<std::int32_t>(std::nearbyint(curB)));
            XG_TRY(canvas_.Line(x, top, x, bottom, colour));
            curR = curR - stepR;
            curG = curG - stepG;
            curB = curB - stepB;
            if (curR < 0) curR = 0;
            if (curG < 0) curG = 0;
            if (curB < 0) curB = 0;
            const Single next = x + 1.0f;
            // Past 2^24 a single no longer grows by 1: every further stroke
            // would land on the same x, and the loop would never end.
            if (next == x) break;
            x = next;
        }
    }
    return canvas_.Line(left, top, right, bottom, s_.Color_Texto, true);
}

Status XeltGraf::Dibujar_Punto(Single left, Single right, Single value, Single& yp) {
    Single h = 0;
    XG_TRY(AlturaMarca(value, h));
    Single xc = 0;
    Single y = 0;
    XG_TRY(StoreSingle((static_cast<double>(left) + right) / 2, xc));
    XG_TRY(StoreSingle(static_cast<double>(s_.Linea_Base) - h, y));
    if (s_.Punto_Anterior_X > 0)
        XG_TRY(canvas_.Line(s_.Punto_Anterior_X, s_.Punto_Anterior_Y, xc, y, s_.Color_Barra1));
    XG_TRY(canvas_.DrawWidth(6));
    if (Status st = canvas_.PSet(xc, y, s_.Color_Barra2); !st.ok()) return Deshacer(st, canvas_.DrawWidth(1));
    XG_TRY(canvas_.DrawWidth(1));
    s_.Punto_Anterior_X = xc;
    s_.Punto_Anterior_Y = y;
    yp = y;
    return {};
}

}  // namespace xelt
