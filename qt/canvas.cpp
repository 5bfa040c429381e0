// PainterCanvas. Sections: the painter and its device; colours and the
// inner size; text and fonts; lines and dots.
#include "qt/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRect>
#include <QStringView>

#include "qt/pixel_line.h"
#include "qt/system_colours.h"

namespace xelt::qt {
namespace {

constexpr double kTamanoMaximo = PainterCanvas::kTamanoFuenteMaximo;
// Far beyond any device: snapped positions are clamped to it before they
// become ints (the clipped part of a fill is invisible anyway).
constexpr double kLejos = 1 << 22;

Status NoDevice() { return Status(ErrorCode::ObjetoNoEstablecido); }

bool Finite(Single v) { return std::isfinite(v); }

// The pixel a coordinate falls in: halves go up, so that x and x + 1 never
// land on the same pixel.
double Snap(Single v) { return std::floor(static_cast<double>(v) + 0.5); }

int ClampToInt(double v) { return static_cast<int>(std::clamp(v, -kLejos, kLejos)); }

FontObject FromQFont(const QFont& f) {
    FontObject o;
    o.Name = f.family().toStdString();
    o.Size = static_cast<Single>(f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / PainterCanvas::kDpiFijo);
    o.Bold = f.bold();
    o.Italic = f.italic();
    o.Strikethrough = f.strikeOut();
    o.Underline = f.underline();
    o.Weight = static_cast<std::int16_t>(f.weight());
    return o;
}

// Splits at '\n' (a '\r' before it belongs to the break) and calls f on
// each line; returns the number of lines.
template <class F>
int ForEachLine(QStringView text, F&& f) {
    int lines = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(u'\n', start);
        QStringView line = text.mid(start, nl < 0 ? -1 : nl - start);
        if (line.endsWith(u'\r')) line.chop(1);
        f(line, lines++);
        if (nl < 0) return lines;
        start = nl + 1;
    }
}

}  // namespace

// ---- The painter and its device ----

PainterCanvas::PainterCanvas()
    : palette_(QGuiApplication::palette()), font_(std::make_shared<FontObject>(FromQFont(QGuiApplication::font()))) {
    (void)ResolveColour(back_, palette_, backColour_);
    (void)ResolveColour(fore_, palette_, foreColour_);
}

PainterCanvas::~PainterCanvas() {
    ForgetPixels();
    if (painter_.isActive()) painter_.end();
}

void PainterCanvas::setDevice(QPaintDevice* device) {
    ForgetPixels();
    if (painter_.isActive()) painter_.end();
    device_ = device;
    ForgetFonts();  // the device's resolution may differ
}

void PainterCanvas::ForgetFonts() {
    for (Fuente& f : fonts_) {
        f.id = 0;
        f.widths = {};
        f.labels = {};
    }
    current_ = nullptr;
}

void PainterCanvas::setPalette(const QPalette& palette) {
    palette_ = palette;
    (void)ResolveColour(back_, palette_, backColour_);
    (void)ResolveColour(fore_, palette_, foreColour_);
}

void PainterCanvas::setFixedDpi(double dpi) {
    fixedDpi_ = dpi;
    ForgetFonts();
}

void PainterCanvas::setKeepWidths(bool keep) {
    keepWidths_ = keep;
    if (!keep)
        for (Fuente& f : fonts_) {
            f.widths = {};
            f.labels = {};
        }
}

void PainterCanvas::Leave() {
    if (--depth_ == 0) Close();
}

void PainterCanvas::ForgetPixels() {
    Flush();
    pixels_.bits = nullptr;
}

void PainterCanvas::Close() {
    ForgetPixels();
    if (painter_.isActive()) painter_.end();
    if (std::exchange(drawn_, false) && onDrawn_) onDrawn_();
}

Status PainterCanvas::Painter(QPainter*& out) {
    if (device_ == nullptr) return NoDevice();
    out = nullptr;
    if (device_->width() <= 0 || device_->height() <= 0) return {};
    if (!painter_.isActive()) {
        if (!painter_.begin(device_))
            return Status(ErrorCode::ErrorDelHost, "No se puede dibujar en el dispositivo del lienzo");
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setBackgroundMode(Qt::TransparentMode);
        painterGeneration_ = 0;
        ForgetPixels();
        if (device_->devType() == QInternal::Image && painter_.paintEngine() != nullptr &&
            painter_.paintEngine()->type() == QPaintEngine::Raster) {
            auto* image = static_cast<QImage*>(device_);
            const QImage::Format f = image->format();
            const double dpr = image->devicePixelRatio();
            if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                 f == QImage::Format_ARGB32_Premultiplied) &&
                dpr >= 1 && dpr <= 8 && dpr == std::floor(dpr)) {
                // The painter has detached the image as it began: this is
                // the buffer it draws into.
                pixels_.bits = image->bits();
                pixels_.stride = image->bytesPerLine() / 4;
                pixels_.width = image->width();
                pixels_.height = image->height();
                pixels_.scale = static_cast<int>(dpr);
            }
        }
    }
    drawn_ = true;
    out = &painter_;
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
    return device_->width() > 0 ? device_->width() / device_->devicePixelRatioF() : 0;
}
double PainterCanvas::LogicalHeight() const {
    return device_->height() > 0 ? device_->height() / device_->devicePixelRatioF() : 0;
}

