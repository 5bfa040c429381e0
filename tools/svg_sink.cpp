// SvgSink: the elements of the SVG record, written as the canvas decides
// each operation.
#include "tools/svg_sink.h"

#include <charconv>
#include <cmath>

#include <QFontInfo>
#include <QStringList>

#include "qt/conversions.h"

namespace xelt::tools {

namespace {

// The shortest text that reads back as the same number; the control's
// coordinates are singles and are written as singles.
template <class T>
QString Num(T v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QStringLiteral("0");
}
QString Coord(double v) { return Num(static_cast<Single>(v)); }

// The canvas's on/off runs as a dash array. A one-pixel line has square
// caps, and a viewer caps every dash, half a pixel at each end; so each
// dash is written a pixel shorter and each gap a pixel longer (the dot a
// dash of length 0, a square of one pixel), or the caps would fill the gaps.
QString DashArray(std::span<const int> pattern) {
    QString out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i > 0) out += QLatin1Char(' ');
        out += QString::number(i % 2 == 0 ? pattern[i] - 1 : pattern[i] + 1);
    }
    return out;
}

QString Hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

// DrawStyle 5 draws nothing; the element stays, as a record of the call.
constexpr std::int16_t kHiddenStyle = 5;

}  // namespace

// Characters of XML held before they go to the device.
constexpr qsizetype kDrainAt = qsizetype{1} << 16;

SvgSink::SvgSink(QIODevice& device, QSize size) : device_(device), xml_(&text_) {
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(1);
    // Written here, since a writer into a string names no encoding.
    text_ = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    xml_.writeStartElement(QStringLiteral("svg"));
    xml_.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml_.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
    xml_.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
    xml_.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // The control draws on whole pixels; keep viewers from smoothing its
    // one-pixel strokes into two grey ones.
    xml_.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    xml_.writeAttribute(QStringLiteral("text-rendering"), QStringLiteral("optimizeLegibility"));
}

void SvgSink::Drain(qsizetype atLeast) {
    if (text_.size() < atLeast) return;
    if (!failed_ && device_.write(text_.toUtf8()) < 0) failed_ = true;
    text_.clear();
}

bool SvgSink::finish() {
    if (!ended_) {
        xml_.writeEndDocument();
        Drain(0);
        ended_ = true;
    }
    return !failed_;
}

void SvgSink::Clear(QSizeF size, const QColor& back) {
    Drain(kDrainAt);
    xml_.writeEmptyElement(QStringLiteral("rect"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Cls"));
    xml_.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    xml_.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    xml_.writeAttribute(QStringLiteral("width"), Num(size.width()));
    xml_.writeAttribute(QStringLiteral("height"), Num(size.height()));
    xml_.writeAttribute(QStringLiteral("fill"), Hex(back));
}

void SvgSink::Text(const qt::SinkText& t, std::span<const QStringView> lines) {
    Drain(kDrainAt);
    const FontObject& font = *t.attributes;
    xml_.writeStartElement(QStringLiteral("text"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Print"));
    xml_.writeAttribute(QStringLiteral("x"), Coord(t.origin.x()));
    xml_.writeAttribute(QStringLiteral("y"), Num(t.baseline));
    // The family the text was measured with, which may stand in for the
    // requested one.
    xml_.writeAttribute(QStringLiteral("font-family"), QFontInfo(*t.font).family());
    xml_.writeAttribute(QStringLiteral("font-size"), Num(static_cast<double>(font.Size) * qt::kFixedDpi / 72));
    if (font.Bold) xml_.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (font.Italic) xml_.writeAttribute(QStringLiteral("font-style"), QStringLiteral("italic"));
    QStringList decoration;
    if (font.Underline) decoration << QStringLiteral("underline");
    if (font.Strikethrough) decoration << QStringLiteral("line-through");
    if (!decoration.isEmpty()) xml_.writeAttribute(QStringLiteral("text-decoration"), decoration.join(' '));
    xml_.writeAttribute(QStringLiteral("fill"), Hex(t.ink));
    xml_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    if (lines.size() == 1) {
        xml_.writeCharacters(lines[0].toString());
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            xml_.writeStartElement(QStringLiteral("tspan"));
            xml_.writeAttribute(QStringLiteral("x"), Coord(t.origin.x()));
            xml_.writeAttribute(QStringLiteral("y"), Num(t.baseline + static_cast<double>(i) * t.lineSpacing));
            xml_.writeCharacters(lines[i].toString());
            xml_.writeEndElement();
        }
    }
    xml_.writeEndElement();
}

void SvgSink::StrokeAttributes(const QColor& colour, const qt::SinkStroke& stroke) {
    xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml_.writeAttribute(QStringLiteral("stroke"), Hex(colour));
    xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(stroke.width));
    // Width 1 covers both end points, as the canvas does; wider is round.
    xml_.writeAttribute(QStringLiteral("stroke-linecap"),
                        stroke.width == 1 ? QStringLiteral("square") : QStringLiteral("round"));
    if (stroke.width == 1 && !stroke.pattern.empty())
        xml_.writeAttribute(QStringLiteral("stroke-dasharray"), DashArray(stroke.pattern));
    if (stroke.style == kHiddenStyle) xml_.writeAttribute(QStringLiteral("visibility"), QStringLiteral("hidden"));
}

void SvgSink::Line(QPointF from, QPointF to, const QColor& colour, const qt::SinkStroke& stroke) {
    Drain(kDrainAt);
    xml_.writeEmptyElement(QStringLiteral("line"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Line"));
    xml_.writeAttribute(QStringLiteral("x1"), Coord(from.x()));
    xml_.writeAttribute(QStringLiteral("y1"), Coord(from.y()));
    xml_.writeAttribute(QStringLiteral("x2"), Coord(to.x()));
    xml_.writeAttribute(QStringLiteral("y2"), Coord(to.y()));
    StrokeAttributes(colour, stroke);
}

void SvgSink::Box(QPointF a, QPointF b, const QColor& colour, const qt::SinkStroke& stroke) {
    Drain(kDrainAt);
    xml_.writeEmptyElement(QStringLiteral("rect"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Line box"));
    xml_.writeAttribute(QStringLiteral("x"), Coord(std::fmin(a.x(), b.x())));
    xml_.writeAttribute(QStringLiteral("y"), Coord(std::fmin(a.y(), b.y())));
    xml_.writeAttribute(QStringLiteral("width"), Num(std::fabs(b.x() - a.x())));
    xml_.writeAttribute(QStringLiteral("height"), Num(std::fabs(b.y() - a.y())));
    StrokeAttributes(colour, stroke);
}

void SvgSink::Dot(QPointF at, int width, const QColor& colour) {
    Drain(kDrainAt);
    xml_.writeEmptyElement(QStringLiteral("circle"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("PSet"));
    xml_.writeAttribute(QStringLiteral("cx"), Coord(at.x()));
    xml_.writeAttribute(QStringLiteral("cy"), Coord(at.y()));
    xml_.writeAttribute(QStringLiteral("r"), Num(width / 2.0));
    xml_.writeAttribute(QStringLiteral("fill"), Hex(colour));
}

}  // namespace xelt::tools
