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

#include "bench/grafico.h"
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

std::string Nombre(const char* que, const char* quien, bool barras, PictureSize t, int n) {
    return std::string(que) + "/" + quien + "/" + (barras ? "barras" : "lineas") + "/" + std::to_string(t.width) +
           "x" + std::to_string(t.height) + "/" + std::to_string(n);
}

bool Fallo(State& state, const Status& s) {
    if (s.ok()) return false;
    state.SkipWithError(std::string(s.description()).c_str());
    return true;
}

// ---- The control ----

// `primera`: every iteration is the canvas's first drawing, with nothing
// measured before (as `xeltgraf dibujar` draws once); otherwise a redraw,
// as after a size change, a menu choice or new values under the same names.
void DibujarXelt(State& state, PictureSize t, bool barras, int n, bool primera, bool smoothing = true) {
    Status s;
    Grafico g(t, barras, Workload(n), s);
    if (Fallo(state, s)) return;
    g.chartCanvas.setAntialiasing(smoothing);
    const long long vivos = g_live.load();
    if (!primera) {
        // The ones before: the second one shapes the texts into glyphs.
        for (int i = 0; i < 2; ++i)
            if (Fallo(state, g.Dibujar())) return;
        state.counters["retenido_kib"] = static_cast<double>(g_live.load() - vivos) / 1024;
    }
    const long long bytes = g_bytes.load(), llamadas = g_allocs.load();
    for (auto _ : state) {
        if (primera) g.chartCanvas.setDevice(&g.chartImage);  // forgets the fonts and what they measured
        if (Fallo(state, g.Dibujar())) return;
        benchmark::DoNotOptimize(g.chartImage.constBits());
    }
    const auto vueltas = static_cast<double>(state.iterations());
    state.counters["new_por_dibujo"] = static_cast<double>(g_allocs.load() - llamadas) / vueltas;
    state.counters["bytes_new_por_dibujo"] = static_cast<double>(g_bytes.load() - bytes) / vueltas;
}

// ---- The floor: the same elements with bare, aliased QPainter calls ----

struct Texto {
    QPointF en;  // baseline origin
    QString texto;
};

// What the control drew last, as plain shapes: taken from its state after a
// drawing so that the floor does no layout of its own.
struct Escena {
    QColor fondo, texto, barra1, barra2, media;
    QFont fuente;
    std::vector<Texto> textos;  // title, axis labels, names, average label
    std::vector<QLineF> lineas;  // axes and ticks
    std::vector<QRectF> barras;
    std::vector<QPointF> puntos;
    QLineF lineaMedia;
};

Escena EscenaDe(Grafico& g, bool barras) {
    Escena e;
    const EstadoXeltGraf& s = g.control.Estado();
    e.fondo = g.chartCanvas.backColour();
    e.texto = QColor(0, 0, 0);
    e.barra1 = QColor(0, 0, 0x80);
    e.barra2 = QColor(0, 0, 0);
    e.media = QColor(0, 0, 0);
    e.fuente = g.chartCanvas.currentFont();
    const QFontMetricsF m(e.fuente, &g.chartImage);
    const double asc = m.ascent();
    const double h = m.lineSpacing();
    e.textos.push_back({QPointF((g.chartImage.width() - m.horizontalAdvance(qt::FromUtf8(s.Título))) / 2,
                                10 + asc),
                        qt::FromUtf8(s.Título)});
    e.lineas.emplace_back(s.Eje_X, s.Limite_Superior, s.Eje_X, s.Linea_Base);
    double y = s.Linea_Base - h / 2;
    for (int i = 0; i <= s.Divisiones; ++i, y -= 10 + h) {
        e.textos.push_back({QPointF(10, y + asc), QString::number(i * s.Intervalo)});
        e.lineas.emplace_back(s.Eje_X - 2, y + h / 2, s.Eje_X + 2, y + h / 2);
    }
    e.lineas.emplace_back(s.Eje_X, s.Linea_Base, s.Limite_Derecho, s.Linea_Base);
    double suma = 0;
    for (const CColumnas& c : *s.Columnas) {
        e.lineas.emplace_back(c.X2, s.Linea_Base - 2, c.X2, s.Linea_Base + 2);
        const QString name = qt::FromUtf8(c.Nombre);
        e.textos.push_back({QPointF((c.X1 + c.X2 - m.horizontalAdvance(name)) / 2, s.Linea_Base + 10 + asc), name});
        if (barras)
            e.barras.emplace_back(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2));
        else
            e.puntos.emplace_back((c.X1 + c.X2) / 2, c.Y1);
        suma += c.Valor;
    }
    const double media = suma / s.Columnas->Count();
    const double ym = s.Linea_Base - (h + 10) * media / s.Intervalo;
    e.lineaMedia = QLineF(s.Eje_X, ym, s.Limite_Derecho, ym);
    e.textos.push_back({QPointF((s.Eje_X + s.Limite_Derecho) / 2, ym - h + asc), "Media: " + QString::number(media, 'f', 2)});
    return e;
}

