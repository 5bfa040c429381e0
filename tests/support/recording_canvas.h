// A canvas for tests: draws nothing, logs every call with its arguments and
// the pen state it ran under, answers with metrics the test sets, and can be
// told to fail at a given call.
//
// Contents: the logged call; the canvas (metrics, failure injection, the
// log); helpers that pick calls of one kind.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/canvas.h"

namespace xelt::test {

enum class Op {
    BackColor, ForeColor, Cls, ScaleWidth, ScaleHeight, TextWidth, TextHeight,
    CurrentX, CurrentY, Print, Line, PSet, DrawWidth, DrawStyle,
    FontSize, SetFontSize, SetFontName, SetFontBold, SetFontItalic,
    SetFontStrikethru, SetFontUnderline, Font,
};

std::string_view OpName(Op op);

// One call as it arrived. Fields an operation does not use keep their
// defaults. The pen fields record the state at the moment of the call, so a
// test can ask in which colour, width and style a line was drawn.
struct Call {
    Op op{};
    int index = 0;             // 1-based position among all calls
    bool failed = false;       // answered with the injected failure, did nothing

    std::string text{};        // TextWidth, TextHeight, Print, SetFontName
    Single x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Line; PSet and CurrentX/Y use x1/y1
    std::optional<Colour> colour{};         // BackColor, ForeColor, Line, PSet
    bool box = false;                       // Line
    std::int16_t value = 0;    // DrawWidth, DrawStyle; the Boolean setters (0/1)
    Single number = 0;         // SetFontSize's argument; a getter's answer

    // State when the call ran.
    Colour fore = 0;
    Colour back = 0;
    Single atX = 0, atY = 0;   // current position
    std::int16_t width = 1;
    std::int16_t style = kSolido;
    Single fontSize = 0;

    // One readable line, e.g. `#12 Line(10, 20, 30, 40, colour=0x0000ff, box) width=1 style=0`.
    std::string ToString() const;
};

// A printed text and where it landed.
struct Printed {
    std::string text;
    Single x = 0, y = 0;
    Colour colour = 0;   // the fore colour
    Single fontSize = 0;
    int index = 0;
};

// A drawn segment or box with its effective colour (the given one or the
// fore colour).
struct Drawn {
    Single x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = 0;
    bool box = false;
    std::int16_t width = 1;
    std::int16_t style = kSolido;
    int index = 0;
};

struct Dot {
    Single x = 0, y = 0;
    Colour colour = 0;
    std::int16_t width = 1;
    int index = 0;
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas();

    // ---- Metrics the test sets ----
    Single scaleWidth = 579;
    Single scaleHeight = 450;
    Single textHeight = 16;           // every text, any size
    // Default width rule: code points × charWidth × size / referenceSize.
    Single charWidth = 6;
    Single referenceSize = 8.25f;
    // A given text's width at referenceSize points; it scales with the size
    // like the default rule unless `scales` is false.
    void SetTextWidth(std::string text, Single width, bool scales = true);
    Single WidthOf(std::string_view text, Single size) const;

    // ---- Failure injection ----
    // The k-th call (1-based, counting every call since construction or the
    // last ClearLog) returns `status` and does nothing. 0 disables.
    void failAtCall(int k, Status status);
    // The n-th call (1-based) of the given operation fails likewise.
    void failAtOp(Op op, int n, Status status);

    // ---- The log ----
    const std::vector<Call>& calls() const { return calls_; }
    int callCount() const { return static_cast<int>(calls_.size()); }
    // Forgets the log and restarts the call count; state and metrics stay.
    void ClearLog();
    // Every call, one per line, for failure messages.
    std::string Dump() const;

    // Calls that ran (not failed), optionally of one kind only.
    std::vector<Call> Of(Op op) const;
    std::vector<Printed> Prints() const;
    std::vector<Drawn> Lines() const;
    std::vector<Dot> Dots() const;
    // Texts printed, in order.
    std::vector<std::string> Texts() const;
    // The first failed call, if any.
    std::optional<Call> FailedCall() const;

    // Current state, as the next call would see it.
    Colour fore() const { return fore_; }
    Colour back() const { return back_; }
    Single currentX() const { return x_; }
    Single currentY() const { return y_; }
    std::int16_t drawWidth() const { return width_; }
    std::int16_t drawStyle() const { return style_; }
    const FontRef& font() const { return font_; }

    // ---- Canvas ----
    Status BackColor(Colour c) override;
    Status ForeColor(Colour c) override;
    Status Cls() override;
    Status ScaleWidth(Single& out) override;
    Status ScaleHeight(Single& out) override;
    Status TextWidth(std::string_view text, Single& out) override;
    Status TextHeight(std::string_view text, Single& out) override;
    Status CurrentX(Single x) override;
    Status CurrentY(Single y) override;
    Status Print(std::string_view text) override;
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                bool box = false) override;
    Status PSet(Single x, Single y, Colour colour) override;
    Status DrawWidth(std::int16_t width) override;
    Status DrawStyle(std::int16_t style) override;
    Status FontSize(Single& out) override;
    Status SetFontSize(Single points) override;
    Status SetFontName(std::string_view name) override;
    Status SetFontBold(bool on) override;
    Status SetFontItalic(bool on) override;
    Status SetFontStrikethru(bool on) override;
    Status SetFontUnderline(bool on) override;
    Status Font(FontRef& out) override;

private:
    // Logs the call; returns the injected failure if this call is the one.
    Status Begin(Call call);
    Call& last() { return calls_.back(); }

    std::vector<Call> calls_;
    std::map<Op, int> opCounts_;
    int failAt_ = 0;
    Status failStatus_;
    std::optional<Op> failOp_;
    int failOpAt_ = 0;
    Status failOpStatus_;

    struct WidthRule {
        Single width;
        bool scales;
    };
    std::map<std::string, WidthRule, std::less<>> widths_;

    Colour back_ = kSysVentana;
    Colour fore_ = kSysTextoVentana;
    Single x_ = 0, y_ = 0;
    std::int16_t width_ = 1;
    std::int16_t style_ = kSolido;
    FontRef font_;
};

}  // namespace xelt::test
