// SvgCanvas: every call goes first to the raster PainterCanvas, which
// validates and measures; only when it succeeds is the element written.
#include "tools/svg_canvas.h"

#include <charconv>
#include <cmath>

#include <QFontInfo>
#include <QGuiApplication>
#include <QFontMetricsF>

#include "qt/system_colours.h"

namespace xelt::tools {

namespace {

// The shortest text that reads back as the same number.
QString Num(double v) {
    // The longest such text of a double has 24 characters, so the buffer suffices. to_chars
    // ignores the locale and writes a point for the decimals, as SVG requires.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QStringLiteral("0");
}
QString Num(Single v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QStringLiteral("0");
}

// The canvas's dash patterns, which apply at width 1 only: 6 on 2 off for
// the dash, 1 on 1 off for the dot. A one-pixel line has square caps, and
// a viewer caps every dash, half a pixel at each end; so each dash is
// written a pixel shorter and each gap a pixel longer (the dot a dash of
// length 0, a square of one pixel), or the caps would fill the gaps.
QString DashArray(std::int16_t style) {
    // Style 3, which is 6 on, 2 off, 1 on, 2 off, becomes 5 3 0 3: both add up to 11, so the
    // pattern repeats at the same distance. Styles not listed, 5 included, give an empty string,
    // and StrokeAttributes then writes no dash attribute.
    switch (style) {
    case 1: return QStringLiteral("5 3");
    case 2: return QStringLiteral("0 2");
    case 3: return QStringLiteral("5 3 0 3");
    case 4: return QStringLiteral("5 3 0 3 0 3");
    default: return {};
    }
}

}  // namespace

// Writes the head of the document and leaves the svg element open for the drawing operations;
// document() closes it. The writer keeps a pointer to bytes_, which must therefore stay declared
// before xml_.
SvgCanvas::SvgCanvas(QSize size)
    : image_(size, QImage::Format_RGB32), palette_(QGuiApplication::palette()), xml_(&bytes_) {
    // With a null image the inner canvas gets no device. Callers are expected to ask valid()
    // before drawing.
    if (!image_.isNull()) inner_.setDevice(&image_);
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(1);
    xml_.writeStartDocument();
    xml_.writeStartElement(QStringLiteral("svg"));
    xml_.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml_.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
    xml_.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
    // The same numbers as width and height, so one SVG unit is one unit of the control, and the
    // drawing scales as a whole if a page shows it at another size.
    xml_.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // The control draws on whole pixels; keep viewers from smoothing its
    // one-pixel strokes into two grey ones.
    xml_.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    xml_.writeAttribute(QStringLiteral("text-rendering"), QStringLiteral("optimizeLegibility"));
}

// Both copies must agree, or a system colour would differ between the raster and the record.
// Elements already written keep the colours they were given.
void SvgCanvas::setPalette(const QPalette& palette) {
    palette_ = palette;
    inner_.setPalette(palette);
}

// Call it after the last drawing operation: the root element is closed here, and a later element
// would fall outside it. The flag lets it be called again for the same bytes.
QByteArray SvgCanvas::document() {
    if (!ended_) {
        xml_.writeEndDocument();
        ended_ = true;
    }
    return bytes_;
}

// Turns a control colour, which may be a system colour, into the #rrggbb form by way of the
// current palette. On failure out is left alone.
Status SvgCanvas::Resolve(Colour c, QString& out) const {
    QColor colour;
    XG_TRY(qt::ResolveColour(c, palette_, colour));
    out = colour.name(QColor::HexRgb);
    return {};
}

// The copy is made only after the inner canvas has accepted the value, so a refused colour leaves
// the old one in both; the other setters follow the same order. The colour is stored unresolved
// and looked up in the palette when Cls uses it.
Status SvgCanvas::BackColor(Colour c) {
    XG_TRY(inner_.BackColor(c));
    back_ = c;
    return {};
}

Status SvgCanvas::ForeColor(Colour c) {
    XG_TRY(inner_.ForeColor(c));
    fore_ = c;
    return {};
}

Status SvgCanvas::Cls() {
    XG_TRY(inner_.Cls());
    // Clearing puts the position back at the origin, so a Print with no CurrentX or CurrentY in
    // between is recorded from 0, 0.
    x_ = y_ = 0;
    QString fill;
    // Colours are resolved before an element is begun, here and in the other operations, so that a
    // failure cannot leave a half-written element behind.
    XG_TRY(Resolve(back_, fill));
    xml_.writeEmptyElement(QStringLiteral("rect"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Cls"));
    xml_.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    xml_.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    xml_.writeAttribute(QStringLiteral("width"), QString::number(image_.width()));
    xml_.writeAttribute(QStringLiteral("height"), QString::number(image_.height()));
    xml_.writeAttribute(QStringLiteral("fill"), fill);
    return {};
}

// Remembered because Print is given no position and has to write one.
Status SvgCanvas::CurrentX(Single x) {
    XG_TRY(inner_.CurrentX(x));
    x_ = x;
    return {};
}

Status SvgCanvas::CurrentY(Single y) {
    XG_TRY(inner_.CurrentY(y));
    y_ = y;
    return {};
}

// Joins two views of the font: the control's font object gives size and style, the QFont in use
// gives the family and the metrics.
Status SvgCanvas::Print(std::string_view text) {
    XG_TRY(inner_.Print(text));
    QString fill;
    XG_TRY(Resolve(fore_, fill));
    FontRef font;
    XG_TRY(inner_.Font(font));
    const QFont& qfont = inner_.currentFont();
    const QFontMetricsF metrics(qfont, &image_);
    // SVG places text by its baseline, while CurrentY is the top of the line: with CurrentY 10 and
    // an ascent of 12, y is 22.
    const double baseline = static_cast<double>(y_) + metrics.ascent();

    xml_.writeStartElement(QStringLiteral("text"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Print"));
    xml_.writeAttribute(QStringLiteral("x"), Num(x_));
    xml_.writeAttribute(QStringLiteral("y"), Num(baseline));
    // The family the text was measured with, which may stand in for the
    // requested one.
    xml_.writeAttribute(QStringLiteral("font-family"), QFontInfo(qfont).family());
    // From points to the pixels of the canvas: 9 points are 9 * 96 / 72 = 12.
    xml_.writeAttribute(QStringLiteral("font-size"), Num(static_cast<double>(font->Size) * qt::PainterCanvas::kFixedDpi / 72));
    if (font->Bold) xml_.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (font->Italic) xml_.writeAttribute(QStringLiteral("font-style"), QStringLiteral("italic"));
    // Both decorations have to share one attribute, separated by a space, since XML does not allow
    // the same attribute twice.
    QStringList decoration;
    if (font->Underline) decoration << QStringLiteral("underline");
    if (font->Strikethrough) decoration << QStringLiteral("line-through");
    if (!decoration.isEmpty()) xml_.writeAttribute(QStringLiteral("text-decoration"), decoration.join(' '));
    xml_.writeAttribute(QStringLiteral("fill"), fill);
    // Without this a viewer would drop leading spaces and merge repeated ones, and the text would
    // be narrower than measured.
    xml_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));

    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The split gives at least one item, even for an empty text, which is thus recorded as a text
    // element with no characters.
    const QStringList lines = all.split(QLatin1Char('\n'));
    if (lines.size() == 1) {
        xml_.writeCharacters(all);
    } else {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            // A line ended by CR LF still carries its CR after the split.
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            xml_.writeStartElement(QStringLiteral("tspan"));
            // The x is repeated because a tspan without one would go on where the previous line
            // ended. With a baseline of 22 and a spacing of 15, the lines stand at 22, 37 and 52.
            xml_.writeAttribute(QStringLiteral("x"), Num(x_));
            xml_.writeAttribute(QStringLiteral("y"), Num(baseline + static_cast<double>(i) * metrics.lineSpacing()));
            xml_.writeCharacters(line);
            xml_.writeEndElement();
        }
    }
    xml_.writeEndElement();
    return {};
}

// Adds to the element just begun, so it must be called before anything else is written. The fill
// is named because SVG fills shapes with black by default, which would cover what a box encloses.
void SvgCanvas::StrokeAttributes(const QString& colour) {
    xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml_.writeAttribute(QStringLiteral("stroke"), colour);
    xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(width_));
    // Width 1 covers both end points, as the canvas does; wider is round.
    xml_.writeAttribute(QStringLiteral("stroke-linecap"), width_ == 1 ? QStringLiteral("square") : QStringLiteral("round"));
    if (width_ == 1 && !DashArray(style_).isEmpty())
        xml_.writeAttribute(QStringLiteral("stroke-dasharray"), DashArray(style_));
    // Hidden, not left out, so that the call still has its element.
    if (style_ == 5) xml_.writeAttribute(QStringLiteral("visibility"), QStringLiteral("hidden"));
}

Status SvgCanvas::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box) {
    XG_TRY(inner_.Line(x1, y1, x2, y2, colour, box));
    QString stroke;
    // A call that gives no colour uses the ForeColor in force.
    XG_TRY(Resolve(colour.value_or(fore_), stroke));
    if (box) {
        xml_.writeEmptyElement(QStringLiteral("rect"));
        xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Line box"));
        // The corners may come in any order, but a rect needs its top left one and sizes that are
        // not negative: (50, 80) to (10, 20) gives x 10, y 20, width 40, height 60. The
        // subtraction is done in double, so its result is not first rounded to a single.
        xml_.writeAttribute(QStringLiteral("x"), Num(std::fmin(x1, x2)));
        xml_.writeAttribute(QStringLiteral("y"), Num(std::fmin(y1, y2)));
        xml_.writeAttribute(QStringLiteral("width"), Num(std::fabs(static_cast<double>(x2) - x1)));
        xml_.writeAttribute(QStringLiteral("height"), Num(std::fabs(static_cast<double>(y2) - y1)));
    } else {
        xml_.writeEmptyElement(QStringLiteral("line"));
        xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("Line"));
        // The end points keep the order of the call, since a viewer starts the dash pattern at the
        // first one.
        xml_.writeAttribute(QStringLiteral("x1"), Num(x1));
        xml_.writeAttribute(QStringLiteral("y1"), Num(y1));
        xml_.writeAttribute(QStringLiteral("x2"), Num(x2));
        xml_.writeAttribute(QStringLiteral("y2"), Num(y2));
    }
    StrokeAttributes(stroke);
    return {};
}

Status SvgCanvas::PSet(Single x, Single y, Colour colour) {
    XG_TRY(inner_.PSet(x, y, colour));
    QString fill;
    XG_TRY(Resolve(colour, fill));
    xml_.writeEmptyElement(QStringLiteral("circle"));
    xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("PSet"));
    xml_.writeAttribute(QStringLiteral("cx"), Num(x));
    xml_.writeAttribute(QStringLiteral("cy"), Num(y));
    // A radius is half the width, so width 1 gives 0.5; dividing by 2.0 keeps the half that
    // integer division would lose.
    xml_.writeAttribute(QStringLiteral("r"), Num(width_ / 2.0));
    xml_.writeAttribute(QStringLiteral("fill"), fill);
    return {};
}

// Applies to the elements written from now on, as the stroke width of lines and the diameter of
// points.
Status SvgCanvas::DrawWidth(std::int16_t width) {
    XG_TRY(inner_.DrawWidth(width));
    width_ = width;
    return {};
}

// Only lines and boxes read the style, through StrokeAttributes; PSet and Print ignore it.
Status SvgCanvas::DrawStyle(std::int16_t style) {
    XG_TRY(inner_.DrawStyle(style));
    style_ = style;
    return {};
}

}  // namespace xelt::tools
