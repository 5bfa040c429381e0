// SvgSink: the elements of the SVG record, written as the canvas decides
// each operation. The markup is laid out as an indenting XML writer would
// (one element a line, a space of indent a level), built straight into
// UTF-8 bytes.
#include "tools/io/svg_sink.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>

#include "qt/conversions.h"
#include "tools/io/svg_text.h"

namespace xelt::tools {

namespace {

using svg::Writer;

// The control's coordinates are singles and are written as singles.
struct Coord {
    double v;
};
struct Number {
    double v;
};
struct Int {
    int v;
};
struct Colour {
    const QColor& c;
};
Writer& operator<<(Writer& w, Coord v) {
    const auto single = static_cast<Single>(v.v);
    w.at = w.numbers ? w.numbers->Put(w.at, single) : svg::PutNumber(w.at, single);
    return w;
}
Writer& operator<<(Writer& w, Number v) {
    w.at = w.numbers ? w.numbers->Put(w.at, v.v) : svg::PutNumber(w.at, v.v);
    return w;
}
Writer& operator<<(Writer& w, Int v) {
    w.at = svg::PutNumber(w.at, v.v);
    return w;
}
Writer& operator<<(Writer& w, Colour v) {
    w.at = svg::PutColour(w.at, v.c);
    return w;
}

// The canvas's on/off runs as a dash array. A one-pixel line has square
// caps, and a viewer caps every dash, half a pixel at each end; so each
// dash is written a pixel shorter and each gap a pixel longer (the dot a
// dash of length 0, a square of one pixel), or the caps would fill the gaps.
struct DashArray {
    std::span<const int> pattern;
};
Writer& operator<<(Writer& w, DashArray d) {
    for (std::size_t i = 0; i < d.pattern.size(); ++i) {
        if (i > 0) w << ' ';
        w << Int{i % 2 == 0 ? d.pattern[i] - 1 : d.pattern[i] + 1};
    }
    return w;
}

// DrawStyle 5 draws nothing; the element stays, as a record of the call.
constexpr std::int16_t kHiddenStyle = 5;

// Bytes of XML held before they go to the device.
constexpr std::size_t kDrainAt = std::size_t{1} << 16;
// Enough for any element but a text's variable parts.
constexpr std::size_t kElement = 1024;

}  // namespace

SvgSink::SvgSink(QIODevice& device, QSize size)
    : device_(device), buffer_(new char[kDrainAt + kElement]), capacity_(kDrainAt + kElement) {
    Writer w{buffer_.get()};
    // UTF-8 is named, since the bytes are.
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    w << " width=\"" << Int{size.width()} << "\" height=\"" << Int{size.height()} << '"';
    w << " viewBox=\"0 0 " << Int{size.width()} << ' ' << Int{size.height()} << '"';
    // The control draws on whole pixels; keep viewers from smoothing its
    // one-pixel strokes into two grey ones.
    w << " shape-rendering=\"crispEdges\" text-rendering=\"optimizeLegibility\"";
    Close(w.at);
}

void SvgSink::Drain() {
    if (!failed_ && used_ > 0) {
        const auto size = static_cast<qint64>(used_);
        // A short write has lost the rest as surely as a refused one.
        if (device_.write(buffer_.get(), size) != size) failed_ = true;
    }
    used_ = 0;
}

char* SvgSink::Room(std::size_t bytes) {
    if (used_ >= kDrainAt || capacity_ - used_ < bytes) Drain();
    if (capacity_ < bytes) {
        capacity_ = bytes;
        buffer_.reset(new char[capacity_]);
    }
    return buffer_.get() + used_;
}

bool SvgSink::finish() {
    if (!ended_) {
        Writer w{Room(16)};
        if (empty_)
            w << "/>\n";
        else
            w << "\n</svg>\n";
        Close(w.at);
        Drain();
        ended_ = true;
    }
    return !failed_;
}

char* SvgSink::Open(std::string_view head, std::size_t bytes) {
    Writer w{Room(bytes + head.size() + 2)};
    if (empty_) {
        w << '>';
        empty_ = false;
    }
    w << head;
    return w.at;
}

void SvgSink::Remember(const QFont& font, Single points) {
    if (!haveFont_ || !(font == font_)) {
        font_ = font;
        // The family the text was measured with, which may stand in for the
        // requested one.
        const QString family = QFontInfo(font).family();
        family_.resize(static_cast<std::size_t>(family.size()) * svg::kEscapedUnit);
        family_.resize(static_cast<std::size_t>(
            svg::PutEscaped(family_.data(), family, svg::XmlPlace::Attribute) - family_.data()));
    }
    if (!haveFont_ || points != points_) {
        points_ = points;
        char digits[svg::kNumberBytes];
        size_.assign(digits, svg::PutNumber(digits, static_cast<double>(points) * qt::kFixedDpi / 72));
    }
    haveFont_ = true;
}

void SvgSink::Clear(QSizeF size, const QColor& back) {
    Writer w{Open("\n <rect class=\"Cls\"", kElement), &numbers_};
    w << " x=\"0\" y=\"0\" width=\"" << Number{size.width()} << "\" height=\"" << Number{size.height()}
      << "\" fill=\"" << Colour{back} << "\"/>";
    Close(w.at);
}

void SvgSink::Text(const qt::SinkText& t, std::span<const QStringView> lines) {
    const FontObject& font = *t.attributes;
    Remember(*t.font, font.Size);
    std::size_t bytes = kElement + family_.size();
    for (const QStringView line : lines) bytes += static_cast<std::size_t>(line.size()) * svg::kEscapedUnit + kElement / 4;

    Writer w{Open("\n <text class=\"Print\"", bytes), &numbers_};
    w << " x=\"" << Coord{t.origin.x()} << "\" y=\"" << Number{t.baseline} << '"';
    w << " font-family=\"" << std::string_view(family_) << "\" font-size=\"" << std::string_view(size_) << '"';
    if (font.Bold) w << " font-weight=\"bold\"";
    if (font.Italic) w << " font-style=\"italic\"";
    if (font.Underline && font.Strikethrough)
        w << " text-decoration=\"underline line-through\"";
    else if (font.Underline)
        w << " text-decoration=\"underline\"";
    else if (font.Strikethrough)
        w << " text-decoration=\"line-through\"";
    w << " fill=\"" << Colour{t.ink} << "\" xml:space=\"preserve\"";
    if (lines.size() == 1) {
        w << '>';
        w.at = svg::PutEscaped(w.at, lines[0], svg::XmlPlace::Content);
        w << "</text>";
    } else if (lines.empty()) {
        w << "/>";
    } else {
        w << '>';
        for (std::size_t i = 0; i < lines.size(); ++i) {
            w << "\n  <tspan x=\"" << Coord{t.origin.x()} << "\" y=\""
              << Number{t.baseline + static_cast<double>(i) * t.lineSpacing} << "\">";
            w.at = svg::PutEscaped(w.at, lines[i], svg::XmlPlace::Content);
            w << "</tspan>";
        }
        w << "\n </text>";
    }
    Close(w.at);
}

char* SvgSink::StrokeAttributes(char* at, const QColor& colour, const qt::SinkStroke& stroke) {
    Writer w{at};
    w << " fill=\"none\" stroke=\"" << Colour{colour} << "\" stroke-width=\"" << Int{stroke.width} << '"';
    // Width 1 covers both end points, as the canvas does; wider is round.
    if (stroke.width == 1)
        w << " stroke-linecap=\"square\"";
    else
        w << " stroke-linecap=\"round\"";
    if (stroke.width == 1 && !stroke.pattern.empty())
        w << " stroke-dasharray=\"" << DashArray{stroke.pattern} << '"';
    if (stroke.style == kHiddenStyle) w << " visibility=\"hidden\"";
    w << "/>";
    return w.at;
}

void SvgSink::Line(QPointF from, QPointF to, const QColor& colour, const qt::SinkStroke& stroke) {
    Writer w{Open("\n <line class=\"Line\"", kElement + stroke.pattern.size() * svg::kNumberBytes), &numbers_};
    w << " x1=\"" << Coord{from.x()} << "\" y1=\"" << Coord{from.y()} << "\" x2=\"" << Coord{to.x()} << "\" y2=\""
      << Coord{to.y()} << '"';
    Close(StrokeAttributes(w.at, colour, stroke));
}

void SvgSink::Box(QPointF a, QPointF b, const QColor& colour, const qt::SinkStroke& stroke) {
    Writer w{Open("\n <rect class=\"Line box\"", kElement + stroke.pattern.size() * svg::kNumberBytes), &numbers_};
    w << " x=\"" << Coord{std::fmin(a.x(), b.x())} << "\" y=\"" << Coord{std::fmin(a.y(), b.y())} << "\" width=\""
      << Number{std::fabs(b.x() - a.x())} << "\" height=\"" << Number{std::fabs(b.y() - a.y())} << '"';
    Close(StrokeAttributes(w.at, colour, stroke));
}

void SvgSink::Dot(QPointF at, int width, const QColor& colour) {
    Writer w{Open("\n <circle class=\"PSet\"", kElement), &numbers_};
    w << " cx=\"" << Coord{at.x()} << "\" cy=\"" << Coord{at.y()} << "\" r=\"" << Number{width / 2.0} << "\" fill=\""
      << Colour{colour} << "\"/>";
    Close(w.at);
}

}  // namespace xelt::tools
