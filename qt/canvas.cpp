// PainterCanvas: the canvas's rules over its surface, or its sink, and its
// text side. Sections: the device and its sessions; colours and the inner
// size; text and fonts; lines and dots.
#include "qt/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QRectF>

#include "qt/canvas_sink.h"
#include "qt/detail/canvas_text.h"
#include "qt/detail/surface.h"
#include "qt/detail/text_lines.h"
#include "qt/system_colours.h"

namespace xelt::qt {
namespace {

// Far beyond any device: snapped positions are clamped to it before they
// become ints (the clipped part of a fill is invisible anyway).
constexpr double kFar = 1 << 22;

Status NoDevice() { return Status(ErrorCode::ObjetoNoEstablecido); }

bool Finite(Single v) { return std::isfinite(v); }

// The pixel a coordinate falls in: halves go up, so that x and x + 1 never
// land on the same pixel.
double Snap(Single v) { return std::floor(static_cast<double>(v) + 0.5); }

int ClampToInt(double v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); }

}  // namespace

// ---- The device and its sessions ----

PainterCanvas::PainterCanvas()
    : surface_(std::make_unique<detail::Surface>()),
      text_(std::make_unique<detail::CanvasText>()),
      palette_(QGuiApplication::palette()),
      font_(std::make_shared<FontObject>(FontObjectFrom(QGuiApplication::font()))) {
    (void)ResolveColour(back_, palette_, backColour_);
    (void)ResolveColour(fore_, palette_, foreColour_);
}

PainterCanvas::~PainterCanvas() = default;

void PainterCanvas::setDevice(QPaintDevice* device) {
    surface_->End();
    device_ = device;
    // The fonts and what was measured and shaped in them hold for every
    // device of the same resolution and pixel ratio (a picture and the back
    // picture drawn in its place, the picture of a new size): kept across a
    // change between such devices, also with no device between them (see
    // RefreshFont), and made anew for any other.
    if (device == nullptr && sink_ == nullptr) return;
    const Resolution now = ResolutionOf(*MeasuringDevice());
    if (sink_ == nullptr && keptFor_ == now) return;
    Remeasure();
    keptFor_ = now;
}

void PainterCanvas::setSink(CanvasSink* sink, QSizeF size) {
    surface_->End();
    sink_ = sink;
    sinkSize_ = size;
    // One pixel is enough: metrics depend on the resolution, not the size.
    if (sink != nullptr && measure_.isNull()) measure_ = QImage(1, 1, QImage::Format_RGB32);
    Remeasure();
}

PainterCanvas::Resolution PainterCanvas::ResolutionOf(const QPaintDevice& d) {
    return {d.logicalDpiX(), d.logicalDpiY(), d.physicalDpiX(), d.physicalDpiY(), d.devicePixelRatioF()};
}

void PainterCanvas::Remeasure() {
    fontScale_ = 0;
    text_->Forget();
    keptFor_.reset();
}

const QPaintDevice* PainterCanvas::MeasuringDevice() const {
    return sink_ != nullptr ? static_cast<const QPaintDevice*>(&measure_) : device_;
}

void PainterCanvas::setPalette(const QPalette& palette) {
    palette_ = palette;
    (void)ResolveColour(back_, palette_, backColour_);
    (void)ResolveColour(fore_, palette_, foreColour_);
}

void PainterCanvas::setFixedDpi(double dpi) {
    fixedDpi_ = dpi;
    Remeasure();
}

void PainterCanvas::setKeepWidths(bool keep) { text_->setKeep(keep); }

void PainterCanvas::setPainterOnly(bool on) {
    surface_->End();
    surface_->setPainterOnly(on);
}

void PainterCanvas::setAntialiasing(bool on) {
    antialiasing_ = on;
    surface_->SetTextAntialiasing(on);
    text_->setAntialiasing(on);
}

void PainterCanvas::Leave() {
    if (--depth_ == 0) Close();
}

void PainterCanvas::Close() {
    surface_->End();
    if (std::exchange(drawn_, false) && onDrawn_) onDrawn_();
}

