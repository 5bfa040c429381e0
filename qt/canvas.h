// PainterCanvas: the control's one canvas, for every output. It holds the
// canvas's rules (validation, colours, fonts and metrics, snapping, dash
// phase, dots) and draws with QPainter on any paint device (the widget's
// image, a PNG image, a PDF writer), or hands the decided operations to a
// CanvasSink that records them (the SVG). The text side and the pixel
// writer behind it are in qt/detail/.
//
// Units are the device's logical pixels (its size divided by its pixel
// ratio), origin at the top left. Coordinates are snapped to whole pixels,
// halves upwards, so that strokes are one-pixel exact at every pixel ratio;
// axis-aligned strokes, fills and one-pixel dots are always whole pixels.
// Antialiasing (on by default, setAntialiasing) smooths the text (grey
// levels, the font's hinting), slanted strokes and the wider dots; off, the
// classic look, everything is aliased.
//
// Point sizes are measured against a fixed 96 dpi, whatever the device's
// own resolution, so a font covers the same units on every device.
//
// The painter: open a Session around a whole control call so that the
// painter is begun once and ended once; an operation called outside any
// session opens and closes the painter for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPen>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include "../host/canvas.h"
#include "../host/font.h"
#include "../host/status.h"
#include "../host/types.h"
#include "conversions.h"
#include "export.h"

class QPaintDevice;

namespace xelt::qt {

class CanvasSink;

namespace detail {
class CanvasText;
class Surface;
}  // namespace detail

class XELT_QT_API PainterCanvas final : public Canvas {
public:
    static constexpr double kFixedDpi = qt::kFixedDpi;
    // The largest font size, in points, as the runtime limits FontSize.
    static constexpr double kMaxFontPoints = 2160;

    // No device yet; system colours from the application's palette; the
    // live font object starts as the application's font.
    PainterCanvas();
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // The device to draw on; nullptr for none. Without a device every
    // operation but the font ones fails with the object-not-set error; an
    // empty device (no pixels) accepts every operation and draws nothing.
    // May be called inside a session: the painter moves to the new device.
    // The fonts and the widths and glyphs kept (setKeepWidths) stay for a
    // device of the same resolution and pixel ratio as the last one, and
    // are made anew for any other.
    void setDevice(QPaintDevice* device);
    QPaintDevice* device() const { return device_; }

    // The size in logical pixels the control sees (ScaleWidth, ScaleHeight),
    // instead of the device's size over its pixel ratio; an empty size goes
    // back to that. At a fractional ratio the device's pixels round up, and
    // this keeps the layout of the size asked for.
    void setLogicalSize(const QSizeF& size) { logicalSize_ = size; }
    // Records every drawing operation into `sink` instead of painting, on a
    // canvas of `size` logical pixels; texts are measured against a raster
    // image at the fixed dpi, as a PNG of that size measures them. Takes
    // the place of the device; nullptr goes back to it. The sink must
    // outlive its use.
    void setSink(CanvasSink* sink, QSizeF size);

    // The palette that system colours resolve against. The current back and
    // fore colours follow it.
    void setPalette(const QPalette& palette);

    // The current back colour as drawn.
    const QColor& backColour() const { return backColour_; }

    // Dots per inch that point sizes are measured against; 0 uses each
    // device's own resolution.
    void setFixedDpi(double dpi);

    // Whether the widths and glyphs of one-line texts are kept for later
    // drawings (on by default; at most 65,536 texts per font, about 200
    // bytes each, and as many of the last drawing's lookups in their order,
    // about 100 bytes each). A canvas that draws once saves the memory.
    void setKeepWidths(bool keep);

    // Whether text, slanted strokes and dots wider than a pixel are drawn
    // antialiased (on by default). Takes effect at the next operation.
    void setAntialiasing(bool on);
    bool antialiasing() const { return antialiasing_; }

    // Every operation through QPainter as it is, without the canvas's own
    // pixel writes and glyph runs (off by default): the reference that
    // checks of those fast paths compare against, on the same image format.
    void setPainterOnly(bool on);

    // Called once something has been drawn: when the outermost session
    // ends, or after an operation that ran outside any session.
    void setOnDrawn(std::function<void()> onDrawn) { onDrawn_ = std::move(onDrawn); }

    // Keeps one painter open for its lifetime. Sessions nest.
    class Session {
    public:
        explicit Session(PainterCanvas& canvas) : canvas_(canvas) { ++canvas_.depth_; }
        ~Session() { canvas_.Leave(); }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        PainterCanvas& canvas_;
    };

    // The QFont the current font object stands for on the current device.
    const QFont& currentFont();

