// The viewer following its data file: the time from a change on disk (a
// new version renamed over the file) to the new picture, and the longest
// the event loop went without serving an event meanwhile, at 10^4, 10^5
// and 10^6 rows; then the two halves apart: the read (ReadColumns) and the
// hand-off (Limpiar, Introducir for each row, Dibujar), both of which the
// viewer runs on worker threads.
//
// Names: visor/<what>/<chart>/579x450/<N>; the counters parada_max_ms (the
// longest gap of the event loop, over all iterations) and parada_media_ms
// (its mean per iteration).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/workload.h"
#include "tools/io/csv_input.h"
#include "tools/ver/viewer.h"

namespace xelt::bench {
namespace {

// W(N), with every value raised by `version` so that each version is a
// new picture.
QByteArray Version(const std::vector<Column>& w, int version) {
    QByteArray csv = "nombre,valor\n";
    csv.reserve(static_cast<qsizetype>(w.size() * 14));
    for (const Column& c : w)
        csv.append(c.name.c_str()).append(',').append(QByteArray::number(c.value + static_cast<float>(version))).append('\n');
    return csv;
}

bool Replace(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// The longest gap between two turns of the event loop while it runs.
class StallProbe {
public:
    StallProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start(0);
    }
    double stop() {
        timer_.stop();
        return static_cast<double>(std::max(longest_, clock_.nsecsElapsed() - last_)) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void ChangeToPicture(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Column> w = Workload(n);
    QTemporaryDir dir;
    const QString data = dir.filePath("datos.csv");
    if (!Replace(data, Version(w, 0))) return state.SkipWithError("no se puede escribir el archivo de datos");
    tools::Options options;
    options.command = tools::Command::Ver;
    options.drawing.data.path = data;
    tools::Viewer viewer(options);
    if (!viewer.open().ok()) return state.SkipWithError("el visor no abre los datos");
    viewer.show();
    Settle(200);

    int version = 0;
    bool arrived = false;
    QObject::connect(&viewer, &tools::Viewer::dataReloaded, [&](bool ok) { arrived = arrived || ok; });
    StallProbe probe;
    double worst = 0, sum = 0;
    for (auto _ : state) {
        const QByteArray next = Version(w, ++version);
        arrived = false;
        QElapsedTimer t;
        t.start();
        if (!Replace(data, next)) return state.SkipWithError("no se puede escribir el archivo de datos");
        // The writer's own time (another program's, in use) is no stall of
        // the viewer's: the probe starts once the file is in place.
        probe.start();
        const float want = w.front().value + static_cast<float>(version);
        while (!(arrived && viewer.chart().control().Estado().Columnas->begin()->Valor == want)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            if (t.elapsed() > 120000) return state.SkipWithError("el visor no muestra la versión nueva");
        }
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        const double stall = probe.stop();
        worst = std::max(worst, stall);
        sum += stall;
        Settle(150);  // the change's last notices, outside the figures
    }
    state.counters["parada_max_ms"] = worst;
    state.counters["parada_media_ms"] = sum / static_cast<double>(state.iterations());
}

void Read(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString data = dir.filePath("datos.csv");
    if (!Replace(data, Version(Workload(n), 0))) return state.SkipWithError("no se puede escribir el archivo de datos");
    for (auto _ : state) {
        std::vector<tools::InputColumn> columns;
        if (!tools::ReadColumns(data, columns).ok()) return state.SkipWithError("no se leen los datos");
        benchmark::DoNotOptimize(columns.data());
    }
}

// With `draw` false, only Limpiar and the Introducir calls.
void HandOff(benchmark::State& state, bool draw) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString data = dir.filePath("datos.csv");
    std::vector<tools::InputColumn> columns;
    if (!Replace(data, Version(Workload(n), 0)) || !tools::ReadColumns(data, columns).ok())
        return state.SkipWithError("no se leen los datos");
    tools::Options options;
    options.command = tools::Command::Ver;
    tools::Viewer viewer(options);
    (void)viewer.open();
    viewer.show();
    viewer.chart().canvas().setKeepWidths(tools::KeepTextWidthsFor(columns.size()));  // as the viewer does
    Settle(100);
    for (auto _ : state) {
        const Status s = viewer.chart().call([&](XeltGraf& c) -> Status {
            XG_TRY(c.Limpiar());
            for (const tools::InputColumn& col : columns) XG_TRY(c.Introducir(col.name, col.value, col.colour1, col.colour2));
            return draw ? c.Dibujar() : Status();
        });
        if (!s.ok()) return state.SkipWithError("el control falló");
    }
}

BENCHMARK(ChangeToPicture)->Name("visor/cambio_a_dibujo/barras/579x450")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Name("visor/lectura/-/-")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HandOff, introduce, false)->Name("visor/introducir/-/-")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HandOff, handOver, true)->Name("visor/entrega/barras/579x450")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace xelt::bench
