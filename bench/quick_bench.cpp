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

#include "bench/headless_chart.h"
#include "tests/support/workload.h"
#include "qt/xeltgraf_widget.h"
#include "quick/xeltgraf_item.h"

namespace {

using benchmark::State;
using namespace xelt;
using namespace xelt::bench;

constexpr int kWidth = 579, kHeight = 450;

bool Failed(State& state, const Status& s) {
    if (s.ok()) return false;
    state.SkipWithError(std::string(s.description()).c_str());
    return true;
}

std::string Name(const char* who, bool bars, int n) {
    return std::string("cuadro/") + who + (bars ? "/barras/" : "/lineas/") + std::to_string(kWidth) + "x" +
           std::to_string(kHeight) + "/" + std::to_string(n);
}

void WidgetDraw(State& state, bool bars, int n) {
    qt::XeltGrafWidget w;
    w.resize(kWidth, kHeight);
    const std::vector<Column> columns = Workload(n);
    if (Failed(state, w.call([&](XeltGraf& c) { return HeadlessChart::Prepare(c, bars, columns); }))) return;
    for (auto _ : state) {
        if (Failed(state, w.call([](XeltGraf& c) { return c.Dibujar(); }))) return;
        benchmark::DoNotOptimize(w.picture().constBits());
    }
}

// A window of the render control's, rendering into an image.
struct Scene {
    Scene() : window(&control) {
        window.setGeometry(0, 0, kWidth, kHeight);
        chartImage.fill(Qt::white);
        // The software renderer needs no initialize(), which sets up a
        // graphics device.
        window.setRenderTarget(QQuickRenderTarget::fromPaintDevice(&chartImage));
        chart = new quick::XeltGrafItem(window.contentItem());
        chart->setSize(QSizeF(kWidth, kHeight));
    }
    void Frame() {
        control.polishItems();
        control.beginFrame();
        control.sync();
        control.render();
        control.endFrame();
    }
    QImage chartImage{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    QQuickRenderControl control;
    QQuickWindow window;
    quick::XeltGrafItem* chart = nullptr;  // the window's content item's
};

void ItemFrame(State& state, bool bars, int n) {
    Scene scene;
    const std::vector<Column> columns = Workload(n);
    if (Failed(state, scene.chart->call([&](XeltGraf& c) { return HeadlessChart::Prepare(c, bars, columns); }))) return;
    scene.Frame();
    if (scene.chart->picture().isNull()) {
        state.SkipWithError("the item drew nothing");
        return;
    }
    bool a = false;
    for (auto _ : state) {
        // A property's change: one drawing at the next frame.
        scene.chart->setTitulo((a = !a) ? QStringLiteral("A") : QStringLiteral("B"));
        scene.Frame();
        benchmark::DoNotOptimize(scene.chartImage.constBits());
    }
}

void Register() {
    for (const bool bars : {true, false})
        for (const int n : {10, 100, 1000, 10000}) {
            benchmark::RegisterBenchmark(Name("widget_dibujar", bars, n).c_str(),
                                         [=](State& s) { WidgetDraw(s, bars, n); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(Name("item", bars, n).c_str(),
                                         [=](State& s) { ItemFrame(s, bars, n); })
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
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
