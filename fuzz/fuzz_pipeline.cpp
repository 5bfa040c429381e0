// The whole pipeline on the recording surface, whose metrics the fuzzer
// picks as well: text height and character width, realistic or hostile.
#include <cstddef>
#include <cstdint>

#include "fuzz/pipeline_driver.h"
#include "tests/support/recording_canvas.h"

namespace xelt::fuzz {
namespace {

class RecordingSurface final : public PipelineSurface {
public:
    explicit RecordingSurface(FuzzedDataProvider& in) {
        // One draw in eight takes any single, so the height may be negative, NaN or infinite; the
        // rest stay within 0 to 100.
        canvas_.textHeight = in.ConsumeIntegralInRange(0, 7) == 0 ? PickSingle(in)
                                                                   : in.ConsumeFloatingPointInRange(0.0f, 100.0f);
        canvas_.charWidth = in.ConsumeFloatingPointInRange(0.0f, 50.0f);
    }
    Canvas& canvas() override { return canvas_; }
    // Sides run from 0 to 20000, which a single holds exactly.
    void Resize(int width, int height) override {
        canvas_.scaleWidth = static_cast<Single>(width);
        canvas_.scaleHeight = static_cast<Single>(height);
    }
    // RunPipeline calls this only after a Dibujar that succeeded; a failed drawing may leave the
    // pen changed.
    void CheckPenAtRest(const XeltGraf& chart) override {
        XELT_FUZZ_CHECK(canvas_.drawWidth() == 1);
        XELT_FUZZ_CHECK(canvas_.drawStyle() == kSolido);
        XELT_FUZZ_CHECK(canvas_.fore() == chart.Color_Texto());
    }
    // Runs after each step, so the log does not pile up over as many as 48 steps.
    void AfterStep() override { canvas_.ClearLog(); }

private:
    test::RecordingCanvas canvas_;
};

}  // namespace
}  // namespace xelt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Takes its metrics from the input first; RunPipeline draws from what remains, so this order
    // decides what a saved input replays.
    xelt::fuzz::RecordingSurface surface(in);
    xelt::fuzz::RunPipeline(in, surface);
    return 0;
}
