// One-pixel lines written into an image as QPainter draws them (see the header).
#include "qt/detail/pixel_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qt/detail/engine_blend.h"

namespace xelt::qt {
namespace {

// A line's ends along its longer axis, a (y when steep; x when |dx| ==
// |dy|), and its shorter one, b, from the end with the smaller a; false
// for a line of one pixel or with an end off the image.
struct Oriented {
    bool steep = false;
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
};

bool Orient(const quint32* bits, qsizetype stride, int width, int height, int x1, int y1, int x2, int y2,
            Oriented& o) {
    if (bits == nullptr || stride < width) return false;
    if (x1 < 0 || x1 >= width || x2 < 0 || x2 >= width || y1 < 0 || y1 >= height || y2 < 0 || y2 >= height)
        return false;
    if (x1 == x2 && y1 == y2) return false;
    o.steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    o.a1 = o.steep ? y1 : x1;
    o.a2 = o.steep ? y2 : x2;
    o.b1 = o.steep ? x1 : y1;
    o.b2 = o.steep ? x2 : y2;
    if (o.a1 > o.a2) {
        std::swap(o.a1, o.a2);
        std::swap(o.b1, o.b2);
    }
    return true;
}

}  // namespace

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
    Oriented o;
    if (!Orient(bits, stride, width, height, x1, y1, x2, y2, o)) return false;
    const auto [steep, a1, a2, b1, b2] = o;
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

namespace xelt::qt {
namespace {

// One pixel of coverage `c`, as the engine's solid blend writes it. At full
// coverage the second product is 0 and the first the colour itself.
void Blend(quint32& pixel, const SmoothInk& ink, quint32 c) {
    pixel = pixel == ink.background ? ink.over[c] : ink.times[c] + EngineByteMul(pixel, 255 - c);
}

// Steps along the longer axis (y when kSteep); `across` is the extent of
// the shorter one. kInside: every pair lies within the image, which then
// needs no check per pixel.
template <bool kSteep, bool kInside>
void SmoothSteps(quint32* bits, qsizetype stride, int across, int a1, int a2, int b, int step, const SmoothInk& ink) {
    const qsizetype next = kSteep ? 1 : stride;  // from a pixel to the next one across
    for (int a = a1; a <= a2; ++a, b += step) {
        const int p = b >> 16;
        const auto alpha = static_cast<quint32>((b >> 8) & 0xff);
        quint32* row = bits + (kSteep ? static_cast<qsizetype>(a) * stride : a);
        if (kInside || (p >= 0 && p < across)) Blend(row[p * next], ink, 255 - alpha);
        if (kInside || (p + 1 >= 0 && p + 1 < across)) Blend(row[(p + 1) * next], ink, alpha);
    }
}

}  // namespace

SmoothInk::SmoothInk(quint32 v, quint32 under) : value(v), background(under) {
    for (quint32 c = 0; c < 256; ++c) {
        times[c] = EngineByteMul(v, c);
        over[c] = times[c] + EngineByteMul(under, 255 - c);
    }
}

// As QPainter's cosmetic stroker does it, held to QPainter the same way as
// the aliased line (every short line, thousands of long ones): the longer
// axis is stepped from the end with the smaller coordinate to the other,
// both end pixels whole (the square caps reach half a pixel beyond each
// end's centre, which makes the first and last coverage along the line
// full). Across it a 16.16 position starts at the first pixel's
// left or top edge, moved back half a step for the cap, and grows by the
// slope truncated towards zero; the pixel it falls in gets 255 minus the
// fraction's top byte, the next one that byte.
bool WriteSmoothPixelLine(quint32* bits, qsizetype stride, int width, int height, int x1, int y1, int x2, int y2,
                          const SmoothInk& ink) {
    constexpr int kLimit = 1 << 14;
    if (x1 >= kLimit || x2 >= kLimit || y1 >= kLimit || y2 >= kLimit) return false;
    Oriented o;
    if (!Orient(bits, stride, width, height, x1, y1, x2, y2, o)) return false;
    const auto [steep, a1, a2, b1, b2] = o;
    const int step = static_cast<int>((static_cast<long long>(b2 - b1) << 16) / (a2 - a1));
    const int b = (b1 << 16) - (step >> 1);
    // The position across moves one way only: its ends bound every pair.
    const int across = steep ? width : height;
    const int first = b >> 16;
    const auto last = static_cast<int>((static_cast<long long>(b) + static_cast<long long>(a2 - a1) * step) >> 16);
    const bool inside = std::min(first, last) >= 0 && std::max(first, last) + 1 < across;
    if (steep && inside)
        SmoothSteps<true, true>(bits, stride, across, a1, a2, b, step, ink);
    else if (steep)
        SmoothSteps<true, false>(bits, stride, across, a1, a2, b, step, ink);
    else if (inside)
        SmoothSteps<false, true>(bits, stride, across, a1, a2, b, step, ink);
    else
        SmoothSteps<false, false>(bits, stride, across, a1, a2, b, step, ink);
    return true;
}

}  // namespace xelt::qt