Status PainterCanvas::Cls() {
    Session s(*this);
    QPainter* p = nullptr;
    XG_TRY(Painter(p));
    if (p == nullptr) {
    } else if (pixels_.bits != nullptr) {
        Fill(*p, 0, 0, static_cast<int>(std::ceil(LogicalWidth())), static_cast<int>(std::ceil(LogicalHeight())),
             backColour_);
    } else {
        Flush();
        p->fillRect(QRectF(0, 0, LogicalWidth(), LogicalHeight()), backColour_);
    }
    currentX_ = 0;
    currentY_ = 0;
    return {};
}

Status PainterCanvas::ScaleWidth(Single& out) {
    if (device_ == nullptr) return NoDevice();
    out = static_cast<Single>(LogicalWidth());
    return {};
}

Status PainterCanvas::ScaleHeight(Single& out) {
    if (device_ == nullptr) return NoDevice();
    out = static_cast<Single>(LogicalHeight());
    return {};
}

// ---- Text and fonts ----

double PainterCanvas::FontScale() const {
    if (fixedDpi_ <= 0 || device_ == nullptr || device_->logicalDpiY() <= 0) return 1;
    return fixedDpi_ / device_->logicalDpiY();
}

Status PainterCanvas::RefreshFont() {
    const double scale = FontScale();
    const FontObject& a = *font_;
    if (current_ != nullptr && current_->scale == scale && current_->attributes == a) return {};
    Fuente* victim = &fonts_[0];
    for (Fuente& e : fonts_) {
        if (e.id != 0 && e.scale == scale && e.attributes == a) {
            e.used = ++fontUse_;
            current_ = &e;
            return {};
        }
        if (e.id == 0 || (victim->id != 0 && e.used < victim->used)) victim = &e;
    }
    if (!(a.Size > 0 && a.Size <= kTamanoMaximo)) return Status(ErrorCode::ValorDePropiedadNoValido);
    QFont f(QString::fromStdString(a.Name));
    f.setPointSizeF(a.Size * scale);
    f.setWeight(a.Bold ? QFont::Bold : QFont::Normal);
    f.setItalic(a.Italic);
    f.setStrikeOut(a.Strikethrough);
    f.setUnderline(a.Underline);
    f.setStyleStrategy(QFont::NoAntialias);
    Fuente& e = *victim;
    e.attributes = a;
    e.scale = scale;
    e.metrics = device_ != nullptr ? QFontMetricsF(f, device_) : QFontMetricsF(f);
    e.lineSpacing = e.metrics.lineSpacing();
    e.ascent = e.metrics.ascent();
    e.shaper = TextShaper::For(f, device_);
    e.font = std::move(f);
    e.widths.clear();
    e.labels.clear();
    e.id = ++fontGeneration_;
    e.used = ++fontUse_;
    current_ = &e;
    return {};
}

const QFont& PainterCanvas::currentFont() {
    if (!RefreshFont().ok() && current_ == nullptr) {
        static const QFont none;
        return none;
    }
    return current_->font;
}

