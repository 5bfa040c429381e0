// Surface: the one owner of a drawing's device, its painter and, on an
// image that allows it, the raster and glyph writers over the same pixels.
//
// The writers and QPainter draw into the same buffer, so the raster
// writer's waiting strokes must be written before QPainter or the glyph
// writer draws anything. The painter is reachable only through painter(),
// and glyphs only through WriteGlyphs, which write them first: no caller
// can forget it. QPainter's raster engine draws at once, so the
// writer needs nothing done for it in the other direction.
#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "qt/detail/glyph_writer.h"
#include "qt/detail/raster_writer.h"
#include "qt/export.h"

class QPaintDevice;
class QRawFont;

namespace xelt::qt::detail {

class XELT_QT_INTERNAL Surface {
public:
    Surface() = default;
    ~Surface() { End(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Begins the painter on `device`, shapes aliased, unless it is already begun;
    // false when QPainter cannot paint on it.
    bool Begin(QPaintDevice* device);
    // Writes what waits and ends the painter.
    void End();

    // The painter, once every pixel the writer holds is in the buffer;
    // `smooth` turns QPainter's antialiasing of shapes on, which is off
    // otherwise, so that fills through the painter stay on whole pixels.
    QPainter& painter(bool smooth = false) {
        if (writer_) writer_->Flush();
        if (smooth != smooth_) {
            painter_.setRenderHint(QPainter::Antialiasing, smooth);
            smooth_ = smooth;
        }
        return painter_;
    }

    // Whether text is drawn in grey levels; for this painter and the next.
    void SetTextAntialiasing(bool on) {
        textAntialiasing_ = on;
        if (painter_.isActive()) painter_.setRenderHint(QPainter::TextAntialiasing, on);
    }

    // No writer on any device: QPainter draws everything. Takes effect at
    // the next Begin.
    void setPainterOnly(bool on) { painterOnly_ = on; }

    // Whether the canvas's own pixel writes and glyph runs are used: an
    // image the writer takes, drawn by the raster engine.
    bool writesPixels() const { return writer_.has_value(); }

    // Fills a rectangle of logical pixels; opaque colours on a writable
    // image go to the writer, everything else to QPainter.
    void Fill(int l, int t, int w, int h, const QColor& colour) {
        if (writer_ && colour.alpha() == 255) return writer_->Fill(l, t, w, h, colour.rgba());
        painter().fillRect(QRect(l, t, w, h), colour);
    }

    // A solid one-pixel line between pixel positions, written by the writer
    // where it draws it as QPainter would; false where QPainter must.
    bool WriteLine(int x1, int y1, int x2, int y2, const QColor& colour) {
        if (!writer_ || colour.alpha() != 255) return false;
        return writer_->Line(x1, y1, x2, y2, colour.rgba());
    }
    // The same line smooth, as the painter's cosmetic antialiased stroke.
    bool WriteSmoothLine(int x1, int y1, int x2, int y2, const QColor& colour) {
        if (!writer_ || colour.alpha() != 255) return false;
        return writer_->SmoothLine(x1, y1, x2, y2, colour.rgba());
    }

    // Blends a premultiplied image in at a whole pixel position, through
    // the writer where it blends as QPainter; false where QPainter must.
    bool BlendImage(int l, int t, const QImage& image) { return writer_ && writer_->BlendImage(l, t, image); }

    // Writes `count` glyphs of `font` at `positions` from `at` in the
    // painter's pen, as drawGlyphRun would with the painter's text
    // antialiasing, where the glyph writer takes them; false, having
    // written nothing, where the painter must draw them.
    bool WriteGlyphs(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count, QPointF at);

    // Sets the painter's font unless the font with this id is set already
    // since the painter began.
    void UseFont(const QFont& font, std::uint64_t id) {
        if (fontId_ == id) return;
        painter_.setFont(font);
        fontId_ = id;
    }

private:
    QPainter painter_;
    std::optional<RasterWriter> writer_;
    std::optional<GlyphWriter> glyphs_;  // there exactly when writer_ is
    std::uint64_t fontId_ = 0;
    bool smooth_ = false;
    bool painterOnly_ = false;
    bool textAntialiasing_ = true;
};

}  // namespace xelt::qt::detail
