// PainterCanvas: the control's canvas drawn with QPainter on any paint
// device (the widget's image, a PNG image, an SVG generator, a PDF writer).
//
// Units are the device's logical pixels (its size divided by its pixel
// ratio), origin at the top left. Coordinates are snapped to whole pixels,
// halves upwards, so that strokes are one-pixel exact at every pixel ratio;
// everything is drawn aliased, text included.
//
// Point sizes are measured against a fixed 96 dpi, whatever the device's
// own resolution, so a font covers the same units on every device.
//
// The painter: open a Session around a whole control call so that the
// painter is begun once and ended once; an operation called outside any
// session opens and closes the painter for itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStringDecoder>

#include "host/canvas.h"
#include "host/font.h"
#include "host/status.h"
#include "host/types.h"
#include "qt/text_shaper.h"

class QPaintDevice;

namespace xelt::qt {

class PainterCanvas final : public Canvas {
public:
    static constexpr double kDpiFijo = 96;
    // The largest font size, in points, as the runtime limits FontSize.
    static constexpr double kTamanoFuenteMaximo = 2160;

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
    void setDevice(QPaintDevice* device);
    QPaintDevice* device() const { return device_; }

    // The palette that system colours resolve against. The current back and
    // fore colours follow it.
    void setPalette(const QPalette& palette);

    // The current back colour as drawn.
    const QColor& backColour() const { return backColour_; }

    // Dots per inch that point sizes are measured against; 0 uses each
    // device's own resolution.
    void setFixedDpi(double dpi);

    // Whether what the canvas learns of one-line texts is kept per font for
    // later drawings (on by default): their widths and, on an image, the
    // glyphs of the texts printed. At most 65,536 texts per font, about
    // 200 bytes each. A canvas that draws once, as the command line's,
    // saves the memory: a drawing measures and prints each text once.
    void setKeepWidths(bool keep);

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
    // Both end points are drawn, but for one case of QPainter's own: a
    // one-pixel line of exactly 45 degrees rising to the right comes out one
    // pixel lower (where the canvas writes the pixels itself it does the
    // same, so that the picture does not depend on the path taken). The
    // line style applies at width 1 only; wider lines are solid.
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                bool box = false) override;
    // A filled dot covering `width` pixels across: width 1 is the pixel at
    // (x, y); width w spans x - w/2 .. x - w/2 + w - 1 (w/2 rounded down).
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
    struct HashTexto {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Kept per font, at most this many; then forgotten all at once.
    static constexpr std::size_t kAnchosGuardados = std::size_t{1} << 16;

    // One font as the attributes and the device's resolution make it. A
    // few are kept, since the names of a drawing switch between two sizes
    // for every name that has to shrink.
    struct Fuente {
        FontObject attributes;
        double scale = 0;
        QFont font;
        QFontMetricsF metrics{QFont()};
        double lineSpacing = 0;
        double ascent = 0;
        // Widths of one-line texts already measured in this font: a redraw
        // measures the same names, the title and the labels again.
        std::unordered_map<std::string, double, HashTexto, std::equal_to<>> widths;
        // One-line texts printed in this font on a raster image, as glyphs
        // from the baseline origin; none for a text the shaper does not
        // take, which drawText prints.
        std::unordered_map<std::string, std::optional<QGlyphRun>, HashTexto, std::equal_to<>> labels;
        std::shared_ptr<TextShaper> shaper;
        std::uint64_t id = 0;  // 0: empty; else unique among every font built
        std::uint64_t used = 0;
    };
    static constexpr std::size_t kFuentes = 4;

    // The image's own pixels, for fills that the canvas writes itself:
    // opaque axis-aligned rectangles on an RGB32 or ARGB32 image at a whole
    // pixel ratio. QPainter spends thousands of instructions on every fill,
    // however small (a bar's blend is one fill per pixel column); written
    // here they cost only their pixels, with the very same result. The
    // pointer is the one the painter draws into, taken when it begins.
    //
    // Vertical strokes side by side (the blend of a bar) wait in a run and
    // are written row by row when anything else is drawn or the painter
    // ends, instead of one column at a time across every row.
    struct Pixeles {
        uchar* bits = nullptr;
        qsizetype stride = 0;  // in pixels
        int width = 0, height = 0, scale = 1;
        long long runX = 0, runTop = 0, runBottom = 0;  // device pixels; rows [top, bottom)
        std::vector<quint32> run;                        // one colour per device column
    };

    void Leave();
    void Close();
    // The open painter, or nullptr with success for an empty device.
    Status Painter(QPainter*& out);
    Status RefreshFont();
    void ForgetFonts();
    double FontScale() const;
    Status Resolve(Colour c, QColor& out) const;
    const QString& Text(std::string_view text);
    // One stroke between snapped pixel positions.
    void Stroke(QPainter& p, double x1, double y1, double x2, double y2, const QColor& colour);
    void PatternedAxisStroke(QPainter& p, double x1, double y1, double x2, double y2, const QColor& colour);
    // Fills the rectangle of w x h pixels at (l, t), in logical pixels.
    void Fill(QPainter& p, int l, int t, int w, int h, const QColor& colour);
    // Writes the waiting run of strokes; before anything else is drawn.
    void Flush();
    void ForgetPixels();
    // Shapes one line in the current font into shaped_, unless it is the
    // line shaped last (a name is measured, then printed); false when the
    // shaper does not take it.
    bool ShapeLine(std::string_view text, const QString& t);
    // Draws one line of text with its baseline origin at `at`.
    void PrintLine(QPainter& p, std::string_view text, const QString& t, QPointF at);
    QPen& StrokePen(const QColor& colour);
    double LogicalWidth() const;
    double LogicalHeight() const;

    QPaintDevice* device_ = nullptr;
    QPainter painter_;
    int depth_ = 0;
    bool drawn_ = false;
    std::function<void()> onDrawn_;

    QPalette palette_;
    double fixedDpi_ = kDpiFijo;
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

    Pixeles pixels_;

    FontRef font_;
    std::array<Fuente, kFuentes> fonts_;
    Fuente* current_ = nullptr;            // the current font's entry, once resolved
    std::uint64_t fontGeneration_ = 0;     // the last id given to a built font
    std::uint64_t fontUse_ = 0;
    bool keepWidths_ = true;
    std::uint64_t painterGeneration_ = 0;  // the id of the font the painter has
    QString text_;  // reused for every conversion
    LineaMoldeada shaped_;            // the line shaped last
    std::uint64_t shapedFont_ = 0;    // its font's id; 0: none
    std::string shapedText_;
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

}  // namespace xelt::qt