void PintarSuelo(QImage& chartImage, const Escena& e) {
    QPainter p(&chartImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(chartImage.rect(), e.fondo);
    p.setFont(e.fuente);
    p.setPen(e.texto);
    for (const QLineF& l : e.lineas) p.drawLine(l);
    p.setBrush(e.barra1);
    for (const QRectF& r : e.barras) p.drawRect(r);
    if (!e.puntos.empty()) {
        p.setPen(e.barra1);
        for (std::size_t i = 1; i < e.puntos.size(); ++i) p.drawLine(e.puntos[i - 1], e.puntos[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(e.barra2);
        for (const QPointF& c : e.puntos) p.drawEllipse(c, 3, 3);
        p.setPen(e.texto);
    }
    for (const Texto& t : e.textos) p.drawText(t.en, t.texto);
    p.setPen(QPen(e.media, 1, Qt::DotLine));
    p.drawLine(e.lineaMedia);
}

void DibujarSuelo(State& state, PictureSize t, bool barras, int n) {
    Status s;
    Grafico g(t, barras, Workload(n), s);
    if (Fallo(state, s) || Fallo(state, g.Dibujar())) return;
    const Escena e = EscenaDe(g, barras);
    PintarSuelo(g.chartImage, e);  // the glyphs in Qt's cache, as for the others
    for (auto _ : state) {
        PintarSuelo(g.chartImage, e);
        benchmark::DoNotOptimize(g.chartImage.constBits());
    }
}

void Relleno(State& state, PictureSize t) {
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
struct GraficoQtCharts {
    QImage chartImage;
    QGraphicsScene escena;
    QChart* chart = new QChart;

    GraficoQtCharts(PictureSize t, bool barras, const std::vector<Column>& columns, std::int32_t tope, int divisiones)
        : chartImage(t.width, t.height, QImage::Format_RGB32) {
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setTitle(QString::fromUtf8(kTitle));
        chart->legend()->hide();
        chart->setBackgroundRoundness(0);
        auto* ejeX = new QBarCategoryAxis;
        QStringList nombres;
        double suma = 0;
        for (const Column& c : columns) {
            nombres << qt::FromUtf8(c.name);
            suma += c.value;
        }
        ejeX->append(nombres);
        auto* ejeY = new QValueAxis;
        ejeY->setRange(0, tope);
        ejeY->setTickCount(divisiones + 1);
        ejeY->setLabelFormat("%d");
        chart->addAxis(ejeX, Qt::AlignBottom);
        chart->addAxis(ejeY, Qt::AlignLeft);
        const QColor c1(0, 0, 0x80), c2(0, 0, 0);
        if (barras) {
            // One bar set per column colour: every column has the defaults.
            auto* conjunto = new QBarSet(QStringLiteral("W"));
            for (const Column& c : columns) *conjunto << c.value;
            QLinearGradient degradado(0, 0, 1, 0);
            degradado.setCoordinateMode(QGradient::ObjectBoundingMode);
            degradado.setColorAt(0, c1);
            degradado.setColorAt(1, c2);
            conjunto->setBrush(degradado);
            conjunto->setPen(QPen(Qt::black));
            auto* serie = new QBarSeries;
            serie->setBarWidth(1.0);
            serie->append(conjunto);
            chart->addSeries(serie);
            serie->attachAxis(ejeX);
            serie->attachAxis(ejeY);
        } else {
            auto* linea = new QLineSeries;
            auto* puntos = new QScatterSeries;
            linea->setPen(QPen(c1, 1));
            puntos->setMarkerSize(6);
            puntos->setColor(c2);
            puntos->setBorderColor(c2);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                linea->append(static_cast<double>(i), columns[i].value);
                puntos->append(static_cast<double>(i), columns[i].value);
            }
            for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(linea), static_cast<QAbstractSeries*>(puntos)}) {
                chart->addSeries(s);
                s->attachAxis(ejeX);
                s->attachAxis(ejeY);
            }
        }
        auto* media = new QLineSeries;
        const double m = columns.empty() ? 0 : suma / static_cast<double>(columns.size());
        media->append(-0.5, m);
        media->append(static_cast<double>(columns.size()) - 0.5, m);
        media->setPen(QPen(Qt::black, 1, Qt::DotLine));
        chart->addSeries(media);
        media->attachAxis(ejeX);
        media->attachAxis(ejeY);
        escena.addItem(chart);
        chart->setGeometry(0, 0, t.width, t.height);
        escena.setSceneRect(0, 0, t.width, t.height);
        Pintar();  // lays the chart out
    }

    void Pintar() {
        QPainter p(&chartImage);
        escena.render(&p, QRectF(0, 0, chartImage.width(), chartImage.height()), escena.sceneRect());
    }
};

// `construir`: every iteration builds the chart from the data, lays it out
// and renders it, as a new picture of new data costs; otherwise only the
// render of a chart laid out before timing, a repaint of an unchanged one.
void DibujarQtCharts(State& state, PictureSize t, bool barras, int n, bool construir) {
    // The same scale as the control's, so that both show the same axis.
    Status s;
    const std::vector<Column> columns = Workload(n);
    Grafico g(t, barras, columns, s);
    if (Fallo(state, s) || Fallo(state, g.Dibujar())) return;
    const EstadoXeltGraf& e = g.control.Estado();
    const std::int32_t tope = e.Divisiones * e.Intervalo;
    if (construir) {
        for (auto _ : state) {
            GraficoQtCharts peer(t, barras, columns, tope, e.Divisiones);
            benchmark::DoNotOptimize(peer.chartImage.constBits());
        }
        return;
    }
    GraficoQtCharts peer(t, barras, columns, tope, e.Divisiones);
    for (auto _ : state) {
        peer.Pintar();
        benchmark::DoNotOptimize(peer.chartImage.constBits());
    }
}
#endif

// ---- Hover ----

// Through the widget, as its mouse move events call the control; the real
// tooltip windows. `sobre`: the pointer at the last column's top right
// corner (the walk stops at the first column holding that point), else
// right of every column (the whole walk, then Terminar).
void Puntero(State& state, int n, bool sobre) {
    qt::XeltGrafWidget w;
    w.resize(kPictureSizes[0].width, kPictureSizes[0].height);
    const std::vector<Column> columns = Workload(n);
    if (Fallo(state, w.call([&](XeltGraf& c) {
            XG_TRY(Grafico::Prepare(c, true, columns));
            return c.Dibujar();
        })))
        return;
    const EstadoXeltGraf& e = w.control().Estado();
    const CColumnas* ultima = nullptr;
    for (const CColumnas& c : *e.Columnas) ultima = &c;
    const Single x = sobre ? ultima->X2 : e.Limite_Derecho + 5;
    const Single y = sobre ? ultima->Y1 : e.Linea_Base - 1;
    for (auto _ : state) {
        if (Fallo(state, w.call([&](XeltGraf& c) { return c.MouseMove(0, 0, x, y); }))) return;
    }
    state.counters["columna"] = static_cast<double>(e.Columna_Actual);
}

// ---- Properties ----

void Propiedades(State& state, bool escribir) {
    qt::XeltGrafWidget w;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("grafico.props.json"));
    if (Fallo(state, w.writeProperties(ruta))) return;
    for (auto _ : state) {
        if (Fallo(state, escribir ? w.writeProperties(ruta) : w.readProperties(ruta))) return;
    }
}