Status PainterCanvas::Open(bool& open) {
    if (sink_ != nullptr) {
        open = !sinkSize_.isEmpty();
        drawn_ = drawn_ || open;
        return {};
    }
    if (device_ == nullptr) return NoDevice();
    open = false;
    if (device_->width() <= 0 || device_->height() <= 0) return {};
    if (!surface_->Begin(device_))
        return Status(ErrorCode::ErrorDelHost, "No se puede dibujar en el dispositivo del lienzo");
    drawn_ = true;
    open = true;
    return {};
}

// ---- Colours and the inner size ----

Status PainterCanvas::Resolve(Colour c, QColor& out) const { return ResolveColour(c, palette_, out); }

Status PainterCanvas::BackColor(Colour c) {
    XG_TRY(Resolve(c, backColour_));
    back_ = c;
    return {};
}

Status PainterCanvas::ForeColor(Colour c) {
    XG_TRY(Resolve(c, foreColour_));
    fore_ = c;
    return {};
}

double PainterCanvas::LogicalWidth() const {
    if (sink_ != nullptr) return std::max(0.0, sinkSize_.width());
    if (!logicalSize_.isEmpty() && device_->width() > 0) return logicalSize_.width();
    return device_->width() > 0 ? device_->width() / device_->devicePixelRatioF() : 0;
}
double PainterCanvas::LogicalHeight() const {
    if (sink_ != nullptr) return std::max(0.0, sinkSize_.height());
    if (!logicalSize_.isEmpty() && device_->height() > 0) return logicalSize_.height();
    return device_->height() > 0 ? device_->height() / device_->devicePixelRatioF() : 0;
}

Status PainterCanvas::Cls() {
    Session s(*this);
    bool open = false;
    XG_TRY(Open(open));
    text_->NewDrawing();  // a drawing starts with it
    if (open && sink_ != nullptr) {
        sink_->Clear(QSizeF(LogicalWidth(), LogicalHeight()), backColour_);
    } else if (open) {
        // The writer fills whole pixels; QPainter covers the exact logical
        // size, which other devices keep as it is.
        if (surface_->writesPixels())
            surface_->Fill(0, 0, static_cast<int>(std::ceil(LogicalWidth())),
                           static_cast<int>(std::ceil(LogicalHeight())), backColour_);
        else
            surface_->painter().fillRect(QRectF(0, 0, LogicalWidth(), LogicalHeight()), backColour_);
    }
    currentX_ = 0;
    currentY_ = 0;
    return {};
}

Status PainterCanvas::ScaleWidth(Single& out) {
    if (!HasTarget()) return NoDevice();
    out = static_cast<Single>(LogicalWidth());
    return {};
}

Status PainterCanvas::ScaleHeight(Single& out) {
    if (!HasTarget()) return NoDevice();
    out = static_cast<Single>(LogicalHeight());
    return {};
}

// ---- Text and fonts ----

double PainterCanvas::FontScale() {
    // Every text call selects its font by this; the device's resolution is
    // a metric query each time, which a million names would pay for.
    if (fontScale_ > 0) return fontScale_;
    const QPaintDevice* measuring = MeasuringDevice();
    const int dpi = measuring != nullptr ? measuring->logicalDpiY() : 0;
    const double scale = fixedDpi_ <= 0 || dpi <= 0 ? 1 : fixedDpi_ / dpi;
    // Without a device nothing is drawn or measured yet: asked again later.
    if (measuring != nullptr) fontScale_ = scale;
    return scale;
}

Status PainterCanvas::RefreshFont() {
    // A font asked for with no device is the screen's: nothing kept for a
    // device serves it.
    const QPaintDevice* measuring = MeasuringDevice();
    if (measuring == nullptr && keptFor_) Remeasure();
    return text_->Select(*font_, FontScale(), measuring);
}

const QFont& PainterCanvas::currentFont() {
    if (!RefreshFont().ok() && !text_->selected()) {
        static const QFont none;
        return none;
    }
    return text_->font();
}

Status PainterCanvas::TextWidth(std::string_view text, Single& out) {
    XG_TRY(RefreshFont());
    out = static_cast<Single>(text_->Width(text));
    return {};
}

