// The canvas's surface: which images its pixel writer takes, and that the
// writer's waiting strokes land before anything QPainter draws after them.
#include <gtest/gtest.h>

#include <QImage>

#include "qt/detail/surface.h"

namespace xelt::qt::detail {
namespace {

TEST(Surface, WritesPixelsOnlyOnThirtyTwoBitImagesAtAWholeRatio) {
    struct Case {
        const char* name;
        QImage::Format format;
        double ratio;
        bool writes;
    } const cases[] = {
        {"RGB32", QImage::Format_RGB32, 1, true},
        {"ARGB32", QImage::Format_ARGB32, 1, true},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, 1, true},
        {"RGB32 at ratio 2", QImage::Format_RGB32, 2, true},
        {"RGB32 at ratio 1.5", QImage::Format_RGB32, 1.5, false},
        {"RGB32 at ratio 9", QImage::Format_RGB32, 9, false},
        {"RGB888", QImage::Format_RGB888, 1, false},
        {"RGB16", QImage::Format_RGB16, 1, false},
    };
    for (const Case& c : cases) {
        QImage image(18, 18, c.format);
        image.setDevicePixelRatio(c.ratio);
        Surface surface;
        ASSERT_TRUE(surface.Begin(&image)) << c.name;
        EXPECT_EQ(surface.writesPixels(), c.writes) << c.name;
        surface.End();
        EXPECT_FALSE(image.paintingActive()) << c.name;
    }
}

// A one-pixel-wide vertical fill waits in the writer's run; what the painter
// draws next over it must stay on top, and the run must reach the image by
// the end at the latest.
TEST(Surface, WaitingStrokesAreWrittenBeforeThePainterDraws) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    Surface surface;
    ASSERT_TRUE(surface.Begin(&image));
    ASSERT_TRUE(surface.writesPixels());
    surface.Fill(2, 0, 1, 10, QColor(Qt::red));
    surface.Fill(3, 0, 1, 10, QColor(Qt::red));
    surface.painter().fillRect(QRect(0, 4, 10, 2), QColor(Qt::blue));
    surface.Fill(6, 0, 1, 10, QColor(Qt::green));  // waits until the end
    surface.End();
    for (int y = 0; y < 10; ++y) {
        const bool band = y == 4 || y == 5;
        EXPECT_EQ(image.pixelColor(2, y), band ? QColor(Qt::blue) : QColor(Qt::red)) << y;
        EXPECT_EQ(image.pixelColor(3, y), band ? QColor(Qt::blue) : QColor(Qt::red)) << y;
        EXPECT_EQ(image.pixelColor(6, y), QColor(Qt::green)) << y;
    }
}

}  // namespace
}  // namespace xelt::qt::detail
