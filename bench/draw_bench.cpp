// In-process benchmarks: a drawing of W(N) by the control on its Qt canvas,
// the same chart by Qt Charts (the peer, when it was found at build time)
// and by bare QPainter calls (the floor), a plain fill of the image; the
// hover walk; a property write and read through the property file; the
// memory the columns take.
//
// Names: <what>/<who>/<chart>/<width>x<height>/<N>, e.g.
// dibujar/xelt/barras/579x450/100; bench/run.sh reads them back.
//
// Sections: workload and memory counting; the control; the floor; the
// peer; hover; properties; registration and main.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/headless_chart.h"
#include "tests/support/workload.h"
#include "chart/xeltgraf.h"
#include "host/numbers.h"
#include "qt/canvas.h"
#include "qt/conversions.h"
#include "qt/property_file.h"
#include "qt/xeltgraf_widget.h"
#include "tools/dibujar/headless_host.h"

#ifdef XELT_BENCH_QTCHARTS
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLinearGradient>
#include <QScatterSeries>
#include <QValueAxis>
#endif

// ---- Memory counting: every allocation of the process goes through here ----

// Counted: bytes and calls requested, and the bytes alive (as malloc
// reserved them), for C++ allocations; Qt's own malloc calls are not seen.
namespace {
std::atomic<long long> g_bytes{0};
std::atomic<long long> g_allocs{0};
std::atomic<long long> g_live{0};

void Release(void* p) noexcept {
    if (p == nullptr) return;
    g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    g_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        g_live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace xelt::bench {
namespace {

using benchmark::State;

std::string Name(const char* what, const char* who, bool bars, PictureSize t, int n) {
    return std::string(what) + "/" + who + "/" + (bars ? "barras" : "lineas") + "/" + std::to_string(t.width) +
           "x" + std::to_string(t.height) + "/" + std::to_string(n);
}

bool Failed(State& state, const Status& s) {
    if (s.ok()) return false;
    state.SkipWithError(std::string(s.description()).c_str());
    return true;
}

// ---- The control ----

// `firstDrawing`: every iteration is the canvas's first drawing, with nothing
// measured before (as `xeltgraf dibujar` draws once); otherwise a redraw,
// as after a size change, a menu choice or new values under the same names.
void DrawXelt(State& state, PictureSize t, bool bars, int n, bool firstDrawing, bool smoothing = true) {
    Status s;
    HeadlessChart g(t, bars, Workload(n), s);
    if (Failed(state, s)) return;
    g.chartCanvas.setAntialiasing(smoothing);
    const long long live = g_live.load();
    if (!firstDrawing) {
        // The ones before: the second one shapes the texts into glyphs.
        for (int i = 0; i < 2; ++i)
            if (Failed(state, g.Dibujar())) return;
        state.counters["retenido_kib"] = static_cast<double>(g_live.load() - live) / 1024;
    }
    const long long bytes = g_bytes.load(), calls = g_allocs.load();
    for (auto _ : state) {
        if (firstDrawing) g.chartCanvas.setDevice(&g.chartImage);  // forgets the fonts and what they measured
        if (Failed(state, g.Dibujar())) return;
        benchmark::DoNotOptimize(g.chartImage.constBits());
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["new_por_dibujo"] = static_cast<double>(g_allocs.load() - calls) / rounds;
    state.counters["bytes_new_por_dibujo"] = static_cast<double>(g_bytes.load() - bytes) / rounds;
}

// ---- The floor: the same elements with bare, aliased QPainter calls ----

struct PlacedText {
    QPointF at;  // baseline origin
    QString text;
};

// What the control drew last, as plain shapes: taken from its state after a
// drawing so that the floor does no layout of its own.
struct Scene {
    QColor background, text, bar1, bar2, mean;
    QFont font;
    std::vector<PlacedText> texts;  // title, axis labels, names, average label
    std::vector<QLineF> lines;  // axes and ticks
    std::vector<QRectF> bars;
    std::vector<QPointF> points;
    QLineF averageLine;
};

Scene SceneOf(HeadlessChart& g, bool bars) {
    Scene e;
    const EstadoXeltGraf& s = g.control.Estado();
    e.background = g.chartCanvas.backColour();
    e.text = QColor(0, 0, 0);
    e.bar1 = QColor(0, 0, 0x80);
    e.bar2 = QColor(0, 0, 0);
    e.mean = QColor(0, 0, 0);
    e.font = g.chartCanvas.currentFont();
    const QFontMetricsF m(e.font, &g.chartImage);
    const double asc = m.ascent();
    const double h = m.lineSpacing();
    e.texts.push_back({QPointF((g.chartImage.width() - m.horizontalAdvance(qt::FromUtf8(s.Título))) / 2,
                                10 + asc),
                        qt::FromUtf8(s.Título)});
    e.lines.emplace_back(s.Eje_X, s.Limite_Superior, s.Eje_X, s.Linea_Base);
    double y = s.Linea_Base - h / 2;
    for (int i = 0; i <= s.Divisiones; ++i, y -= 10 + h) {
        e.texts.push_back({QPointF(10, y + asc), QString::number(i * s.Intervalo)});
        e.lines.emplace_back(s.Eje_X - 2, y + h / 2, s.Eje_X + 2, y + h / 2);
    }
    e.lines.emplace_back(s.Eje_X, s.Linea_Base, s.Limite_Derecho, s.Linea_Base);
    double suma = 0;
    for (const CColumnas& c : *s.Columnas) {
        e.lines.emplace_back(c.X2, s.Linea_Base - 2, c.X2, s.Linea_Base + 2);
        const QString name = qt::FromUtf8(c.Nombre);
        e.texts.push_back({QPointF((c.X1 + c.X2 - m.horizontalAdvance(name)) / 2, s.Linea_Base + 10 + asc), name});
        if (bars)
            e.bars.emplace_back(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2));
        else
            e.points.emplace_back((c.X1 + c.X2) / 2, c.Y1);
        suma += c.Valor;
    }
    const double mean = suma / s.Columnas->Count();
    const double ym = s.Linea_Base - (h + 10) * mean / s.Intervalo;
    e.averageLine = QLineF(s.Eje_X, ym, s.Limite_Derecho, ym);
    e.texts.push_back({QPointF((s.Eje_X + s.Limite_Derecho) / 2, ym - h + asc), "Media: " + QString::number(mean, 'f', 2)});
    return e;
}

void PaintFloor(QImage& chartImage, const Scene& e) {
    QPainter p(&chartImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(chartImage.rect(), e.background);
    p.setFont(e.font);
    p.setPen(e.text);
    for (const QLineF& l : e.lines) p.drawLine(l);
    p.setBrush(e.bar1);
    for (const QRectF& r : e.bars) p.drawRect(r);
    if (!e.points.empty()) {
        p.setPen(e.bar1);
        for (std::size_t i = 1; i < e.points.size(); ++i) p.drawLine(e.points[i - 1], e.points[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(e.bar2);
        for (const QPointF& c : e.points) p.drawEllipse(c, 3, 3);
        p.setPen(e.text);
    }
    for (const PlacedText& t : e.texts) p.drawText(t.at, t.text);
    p.setPen(QPen(e.mean, 1, Qt::DotLine));
    p.drawLine(e.averageLine);
}

void DrawFloor(State& state, PictureSize t, bool bars, int n) {
    Status s;
    HeadlessChart g(t, bars, Workload(n), s);
    if (Failed(state, s) || Failed(state, g.Dibujar())) return;
    const Scene e = SceneOf(g, bars);
    PaintFloor(g.chartImage, e);  // the glyphs in Qt's cache, as for the others
    for (auto _ : state) {
        PaintFloor(g.chartImage, e);
        benchmark::DoNotOptimize(g.chartImage.constBits());
    }
}

void Fill(State& state, PictureSize t) {
    QImage chartImage(t.width, t.height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&chartImage);
        p.fillRect(chartImage.rect(), Qt::white);
        p.end();
        benchmark::DoNotOptimize(chartImage.constBits());
    }
}

// ---- The peer: Qt Charts ----

#ifdef XELT_BENCH_QTCHARTS
// The same data, title, axes and average line as a QChart in a scene; the
// timed part is the scene rendered into an existing image, its best case:
// the chart is laid out once before timing starts.
struct QtChartsChart {
    QImage chartImage;
    QGraphicsScene scene;
    QChart* chart = new QChart;

    QtChartsChart(PictureSize t, bool bars, const std::vector<Column>& columns, std::int32_t top, int divisiones)
        : chartImage(t.width, t.height, QImage::Format_RGB32) {
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setTitle(QString::fromUtf8(kTitle));
        chart->legend()->hide();
        chart->setBackgroundRoundness(0);
        auto* axisX = new QBarCategoryAxis;
        QStringList names;
        double suma = 0;
        for (const Column& c : columns) {
            names << qt::FromUtf8(c.name);
            suma += c.value;
        }
        axisX->append(names);
        auto* axisY = new QValueAxis;
        axisY->setRange(0, top);
        axisY->setTickCount(divisiones + 1);
        axisY->setLabelFormat("%d");
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        const QColor c1(0, 0, 0x80), c2(0, 0, 0);
        if (bars) {
            // One bar set per column colour: every column has the defaults.
            auto* set = new QBarSet(QStringLiteral("W"));
            for (const Column& c : columns) *set << c.value;
            QLinearGradient gradient(0, 0, 1, 0);
            gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
            gradient.setColorAt(0, c1);
            gradient.setColorAt(1, c2);
            set->setBrush(gradient);
            set->setPen(QPen(Qt::black));
            auto* series = new QBarSeries;
            series->setBarWidth(1.0);
            series->append(set);
            chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        } else {
            auto* line = new QLineSeries;
            auto* points = new QScatterSeries;
            line->setPen(QPen(c1, 1));
            points->setMarkerSize(6);
            points->setColor(c2);
            points->setBorderColor(c2);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                line->append(static_cast<double>(i), columns[i].value);
                points->append(static_cast<double>(i), columns[i].value);
            }
            for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(points)}) {
                chart->addSeries(s);
                s->attachAxis(axisX);
                s->attachAxis(axisY);
            }
        }
        auto* mean = new QLineSeries;
        const double m = columns.empty() ? 0 : suma / static_cast<double>(columns.size());
        mean->append(-0.5, m);
        mean->append(static_cast<double>(columns.size()) - 0.5, m);
        mean->setPen(QPen(Qt::black, 1, Qt::DotLine));
        chart->addSeries(mean);
        mean->attachAxis(axisX);
        mean->attachAxis(axisY);
        scene.addItem(chart);
        chart->setGeometry(0, 0, t.width, t.height);
        scene.setSceneRect(0, 0, t.width, t.height);
        Paint();  // lays the chart out
    }

    void Paint() {
        QPainter p(&chartImage);
        scene.render(&p, QRectF(0, 0, chartImage.width(), chartImage.height()), scene.sceneRect());
    }
};

// `build`: every iteration builds the chart from the data, lays it out
// and renders it, as a new picture of new data costs; otherwise only the
// render of a chart laid out before timing, a repaint of an unchanged one.
void DrawQtCharts(State& state, PictureSize t, bool bars, int n, bool build) {
    // The same scale as the control's, so that both show the same axis.
    Status s;
    const std::vector<Column> columns = Workload(n);
    HeadlessChart g(t, bars, columns, s);
    if (Failed(state, s) || Failed(state, g.Dibujar())) return;
    const EstadoXeltGraf& e = g.control.Estado();
    const std::int32_t top = e.Divisiones * e.Intervalo;
    if (build) {
        for (auto _ : state) {
            QtChartsChart peer(t, bars, columns, top, e.Divisiones);
            benchmark::DoNotOptimize(peer.chartImage.constBits());
        }
        return;
    }
    QtChartsChart peer(t, bars, columns, top, e.Divisiones);
    for (auto _ : state) {
        peer.Paint();
        benchmark::DoNotOptimize(peer.chartImage.constBits());
    }
}
#endif

// ---- Hover ----

// Through the widget, as its mouse move events call the control; the real
// tooltip windows. `over`: the pointer at the last column's top right
// corner (the walk stops at the first column holding that point), else
// right of every column (the whole walk, then Terminar).
void Pointer(State& state, int n, bool over) {
    qt::XeltGrafWidget w;
    w.resize(kPictureSizes[0].width, kPictureSizes[0].height);
    const std::vector<Column> columns = Workload(n);
    if (Failed(state, w.call([&](XeltGraf& c) {
            XG_TRY(HeadlessChart::Prepare(c, true, columns));
            return c.Dibujar();
        })))
        return;
    const EstadoXeltGraf& e = w.control().Estado();
    const CColumnas* last = nullptr;
    for (const CColumnas& c : *e.Columnas) last = &c;
    const Single x = over ? last->X2 : e.Limite_Derecho + 5;
    const Single y = over ? last->Y1 : e.Linea_Base - 1;
    for (auto _ : state) {
        if (Failed(state, w.call([&](XeltGraf& c) { return c.MouseMove(0, 0, x, y); }))) return;
    }
    state.counters["columna"] = static_cast<double>(e.Columna_Actual);
}

// ---- Properties ----

void PropertyFiles(State& state, bool write) {
    qt::XeltGrafWidget w;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafico.props.json"));
    if (Failed(state, w.writeProperties(path))) return;
    for (auto _ : state) {
        if (Failed(state, write ? w.writeProperties(path) : w.readProperties(path))) return;
    }
}

// The same in memory: the control's property calls and the JSON text,
// without the file system (the save's fsync is most of a write).
void PropertiesInMemory(State& state) {
    qt::XeltGrafWidget w;
    for (auto _ : state) {
        qt::PropertyFile file;
        if (Failed(state, w.control().WriteProperties(file))) return;
        const QByteArray json = file.toJson();
        qt::PropertyFile back;
        if (Failed(state, back.fromJson(json, QStringLiteral("memoria"))) ||
            Failed(state, w.control().ReadProperties(back)))
            return;
    }
}

// ---- Memory of the columns ----

// Bytes allocated by Introducir per column. The names "C1" ... "C32767"
// fit in a string's own storage, so nothing here is the names' text.
void Memory(State& state, int n) {
    const std::vector<Column> columns = Workload(n);
    long long bytes = 0, retained = 0;
    for (auto _ : state) {
        Status s;
        tools::HeadlessContainer container;
        tools::NoTooltips tips;
        qt::PainterCanvas chartCanvas;
        XeltGraf control(chartCanvas, container, tips);
        if (Failed(state, control.Initialize())) return;
        const long long before = g_bytes.load(), live = g_live.load();
        for (const Column& c : columns)
            if (Failed(state, control.Introducir(c.name, c.value))) return;
        bytes = g_bytes.load() - before;
        retained = g_live.load() - live;
    }
    // Asked for in all (what was freed on the way counts too), and held
    // once the columns are in, as malloc reserved it.
    state.counters["bytes_por_columna"] = static_cast<double>(bytes) / n;
    state.counters["retenidos_por_columna"] = static_cast<double>(retained) / n;
    state.counters["registro"] = sizeof(CColumnas);
}

// ---- The fast canvas draws what QPainter draws ----

// The canvas writes some fills into RGB32 images itself and draws texts it
// has printed before from their glyphs; with setPainterOnly, and on an
// RGB888 image, every operation goes through QPainter as it is. The
// pictures must be the same pixel for pixel, at pixel ratios 1 and 2, smooth
// and aliased; smooth pictures are compared on RGB32 only (on RGB888 the
// edges of smooth shapes blend one level apart). Returns the number of
// pictures that differ or whose drawing failed (two equally partial
// pictures prove nothing), naming each on the standard error.
int CheckFastPaths() {
    struct Shape {
        QImage::Format format;
        bool qpainterOnly;
    };
    const Shape shapes[3] = {
        {QImage::Format_RGB32, false}, {QImage::Format_RGB32, true}, {QImage::Format_RGB888, false}};
    int mismatches = 0;
    for (const bool bars : {true, false})
        for (const PictureSize t : kPictureSizes)
            for (const int n : {1, 3, 10, 100, 1000, 32767})
                for (const int dpr : {1, 2})
                    for (const bool smoothing : {true, false}) {
                        const std::vector<Column> columns = Workload(n);
                        const std::string name = Name("dibujar", "xelt", bars, t, n) + " x" +
                                                   std::to_string(dpr) + (smoothing ? "" : " sin suavizado");
                        QImage images[3];
                        bool failure = false;
                        const int count = smoothing ? 2 : 3;
                        for (int i = 0; i < count; ++i) {
                            QImage img(t.width * dpr, t.height * dpr, shapes[i].format);
                            img.setDevicePixelRatio(dpr);
                            img.fill(Qt::magenta);
                            qt::PainterCanvas chartCanvas;
                            chartCanvas.setAntialiasing(smoothing);
                            chartCanvas.setPainterOnly(shapes[i].qpainterOnly);
                            chartCanvas.setDevice(&img);
                            tools::HeadlessContainer container;
                            tools::NoTooltips tips;
                            XeltGraf control(chartCanvas, container, tips);
                            Status s = HeadlessChart::Prepare(control, bars, columns);
                            // Three drawings: the canvas draws a text that it
                            // has printed twice before from its glyphs.
                            for (int round = 0; round < 3 && s.ok(); ++round) {
                                qt::PainterCanvas::Session session(chartCanvas);
                                s = control.Dibujar();
                            }
                            if (!s.ok()) {
                                failure = true;
                                std::fprintf(stderr, "falla: %s: %s\n", name.c_str(),
                                             std::string(s.description()).c_str());
                            }
                            chartCanvas.setDevice(nullptr);
                            images[i] = img.convertToFormat(QImage::Format_RGB32);
                        }
                        bool equal = true;
                        for (int i = 1; i < count; ++i) equal = equal && images[0] == images[i];
                        if (failure || !equal) ++mismatches;
                        if (!failure && !equal) std::fprintf(stderr, "distinta: %s\n", name.c_str());
                    }
    return mismatches;
}

// ---- Registration and main ----

void Register() {
    for (const bool bars : {true, false})
        for (const PictureSize t : kPictureSizes)
            for (const int n : kColumnCounts) {
                benchmark::RegisterBenchmark(Name("dibujar", "xelt", bars, t, n).c_str(),
                                             [=](State& s) { DrawXelt(s, t, bars, n, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Name("dibujar", "xelt_primera", bars, t, n).c_str(),
                                             [=](State& s) { DrawXelt(s, t, bars, n, true); })
                    ->Unit(benchmark::kMicrosecond);
                // The classic look (--sin-suavizado): what antialiasing costs.
                benchmark::RegisterBenchmark(Name("dibujar", "xelt_clasico", bars, t, n).c_str(),
                                             [=](State& s) { DrawXelt(s, t, bars, n, false, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Name("dibujar", "xelt_primera_clasico", bars, t, n).c_str(),
                                             [=](State& s) { DrawXelt(s, t, bars, n, true, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Name("dibujar", "suelo", bars, t, n).c_str(),
                                             [=](State& s) { DrawFloor(s, t, bars, n); })
                    ->Unit(benchmark::kMicrosecond);
#ifdef XELT_BENCH_QTCHARTS
                benchmark::RegisterBenchmark(Name("dibujar", "qtcharts", bars, t, n).c_str(),
                                             [=](State& s) { DrawQtCharts(s, t, bars, n, true); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Name("dibujar", "qtcharts_repintar", bars, t, n).c_str(),
                                             [=](State& s) { DrawQtCharts(s, t, bars, n, false); })
                    ->Unit(benchmark::kMicrosecond);
#endif
            }
    for (const PictureSize t : kPictureSizes)
        benchmark::RegisterBenchmark(
            ("relleno/suelo/-/" + std::to_string(t.width) + "x" + std::to_string(t.height)).c_str(),
            [=](State& s) { Fill(s, t); })
            ->Unit(benchmark::kMicrosecond);
    for (const int n : kColumnCounts) {
        benchmark::RegisterBenchmark(("raton/xelt/sobre_ultima/579x450/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Pointer(s, n, true); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("raton/xelt/fuera/579x450/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Pointer(s, n, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("memoria/xelt/introducir/-/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Memory(s, n); })
            ->Unit(benchmark::kMicrosecond);
    }
    // A million, as `xeltgraf dibujar` takes them from a file.
    benchmark::RegisterBenchmark("memoria/xelt/introducir/-/1000000", [](State& s) { Memory(s, 1000000); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("propiedades/xelt/escribir_archivo", [](State& s) { PropertyFiles(s, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("propiedades/xelt/leer_archivo", [](State& s) { PropertyFiles(s, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("propiedades/xelt/escribir_y_leer_memoria", PropertiesInMemory)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace xelt::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--verificar") == 0) {
        const int mismatches = xelt::bench::CheckFastPaths();
        std::printf("%s\n", mismatches == 0 ? "iguales" : "DISTINTAS");
        return mismatches == 0 ? 0 : 1;
    }
    xelt::bench::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
