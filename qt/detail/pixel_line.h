// One-pixel lines, aliased and smooth, written straight into a 32-bit
// image's pixels, pixel for pixel as QPainter's raster engine draws them,
// for the canvas's diagonal strokes: QPainter spends tens of thousands of
// instructions on every such line, however short, and blends each smooth
// pixel through a span of its own.
#pragma once

#include <array>

#include <QtGlobal>

#include "qt/export.h"

namespace xelt::qt {

// Writes `value` into the pixels that QPainter sets for
//
//     painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5))
//
// with a solid opaque pen of width 1 and square caps, antialiasing off, no
// transform and no clip, on an RGB32, ARGB32 or ARGB32_Premultiplied image
// at pixel ratio 1. `value` is the pixel as the painter stores it: for an
// opaque colour, QColor::rgba(). `bits` is the image's first row, `stride`
// the distance between rows in pixels.
//
// Returns true once the line is written. Returns false, and writes nothing,
// when an end point lies outside the image (0 <= x < width, 0 <= y < height),
// when both end points are the same pixel (QPainter draws that one at
// (x + 1, y + 1)), or when `bits` is null or `stride` is below `width`: the
// caller then draws the line with QPainter.
//
// Not every line touches both end points: QPainter draws a line of exactly
// 45 degrees whose ends are bottom-left and top-right one pixel lower
// throughout, and this does the same.
XELT_QT_INTERNAL bool WritePixelLine(quint32* bits, qsizetype stride, int width, int height, int x1, int y1, int x2,
                                     int y2, quint32 value);

// The same line drawn smooth: the pixels QPainter blends for it with
// antialiasing on and a cosmetic solid opaque pen of width 1, square caps,
// on an RGB32 or ARGB32_Premultiplied image at pixel ratio 1 (the other
// formats blend otherwise). Along the longer axis every pixel from one end
// to the other gets a pair across it, their coverages splitting 255 by
// where the line passes; pairs reaching past the image lose that half.
//
// Refuses, writing nothing, what WritePixelLine refuses, and any line with
// a coordinate from 16384 on, where QPainter's fixed-point position would
// overflow.
//
// `ink` is the pixel as the painter stores it, as for WritePixelLine, with
// its products by every coverage, made once for all the lines of a colour,
// and its blends over the pixel most lines lie on (the background), which
// then need no multiplication at all.
struct XELT_QT_INTERNAL SmoothInk {
    SmoothInk(quint32 value, quint32 background);
    quint32 value;
    quint32 background;
    std::array<quint32, 256> times;  // value's bytes times c / 255, as the engine rounds them
    std::array<quint32, 256> over;   // coverage c of value blended over the background
};
XELT_QT_INTERNAL bool WriteSmoothPixelLine(quint32* bits, qsizetype stride, int width, int height, int x1, int y1,
                                           int x2, int y2, const SmoothInk& ink);

}  // namespace xelt::qt
