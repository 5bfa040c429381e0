// A canvas between the control and the one it draws on, for the tools: it
// keeps the average line and its "Media: " label readable where they cross
// dark bars (the default black on navy), and passes everything else through
// unchanged.
//
// The control draws the average last, as a dotted line in Color_Media, then
// its label in the same colour standing on the line. This layer recognises
// that sequence: under a dotted line it first lays a solid line of the back
// colour, so that the gaps between the dots are light over the bars; and
// before the first "Media: " text that follows such a line it fills the
// text's box, one pixel wider all round but above the line, with the back
// colour, a halo the label is then printed on. Over the background neither
// changes a pixel; nothing else the control draws is touched. Off
// (setEnabled(false), the tools' --media-exacta), it only forwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/canvas.h"

namespace xelt::tools {

class ReadableAverage final : public Canvas {
public:
    explicit ReadableAverage(Canvas& inner) : inner_(inner) {}

    // On by default. Not to be changed while a drawing runs through it.
    void setEnabled(bool on) { on_ = on; }
    bool enabled() const { return on_; }

    Status BackColor(Colour c) override;
    Status ForeColor(Colour c) override { return inner_.ForeColor(c); }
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
    Status PSet(Single x, Single y, Colour colour) override { return inner_.PSet(x, y, colour); }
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
    Canvas& inner_;
    bool on_ = true;
    // What the inner canvas holds, as set through this one.
    std::optional<Colour> back_;
    std::int16_t style_ = kSolido;
    std::int16_t width_ = 1;
    Single x_ = 0, y_ = 0;
    bool labelNext_ = false;  // a dotted line was drawn: its label may follow
};

}  // namespace xelt::tools
