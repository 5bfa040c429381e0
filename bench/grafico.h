// The chart of W(N) as `xeltgraf dibujar` sets it up (a QImage device, no
// window), shared by the benchmarks that draw it and those that take its
// picture.
#pragma once

#include <vector>

#include <QImage>

#include "bench/workload.h"
#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "tools/dibujar/headless_host.h"

namespace xelt::bench {

struct Grafico {
    QImage imagen;
    qt::PainterCanvas lienzo;
    tools::HeadlessContainer contenedor;
    tools::NoTooltips tips;
    XeltGraf control{lienzo, contenedor, tips};

    Grafico(Tamano t, bool barras, const std::vector<Columna>& columnas, Status& s)
        : imagen(t.ancho, t.alto, QImage::Format_RGB32) {
        lienzo.setDevice(&imagen);
        s = Preparar(control, barras, columnas);
    }

    static Status Preparar(XeltGraf& c, bool barras, const std::vector<Columna>& columnas) {
        XG_TRY(c.Initialize());
        XG_TRY(c.Título(kTitulo));
        XG_TRY(c.Mostrar_Media(kTrue));
        XG_TRY(c.Gráfico_Barras(barras ? kTrue : kFalse));
        for (const Columna& col : columnas) XG_TRY(c.Introducir(col.nombre, col.valor));
        return {};
    }

    Status Dibujar() {
        qt::PainterCanvas::Session sesion(lienzo);
        return control.Dibujar();
    }
};

}  // namespace xelt::bench
