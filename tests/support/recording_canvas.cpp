/*
 * Stands in for a real drawing surface: it logs each drawing call with the state it was made in,
 * and answers measurements from fixed rules instead of real fonts. Each operation first goes
 * through Begin, which takes a picture of the current state, decides whether the call fails and
 * appends it to the log; only when it succeeds does the operation change the state or fill in its
 * result. Prints, Lines, Dots and Texts then filter that log into what was really drawn, while
 * Dump writes out all of it, failures included.
 */
#include "tests/support/recording_canvas.h"

#include <cstdio>
#include <utility>

namespace xelt::test {

std::string_view OpName(Op op) {
    // There is no default case, so that compilers which check enum switches can point out an
    // operation added without a name.
    switch (op) {
    case Op::BackColor: return "BackColor";
    case Op::ForeColor: return "ForeColor";
    case Op::Cls: return "Cls";
    case Op::ScaleWidth: return "ScaleWidth";
    case Op::ScaleHeight: return "ScaleHeight";
    case Op::TextWidth: return "TextWidth";
    case Op::TextHeight: return "TextHeight";
    case Op::CurrentX: return "CurrentX";
    case Op::CurrentY: return "CurrentY";
    case Op::Print: return "Print";
    case Op::Line: return "Line";
    case Op::PSet: return "PSet";
    case Op::DrawWidth: return "DrawWidth";
    case Op::DrawStyle: return "DrawStyle";
    case Op::FontSize: return "FontSize";
    case Op::SetFontSize: return "SetFontSize";
    case Op::SetFontName: return "SetFontName";
    case Op::SetFontBold: return "SetFontBold";
    case Op::SetFontItalic: return "SetFontItalic";
    case Op::SetFontStrikethru: return "SetFontStrikethru";
    case Op::SetFontUnderline: return "SetFontUnderline";
    case Op::Font: return "Font";
    }
    // Reached only by a value that matches none of the cases.
    return "?";
}

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 12.5 gives "12.5", but 1234567 gives
// "1.23457e+06". Values that differ only beyond that look the same in a dump.
std::string Num(Single v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Pads to at least six digits, so colour bits of 255 give "0x0000ff".
std::string Hex(Colour c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06x", static_cast<unsigned>(ColourBits(c)));
    return buf;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "año" is
// four bytes but counts as 3, so accented text is not measured wider than plain text.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// Builds the line in two steps, the arguments and then the outcome. TextWidth takes part in both,
// with its text as argument and its number as result; the number of SetFontSize is an argument and
// shows only inside the parentheses.
std::string Call::ToString() const {
    std::string s = "#" + std::to_string(index) + " " + std::string(OpName(op)) + "(";
    switch (op) {
    case Op::BackColor:
    case Op::ForeColor:
        s += Hex(colour.value_or(0));
        break;
    case Op::TextWidth:
    case Op::TextHeight:
    case Op::Print:
    case Op::SetFontName:
        s += "\"" + text + "\"";
        break;
    case Op::CurrentX:
    case Op::CurrentY:
        s += Num(x1);
        break;
    case Op::Line:
        s += Num(x1) + ", " + Num(y1) + ", " + Num(x2) + ", " + Num(y2);
        // Written only if the caller gave a colour; otherwise the line was drawn in the fore
        // colour shown at the end.
        if (colour) s += ", colour=" + Hex(*colour);
        if (box) s += ", box";
        break;
    case Op::PSet:
        s += Num(x1) + ", " + Num(y1) + ", " + Hex(colour.value_or(0));
        break;
    case Op::DrawWidth:
    case Op::DrawStyle:
    case Op::SetFontBold:
    case Op::SetFontItalic:
    case Op::SetFontStrikethru:
    case Op::SetFontUnderline:
        s += std::to_string(value);
        break;
    case Op::SetFontSize:
        s += Num(number);
        break;
    default:
        break;
    }
    s += ")";
    // A failed call has no result and drew nothing, so the line ends here.
    if (failed) {
        s += " FAILED";
        return s;
    }
    switch (op) {
    case Op::ScaleWidth:
    case Op::ScaleHeight:
    case Op::TextWidth:
    case Op::TextHeight:
    case Op::FontSize:
        s += " -> " + Num(number);
        break;
    case Op::Print:
        s += " at (" + Num(atX) + ", " + Num(atY) + ") fore=" + Hex(fore) + " size=" + Num(fontSize);
        break;
    case Op::Line:
    case Op::PSet:
        s += " fore=" + Hex(fore) + " width=" + std::to_string(width) + " style=" + std::to_string(style);
        break;
    default:
        break;
    }
    return s;
}

// Begin reads the font size at every call, so the font object must exist from the start.
RecordingCanvas::RecordingCanvas() : font_(std::make_shared<FontObject>()) {}

// A second rule for the same text replaces the first. With scales, width is the one at
// referenceSize; without it, the width holds at any size.
void RecordingCanvas::SetTextWidth(std::string text, Single width, bool scales) {
    widths_[std::move(text)] = WidthRule{width, scales};
}

// With referenceSize 8 and size 16 the ratio is 2: a rule of width 40 gives 80 if it scales and 40
// if not. Text without a rule gets its character count times charWidth times the ratio, so "año"
// with a charWidth of 5 gives 30. referenceSize must not be zero.
Single RecordingCanvas::WidthOf(std::string_view text, Single size) const {
    const double ratio = static_cast<double>(size) / static_cast<double>(referenceSize);
    if (auto it = widths_.find(text); it != widths_.end())
        return it->second.scales ? static_cast<Single>(it->second.width * ratio) : it->second.width;
    return static_cast<Single>(static_cast<double>(CodePoints(text)) * charWidth * ratio);
}

// Compared with the index of the call, which starts at 1; a k of 0 turns this off. It can be armed
// together with failAtOp.
void RecordingCanvas::failAtCall(int k, Status status) {
    failAt_ = k;
    failStatus_ = std::move(status);
}

void RecordingCanvas::failAtOp(Op op, int n, Status status) {
    failOp_ = op;
    failOpAt_ = n;
    failOpStatus_ = std::move(status);
}

// The counts per operation go with the log, so the n of failAtOp counts from here on. Position,
// colours, font, width rules and armed failures all stay.
void RecordingCanvas::ClearLog() {
    calls_.clear();
    opCounts_.clear();
}

std::string RecordingCanvas::Dump() const {
    std::string s;
    for (const Call& c : calls_) s += c.ToString() + "\n";
    return s;
}

// Leaves out failed calls, and with them anything the views built on it would otherwise report as
// drawn. The result holds copies, so it outlasts ClearLog.
std::vector<Call> RecordingCanvas::Of(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.op == op && !c.failed) out.push_back(c);
    return out;
}

// The index is kept so that a test can check the order of texts against lines and dots.
std::vector<Printed> RecordingCanvas::Prints() const {
    std::vector<Printed> out;
    for (const Call& c : Of(Op::Print)) out.push_back({c.text, c.atX, c.atY, c.fore, c.fontSize, c.index});
    return out;
}

// A line without a colour takes the fore colour noted when it was drawn, not the current one, so a
// later ForeColor does not alter it.
std::vector<Drawn> RecordingCanvas::Lines() const {
    std::vector<Drawn> out;
    for (const Call& c : Of(Op::Line))
        out.push_back({c.x1, c.y1, c.x2, c.y2, c.colour.value_or(c.fore), c.box, c.width, c.style, c.index});
    return out;
}

std::vector<Dot> RecordingCanvas::Dots() const {
    std::vector<Dot> out;
    for (const Call& c : Of(Op::PSet)) out.push_back({c.x1, c.y1, c.colour.value_or(0), c.width, c.index});
    return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
    std::vector<std::string> out;
    for (const Call& c : Of(Op::Print)) out.push_back(c.text);
    return out;
}

// Gives the earliest failure in the log; later ones, possible when both kinds are armed, show only
// in Dump.
std::optional<Call> RecordingCanvas::FailedCall() const {
    for (const Call& c : calls_)
        if (c.failed) return c;
    return std::nullopt;
}

// Notes the state before the operation takes effect: a Print records where its text starts, and a
// SetFontSize still carries the old size in fontSize.
Status RecordingCanvas::Begin(Call call) {
    call.index = callCount() + 1;
    call.fore = fore_;
    call.back = back_;
    call.atX = x_;
    call.atY = y_;
    call.width = width_;
    call.style = style_;
    call.fontSize = font_->Size;
    // Counted before the decision, so the first call of an operation is 1 and failed calls count
    // as well.
    const int nth = ++opCounts_[call.op];
    Status result;
    // The index is tested first. If call 5 is also the second Line and both failures are armed for
    // it, failStatus_ is returned and the third Line succeeds, since its count has moved on to 3.
    if (failAt_ != 0 && call.index == failAt_)
        result = failStatus_;
    else if (failOp_ && *failOp_ == call.op && nth == failOpAt_)
        result = failOpStatus_;
    call.failed = !result.ok();
    calls_.push_back(std::move(call));
    return result;
}

// As in the other setters, the state changes only after Begin succeeds, so a failed call leaves it
// as it was.
Status RecordingCanvas::BackColor(Colour c) {
    XG_TRY(Begin({.op = Op::BackColor, .colour = c}));
    back_ = c;
    return {};
}

Status RecordingCanvas::ForeColor(Colour c) {
    XG_TRY(Begin({.op = Op::ForeColor, .colour = c}));
    fore_ = c;
    return {};
}

// Only the position goes back to the origin; colours, pen, font and the log are kept.
Status RecordingCanvas::Cls() {
    XG_TRY(Begin({.op = Op::Cls}));
    x_ = y_ = 0;
    return {};
}

// The result is known only after Begin has logged the call, so it is written into that last entry.
// No other call may be logged in between.
Status RecordingCanvas::ScaleWidth(Single& out) {
    XG_TRY(Begin({.op = Op::ScaleWidth}));
    out = last().number = scaleWidth;
    return {};
}

Status RecordingCanvas::ScaleHeight(Single& out) {
    XG_TRY(Begin({.op = Op::ScaleHeight}));
    out = last().number = scaleHeight;
    return {};
}

// Measured at the current font size, so a SetFontSize before it changes the answer unless the text
// has a fixed width.
Status RecordingCanvas::TextWidth(std::string_view text, Single& out) {
    XG_TRY(Begin({.op = Op::TextWidth, .text = std::string(text)}));
    out = last().number = WidthOf(text, font_->Size);
    return {};
}

// Neither the text nor the font size affects the height.
Status RecordingCanvas::TextHeight(std::string_view text, Single& out) {
    XG_TRY(Begin({.op = Op::TextHeight, .text = std::string(text)}));
    out = last().number = textHeight;
    return {};
}

Status RecordingCanvas::CurrentX(Single x) {
    XG_TRY(Begin({.op = Op::CurrentX, .x1 = x}));
    x_ = x;
    return {};
}

// The value is logged in x1, not y1, and ToString reads it from there for both CurrentX and
// CurrentY.
Status RecordingCanvas::CurrentY(Single y) {
    XG_TRY(Begin({.op = Op::CurrentY, .x1 = y}));
    y_ = y;
    return {};
}

// Like the host's Print, the position moves to the start of the next line.
Status RecordingCanvas::Print(std::string_view text) {
    // Begin has already noted the start of the text. From (10, 20) with a textHeight of 12, the
    // next Print starts at (0, 32).
    XG_TRY(Begin({.op = Op::Print, .text = std::string(text)}));
    x_ = 0;
    y_ += textHeight;
    return {};
}

// Like the host's Line, the position moves to the end point.
Status RecordingCanvas::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box) {
    XG_TRY(Begin({.op = Op::Line, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .colour = colour, .box = box}));
    x_ = x2;
    y_ = y2;
    return {};
}

Status RecordingCanvas::PSet(Single x, Single y, Colour colour) {
    XG_TRY(Begin({.op = Op::PSet, .x1 = x, .y1 = y, .colour = colour}));
    x_ = x;
    y_ = y;
    return {};
}

Status RecordingCanvas::DrawWidth(std::int16_t width) {
    XG_TRY(Begin({.op = Op::DrawWidth, .value = width}));
    width_ = width;
    return {};
}

Status RecordingCanvas::DrawStyle(std::int16_t style) {
    XG_TRY(Begin({.op = Op::DrawStyle, .value = style}));
    style_ = style;
    return {};
}

Status RecordingCanvas::FontSize(Single& out) {
    XG_TRY(Begin({.op = Op::FontSize}));
    out = last().number = font_->Size;
    return {};
}

// Changes the font object in place, so a reference handed out earlier by Font shows the new size
// too.
Status RecordingCanvas::SetFontSize(Single points) {
    XG_TRY(Begin({.op = Op::SetFontSize, .number = points}));
    font_->Size = points;
    return {};
}

Status RecordingCanvas::SetFontName(std::string_view name) {
    XG_TRY(Begin({.op = Op::SetFontName, .text = std::string(name)}));
    font_->Name = std::string(name);
    return {};
}

Status RecordingCanvas::SetFontBold(bool on) {
    XG_TRY(Begin({.op = Op::SetFontBold, .value = static_cast<std::int16_t>(on)}));
    font_->Bold = on;
    return {};
}

Status RecordingCanvas::SetFontItalic(bool on) {
    XG_TRY(Begin({.op = Op::SetFontItalic, .value = static_cast<std::int16_t>(on)}));
    font_->Italic = on;
    return {};
}

Status RecordingCanvas::SetFontStrikethru(bool on) {
    XG_TRY(Begin({.op = Op::SetFontStrikethru, .value = static_cast<std::int16_t>(on)}));
    font_->Strikethrough = on;
    return {};
}

Status RecordingCanvas::SetFontUnderline(bool on) {
    XG_TRY(Begin({.op = Op::SetFontUnderline, .value = static_cast<std::int16_t>(on)}));
    font_->Underline = on;
    return {};
}

// Hands out the canvas's own font object, not a copy.
Status RecordingCanvas::Font(FontRef& out) {
    XG_TRY(Begin({.op = Op::Font}));
    out = font_;
    return {};
}

}  // namespace xelt::test
