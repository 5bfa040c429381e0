// The canvas the control draws on: pixels, origin at the top left, y growing
// downwards. Every operation may fail; its failure ends the calling member.
//
// Lengths and positions are singles. Text is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "export.h"
#include "font.h"
#include "status.h"
#include "types.h"

namespace xelt {

enum DrawStyle : std::int16_t {
    kSolido = 0,
    kPunteado = 2,
};

class XELT_CORE_API Canvas {
public:
    virtual ~Canvas() = default;

    // Colour of clearing; colour of text and of lines drawn without a colour.
    virtual Status BackColor(Colour c) = 0;
    virtual Status ForeColor(Colour c) = 0;

    // Fills the canvas with the back colour; current position to (0, 0).
    virtual Status Cls() = 0;

    // Inner size.
    virtual Status ScaleWidth(Single& out) = 0;
    virtual Status ScaleHeight(Single& out) = 0;

    // Extent of the text in the current font.
    virtual Status TextWidth(std::string_view text, Single& out) = 0;
    virtual Status TextHeight(std::string_view text, Single& out) = 0;

    // Top left corner of the next printed text.
    virtual Status CurrentX(Single x) = 0;
    virtual Status CurrentY(Single y) = 0;

    // Draws the text at the current position in the fore colour and current
    // font, without painting its background.
    virtual Status Print(std::string_view text) = 0;

    // A segment, or with `box` the outline of the rectangle with those
    // corners (inside untouched), in `colour` or else the fore colour, at the
    // current width and style.
    virtual Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                        bool box = false) = 0;

    // A dot as wide as the current width, centred on the point.
    virtual Status PSet(Single x, Single y, Colour colour) = 0;

    // Pen width, 1 initially; line style, kSolido initially.
    virtual Status DrawWidth(std::int16_t width) = 0;
    virtual Status DrawStyle(std::int16_t style) = 0;

    // Font of later text. The setters change the live font object as well.
    virtual Status FontSize(Single& out) = 0;
    virtual Status SetFontSize(Single points) = 0;
    virtual Status SetFontName(std::string_view name) = 0;
    virtual Status SetFontBold(bool on) = 0;
    virtual Status SetFontItalic(bool on) = 0;
    virtual Status SetFontStrikethru(bool on) = 0;
    virtual Status SetFontUnderline(bool on) = 0;

    // The canvas's live font object.
    virtual Status Font(FontRef& out) = 0;
};

}  // namespace xelt
