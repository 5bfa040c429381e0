// The raster writer's image blend against QPainter::drawImage: a smooth
// disc in and partly off images of the formats it takes, over pixels that
// all differ, and the images it leaves to the painter.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include "qt/detail/raster_writer.h"

namespace xelt::qt::detail {
namespace {

// A disc with every level of coverage at its edge, as the canvas's dots are.
QImage Disc(QColor colour) {
    // The premultiplied format is the one BlendImage takes as a source; the refusal test converts
    // the disc to get another.
    QImage disc(9, 9, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the corners outside the disc must be fully
    // transparent.
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Without a pen the ellipse is only its fill and spans exactly the 9 x 9 image.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 9, 9));
    return disc;
}

// Red grows with x and green with y, so no two pixels match and a blend over the wrong one shows.
// At x = 19 and y = 15 the channels are 228, 225 and 84, all within 0 to 255.
QImage Background(QImage::Format format) {
    QImage image(20, 16, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(12 * x, 15 * y, 255 - 9 * x));
    return image;
}

TEST(RasterWriterTest, BlendsAnImageAsThePainterDraws) {
    // The positions test clipping of the 9 x 9 disc on a 20 x 16 image: at (-4, -3) its last 5
    // columns and 6 rows are visible, at (15, 12) its first 5 columns and 4 rows.
    struct Case {
        const char* name;
        QImage::Format format;
        QPoint at;
    } const cases[] = {
        {"RGB32, inside", QImage::Format_RGB32, {5, 4}},
        {"RGB32, off the top left", QImage::Format_RGB32, {-4, -3}},
        {"RGB32, off the bottom right", QImage::Format_RGB32, {15, 12}},
        {"RGB32, wholly outside", QImage::Format_RGB32, {-20, 3}},
        {"ARGB32 premultiplied, inside", QImage::Format_ARGB32_Premultiplied, {5, 4}},
        {"ARGB32 premultiplied, off the right", QImage::Format_ARGB32_Premultiplied, {16, 2}},
    };
    const QImage disc = Disc(QColor(200, 60, 30));
    for (const Case& c : cases) {
        QImage painted = Background(c.format), own = Background(c.format);
        {
            // The scope ends the painter before the images are compared.
            QPainter p(&painted);
            p.drawImage(QPointF(c.at), disc);
        }
        RasterWriter writer(own);
        // True is expected for the disc wholly outside too: nothing to draw counts as done, not as
        // refused.
        EXPECT_TRUE(writer.BlendImage(c.at.x(), c.at.y(), disc)) << c.name;
        EXPECT_EQ(own, painted) << c.name;
    }
}

TEST(RasterWriterTest, LeavesOtherImagesToThePainter) {
    // Each row departs from an accepted combination in one respect, so the refusal can be put down
    // to that alone.
    struct Case {
        const char* name;
        QImage::Format target;
        double ratio;
        QImage::Format source;
    } const cases[] = {
        {"onto ARGB32, which blends otherwise", QImage::Format_ARGB32, 1, QImage::Format_ARGB32_Premultiplied},
        {"at pixel ratio 2", QImage::Format_RGB32, 2, QImage::Format_ARGB32_Premultiplied},
        {"an ARGB32 source", QImage::Format_RGB32, 1, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        QImage image = Background(c.target);
        image.setDevicePixelRatio(c.ratio);
        // A deep copy, so pixels written to `image` can't change it as well.
        const QImage before = image.copy();
        RasterWriter writer(image);
        EXPECT_FALSE(writer.BlendImage(2, 2, Disc(Qt::blue).convertToFormat(c.source))) << c.name;
        EXPECT_EQ(image, before) << c.name;
    }
}

}  // namespace
}  // namespace xelt::qt::detail
