// SvgCanvas: a canvas that records the drawing as SVG, one element per
// drawing operation, in the order the control drew, at the control's own
// coordinates (unsnapped singles, no transform).
//
//   Cls              <rect class="Cls"> over the whole canvas, back colour
//   Print            <text class="Print">, x at CurrentX, baseline at
//                    CurrentY plus the font's ascent; a <tspan> per line
//   Line             <line class="Line">, or <rect class="Line box"> with no
//                    fill; stroke-width the DrawWidth, the DrawStyle as a
//                    dash pattern, style 5 hidden
//   PSet             <circle class="PSet"> as wide as the DrawWidth
//
// Everything else (colours, position, width, style, fonts, measuring) only
// changes the state later elements carry. Measuring, validation and
// failures are those of a PainterCanvas on a raster image of the same size,
// so the text lays out exactly as in the PNG and a failing operation fails
// alike and records nothing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QXmlStreamWriter>

#include "host/canvas.h"
#include "qt/canvas.h"

namespace xelt::tools {

class SvgCanvas final : public Canvas {
public:
    explicit SvgCanvas(QSize size);
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;

    void setPalette(const QPalette& palette);
    // Whether the raster image could be made; without it every operation
    // fails with the object-not-set error.
    bool valid() const { return !image_.isNull(); }

    // The raster canvas underneath, e.g. to hold one painter Session open
    // for a whole drawing.
    qt::PainterCanvas& raster() { return inner_; }

    // Ends the document (once) and returns its bytes, UTF-8.
    QByteArray document();

    Status BackColor(Colour c) override;
    Status ForeColor(Colour c) override;
    Status Cls() override;
    Status ScaleWidth(Single& out) override { return inner_.ScaleWidth(out); }
    Status ScaleHeight(Single& out) override { return inner_.ScaleHeight(out); }
    Status TextWidth(std::string_view text, Single& out) override { return inner_.TextWidth(text, out); }
    Status TextHeight(std::string_view text, Single& out) override { return inner_.TextHeight(text, out); }
    Status CurrentX(Single x) override;
    Status CurrentY(Single y) override;
    Status Print(std::string_view text) override;
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                bool box = false) override;
    Status PSet(Single x, Single y, Colour colour) override;
    Status DrawWidth(std::int16_t width) override;
    Status DrawStyle(std::int16_t style) override;
    Status FontSize(Single& out) override { return inner_.FontSize(out); }
    Status SetFontSize(Single points) override { return inner_.SetFontSize(points); }
    Status SetFontName(std::string_view name) override { return inner_.SetFontName(name); }
    Status SetFontBold(bool on) override { return inner_.SetFontBold(on); }
    Status SetFontItalic(bool on) override { return inner_.SetFontItalic(on); }
    Status SetFontStrikethru(bool on) override { return inner_.SetFontStrikethru(on); }
    Status SetFontUnderline(bool on) override { return inner_.SetFontUnderline(on); }
    Status Font(FontRef& out) override { return inner_.Font(out); }

private:
    Status Resolve(Colour c, QString& out) const;
    void StrokeAttributes(const QString& colour);

    QImage image_;
    qt::PainterCanvas inner_;
    QPalette palette_;
    QByteArray bytes_;
    QXmlStreamWriter xml_;
    bool ended_ = false;
    Colour back_ = kSysVentana;
    Colour fore_ = kSysTextoVentana;
    Single x_ = 0, y_ = 0;
    std::int16_t width_ = 1;
    std::int16_t style_ = kSolido;
};

}  // namespace xelt::tools