// The same in memory: the control's property calls and the JSON text,
// without the file system (the save's fsync is most of a write).
void PropiedadesEnMemoria(State& state) {
    qt::XeltGrafWidget w;
    for (auto _ : state) {
        qt::PropertyFile file;
        if (Fallo(state, w.control().WriteProperties(file))) return;
        const QByteArray json = file.toJson();
        qt::PropertyFile back;
        if (Fallo(state, back.fromJson(json, QStringLiteral("memoria"))) ||
            Fallo(state, w.control().ReadProperties(back)))
            return;
    }
}

// ---- Memory of the columns ----

// Bytes allocated by Introducir per column. The names "C1" ... "C32767"
// fit in a string's own storage, so nothing here is the names' text.
void Memoria(State& state, int n) {
    const std::vector<Column> columns = Workload(n);
    long long bytes = 0, retenidos = 0;
    for (auto _ : state) {
        Status s;
        tools::HeadlessContainer container;
        tools::NoTooltips tips;
        qt::PainterCanvas chartCanvas;
        XeltGraf control(chartCanvas, container, tips);
        if (Fallo(state, control.Initialize())) return;
        const long long antes = g_bytes.load(), vivos = g_live.load();
        for (const Column& c : columns)
            if (Fallo(state, control.Introducir(c.name, c.value))) return;
        bytes = g_bytes.load() - antes;
        retenidos = g_live.load() - vivos;
    }
    // Asked for in all (what was freed on the way counts too), and held
    // once the columns are in, as malloc reserved it.
    state.counters["bytes_por_columna"] = static_cast<double>(bytes) / n;
    state.counters["retenidos_por_columna"] = static_cast<double>(retenidos) / n;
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
    struct Forma {
        QImage::Format formato;
        bool soloQPainter;
    };
    const Forma formas[3] = {
        {QImage::Format_RGB32, false}, {QImage::Format_RGB32, true}, {QImage::Format_RGB888, false}};
    int mismatches = 0;
    for (const bool barras : {true, false})
        for (const PictureSize t : kPictureSizes)
            for (const int n : {1, 3, 10, 100, 1000, 32767})
                for (const int dpr : {1, 2})
                    for (const bool smoothing : {true, false}) {
                        const std::vector<Column> columns = Workload(n);
                        const std::string name = Nombre("dibujar", "xelt", barras, t, n) + " x" +
                                                   std::to_string(dpr) + (smoothing ? "" : " sin suavizado");
                        QImage imagenes[3];
                        bool fallo = false;
                        const int cuantas = smoothing ? 2 : 3;
                        for (int i = 0; i < cuantas; ++i) {
                            QImage img(t.width * dpr, t.height * dpr, formas[i].formato);
                            img.setDevicePixelRatio(dpr);
                            img.fill(Qt::magenta);
                            qt::PainterCanvas chartCanvas;
                            chartCanvas.setAntialiasing(smoothing);
                            chartCanvas.setPainterOnly(formas[i].soloQPainter);
                            chartCanvas.setDevice(&img);
                            tools::HeadlessContainer container;
                            tools::NoTooltips tips;
                            XeltGraf control(chartCanvas, container, tips);
                            Status s = Grafico::Prepare(control, barras, columns);
                            // Three drawings: the canvas draws a text that it
                            // has printed twice before from its glyphs.
                            for (int vez = 0; vez < 3 && s.ok(); ++vez) {
                                qt::PainterCanvas::Session session(chartCanvas);
                                s = control.Dibujar();
                            }
                            if (!s.ok()) {
                                fallo = true;
                                std::fprintf(stderr, "falla: %s: %s\n", name.c_str(),
                                             std::string(s.description()).c_str());
                            }
                            chartCanvas.setDevice(nullptr);
                            imagenes[i] = img.convertToFormat(QImage::Format_RGB32);
                        }
                        bool iguales = true;
                        for (int i = 1; i < cuantas; ++i) iguales = iguales && imagenes[0] == imagenes[i];
                        if (fallo || !iguales) ++mismatches;
                        if (!fallo && !iguales) std::fprintf(stderr, "distinta: %s\n", name.c_str());
                    }
    return mismatches;
}

