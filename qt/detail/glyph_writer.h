// GlyphWriter: the glyphs of a run written straight into a 32-bit image's
// pixels, with the very pixels QPainter::drawGlyphRun gives there.
//
// drawGlyphRun costs far more than the few pixels of a small glyph (a chart
// prints a name of a few one-point glyphs per column). Qt's raster engine
// places each glyph by its position to 1/64 of a pixel, picks its mask by
// that position's fraction, and blends the mask's coverage with the pen
// source-over, without gamma. So each mask is taken from drawGlyphRun
// itself, once per font, antialiasing, pixel ratio, glyph and fraction
// across and down, by drawing the glyph opaque white on transparent pixels:
// their alpha is its coverage. The masks are kept per thread. The blend is
// the raster engine's integer one; each font is checked against
// drawGlyphRun on a few glyphs when first met, and
// tests/qt/glyph_writer_test.cpp holds the two to each other pixel for
// pixel.
//
// Only what that rule is proven for is taken: an unclipped, untransformed
// painter on an image RasterWriter::Takes, an opaque solid pen, positions
// on Qt's 1/64 with one baseline per run, glyphs of an outline font
// without colour tables, small enough for Qt's glyph cache. For anything
// else Write returns false, having written nothing, and the caller draws.
#pragma once

#include <array>

#include <QPointF>
#include <QRgb>

#include "qt/detail/pixel_view.h"
#include "qt/export.h"

class QImage;
class QPainter;
class QRawFont;

namespace xelt::qt::detail {

class XELT_QT_INTERNAL GlyphWriter {
public:
    // Over `image`'s pixels as they are now (the painter has detached it as
    // it began); `image` must be one RasterWriter::Takes.
    explicit GlyphWriter(QImage& image);

    // Whether `painter`'s state lets a run be written instead of drawn:
    // opaque solid pen, source-over, full opacity, no clip, no transform.
    static bool PainterAllows(const QPainter& painter);

    // Writes `count` glyphs of `font`, at `positions` from the baseline
    // origin `at` (logical pixels), in the opaque colour `ink`, as
    // drawGlyphRun would with TextAntialiasing `antialiased`. False, having
    // written nothing, where the run is not one this writer takes.
    bool Write(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count, QPointF at,
               QRgb ink, bool antialiased);

    // Forgets this thread's masks, for the tests.
    static void ForgetMasks();

private:
    PixelView view_;
    bool premultiplied_ = true;  // false: ARGB32, whose pixels must be opaque
    // An ink's share of a pixel per coverage, for the last ink; 0: not yet.
    std::array<quint32, 256> inkShares_{};
    QRgb sharesInk_ = 0;  // never an opaque ink
};

}  // namespace xelt::qt::detail
