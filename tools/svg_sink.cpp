// SvgSink: the elements of the SVG record, written as the canvas decides
// each operation. The markup is laid out as an indenting XML writer would
// (one element a line, a space of indent a level), built straight into
// UTF-8 bytes.
#include "tools/svg_sink.h"

#include <cmath>

#include <QFontInfo>

#include "qt/conversions.h"
#include "tools/svg_text.h"

namespace xelt::tools {

namespace {

using svg::AppendColour;
using svg::AppendNumber;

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

void Append(std::string& out, std::string_view s) { out += s; }
void Append(std::string& out, Coord v) { AppendNumber(out, static_cast<Single>(v.v)); }
void Append(std::string& out, Number v) { AppendNumber(out, v.v); }
void Append(std::string& out, Int v) { AppendNumber(out, v.v); }
void Append(std::string& out, Colour v) { AppendColour(out, v.c); }

// The canvas's on/off runs as a dash array. A one-pixel line has square
// caps, and a viewer caps every dash, half a pixel at each end; so each
// dash is written a pixel shorter and each gap a pixel longer (the dot a
// dash of length 0, a square of one pixel), or the caps would fill the gaps.
struct DashArray {
    std::span<const int> pattern;
};
void Append(std::string& out, DashArray d) {
    for (std::size_t i = 0; i < d.pattern.size(); ++i) {
        if (i > 0) out += ' ';
        AppendNumber(out, i % 2 == 0 ? d.pattern[i] - 1 : d.pattern[i] + 1);
    }
}

// DrawStyle 5 draws nothing; the element stays, as a record of the call.
constexpr std::int16_t kHiddenStyle = 5;

}  // namespace

// Bytes of XML held before they go to the device.
constexpr std::size_t kDrainAt = std::size_t{1} << 16;
// Room for the element that crosses the mark, so that it rarely grows.
constexpr std::size_t kSlack = std::size_t{1} << 12;

template <class Value>
void SvgSink::Attribute(std::string_view name, Value value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    Append(out_, value);
    out_ += '"';
}

SvgSink::SvgSink(QIODevice& device, QSize size) : device_(device) {
    out_.reserve(kDrainAt + kSlack);
    // UTF-8 is named, since the bytes are.
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    Attribute("width", Int{size.width()});
    Attribute("height", Int{size.height()});
    out_ += " viewBox=\"0 0 ";
    AppendNumber(out_, size.width());
    out_ += ' ';
    AppendNumber(out_, size.height());
    out_ += '"';
    // The control draws on whole pixels; keep viewers from smoothing its
    // one-pixel strokes into two grey ones.
    Attribute("shape-rendering", std::string_view("crispEdges"));
    Attribute("text-rendering", std::string_view("optimizeLegibility"));
}

void SvgSink::Drain(std::size_t atLeast) {
    if (out_.size() < atLeast) return;
    if (!failed_) {
        const auto size = static_cast<qint64>(out_.size());
        // A short write has lost the rest as surely as a refused one.
        if (device_.write(out_.data(), size) != size) failed_ = true;
    }
    out_.clear();
}

bool SvgSink::finish() {
    if (!ended_) {
        out_ += empty_ ? "/>\n" : "\n</svg>\n";
        Drain(0);
        ended_ = true;
    }
    return !failed_;
}

void SvgSink::Open(std::string_view name, std::string_view cls) {
    Drain(kDrainAt);
    if (empty_) {
        out_ += '>';
        empty_ = false;
    }
    out_ += "\n <";
    out_ += name;
    out_ += " class=\"";
    out_ += cls;
    out_ += '"';
}

const std::string& SvgSink::Family(const QFont& font) {
    if (!haveFont_ || !(font == font_)) {
        font_ = font;
        haveFont_ = true;
        family_.clear();
        // The family the text was measured with, which may stand in for the
        // requested one.
        svg::AppendEscaped(family_, QFontInfo(font).family(), svg::XmlPlace::Attribute);
    }
    return family_;
}

void SvgSink::Clear(QSizeF size, const QColor& back) {
    Open("rect", "Cls");
    out_ += " x=\"0\" y=\"0\"";
    Attribute("width", Number{size.width()});
    Attribute("height", Number{size.height()});
    Attribute("fill", Colour{back});
    out_ += "/>";
}

void SvgSink::Text(const qt::SinkText& t, std::span<const QStringView> lines) {
    const FontObject& font = *t.attributes;
    Open("text", "Print");
    Attribute("x", Coord{t.origin.x()});
    Attribute("y", Number{t.baseline});
    Attribute("font-family", std::string_view(Family(*t.font)));
    Attribute("font-size", Number{static_cast<double>(font.Size) * qt::kFixedDpi / 72});
    if (font.Bold) out_ += " font-weight=\"bold\"";
    if (font.Italic) out_ += " font-style=\"italic\"";
    if (font.Underline || font.Strikethrough) {
        out_ += " text-decoration=\"";
        if (font.Underline) out_ += font.Strikethrough ? "underline line-through" : "underline";
        else out_ += "line-through";
        out_ += '"';
    }
    Attribute("fill", Colour{t.ink});
    out_ += " xml:space=\"preserve\"";
    if (lines.size() == 1) {
        out_ += '>';
        svg::AppendEscaped(out_, lines[0], svg::XmlPlace::Content);
        out_ += "</text>";
    } else if (lines.empty()) {
        out_ += "/>";
    } else {
        out_ += '>';
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out_ += "\n  <tspan";
            Attribute("x", Coord{t.origin.x()});
            Attribute("y", Number{t.baseline + static_cast<double>(i) * t.lineSpacing});
            out_ += '>';
            svg::AppendEscaped(out_, lines[i], svg::XmlPlace::Content);
            out_ += "</tspan>";
        }
        out_ += "\n </text>";
    }
}

