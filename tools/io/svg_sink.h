// SvgSink: the SVG output, a CanvasSink that writes one element per drawing
// operation, in the order the control drew, at the control's own
// coordinates (unsnapped singles, no transform), straight to a device so
// that a drawing of a million columns is never held whole in memory.
//
//   Cls              <rect class="Cls"> over the whole canvas, back colour
//   Print            <text class="Print">, x at CurrentX, baseline at
//                    CurrentY plus the font's ascent; a <tspan> per line
//   Line             <line class="Line">, or <rect class="Line box"> with no
//                    fill; stroke-width the DrawWidth, the DrawStyle as a
//                    dash pattern, style 5 hidden
//   PSet             <circle class="PSet"> as wide as the DrawWidth
//
// Everything else (validation, colours, fonts, measuring, failures) is the
// PainterCanvas's that feeds it: a failing operation reaches no sink.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <QFont>
#include <QIODevice>
#include <QSize>

#include "qt/canvas_sink.h"
#include "tools/io/svg_text.h"

namespace xelt::tools {

class SvgSink final : public qt::CanvasSink {
public:
    // Writes the document's start to `device` (open for writing), for a
    // canvas of `size` pixels.
    SvgSink(QIODevice& device, QSize size);
    SvgSink(const SvgSink&) = delete;
    SvgSink& operator=(const SvgSink&) = delete;

    // Ends the document (once); false when a write to the device failed.
    bool finish();

    void Clear(QSizeF size, const QColor& back) override;
    void Text(const qt::SinkText& text, std::span<const QStringView> lines) override;
    void Line(QPointF from, QPointF to, const QColor& colour, const qt::SinkStroke& stroke) override;
    void Box(QPointF corner1, QPointF corner2, const QColor& colour, const qt::SinkStroke& stroke) override;
    void Dot(QPointF at, int width, const QColor& colour) override;

private:
    // Room for `bytes` more at the end of what is held, which first goes to
    // the device once it is kDrainAt long; a long text grows the buffer.
    char* Room(std::size_t bytes);
    // Starts a child of <svg> with `head` (its line break, indent, name and
    // class), with room for `bytes` more.
    char* Open(std::string_view head, std::size_t bytes);
    void Close(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    char* StrokeAttributes(char* at, const QColor& colour, const qt::SinkStroke& stroke);
    // Makes family_ and size_ those of `font` at `size` points.
    void Remember(const QFont& font, Single size);
    // Hands what is held to the device.
    void Drain();

    // The document is built as UTF-8 in buffer_, which goes to the device
    // in large chunks: a device write for every element would cost more
    // than the drawing.
    QIODevice& device_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    svg::NumberMemo numbers_;
    // The last font's family, escaped, and size: asking the font database
    // for every text would cost more than writing it.
    QFont font_;
    std::string family_;
    Single points_ = 0;
    std::string size_;
    bool haveFont_ = false;
    bool empty_ = true;  // the <svg> start tag is still open
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace xelt::tools