    // ---- Canvas ----
    Status BackColor(Colour c) override;
    Status ForeColor(Colour c) override;
    Status Cls() override;
    Status ScaleWidth(Single& out) override;
    Status ScaleHeight(Single& out) override;
    // Width of the widest line; height of one line (the font's line
    // spacing) times the number of lines. An empty text is one line.
    Status TextWidth(std::string_view text, Single& out) override;
    Status TextHeight(std::string_view text, Single& out) override;
    Status CurrentX(Single x) override;
    Status CurrentY(Single y) override;
    // Lines after the first go one line spacing lower. The current position
    // does not move.
    Status Print(std::string_view text) override;
    // The pixels of QPainter's aliased stroke between the snapped points,
    // both end points included; a slanted one is QPainter's antialiased
    // stroke through the same pixel centres when antialiasing is on. The
    // line style applies at width 1 only; wider lines are solid.
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                bool box = false) override;
    // A filled dot covering `width` pixels across: width 1 is the pixel at
    // (x, y); width w spans x - w/2 .. x - w/2 + w - 1 (w/2 rounded down),
    // a disc in that box, its edge smoothed when antialiasing is on.
    Status PSet(Single x, Single y, Colour colour) override;
    // 1 or more; 0 and below are the invalid-property-value error.
    Status DrawWidth(std::int16_t width) override;
    // 0 solid, 1 dash, 2 dot (one pixel on, one off), 3 dash-dot,
    // 4 dash-dot-dot, 5 invisible, 6 solid; others are the
    // invalid-property-value error.
    Status DrawStyle(std::int16_t style) override;
    Status FontSize(Single& out) override;
    // Above 0 and up to 2160 points; others are the invalid-property-value
    // error and change nothing.
    Status SetFontSize(Single points) override;
    Status SetFontName(std::string_view name) override;
    Status SetFontBold(bool on) override;
    Status SetFontItalic(bool on) override;
    Status SetFontStrikethru(bool on) override;
    Status SetFontUnderline(bool on) override;
    Status Font(FontRef& out) override;

private:
    void Leave();
    void Close();
    // Begins the painter if needed; `open` false with success for an
    // empty device.
    Status Open(bool& open);
    Status RefreshFont();
    // The fixed resolution over the measuring device's, asked of the device
    // once per device: setDevice, setSink and setFixedDpi forget it.
    double FontScale();
    Status Resolve(Colour c, QColor& out) const;
    // One stroke between snapped pixel positions.
    void Stroke(double x1, double y1, double x2, double y2, const QColor& colour);
    void PatternedAxisStroke(double x1, double y1, double x2, double y2, const QColor& colour);
    QPen& StrokePen(const QColor& colour);
    // A smooth dot of this width and colour at this pixel ratio, drawn once.
    const QImage& DotImage(int width, qreal ratio, const QColor& colour);
    double LogicalWidth() const;
    double LogicalHeight() const;
    bool HasTarget() const { return device_ != nullptr || sink_ != nullptr; }
    // What texts are measured against: the device, or for a sink the image.
    const QPaintDevice* MeasuringDevice() const;
    void RecordText(std::string_view text);

    QPaintDevice* device_ = nullptr;
    CanvasSink* sink_ = nullptr;
    QSizeF sinkSize_;
    QImage measure_;
    QString recorded_;                    // a recorded text, reused
    std::vector<QStringView> lines_;      // its lines
    std::unique_ptr<detail::Surface> surface_;
    std::unique_ptr<detail::CanvasText> text_;
    int depth_ = 0;
    bool drawn_ = false;
    std::function<void()> onDrawn_;

    QPalette palette_;
    QSizeF logicalSize_;
    double fixedDpi_ = kFixedDpi;
    double fontScale_ = 0;  // 0: not asked yet
    // What the kept fonts were made for; none after they were forgotten.
    struct Resolution {
        int logicalX = 0, logicalY = 0, physicalX = 0, physicalY = 0;
        qreal ratio = 0;
        bool operator==(const Resolution&) const = default;
    };
    static Resolution ResolutionOf(const QPaintDevice& device);
    // Forgets the fonts and all that was measured in them.
    void Remeasure();
    std::optional<Resolution> keptFor_;
    bool antialiasing_ = true;
    Colour back_ = kSysVentana;
    Colour fore_ = kSysTextoVentana;
    QColor backColour_;
    QColor foreColour_;
    Single currentX_ = 0;
    Single currentY_ = 0;
    std::int16_t drawWidth_ = 1;
    std::int16_t drawStyle_ = kSolido;
    std::vector<int> pattern_;  // on/off run lengths in pixels; empty = solid
    QPen strokePen_;             // the last pen built for QPainter's strokes
    QPen textPen_;               // the fore colour's, for text
    bool strokePenValid_ = false;
    FontRef font_;
    struct Dot {
        QImage image;
        QColor colour;
        int width = 0;
        qreal ratio = 0;
    } dot_;
};

}  // namespace xelt::qt
