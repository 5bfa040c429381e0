// The layer forwards every call and remembers what it needs of the inner
// canvas's state (back colour, style, width, position), so that what it adds
// leaves that state as the control set it.
#include "tools/dibujar/readable_average.h"

namespace xelt::tools {

namespace {

constexpr std::string_view kLabel = "Media: ";

}  // namespace

Status ReadableAverage::BackColor(Colour c) {
    XG_TRY(inner_.BackColor(c));
    back_ = c;
    return {};
}

Status ReadableAverage::Cls() {
    labelNext_ = false;
    return inner_.Cls();
}

Status ReadableAverage::CurrentX(Single x) {
    XG_TRY(inner_.CurrentX(x));
    x_ = x;
    return {};
}

Status ReadableAverage::CurrentY(Single y) {
    XG_TRY(inner_.CurrentY(y));
    y_ = y;
    return {};
}

Status ReadableAverage::DrawStyle(std::int16_t style) {
    XG_TRY(inner_.DrawStyle(style));
    style_ = style;
    return {};
}

Status ReadableAverage::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box) {
    if (on_ && style_ == kPunteado && !box && y1 == y2 && back_) {
        // The gaps between the dots take the back colour over the bars too.
        XG_TRY(inner_.DrawStyle(kSolido));
        XG_TRY(inner_.Line(x1, y1, x2, y2, *back_));
        XG_TRY(inner_.DrawStyle(style_));
        XG_TRY(inner_.Line(x1, y1, x2, y2, colour, box));
        labelNext_ = true;
        return {};
    }
    return inner_.Line(x1, y1, x2, y2, colour, box);
}

Status ReadableAverage::DrawWidth(std::int16_t width) {
    XG_TRY(inner_.DrawWidth(width));
    width_ = width;
    return {};
}

Status ReadableAverage::Print(std::string_view text) {
    const bool label = labelNext_ && text.substr(0, kLabel.size()) == kLabel;
    labelNext_ = false;
    if (on_ && label && back_) {
        // The text's box and a pixel around it, down to the row above the
        // line it stands on, in one-pixel lines of the back colour: exact
        // on every device, and the label stays one text in an SVG or PDF.
        Single w = 0, h = 0;
        XG_TRY(inner_.TextWidth(text, w));
        XG_TRY(inner_.TextHeight(text, h));
        if (style_ != kSolido) XG_TRY(inner_.DrawStyle(kSolido));
        if (width_ != 1) XG_TRY(inner_.DrawWidth(1));
        for (Single row = y_ - 1; row < y_ + h; row += 1) XG_TRY(inner_.Line(x_ - 1, row, x_ + w, row, *back_));
        if (width_ != 1) XG_TRY(inner_.DrawWidth(width_));
        if (style_ != kSolido) XG_TRY(inner_.DrawStyle(style_));
    }
    return inner_.Print(text);
}

}  // namespace xelt::tools
