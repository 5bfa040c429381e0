// The layer forwards every call and remembers what it needs of the inner
// canvas's state (colours, style, position), so that what it adds leaves
// that state as the control set it.
#include "tools/readable_average.h"

namespace xelt::tools {

namespace {

constexpr std::string_view kLabel = "Media: ";

}  // namespace

Status ReadableAverage::BackColor(Colour c) {
    XG_TRY(inner_.BackColor(c));
    back_ = c;
    return {};
}

Status ReadableAverage::ForeColor(Colour c) {
    XG_TRY(inner_.ForeColor(c));
    fore_ = c;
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

Status ReadableAverage::Print(std::string_view text) {
    const bool label = labelNext_ && text.substr(0, kLabel.size()) == kLabel;
    labelNext_ = false;
    if (on_ && label && back_ && fore_) {
        static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        XG_TRY(inner_.ForeColor(*back_));
        for (const auto& [dx, dy] : kAround) {
            XG_TRY(inner_.CurrentX(x_ + static_cast<Single>(dx)));
            XG_TRY(inner_.CurrentY(y_ + static_cast<Single>(dy)));
            XG_TRY(inner_.Print(text));
        }
        XG_TRY(inner_.ForeColor(*fore_));
        XG_TRY(inner_.CurrentX(x_));
        XG_TRY(inner_.CurrentY(y_));
    }
    return inner_.Print(text);
}

}  // namespace xelt::tools