const QString& PainterCanvas::Text(std::string_view text) {
    // UTF-16 never needs more units than UTF-8 has bytes; once the buffer
    // is large enough no conversion allocates.
    text_.resize(static_cast<qsizetype>(text.size()));
    const QChar* end = utf8_.appendToBuffer(text_.data(), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    text_.resize(end - text_.constData());
    return text_;
}

Status PainterCanvas::TextWidth(std::string_view text, Single& out) {
    XG_TRY(RefreshFont());
    double widest = 0;
    if (text.find('\n') == std::string_view::npos) {
        auto& widths = current_->widths;
        if (const auto known = widths.find(text); known != widths.end()) {
            out = static_cast<Single>(known->second);
            return {};
        }
        const QString& t = Text(text);
        widest = ShapeLine(text, t) ? shaped_.width : current_->metrics.horizontalAdvance(t);
        if (keepWidths_) {
            if (widths.size() >= kAnchosGuardados) widths.clear();
            widths.emplace(text, widest);
        }
    } else {
        const QString& t = Text(text);
        ForEachLine(t, [&](QStringView line, int) {
            widest = std::max(widest, current_->metrics.horizontalAdvance(line.toString()));
        });
    }
    out = static_cast<Single>(widest);
    return {};
}

Status PainterCanvas::TextHeight(std::string_view text, Single& out) {
    XG_TRY(RefreshFont());
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    out = static_cast<Single>(static_cast<double>(lines) * current_->lineSpacing);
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
    QPainter* p = nullptr;
    XG_TRY(Painter(p));
    if (p == nullptr || text.empty()) return {};
    if (painterGeneration_ != current_->id) {
        p->setFont(current_->font);
        painterGeneration_ = current_->id;
    }
    Flush();
    // A pen made from a colour is a new object every time; this one is made
    // when the fore colour changes.
    const QColor& ink = foreColour_.isValid() ? foreColour_ : QColor(Qt::black);
    if (textPen_.color() != ink) textPen_ = QPen(ink);
    if (p->pen() != textPen_) p->setPen(textPen_);
    const double x = Snap(currentX_);
    const double top = Snap(currentY_) + current_->ascent;
    const double step = current_->lineSpacing;
    const QString& t = Text(text);
    if (text.find('\n') == std::string_view::npos) {
        PrintLine(*p, text, t, QPointF(x, top));
        return {};
    }
    ForEachLine(t, [&](QStringView line, int i) { p->drawText(QPointF(x, top + i * step), line.toString()); });
    return {};
}

bool PainterCanvas::ShapeLine(std::string_view text, const QString& t) {
    if (shapedFont_ == current_->id && shapedText_ == text) return true;
    shapedFont_ = 0;
    if (!current_->shaper->Shape(t, shaped_)) return false;
    shapedFont_ = current_->id;
    shapedText_ = text;
    return true;
}

void PainterCanvas::PrintLine(QPainter& p, std::string_view text, const QString& t, QPointF at) {
    // Glyphs only on an image, where they are pixels (a PDF or SVG keeps its
    // text), and without lines through or under them, which drawText adds.
    const QFont& f = current_->font;
    if (pixels_.bits == nullptr || f.underline() || f.strikeOut() || f.overline()) return p.drawText(at, t);
    auto& labels = current_->labels;
    if (keepWidths_) {
        if (const auto known = labels.find(text); known != labels.end()) {
            if (!known->second) return p.drawText(at, t);
            return p.drawGlyphRun(at, *known->second);
        }
    }
    std::optional<QGlyphRun> run;
    if (ShapeLine(text, t)) {
        run.emplace();
        run->setRawFont(current_->shaper->rawFont());
        run->setGlyphIndexes(shaped_.glyphs);
        run->setPositions(shaped_.positions);
        p.drawGlyphRun(at, *run);
    } else {
        p.drawText(at, t);
    }
    if (keepWidths_) {
        if (labels.size() >= kAnchosGuardados) labels.clear();
        labels.emplace(text, std::move(run));
    }
}

Status PainterCanvas::FontSize(Single& out) {
    out = font_->Size;
    return {};
}

Status PainterCanvas::SetFontSize(Single points) {
    if (!(points > 0 && points <= kTamanoMaximo)) return Status(ErrorCode::ValorDePropiedadNoValido);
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
void PainterCanvas::PatternedAxisStroke(QPainter& p, double x1, double y1, double x2, double y2,
                                        const QColor& colour) {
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
                Fill(p, lo_px, ClampToInt(y1), n, 1, colour);
            else
                Fill(p, ClampToInt(x1), lo_px, 1, n, colour);
        }
        k = end + 1;
        phase = 0;
        run = (run + 1) % pattern_.size();
    }
}

void PainterCanvas::Flush() {
    Pixeles& px = pixels_;
    if (px.run.empty()) return;
    auto* row = reinterpret_cast<quint32*>(px.bits) + px.runTop * px.stride + px.runX;
    const std::size_t width = px.run.size();
    if (width <= 4) {
        // Bars a pixel or two wide, as with many columns: a copy call per
        // row would cost more than its pixels.
        const quint32* from = px.run.data();
        for (long long y = px.runTop; y < px.runBottom; ++y, row += px.stride)
            for (std::size_t i = 0; i < width; ++i) row[i] = from[i];
    } else {
        for (long long y = px.runTop; y < px.runBottom; ++y, row += px.stride)
            std::copy(px.run.begin(), px.run.end(), row);
    }
    px.run.clear();
}

