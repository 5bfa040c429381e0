// One short name measured and printed, by Qt's own text layout and by the
// canvas's TextShaper: what a first drawing pays for every name. Each
// iteration takes the next of 10,000 names ("C1" ... "C10000"), so no text
// is measured twice in a row, as in a drawing; the fonts and their glyph
// images are ready, as they are after a chart's first few names.
//
// Names: texto/<who>/<what>/-/9pt, read back by bench/run.sh; the glyphs
// alone, texto/<who>/glifos/-/pt/<points>.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>

#include "qt/detail/glyph_writer.h"
#include "qt/detail/text_shaper.h"

namespace xelt::bench {
namespace {

using benchmark::State;

struct Textos {
    QImage chartImage{579, 450, QImage::Format_RGB32};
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
    const QFontMetricsF metricas(t.fuente, &t.chartImage);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(metricas.horizontalAdvance(t.Nombre(i++)));
}

void AnchoMoldeador(State& state) {
    Textos t;
    const auto moldeador = qt::TextShaper::For(t.fuente, &t.chartImage);
    qt::ShapedLine linea;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!moldeador->Shape(t.Nombre(i++), linea)) return state.SkipWithError("el moldeador no toma el texto");
        benchmark::DoNotOptimize(linea.width);
    }
}

void ImprimirQt(State& state) {
    Textos t;
    QPainter p(&t.chartImage);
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
    const auto moldeador = qt::TextShaper::For(t.fuente, &t.chartImage);
    qt::ShapedLine linea;
    QPainter p(&t.chartImage);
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

// Names shaped beforehand, printed grey-smooth at a point size (the
// argument) by drawGlyphRun or written by the canvas's glyph writer: the
// printing alone, as a million shrunk names pay for it.
struct Impresos {
    Textos t;
    QFont fuente;
    std::shared_ptr<qt::TextShaper> moldeador;
    std::vector<qt::ShapedLine> lineas;
    explicit Impresos(double puntos) {
        fuente.setPointSizeF(puntos);
        fuente.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
        moldeador = qt::TextShaper::For(fuente, &t.chartImage);
        lineas.resize(t.nombres.size());
        for (std::size_t i = 0; i < lineas.size(); ++i) moldeador->Shape(t.nombres[i], lineas[i]);
    }
    const qt::ShapedLine& Linea(std::size_t i) const { return lineas[i % lineas.size()]; }
    static QPointF En(std::size_t i) { return {static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)}; }
};

void GlifosQt(State& state) {
    Impresos im(static_cast<double>(state.range(0)));
    QPainter p(&im.t.chartImage);
    p.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(im.moldeador->rawFont());
    std::size_t i = 0;
    for (auto _ : state) {
        const qt::ShapedLine& l = im.Linea(i);
        run.setRawData(l.glyphs.constData(), l.positions.constData(), static_cast<int>(l.glyphs.size()));
        p.drawGlyphRun(Impresos::En(i++), run);
    }
}

void GlifosEscritor(State& state) {
    Impresos im(static_cast<double>(state.range(0)));
    QPainter p(&im.t.chartImage);
    p.setPen(Qt::black);
    qt::detail::GlyphWriter escritor(im.t.chartImage);
    std::size_t i = 0;
    for (auto _ : state) {
        const qt::ShapedLine& l = im.Linea(i);
        if (!escritor.Write(im.moldeador->rawFont(), l.glyphs.constData(), l.positions.constData(),
                            static_cast<int>(l.glyphs.size()), Impresos::En(i++), qRgb(0, 0, 0), true))
            return state.SkipWithError("el escritor no toma la línea");
    }
}

BENCHMARK(GlifosQt)->Name("texto/qt/glifos/-/pt")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlifosEscritor)->Name("texto/xelt/glifos/-/pt")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnchoQt)->Name("texto/qt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnchoMoldeador)->Name("texto/xelt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImprimirQt)->Name("texto/qt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(ImprimirMoldeador)->Name("texto/xelt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace xelt::bench
