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

struct Texts {
    QImage chartImage{579, 450, QImage::Format_RGB32};
    QFont font;
    std::vector<QString> names;

    Texts() {
        font.setPointSizeF(9);
        font.setStyleStrategy(QFont::NoAntialias);
        for (int i = 1; i <= 10000; ++i) names.push_back(QStringLiteral("C%1").arg(i));
    }
    const QString& Nombre(std::size_t i) const { return names[i % names.size()]; }
};

void WidthQt(State& state) {
    Texts t;
    const QFontMetricsF metrics(t.font, &t.chartImage);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(metrics.horizontalAdvance(t.Nombre(i++)));
}

void WidthShaper(State& state) {
    Texts t;
    const auto shaper = qt::TextShaper::For(t.font, &t.chartImage);
    qt::ShapedLine line;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!shaper->Shape(t.Nombre(i++), line)) return state.SkipWithError("el moldeador no toma el texto");
        benchmark::DoNotOptimize(line.width);
    }
}

void PrintQt(State& state) {
    Texts t;
    QPainter p(&t.chartImage);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(t.font);
    std::size_t i = 0;
    for (auto _ : state) {
        p.drawText(QPointF(static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)), t.Nombre(i));
        ++i;
    }
}

// Shaped and printed, as the canvas prints a name it has not seen.
void PrintShaper(State& state) {
    Texts t;
    const auto shaper = qt::TextShaper::For(t.font, &t.chartImage);
    qt::ShapedLine line;
    QPainter p(&t.chartImage);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    std::size_t i = 0;
    for (auto _ : state) {
        if (!shaper->Shape(t.Nombre(i), line)) return state.SkipWithError("el moldeador no toma el texto");
        QGlyphRun run;
        run.setRawFont(shaper->rawFont());
        run.setGlyphIndexes(line.glyphs);
        run.setPositions(line.positions);
        p.drawGlyphRun(QPointF(static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)), run);
        ++i;
    }
}

// Names shaped beforehand, printed grey-smooth at a point size (the
// argument) by drawGlyphRun or written by the canvas's glyph writer: the
// printing alone, as a million shrunk names pay for it.
struct Printed {
    Texts t;
    QFont font;
    std::shared_ptr<qt::TextShaper> shaper;
    std::vector<qt::ShapedLine> lines;
    explicit Printed(double points) {
        font.setPointSizeF(points);
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
        shaper = qt::TextShaper::For(font, &t.chartImage);
        lines.resize(t.names.size());
        for (std::size_t i = 0; i < lines.size(); ++i) shaper->Shape(t.names[i], lines[i]);
    }
    const qt::ShapedLine& Line(std::size_t i) const { return lines[i % lines.size()]; }
    static QPointF At(std::size_t i) { return {static_cast<double>(i % 500), 20.0 + static_cast<double>(i % 400)}; }
};

void GlyphsQt(State& state) {
    Printed im(static_cast<double>(state.range(0)));
    QPainter p(&im.t.chartImage);
    p.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(im.shaper->rawFont());
    std::size_t i = 0;
    for (auto _ : state) {
        const qt::ShapedLine& l = im.Line(i);
        run.setRawData(l.glyphs.constData(), l.positions.constData(), static_cast<int>(l.glyphs.size()));
        p.drawGlyphRun(Printed::At(i++), run);
    }
}

void GlyphsWriter(State& state) {
    Printed im(static_cast<double>(state.range(0)));
    QPainter p(&im.t.chartImage);
    p.setPen(Qt::black);
    qt::detail::GlyphWriter writer(im.t.chartImage);
    std::size_t i = 0;
    for (auto _ : state) {
        const qt::ShapedLine& l = im.Line(i);
        if (!writer.Write(im.shaper->rawFont(), l.glyphs.constData(), l.positions.constData(),
                            static_cast<int>(l.glyphs.size()), Printed::At(i++), qRgb(0, 0, 0), true))
            return state.SkipWithError("el escritor no toma la línea");
    }
}

BENCHMARK(GlyphsQt)->Name("texto/qt/glifos/-/pt")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphsWriter)->Name("texto/xelt/glifos/-/pt")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(WidthQt)->Name("texto/qt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(WidthShaper)->Name("texto/xelt/ancho/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrintQt)->Name("texto/qt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrintShaper)->Name("texto/xelt/imprimir/-/9pt")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace xelt::bench