Status PainterCanvas::TextHeight(std::string_view text, Single& out) {
    XG_TRY(RefreshFont());
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    out = static_cast<Single>(static_cast<double>(lines) * text_->lineSpacing());
    return {};
}

Status PainterCanvas::CurrentX(Single x) {
    if (!Finite(x)) return Status(ErrorCode::LlamadaNoValida);
    currentX_ = x;
    return {};
}

Status PainterCanvas::CurrentY(Single y) {
    if (!Finite(y)) return Status(ErrorCode::LlamadaNoValida);
    currentY_ = y;
    return {};
}

Status PainterCanvas::Print(std::string_view text) {
    Session s(*this);
    XG_TRY(RefreshFont());
    bool open = false;
    XG_TRY(Open(open));
    if (open && sink_ != nullptr) {
        RecordText(text);
        return {};
    }
    if (!open || text.empty()) return {};
    surface_->UseFont(text_->font(), text_->fontId());
    QPainter& p = surface_->painter();
    // A pen made from a colour is a new object every time; this one is made
    // when the fore colour changes.
    const QColor& ink = foreColour_.isValid() ? foreColour_ : QColor(Qt::black);
    if (textPen_.color() != ink) textPen_ = QPen(ink);
    if (p.pen() != textPen_) p.setPen(textPen_);
    // Smooth glyphs go where their positions say, to a fraction of a pixel:
    // the baseline goes to a whole pixel, where the font's hinting puts the
    // stems, so that the text stays crisp.
    const double ascent = antialiasing_ ? std::round(text_->ascent()) : text_->ascent();
    const QPointF at(Snap(currentX_), Snap(currentY_) + ascent);
    // Glyph runs only where they become pixels: a PDF or SVG keeps its text.
    text_->Print(*surface_, text, at, surface_->writesPixels());
    return {};
}

// The text as it would be printed, at the control's own position.
void PainterCanvas::RecordText(std::string_view text) {
    recorded_ = FromUtf8(text);
    detail::SplitLines(recorded_, lines_);
    SinkText t;
    t.origin = QPointF(currentX_, currentY_);
    t.baseline = static_cast<double>(currentY_) + text_->ascent();
    t.lineSpacing = text_->lineSpacing();
    t.font = &text_->font();
    t.attributes = font_.get();
    t.ink = foreColour_.isValid() ? foreColour_ : QColor(Qt::black);
    sink_->Text(t, lines_);
}

Status PainterCanvas::FontSize(Single& out) {
    out = font_->Size;
    return {};
}

Status PainterCanvas::SetFontSize(Single points) {
    if (!(points > 0 && points <= detail::CanvasText::kMaxPoints)) return Status(ErrorCode::ValorDePropiedadNoValido);
    font_->Size = points;
    return {};
}

Status PainterCanvas::SetFontName(std::string_view name) {
    font_->Name = name;
    return {};
}

Status PainterCanvas::SetFontBold(bool on) {
    font_->Bold = on;
    font_->Weight = on ? 700 : 400;
    return {};
}

Status PainterCanvas::SetFontItalic(bool on) {
    font_->Italic = on;
    return {};
}

Status PainterCanvas::SetFontStrikethru(bool on) {
    font_->Strikethrough = on;
    return {};
}

Status PainterCanvas::SetFontUnderline(bool on) {
    font_->Underline = on;
    return {};
}

Status PainterCanvas::Font(FontRef& out) {
    out = font_;
    return {};
}

// ---- Lines and dots ----

Status PainterCanvas::DrawWidth(std::int16_t width) {
    if (width < 1) return Status(ErrorCode::ValorDePropiedadNoValido);
    drawWidth_ = width;
    return {};
}

Status PainterCanvas::DrawStyle(std::int16_t style) {
    switch (style) {
    case 0: case 5: case 6: pattern_.clear(); break;
    case 1: pattern_ = {6, 2}; break;
    case 2: pattern_ = {1, 1}; break;
    case 3: pattern_ = {6, 2, 1, 2}; break;
    case 4: pattern_ = {6, 2, 1, 2, 1, 2}; break;
    default: return Status(ErrorCode::ValorDePropiedadNoValido);
    }
    drawStyle_ = style;
    strokePenValid_ = false;
    return {};
}

