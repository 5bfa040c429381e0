// The pixels of a 32-bit QImage as the canvas's own writers address them:
// one place that reads the image's fields, for the fill and glyph writers.
#pragma once

#include <QImage>

namespace xelt::qt::detail {

struct PixelView {
    uchar* bits = nullptr;
    qsizetype stride = 0;  // in pixels
    int width = 0, height = 0, scale = 1;

    PixelView() = default;
    explicit PixelView(QImage& image)
        : bits(image.bits()),
          stride(image.bytesPerLine() / 4),
          width(image.width()),
          height(image.height()),
          scale(static_cast<int>(image.devicePixelRatio())) {}
};

}  // namespace xelt::qt::detail
