// The whole pipeline on the Qt canvas: QPainter on an image of the surface's
// size (its area bounded so that a 20000-pixel side fits in memory), real
// fonts from size 0 upward, on the offscreen platform.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QImage>

#include "fuzz/pipeline_driver.h"
#include "qt/canvas.h"

namespace xelt::fuzz {
namespace {

// 20000 x 200 at most: wide and tall surfaces keep their side, the other
// side shrinks.
constexpr long long kMaxPixels = 4'000'000;

class QtSurface final : public PipelineSurface {
public:
    Canvas& canvas() override { return canvas_; }
    void Resize(int width, int height) override {
        if (static_cast<long long>(width) * height > kMaxPixels) {
            if (width >= height)
                height = static_cast<int>(kMaxPixels / width);
            else
                width = static_cast<int>(kMaxPixels / height);
        }
        auto next = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
        canvas_.setDevice(next.get());  // the painter, if open, moves to it
        image_ = std::move(next);
    }
    void BeforeStep() override { session_.emplace(canvas_); }
    void AfterStep() override { session_.reset(); }

private:
    std::unique_ptr<QImage> image_;
    qt::PainterCanvas canvas_;
    std::optional<qt::PainterCanvas::Session> session_;
};

}  // namespace
}  // namespace xelt::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_pipeline_qt";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    xelt::fuzz::QtSurface surface;
    xelt::fuzz::RunPipeline(in, surface);
    return 0;
}
