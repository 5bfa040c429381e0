// RasterWriter: opaque axis-aligned fills, one-pixel strokes (aliased and,
// at pixel ratio 1, smooth) and blended dot images written straight into a
// 32-bit image's pixels, with the very result QPainter's raster engine
// gives them.
//
// QPainter spends thousands of instructions on every fill, however small (a
// bar's blend is one fill per pixel column); written here they cost only
// their pixels. Vertical strokes side by side wait in a run and are written
// row by row, instead of one column at a time across every row; every other
// write, and Flush, writes the run first, so the writes land in call order.
//
// Only Surface makes one, over the buffer its painter draws into, and
// flushes it before the painter draws: see qt/detail/surface.h.
#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

#include "qt/detail/pixel_view.h"
#include "qt/detail/pixel_line.h"
#include "qt/export.h"

class QImage;

namespace xelt::qt::detail {

class XELT_QT_INTERNAL RasterWriter {
public:
    // Whether this writer can stand in for QPainter on `image`: RGB32,
    // ARGB32 or ARGB32_Premultiplied at a whole pixel ratio from 1 to 8.
    static bool Takes(const QImage& image);

    // Over `image`'s pixels as they are now (the painter has detached the
    // image as it began, so these are the ones it draws into).
    explicit RasterWriter(QImage& image);
    ~RasterWriter() { Flush(); }
    RasterWriter(const RasterWriter&) = delete;
    RasterWriter& operator=(const RasterWriter&) = delete;

    // Fills w x h logical pixels at (l, t) with the opaque pixel `value`
    // (QColor::rgba()), clipped to the image.
    void Fill(int l, int t, int w, int h, quint32 value);

    // A one-pixel line between pixel positions, as QPainter strokes it with
    // a solid square-capped pen (qt/detail/pixel_line.h); false, having
    // written nothing, where the line is not one this writer draws.
    bool Line(int x1, int y1, int x2, int y2, quint32 value);
    // The same line smooth, as QPainter strokes it antialiased with a
    // cosmetic pen; only at pixel ratio 1 on RGB32 and
    // ARGB32_Premultiplied, where the engine's blend is the one written.
    bool SmoothLine(int x1, int y1, int x2, int y2, quint32 value);

    // Blends `image` (ARGB32_Premultiplied, pixel ratio 1) in with its top
    // left at (l, t), clipped to this image, as QPainter::drawImage does it
    // at that whole position; only where SmoothLine draws, false else.
    bool BlendImage(int l, int t, const QImage& image);

    // Writes the waiting run of strokes.
    void Flush();

private:
    PixelView view_;
    bool blendsAsWritten_ = false;  // smooth lines: see SmoothLine
    std::optional<SmoothInk> ink_;  // of the last smooth line's colour over the background
    quint32 background_ = 0;        // the colour of the last fill of the whole image
    bool hasBackground_ = false;
    long long runX_ = 0, runTop_ = 0, runBottom_ = 0;  // device pixels; rows [top, bottom)
    std::vector<quint32> run_;                          // one colour per device column
};

}  // namespace xelt::qt::detail
