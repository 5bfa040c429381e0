// One short name measured and printed, by Qt's own text layout and by the
// canvas's TextShaper: what a first drawing pays for every name. Each
// iteration takes the next of 10,000 names ("C1" ... "C10000"), so no text
// is measured twice in a row, as in a drawing; the fonts and their glyph
// images are ready, as they are after a chart's first few names.
//
// Names: texto/<who>/<what>/-/9pt, read back by bench/run.sh.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>

#include "qt/detail/text_shaper.h"

namespace xelt::bench {
namespace {

using benchmark::State;

struct Textos {
    QImage imagen{579, 450, QImage::Format_RGB32};
    QFont fuente;
    std::vector<QString> nombres;

    Textos() {
        fuente.setPointSizeF(9);
        fuente.setStyleStrategy(QFont::NoAntialias);
        for (int i = 1; i <= 10000; ++i) nombres.push_back(QStringLiteral("C%1").arg(i));
    }
    const QString& Nombre(std::size_t i) const { return nombres[i % nombres.size()]; }
};

void AnchoQt(State& state) {
    Textos t;
    const QFontMetricsF metricas(t.fuente, &t.imagen);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(metricas.horizontalAdvance(t.Nombre(i++)));
}

void AnchoMoldeador(State& state) {
    Textos t;
    const auto moldeador = qt::TextShaper::For(t.fuente, &t.imagen);
    qt::ShapedLine linea;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!moldeador->Shape(t.Nombre(i++), linea)) return state.SkipWithError("el moldeador no toma el texto");
        benchmark::DoNotOptimize(linea.width);
    }
}

void ImprimirQt(State& state) {
    Textos t;
    QPainter p(&t.imagen);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(t.fuente);
    std::size_t i = 0;
    for (auto _ : state) {
        p.drawText(QPointF(static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)), t.Nombre(i));
        ++i;
    }
}

// Shaped and printed, as the canvas prints a name it has not seen.
void ImprimirMoldeador(State& state) {
    Textos t;
    const auto moldeador = qt::TextShaper::For(t.fuente, &t.imagen);
    qt::ShapedLine linea;
    QPainter p(&t.imagen);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    std::size_t i = 0;
    for (auto _ : state) {
        if (!moldeador->Shape(t.Nombre(i), linea)) return state.SkipWithError("el moldeador no toma el texto");
        QGlyphRun run;
        run.setRawFont(moldeador->rawFont());
        run.setGlyphIndexes(linea.glyphs);
        run.setPositions(linea.positions);
        p.drawGlyphRun(QPointF(static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)), run);
        ++i;
    }
}

BENCHMARK(AnchoQt)->Name("texto/qt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnchoMoldeador)->Name("texto/xelt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImprimirQt)->Name("texto/qt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImprimirMoldeador)->Name("texto/xelt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace xelt::bench