void SvgSink::StrokeAttributes(const QColor& colour, const qt::SinkStroke& stroke) {
    out_ += " fill=\"none\"";
    Attribute("stroke", Colour{colour});
    Attribute("stroke-width", Int{stroke.width});
    // Width 1 covers both end points, as the canvas does; wider is round.
    out_ += stroke.width == 1 ? " stroke-linecap=\"square\"" : " stroke-linecap=\"round\"";
    if (stroke.width == 1 && !stroke.pattern.empty()) Attribute("stroke-dasharray", DashArray{stroke.pattern});
    if (stroke.style == kHiddenStyle) out_ += " visibility=\"hidden\"";
    out_ += "/>";
}

void SvgSink::Line(QPointF from, QPointF to, const QColor& colour, const qt::SinkStroke& stroke) {
    Open("line", "Line");
    Attribute("x1", Coord{from.x()});
    Attribute("y1", Coord{from.y()});
    Attribute("x2", Coord{to.x()});
    Attribute("y2", Coord{to.y()});
    StrokeAttributes(colour, stroke);
}

void SvgSink::Box(QPointF a, QPointF b, const QColor& colour, const qt::SinkStroke& stroke) {
    Open("rect", "Line box");
    Attribute("x", Coord{std::fmin(a.x(), b.x())});
    Attribute("y", Coord{std::fmin(a.y(), b.y())});
    Attribute("width", Number{std::fabs(b.x() - a.x())});
    Attribute("height", Number{std::fabs(b.y() - a.y())});
    StrokeAttributes(colour, stroke);
}

void SvgSink::Dot(QPointF at, int width, const QColor& colour) {
    Open("circle", "PSet");
    Attribute("cx", Coord{at.x()});
    Attribute("cy", Coord{at.y()});
    Attribute("r", Number{width / 2.0});
    Attribute("fill", Colour{colour});
    out_ += "/>";
}

}  // namespace xelt::tools
