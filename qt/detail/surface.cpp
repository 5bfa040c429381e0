// Surface: the painter and the raster and glyph writers of one device.
#include "qt/detail/surface.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

namespace xelt::qt::detail {

bool Surface::Begin(QPaintDevice* device) {
    if (painter_.isActive()) return true;
    if (!painter_.begin(device)) return false;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, textAntialiasing_);
    smooth_ = false;
    painter_.setBackgroundMode(Qt::TransparentMode);
    fontId_ = 0;
    if (!painterOnly_ && device->devType() == QInternal::Image && painter_.paintEngine() != nullptr &&
        painter_.paintEngine()->type() == QPaintEngine::Raster) {
        auto* image = static_cast<QImage*>(device);
        // The painter has detached the image as it began: these are the
        // pixels it draws into.
        if (RasterWriter::Takes(*image)) {
            writer_.emplace(*image);
            glyphs_.emplace(*image);
        }
    }
    return true;
}

void Surface::End() {
    glyphs_.reset();
    writer_.reset();  // writes what waits
    if (painter_.isActive()) painter_.end();
}

bool Surface::WriteGlyphs(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count,
                          QPointF at) {
    if (!glyphs_ || !GlyphWriter::PainterAllows(painter_)) return false;
    writer_->Flush();
    return glyphs_->Write(font, glyphs, positions, count, at, painter_.pen().color().rgba(),
                          painter_.testRenderHint(QPainter::TextAntialiasing));
}

}  // namespace xelt::qt::detail
