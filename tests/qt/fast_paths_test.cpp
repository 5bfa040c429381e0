// The canvas's own pixels and glyph runs draw what QPainter draws: the
// chart of the benchmarks' workload, bars and lines, at pixel ratios 1 and
// 2, smooth and aliased, drawn three times (the third prints texts from the
// glyphs it kept) on an RGB32 image, and again with QPainter drawing
// everything: on RGB32 (setPainterOnly) and, aliased, on RGB888, which the
// writer never takes (smooth edges blend one level apart there). Every
// drawing must succeed and the pictures must be equal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <QImage>

#include "tests/support/workload.h"
#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

struct Picture {
    QImage image;
    Status status;
};

Picture Draw(QImage::Format format, bool painterOnly, bench::PictureSize size, int ratio, bool bars, bool smooth,
             const std::vector<bench::Column>& columns) {
    Picture out{QImage(size.width * ratio, size.height * ratio, format), {}};
    out.image.setDevicePixelRatio(ratio);
    out.image.fill(Qt::magenta);
    PainterCanvas canvas;
    canvas.setAntialiasing(smooth);
    canvas.setPainterOnly(painterOnly);
    canvas.setDevice(&out.image);
    test::FakeContainer container;
    test::RecordingTooltips tips;
    XeltGraf control(canvas, container, tips);
    Status& s = out.status;
    s = control.Initialize();
    if (s.ok()) s = control.Título(bench::kTitle);
    if (s.ok()) s = control.Mostrar_Media(kTrue);
    if (s.ok()) s = control.Gráfico_Barras(bars ? kTrue : kFalse);
    for (const bench::Column& c : columns)
        if (s.ok()) s = control.Introducir(c.name, c.value);
    for (int vez = 0; vez < 3 && s.ok(); ++vez) {
        PainterCanvas::Session session(canvas);
        s = control.Dibujar();
    }
    canvas.setDevice(nullptr);
    out.image = out.image.convertToFormat(QImage::Format_RGB32);
    return out;
}

struct Chart {
    bool bars;
    bench::PictureSize size;
};

void PrintTo(const Chart& c, std::ostream* os) {
    *os << (c.bars ? "bars " : "lines ") << c.size.width << "x" << c.size.height;
}

class FastPaths : public ::testing::TestWithParam<Chart> {};

TEST_P(FastPaths, DrawWhatQPainterDraws) {
    const Chart chart = GetParam();
    for (const int n : {1, 3, 10, 100, 1000})
        for (const int ratio : {1, 2})
            for (const bool smooth : {true, false}) {
                SCOPED_TRACE("N = " + std::to_string(n) + ", ratio " + std::to_string(ratio) +
                             (smooth ? ", smooth" : ", aliased"));
                const std::vector<bench::Column> columns = bench::Workload(n);
                const Picture fast = Draw(QImage::Format_RGB32, false, chart.size, ratio, chart.bars, smooth, columns);
                const Picture plain = Draw(QImage::Format_RGB32, true, chart.size, ratio, chart.bars, smooth, columns);
                ASSERT_TRUE(fast.status.ok()) << fast.status.description();
                ASSERT_TRUE(plain.status.ok()) << plain.status.description();
                EXPECT_TRUE(fast.image == plain.image);
                if (smooth) continue;
                const Picture other = Draw(QImage::Format_RGB888, false, chart.size, ratio, chart.bars, smooth, columns);
                ASSERT_TRUE(other.status.ok()) << other.status.description();
                EXPECT_TRUE(fast.image == other.image);
            }
}

INSTANTIATE_TEST_SUITE_P(Charts, FastPaths,
                         ::testing::Values(Chart{true, bench::kPictureSizes[0]}, Chart{true, bench::kPictureSizes[1]},
                                           Chart{false, bench::kPictureSizes[0]}, Chart{false, bench::kPictureSizes[1]}),
                         [](const ::testing::TestParamInfo<Chart>& info) {
                             return std::string(info.param.bars ? "bars_" : "lines_") +
                                    std::to_string(info.param.size.width) + "x" +
                                    std::to_string(info.param.size.height);
                         });

}  // namespace
}  // namespace xelt::qt