// Walks the pixels of a horizontal or vertical stroke from its first end
// point, so that the pattern starts there, and fills the "on" runs.
void PainterCanvas::PatternedAxisStroke(double x1, double y1, double x2, double y2, const QColor& colour) {
    const bool horizontal = y1 == y2;
    const double from = horizontal ? x1 : y1;
    const double to = horizontal ? x2 : y2;
    const double dir = to >= from ? 1 : -1;
    const double length = std::abs(to - from);  // pixels after the first
    // Only the part over the device is walked; the pattern keeps its phase.
    const double size = horizontal ? LogicalWidth() : LogicalHeight();
    const double lo = std::max(0.0, dir > 0 ? -1 - from : from - size);
    const double hi = std::min(length, dir > 0 ? size - from : from + 1);
    if (lo > hi) return;

    int period = 0;
    for (int run : pattern_) period += run;
    auto k = static_cast<long long>(lo);
    int phase = static_cast<int>(k % period);
    std::size_t run = 0;
    while (phase >= pattern_[run]) phase -= pattern_[run++];
    for (; k <= static_cast<long long>(hi);) {
        const long long left = pattern_[run] - phase;
        const long long end = std::min<long long>(k + left - 1, static_cast<long long>(hi));
        if (run % 2 == 0) {
            const double a = from + dir * static_cast<double>(k);
            const double b = from + dir * static_cast<double>(end);
            const int lo_px = ClampToInt(std::min(a, b));
            const int n = static_cast<int>(end - k + 1);
            if (horizontal)
                surface_->Fill(lo_px, ClampToInt(y1), n, 1, colour);
            else
                surface_->Fill(ClampToInt(x1), lo_px, 1, n, colour);
        }
        k = end + 1;
        phase = 0;
        run = (run + 1) % pattern_.size();
    }
}

// The same pen as long as the colour, the width and the style stay: a
// line chart strokes every segment alike.
QPen& PainterCanvas::StrokePen(const QColor& colour) {
    if (strokePenValid_ && strokePen_.color() == colour && strokePen_.width() == drawWidth_) return strokePen_;
    QPen pen(colour);
    pen.setWidth(drawWidth_);
    if (drawWidth_ == 1) {
        pen.setCapStyle(Qt::SquareCap);
        if (!pattern_.empty()) {
            QList<qreal> dashes;
            for (int run : pattern_) dashes.push_back(run);
            pen.setDashPattern(dashes);
        }
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    strokePen_ = std::move(pen);
    strokePenValid_ = true;
    return strokePen_;
}

void PainterCanvas::Stroke(double x1, double y1, double x2, double y2, const QColor& colour) {
    if (drawStyle_ == 5) return;
    const bool axis = x1 == x2 || y1 == y2;
    if (drawWidth_ == 1 && axis) {
        if (!pattern_.empty()) return PatternedAxisStroke(x1, y1, x2, y2, colour);
        const int l = ClampToInt(std::min(x1, x2)), r = ClampToInt(std::max(x1, x2));
        const int t = ClampToInt(std::min(y1, y2)), b = ClampToInt(std::max(y1, y2));
        surface_->Fill(l, t, r - l + 1, b - t + 1, colour);
        return;
    }
    const bool smooth = antialiasing_ && !axis;
    // One device pixel is one unit at ratio 1: the cosmetic stroker draws
    // that line smooth at a fraction of the cost of the general one.
    const bool cosmetic = smooth && drawWidth_ == 1 && device_->devicePixelRatioF() == 1;
    // Solid one-pixel slanted strokes are the writer's where it draws them
    // as QPainter would: aliased, or smooth as the cosmetic stroker does.
    if (drawWidth_ == 1 && pattern_.empty() && (!smooth || cosmetic)) {
        const int a = ClampToInt(x1), b = ClampToInt(y1), c = ClampToInt(x2), d = ClampToInt(y2);
        if (smooth ? surface_->WriteSmoothLine(a, b, c, d, colour) : surface_->WriteLine(a, b, c, d, colour)) return;
    }
    QPainter& p = surface_->painter(smooth);
    QPen& pen = StrokePen(colour);
    if (pen.isCosmetic() != cosmetic) pen.setCosmetic(cosmetic);
    p.setPen(pen);
    // Through the pixels' centres.
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

Status PainterCanvas::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box) {
    if (!Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return Status(ErrorCode::LlamadaNoValida);
    QColor c = foreColour_;
    if (colour) XG_TRY(Resolve(*colour, c));
    Session s(*this);
    bool open = false;
    XG_TRY(Open(open));
    if (!open) return {};
    if (sink_ != nullptr) {
        const SinkStroke stroke{drawWidth_, drawStyle_, pattern_};
        if (box) sink_->Box(QPointF(x1, y1), QPointF(x2, y2), c, stroke);
        else sink_->Line(QPointF(x1, y1), QPointF(x2, y2), c, stroke);
        return {};
    }
    const double a = Snap(x1), b = Snap(y1), e = Snap(x2), f = Snap(y2);
    if (!box) {
        Stroke(a, b, e, f, c);
        return {};
    }
    const double l = std::min(a, e), r = std::max(a, e), t = std::min(b, f), d = std::max(b, f);
    if (drawWidth_ == 1) {
        Stroke(l, t, r, t, c);
        Stroke(l, d, r, d, c);
        Stroke(l, t, l, d, c);
        Stroke(r, t, r, d, c);
        return {};
    }
    if (drawStyle_ == 5) return {};
    QPen pen(c);
    pen.setWidth(drawWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    QPainter& p = surface_->painter();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(l + 0.5, t + 0.5), QPointF(r + 0.5, d + 0.5)));
    return {};
}

const QImage& PainterCanvas::DotImage(int width, qreal ratio, const QColor& colour) {
    if (dot_.colour == colour && dot_.width == width && dot_.ratio == ratio) return dot_.image;
    const int side = static_cast<int>(width * ratio);
    dot_.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    dot_.image.setDevicePixelRatio(ratio);
    dot_.image.fill(Qt::transparent);
    QPainter p(&dot_.image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, width, width));
    p.end();
    dot_ = {dot_.image, colour, width, ratio};
    return dot_.image;
}