void PainterCanvas::Fill(QPainter& p, int l, int t, int w, int h, const QColor& colour) {
    if (pixels_.bits == nullptr || colour.alpha() != 255) {
        Flush();
        p.fillRect(QRect(l, t, w, h), colour);
        return;
    }
    // In device pixels, clipped to the image: what the raster engine fills
    // for this rectangle at a whole pixel ratio.
    const long long k = pixels_.scale;
    const long long x0 = std::max<long long>(0, l * k), y0 = std::max<long long>(0, t * k);
    const long long x1 = std::min<long long>(pixels_.width, (static_cast<long long>(l) + w) * k);
    const long long y1 = std::min<long long>(pixels_.height, (static_cast<long long>(t) + h) * k);
    if (x0 >= x1 || y0 >= y1) return;
    const quint32 value = colour.rgba();
    Pixeles& px = pixels_;
    if (w == 1 && h > 1) {
        const bool extends = !px.run.empty() && px.runTop == y0 && px.runBottom == y1 &&
                             px.runX + static_cast<long long>(px.run.size()) == x0;
        if (!extends) {
            Flush();
            px.runX = x0;
            px.runTop = y0;
            px.runBottom = y1;
        }
        px.run.insert(px.run.end(), static_cast<std::size_t>(x1 - x0), value);
        return;
    }
    Flush();
    auto* row = reinterpret_cast<quint32*>(px.bits) + y0 * px.stride;
    for (long long y = y0; y < y1; ++y, row += px.stride) std::fill(row + x0, row + x1, value);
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

void PainterCanvas::Stroke(QPainter& p, double x1, double y1, double x2, double y2, const QColor& colour) {
    if (drawStyle_ == 5) return;
    const bool axis = x1 == x2 || y1 == y2;
    if (drawWidth_ == 1 && axis) {
        if (!pattern_.empty()) return PatternedAxisStroke(p, x1, y1, x2, y2, colour);
        const int l = ClampToInt(std::min(x1, x2)), r = ClampToInt(std::max(x1, x2));
        const int t = ClampToInt(std::min(y1, y2)), b = ClampToInt(std::max(y1, y2));
        Fill(p, l, t, r - l + 1, b - t + 1, colour);
        return;
    }
    Flush();
    // Written here when it can be, as QPainter would draw it.
    if (drawWidth_ == 1 && pattern_.empty() && pixels_.bits != nullptr && pixels_.scale == 1 &&
        colour.alpha() == 255 &&
        WritePixelLine(reinterpret_cast<quint32*>(pixels_.bits), pixels_.stride, pixels_.width, pixels_.height,
                       ClampToInt(x1), ClampToInt(y1), ClampToInt(x2), ClampToInt(y2), colour.rgba()))
        return;
    p.setPen(StrokePen(colour));
    // Through the pixels' centres.
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

Status PainterCanvas::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box) {
    if (!Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return Status(ErrorCode::LlamadaNoValida);
    QColor c = foreColour_;
    if (colour) XG_TRY(Resolve(*colour, c));
    Session s(*this);
    QPainter* p = nullptr;
    XG_TRY(Painter(p));
    if (p == nullptr) return {};
    const double a = Snap(x1), b = Snap(y1), e = Snap(x2), f = Snap(y2);
    if (!box) {
        Stroke(*p, a, b, e, f, c);
        return {};
    }
    const double l = std::min(a, e), r = std::max(a, e), t = std::min(b, f), d = std::max(b, f);
    if (drawWidth_ == 1) {
        Stroke(*p, l, t, r, t, c);
        Stroke(*p, l, d, r, d, c);
        Stroke(*p, l, t, l, d, c);
        Stroke(*p, r, t, r, d, c);
        return {};
    }
    if (drawStyle_ == 5) return {};
    Flush();
    QPen pen(c);
    pen.setWidth(drawWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(QPointF(l + 0.5, t + 0.5), QPointF(r + 0.5, d + 0.5)));
    return {};
}

Status PainterCanvas::PSet(Single x, Single y, Colour colour) {
    if (!Finite(x) || !Finite(y)) return Status(ErrorCode::LlamadaNoValida);
    QColor c;
    XG_TRY(Resolve(colour, c));
    Session s(*this);
    QPainter* p = nullptr;
    XG_TRY(Painter(p));
    if (p == nullptr) return {};
    // The disc's rows, each a run of the pixels whose centres lie within
    // w/2 of the box's centre: symmetric in both directions at any width.
    const int w = drawWidth_;
    const int left = ClampToInt(Snap(x)) - w / 2;
    const int top = ClampToInt(Snap(y)) - w / 2;
    const double r = w / 2.0;
    const int first = std::max(0, -1 - top);
    const int last = std::min(w - 1, static_cast<int>(std::ceil(LogicalHeight())) - top);
    for (int j = first; j <= last; ++j) {
        const double dy = j + 0.5 - r;
        // |i + 0.5 - r| <= sqrt(r^2 - dy^2), solved for the first i.
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        const int i0 = static_cast<int>(std::ceil(r - half - 0.5));
        const int n = w - 2 * i0;
        if (n > 0) Fill(*p, left + i0, top + j, n, 1, c);
    }
    return {};
}

}  // namespace xelt::qt