// ---- Registration and main ----

void Registrar() {
    for (const bool barras : {true, false})
        for (const PictureSize t : kPictureSizes)
            for (const int n : kColumnCounts) {
                benchmark::RegisterBenchmark(Nombre("dibujar", "xelt", barras, t, n).c_str(),
                                             [=](State& s) { DibujarXelt(s, t, barras, n, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Nombre("dibujar", "xelt_primera", barras, t, n).c_str(),
                                             [=](State& s) { DibujarXelt(s, t, barras, n, true); })
                    ->Unit(benchmark::kMicrosecond);
                // The classic look (--sin-suavizado): what antialiasing costs.
                benchmark::RegisterBenchmark(Nombre("dibujar", "xelt_clasico", barras, t, n).c_str(),
                                             [=](State& s) { DibujarXelt(s, t, barras, n, false, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Nombre("dibujar", "xelt_primera_clasico", barras, t, n).c_str(),
                                             [=](State& s) { DibujarXelt(s, t, barras, n, true, false); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Nombre("dibujar", "suelo", barras, t, n).c_str(),
                                             [=](State& s) { DibujarSuelo(s, t, barras, n); })
                    ->Unit(benchmark::kMicrosecond);
#ifdef XELT_BENCH_QTCHARTS
                benchmark::RegisterBenchmark(Nombre("dibujar", "qtcharts", barras, t, n).c_str(),
                                             [=](State& s) { DibujarQtCharts(s, t, barras, n, true); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(Nombre("dibujar", "qtcharts_repintar", barras, t, n).c_str(),
                                             [=](State& s) { DibujarQtCharts(s, t, barras, n, false); })
                    ->Unit(benchmark::kMicrosecond);
#endif
            }
    for (const PictureSize t : kPictureSizes)
        benchmark::RegisterBenchmark(
            ("relleno/suelo/-/" + std::to_string(t.width) + "x" + std::to_string(t.height)).c_str(),
            [=](State& s) { Relleno(s, t); })
            ->Unit(benchmark::kMicrosecond);
    for (const int n : kColumnCounts) {
        benchmark::RegisterBenchmark(("raton/xelt/sobre_ultima/579x450/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Puntero(s, n, true); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("raton/xelt/fuera/579x450/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Puntero(s, n, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("memoria/xelt/introducir/-/" + std::to_string(n)).c_str(),
                                     [=](State& s) { Memoria(s, n); })
            ->Unit(benchmark::kMicrosecond);
    }
    // A million, as `xeltgraf dibujar` takes them from a file.
    benchmark::RegisterBenchmark("memoria/xelt/introducir/-/1000000", [](State& s) { Memoria(s, 1000000); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("propiedades/xelt/escribir_archivo", [](State& s) { Propiedades(s, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("propiedades/xelt/leer_archivo", [](State& s) { Propiedades(s, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("propiedades/xelt/escribir_y_leer_memoria", PropiedadesEnMemoria)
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
    xelt::bench::Registrar();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
