// One-pixel lines written into an image as QPainter draws them (see the header).
#include "qt/detail/pixel_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace xelt::qt {

// The pixels, as found by drawing every short line in every direction and
// thousands of long ones with QPainter itself:
//
// - The longer axis (x when |dx| == |dy|) is stepped one pixel at a time
//   from the end with the smaller coordinate, both end pixels included.
// - The shorter axis keeps a 16.16 fixed-point position that starts at the
//   first pixel's centre and grows by the slope truncated towards zero. Each
//   pixel is that position rounded down, so halves go up.
// - When the slope is negative, the start is ceil(|step| / 2) further on:
//   Qt moves back half a step for the square cap and, for a negative step
//   only, never moves forward again to the first centre. At exactly 45
//   degrees that puts every pixel one past the line, and the first can
//   fall off the image, where the painter clips it. Every other pixel
//   stays between the end points.
bool WritePixelLine(quint32* bits, qsizetype stride, int width, int height, int x1, int y1, int x2, int y2,
                    quint32 value) {
    if (bits == nullptr || stride < width) return false;
    if (x1 < 0 || x1 >= width || x2 < 0 || x2 >= width || y1 < 0 || y1 >= height || y2 < 0 || y2 >= height)
        return false;
    if (x1 == x2 && y1 == y2) return false;

    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    // a: the longer axis, b: the shorter one.
    int a1 = steep ? y1 : x1, a2 = steep ? y2 : x2;
    int b1 = steep ? x1 : y1, b2 = steep ? x2 : y2;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const long long step = (static_cast<long long>(b2 - b1) << 16) / (a2 - a1);
    long long b = (static_cast<long long>(b1) << 16) + 0x8000 - (std::min(step, 0LL) >> 1);
    int a = a1;
    if ((b >> 16) >= (steep ? width : height)) {
        b += step;
        ++a;
    }
    if (steep) {
        quint32* row = bits + static_cast<qsizetype>(a) * stride;
        for (; a <= a2; ++a, b += step, row += stride) row[b >> 16] = value;
    } else {
        for (; a <= a2; ++a, b += step) bits[static_cast<qsizetype>(b >> 16) * stride + a] = value;
    }
    return true;
}

}  // namespace xelt::qt
