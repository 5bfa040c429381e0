// The SVG sink alone: what one column costs to write (its tick line and its
// name, as a drawing of many columns hands them over), into a device that
// throws the bytes away, so that neither drawing nor disk is counted.
// With the same coordinates for every column (columns narrower than a
// pixel, as in a chart of a million) and with new ones for each.
//
// Names: svg/columna/<repetidas|mismatches>.
#include <vector>

#include <benchmark/benchmark.h>

#include <QFont>
#include <QIODevice>
#include <QString>

#include "host/font.h"
#include "tools/io/svg_sink.h"

namespace xelt::bench {
namespace {

class Discard final : public QIODevice {
public:
    Discard() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

void Columnas(benchmark::State& state, bool mismatches) {
    Discard device;
    tools::SvgSink sink(device, {579, 450});
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(1);
    FontObject attributes;
    attributes.Size = 1;
    std::vector<QString> names;
    for (int i = 1; i <= 10000; ++i) names.push_back(QStringLiteral("C%1").arg(i));
    qt::SinkText text;
    text.font = &font;
    text.attributes = &attributes;
    text.ink = Qt::black;
    const qt::SinkStroke stroke;
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = mismatches ? 54.3125 + static_cast<double>(i % 8192) * 0.0625 : 54.3125;
        sink.Line({x, 414.03125}, {x, 418.03125}, Qt::black, stroke);
        text.origin = {x - 0.65625, 420.5};
        text.baseline = 426.953125;
        const QStringView line = names[i % names.size()];
        sink.Text(text, {&line, 1});
        ++i;
    }
    benchmark::DoNotOptimize(sink.finish());
    state.SetItemsProcessed(state.iterations());
}

void Repeated(benchmark::State& state) { Columnas(state, false); }
void Distinct(benchmark::State& state) { Columnas(state, true); }
BENCHMARK(Repeated)->Name("svg/columna/repetidas");
BENCHMARK(Distinct)->Name("svg/columna/distintas");

}  // namespace
}  // namespace xelt::bench
