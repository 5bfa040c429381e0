// The chart of W(N) as `xeltgraf dibujar` sets it up (a QImage device, no
// window), shared by the benchmarks that draw it and those that take its
// picture.
#pragma once

#include <vector>

#include <QImage>

#include "tests/support/workload.h"
#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "tools/dibujar/headless_host.h"

namespace xelt::bench {

struct HeadlessChart {
    QImage chartImage;
    qt::PainterCanvas chartCanvas;
    tools::HeadlessContainer container;
    tools::NoTooltips tips;
    XeltGraf control{chartCanvas, container, tips};

    HeadlessChart(PictureSize t, bool bars, const std::vector<Column>& columns, Status& s)
        : chartImage(t.width, t.height, QImage::Format_RGB32) {
        chartCanvas.setDevice(&chartImage);
        s = Prepare(control, bars, columns);
    }

    static Status Prepare(XeltGraf& c, bool bars, const std::vector<Column>& columns) {
        XG_TRY(c.Initialize());
        XG_TRY(c.Título(kTitle));
        XG_TRY(c.Mostrar_Media(kTrue));
        XG_TRY(c.Gráfico_Barras(bars ? kTrue : kFalse));
        for (const Column& col : columns) XG_TRY(c.Introducir(col.name, col.value));
        return {};
    }

    Status Dibujar() {
        qt::PainterCanvas::Session session(chartCanvas);
        return control.Dibujar();
    }
};

}  // namespace xelt::bench
