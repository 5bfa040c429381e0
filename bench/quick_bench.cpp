// The Qt Quick item's frame beside the widget's Dibujar, on W(N) at
// 579 x 450:
//   cuadro/widget_dibujar/<chart>/579x450/N  the widget's Dibujar (call()),
//                                   the drawing alone
//   cuadro/item/<chart>/579x450/N   one frame of a scene holding the item
//                                   after a change: the drawing at the
//                                   frame's polish, the picture's upload as
//                                   a texture and the scene's rendering
// so that item - widget_dibujar is the upload and the scene's rendering. Frames are made by
// a QQuickRenderControl on Qt Quick's software renderer into an image (the
// renderer every machine has; a GPU uploads elsewhere, not cheaper).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include "bench/grafico.h"
#include "bench/workload.h"
#include "qt/xeltgraf_widget.h"
#include "quick/xeltgraf_item.h"

namespace {

using benchmark::State;
using namespace xelt;
using namespace xelt::bench;

constexpr int kAncho = 579, kAlto = 450;

bool Fallo(State& state, const Status& s) {
    if (s.ok()) return false;
    state.SkipWithError(std::string(s.description()).c_str());
    return true;
}

std::string Nombre(const char* quien, bool barras, int n) {
    return std::string("cuadro/") + quien + (barras ? "/barras/" : "/lineas/") + std::to_string(kAncho) + "x" +
           std::to_string(kAlto) + "/" + std::to_string(n);
}

void WidgetDibujar(State& state, bool barras, int n) {
    qt::XeltGrafWidget w;
    w.resize(kAncho, kAlto);
    const std::vector<Columna> columnas = Carga(n);
    if (Fallo(state, w.call([&](XeltGraf& c) { return Grafico::Preparar(c, barras, columnas); }))) return;
    for (auto _ : state) {
        if (Fallo(state, w.call([](XeltGraf& c) { return c.Dibujar(); }))) return;
        benchmark::DoNotOptimize(w.picture().constBits());
    }
}

// A window of the render control's, rendering into an image.
struct Escena {
    Escena() : ventana(&control) {
        ventana.setGeometry(0, 0, kAncho, kAlto);
        imagen.fill(Qt::white);
        // The software renderer needs no initialize(), which sets up a
        // graphics device.
        ventana.setRenderTarget(QQuickRenderTarget::fromPaintDevice(&imagen));
        grafico = new quick::XeltGrafItem(ventana.contentItem());
        grafico->setSize(QSizeF(kAncho, kAlto));
    }
    void Cuadro() {
        control.polishItems();
        control.beginFrame();
        control.sync();
        control.render();
        control.endFrame();
    }
    QImage imagen{kAncho, kAlto, QImage::Format_ARGB32_Premultiplied};
    QQuickRenderControl control;
    QQuickWindow ventana;
    quick::XeltGrafItem* grafico = nullptr;  // the window's content item's
};

void ItemCuadro(State& state, bool barras, int n) {
    Escena escena;
    const std::vector<Columna> columnas = Carga(n);
    if (Fallo(state, escena.grafico->call([&](XeltGraf& c) { return Grafico::Preparar(c, barras, columnas); }))) return;
    escena.Cuadro();
    if (escena.grafico->picture().isNull()) {
        state.SkipWithError("the item drew nothing");
        return;
    }
    bool a = false;
    for (auto _ : state) {
        // A property's change: one drawing at the next frame.
        escena.grafico->setTitulo((a = !a) ? QStringLiteral("A") : QStringLiteral("B"));
        escena.Cuadro();
        benchmark::DoNotOptimize(escena.imagen.constBits());
    }
}

void Registrar() {
    for (const bool barras : {true, false})
        for (const int n : {10, 100, 1000, 10000}) {
            benchmark::RegisterBenchmark(Nombre("widget_dibujar", barras, n).c_str(),
                                         [=](State& s) { WidgetDibujar(s, barras, n); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(Nombre("item", barras, n).c_str(),
                                         [=](State& s) { ItemCuadro(s, barras, n); })
                ->Unit(benchmark::kMicrosecond);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A QApplication, for the widget; the item needs only its QGuiApplication.
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    Registrar();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