Status PainterCanvas::PSet(Single x, Single y, Colour colour) {
    if (!Finite(x) || !Finite(y)) return Status(ErrorCode::LlamadaNoValida);
    QColor c;
    XG_TRY(Resolve(colour, c));
    Session s(*this);
    bool open = false;
    XG_TRY(Open(open));
    if (!open) return {};
    if (sink_ != nullptr) {
        sink_->Dot(QPointF(x, y), drawWidth_, c);
        return {};
    }
    // The disc's rows, each a run of the pixels whose centres lie within
    // w/2 of the box's centre: symmetric in both directions at any width.
    const int w = drawWidth_;
    const int left = ClampToInt(Snap(x)) - w / 2;
    const int top = ClampToInt(Snap(y)) - w / 2;
    if (antialiasing_ && w > 1) {
        // The same box, its disc smoothed at the edge. On an image at a
        // whole ratio every dot of a colour covers the same pixels alike,
        // so the disc is drawn once and blended in where each dot goes: a
        // line chart has a dot per column.
        const qreal ratio = device_->devicePixelRatioF();
        if (device_->devType() == QInternal::Image && ratio == std::floor(ratio)) {
            const QImage& dot = DotImage(w, ratio, c);
            if (surface_->BlendImage(left, top, dot)) return {};  // where the writer blends as QPainter
            surface_->painter().drawImage(QPointF(left, top), dot);
            return {};
        }
        QPainter& p = surface_->painter(true);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(left, top, w, w));
        return {};
    }
    const double r = w / 2.0;
    const int first = std::max(0, -1 - top);
    const int last = std::min(w - 1, static_cast<int>(std::ceil(LogicalHeight())) - top);
    for (int j = first; j <= last; ++j) {
        const double dy = j + 0.5 - r;
        // |i + 0.5 - r| <= sqrt(r^2 - dy^2), solved for the first i.
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        const int i0 = static_cast<int>(std::ceil(r - half - 0.5));
        const int n = w - 2 * i0;
        if (n > 0) surface_->Fill(left + i0, top + j, n, 1, c);
    }
    return {};
}

}  // namespace xelt::qt
