// CanvasText: the canvas's text side. The fonts a drawing uses, their
// metrics, the widths and glyph runs of one-line texts kept per font, and
// the text shaper that makes them.
//
// A few fonts are kept built, since the names of a drawing switch between
// two sizes for every name that has to shrink; a redraw measures and prints
// the same names, title and labels again, so their widths and glyphs are
// kept too (at most kKeptPerFont per font, then forgotten all at once),
// except those the shaper shapes pairwise, which it shapes again faster.
// A redraw asks for them in the order of the drawing before, so each font
// also keeps the order of the last drawing's lookups with their results:
// a lookup that comes where it came last time is answered from there, by
// one comparison of texts in a row of memory, not a search of the kept
// texts scattered over the heap (which, for ten thousand names, waits on
// memory more than it works).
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

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPointF>
#include <QString>
#include <QStringDecoder>

#include "host/font.h"
#include "host/status.h"
#include "qt/detail/text_shaper.h"

class QPaintDevice;
class QPainter;

namespace xelt::qt::detail {

class Surface;

class CanvasText {
public:
    static constexpr std::size_t kKeptPerFont = std::size_t{1} << 16;
    static constexpr double kMaxPoints = 2160;  // points, as the runtime limits FontSize

    // Makes the font of these attributes at `scale` times their size on
    // `device` (nullptr: the screen) the current one, built or found kept.
    // A size outside (0, kMaxPoints] is the invalid-property-value error.
    Status Select(const FontObject& attributes, double scale, const QPaintDevice* device);
    // Nothing is current any more and nothing kept is valid: the device or
    // its resolution changed.
    void Forget();
    // Whether widths and glyph runs are kept for later drawings.
    void setKeep(bool keep);
    // A drawing starts: its lookups are expected in the last one's order.
    void NewDrawing();
    // Whether glyphs are antialiased (grey levels, never subpixel colours);
    // a change forgets the fonts built.
    void setAntialiasing(bool on);

    // The current font; Select must have succeeded once.
    const QFont& font() const { return current_->font; }
    std::uint64_t fontId() const { return current_->id; }
    bool selected() const { return current_ != nullptr; }
    double lineSpacing() const { return current_->lineSpacing; }
    double ascent() const { return current_->ascent; }

    // Width of the widest line in the current font.
    double Width(std::string_view text);
    // Prints the text's lines in the current font and the painter's pen,
    // the first with its baseline origin at `at`, each next one line
    // spacing lower. One line goes as glyphs where `glyphs` allows it
    // (pixels of an image) and the shaper takes it, written into the pixels
    // where the surface's glyph writer takes them.
    void Print(Surface& surface, std::string_view text, QPointF at, bool glyphs);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // One lookup of a drawing: a width (or a print's glyph run) of a text,
    // and what it found; `kept` false for a text that is not kept (shaped
    // pairwise), whose print is shaped again.
    struct Step {
        std::string text;
        bool print = false;
        bool kept = false;
        double width = 0;
        std::optional<QGlyphRun> run;
    };
    struct FontEntry {
        FontObject attributes;
        double scale = 0;
        QFont font;
        QFontMetricsF metrics{QFont()};
        double lineSpacing = 0;
        double ascent = 0;
        std::unordered_map<std::string, double, TextHash, std::equal_to<>> widths;
        // None for a text the shaper does not take, which drawText prints.
        std::unordered_map<std::string, std::optional<QGlyphRun>, TextHash, std::equal_to<>> labels;
        std::shared_ptr<TextShaper> shaper;
        std::uint64_t id = 0;  // 0: empty; else unique among every font built
        std::uint64_t used = 0;
        std::vector<Step> order;  // the last drawing's lookups, at most kKeptPerFont
        std::size_t next = 0;     // where this drawing is in it
    };
    // The step that comes next in the current font's order, when it is
    // this lookup; otherwise null, and the order is cut where this drawing
    // went another way.
    const Step* Replay(bool print, std::string_view text);
    // Appends a lookup made at the end of the current font's order.
    void Record(bool print, std::string_view text, bool kept, double width, const std::optional<QGlyphRun>& run);
    static constexpr std::size_t kFonts = 4;

    const QString& Text(std::string_view text);
    // Shapes one line into shaped_, unless it is the line shaped last (a
    // name is measured, then printed); false when the shaper does not take it.
    bool ShapeLine(std::string_view text, const QString& t);
    void PrintLine(Surface& s, std::string_view text, const QString& t, QPointF at, bool glyphs);
    // The shaped glyphs in shaped_, written or drawn.
    void PrintShaped(Surface& s, QPointF at);

    std::array<FontEntry, kFonts> fonts_;
    FontEntry* current_ = nullptr;
    std::uint64_t generation_ = 0;  // the last id given to a built font
    std::uint64_t use_ = 0;
    bool keep_ = true;
    bool antialiasing_ = true;
    QString text_;  // reused for every conversion
    std::string textSource_;  // what text_ was converted from
    ShapedLine shaped_;
    std::uint64_t shapedFont_ = 0;  // 0: none
    std::string shapedText_;
    bool shapedPairwise_ = false;  // shaped_ came from the shaper's pairwise way
    QGlyphRun run_;              // over shaped_, where nothing is kept
    std::uint64_t runFont_ = 0;  // the font run_ has, 0: none
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

}  // namespace xelt::qt::detail
