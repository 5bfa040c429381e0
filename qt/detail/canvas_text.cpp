// CanvasText: fonts, metrics, widths and glyph runs of the canvas's texts.
#include "qt/detail/canvas_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QPaintDevice>
#include <QPainter>
#include <QStringView>

#include "qt/canvas.h"
#include "qt/conversions.h"
#include "qt/detail/surface.h"
#include "qt/detail/text_lines.h"

namespace xelt::qt::detail {

// Select makes one of a few cached font entries current, and measuring and printing then work on
// that entry. A one-line text is looked up first in the order the last drawing recorded, then in
// the entry's maps, and only then shaped, with Qt's metrics or drawText taking over where the
// shaper refuses. The last conversion and the last shaped line are shared, so measuring a text and
// then printing it does that work once. Select has to succeed before Width or Print, since both
// read current_, and NewDrawing has to start each drawing for the recorded order to line up.
static_assert(CanvasText::kMaxPoints == PainterCanvas::kMaxFontPoints, "one font size limit");

Status CanvasText::Select(const FontObject& a, double scale, const QPaintDevice* device) {
    // The size first: names that shrink switch between two sizes of one
    // font, and a size differs sooner than a name does.
    const auto Same = [](const FontEntry& e, const FontObject& f, double s) {
        return e.scale == s && e.attributes.Size == f.Size && e.attributes == f;
    };
    // A repeat needs no new use stamp: the current entry already has the highest one, since use_
    // rises only when the font is switched.
    if (current_ != nullptr && Same(*current_, a, scale)) return {};
    FontEntry* victim = &fonts_[0];
    for (FontEntry& e : fonts_) {
        if (e.id != 0 && Same(e, a, scale)) {
            e.used = ++use_;
            current_ = &e;
            return {};
        }
        // An empty entry wins over every built one; among built ones the least recently used goes.
        // With use stamps 9, 4, 6 and 8 the second entry is replaced.
        if (e.id == 0 || (victim->id != 0 && e.used < victim->used)) victim = &e;
    }
    // Tested before the victim is touched, so after an error the previous font is still current
    // and its entry intact.
    if (!(a.Size > 0 && a.Size <= kMaxPoints)) return Status(ErrorCode::ValorDePropiedadNoValido);
    QFont f = QFontFrom(a, scale);
    // Grey levels or none: subpixel colours would depend on the screen.
    f.setStyleStrategy(antialiasing_ ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias)
                                     : QFont::NoAntialias);
    FontEntry& e = *victim;
    e.attributes = a;
    e.scale = scale;
    e.metrics = device != nullptr ? QFontMetricsF(f, device) : QFontMetricsF(f);
    e.shaper = TextShaper::For(f, device);
    e.lineSpacing = e.shaper->lineSpacing();
    e.ascent = e.shaper->ascent();
    e.font = std::move(f);
    e.widths.clear();
    e.labels.clear();
    e.order.clear();
    e.next = 0;
    // A fresh id is what makes the old font's traces harmless: shapedFont_ and runFont_ may still
    // hold the replaced entry's id, which no later font gets again.
    e.id = ++generation_;
    e.used = ++use_;
    current_ = &e;
    return {};
}

void CanvasText::Forget() {
    runFont_ = 0;
    for (FontEntry& f : fonts_) {
        f.id = 0;
        f.widths = {};
        f.labels = {};
        f.order = {};
        f.next = 0;
    }
    // Select compares with the current entry without looking at its id, so an emptied entry left
    // current would pass for a built one.
    current_ = nullptr;
}

void CanvasText::NewDrawing() {
    // All fonts go back to their start, not just the current one, because a drawing switches
    // between them. The steps themselves stay, to be replayed.
    for (FontEntry& f : fonts_) f.next = 0;
}

// With the order A, B, C, a drawing that asks for A and then X replays A, cuts the order to A
// alone and gets null for X. The pointer returned leads into the order, so it holds only until the
// next Record or cut.
const CanvasText::Step* CanvasText::Replay(bool print, std::string_view text) {
    FontEntry& e = *current_;
    if (e.next >= e.order.size()) return nullptr;
    const Step& step = e.order[e.next];
    if (step.print == print && step.text == text) {
        ++e.next;
        return &step;
    }
    e.order.resize(e.next);
    return nullptr;
}

// Belongs after a Replay that returned null: next is then the end of the order, so the step
// appended is the one next passes over.
void CanvasText::Record(bool print, std::string_view text, bool kept, double width,
                        const std::optional<QGlyphRun>& run) {
    FontEntry& e = *current_;
    // Once the order is full next stays put too, and further lookups fall through to the maps.
    if (e.order.size() >= kKeptPerFont) return;
    e.order.push_back({std::string(text), print, kept, width, run});
    ++e.next;
}

void CanvasText::setAntialiasing(bool on) {
    if (on == antialiasing_) return;
    antialiasing_ = on;
    // Select does not compare the smoothing, so entries built with the old strategy would still
    // match. Nothing is current afterwards, and a Select has to follow.
    Forget();
}

void CanvasText::setKeep(bool keep) {
    keep_ = keep;
    // The fonts stay built and current; only the results kept for their texts go, and next returns
    // to the start of the emptied order.
    if (!keep)
        for (FontEntry& f : fonts_) {
            f.widths = {};
            f.labels = {};
            f.order = {};
            f.next = 0;
        }
}

const QString& CanvasText::Text(std::string_view text) {
    // A name is measured at two sizes, then printed: converted once. (Both
    // start empty, and "" converts to "".)
    if (textSource_ == text) return text_;
    textSource_ = text;
    // UTF-16 never needs more units than UTF-8 has bytes; once the buffer
    // is large enough no conversion allocates.
    text_.resize(static_cast<qsizetype>(text.size()));
    const QChar* end =
        utf8_.appendToBuffer(text_.data(), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // The letter ñ is two bytes in UTF-8 but one UTF-16 unit: the buffer is sized to 2, then cut
    // to 1.
    text_.resize(end - text_.constData());
    return text_;
}

double CanvasText::Width(std::string_view text) {
    double widest = 0;
    if (text.find('\n') == std::string_view::npos) {
        auto& widths = current_->widths;
        // A width in the order holds, shaped pairwise or not: it costs
        // nothing more there.
        if (const Step* replayed = keep_ ? Replay(false, text) : nullptr) return replayed->width;
        if (keep_)
            if (const auto known = widths.find(text); known != widths.end()) {
                // Recorded although it was found, so that the next drawing gets it from the order
                // without a search.
                Record(false, text, true, known->second, std::nullopt);
                return known->second;
            }
        const QString& t = Text(text);
        const bool shaped = ShapeLine(text, t);
        widest = shaped ? shaped_.width : current_->metrics.horizontalAdvance(t);
        // A text shaped pairwise is shaped again faster than it is kept.
        const bool kept = keep_ && !(shaped && shapedPairwise_);
        if (kept) {
            if (widths.size() >= kKeptPerFont) widths.clear();
            widths.emplace(text, widest);
        }
        if (keep_) Record(false, text, kept, widest, std::nullopt);
        return widest;
    }
    const QString& t = Text(text);
    // Texts of several lines are neither kept nor recorded, and they leave the place in the order
    // where it was.
    std::vector<QStringView> lines;
    SplitLines(t, lines);
    for (const QStringView line : lines) widest = std::max(widest, current_->metrics.horizontalAdvance(line.toString()));
    return widest;
}

void CanvasText::Print(Surface& s, std::string_view text, QPointF at, bool glyphs) {
    const QString& t = Text(text);
    if (text.find('\n') == std::string_view::npos) return PrintLine(s, text, t, at, glyphs);
    QPainter& p = s.painter();
    const double step = current_->lineSpacing;
    std::vector<QStringView> lines;
    SplitLines(t, lines);
    // The lines are views into text_, so nothing in this loop may convert another text. With a
    // spacing of 12, the third line lands 24 below the first.
    for (std::size_t i = 0; i < lines.size(); ++i)
        p.drawText(at + QPointF(0, static_cast<double>(i) * step), lines[i].toString());
}

bool CanvasText::ShapeLine(std::string_view text, const QString& t) {
    if (shapedFont_ == current_->id && shapedText_ == text) return true;
    // Cleared before shaping, which writes into shaped_: after a refusal the earlier line must not
    // be taken as still there.
    shapedFont_ = 0;
    if (!current_->shaper->Shape(t, shaped_)) return false;
    shapedPairwise_ = current_->shaper->shapedPairwise();
    shapedFont_ = current_->id;
    shapedText_ = text;
    return true;
}

void CanvasText::PrintShaped(Surface& s, QPointF at) {
    const QRawFont& font = current_->shaper->rawFont();
    const auto count = static_cast<int>(shaped_.glyphs.size());
    if (s.WriteGlyphs(font, shaped_.glyphs.constData(), shaped_.positions.constData(), count, at)) return;
    // A run over the shaped glyphs themselves, no copies.
    if (runFont_ != current_->id) {
        run_.setRawFont(font);
        runFont_ = current_->id;
    }
    // The run only points at the arrays of shaped_, so it has to be drawn before another line is
    // shaped.
    run_.setRawData(shaped_.glyphs.constData(), shaped_.positions.constData(), count);
    s.painter().drawGlyphRun(at, run_);
}

void CanvasText::PrintLine(Surface& s, std::string_view text, const QString& t, QPointF at, bool glyphs) {
    // Without lines through or under the glyphs, which drawText adds.
    const QFont& f = current_->font;
    if (!glyphs || f.underline() || f.strikeOut() || f.overline()) return s.painter().drawText(at, t);
    auto& labels = current_->labels;
    // Asked just once per print, because a hit moves the order on. A step that was not kept still
    // counts as a hit, but its text is shaped again below.
    const Step* replayed = keep_ ? Replay(true, text) : nullptr;
    if (keep_) {
        const std::optional<QGlyphRun>* found = nullptr;
        if (replayed != nullptr && replayed->kept) {
            found = &replayed->run;
        } else if (replayed == nullptr) {
            if (const auto known = labels.find(text); known != labels.end()) {
                Record(true, text, true, 0, known->second);
                found = &known->second;
            }
        }
        if (found != nullptr) {
            // A kept entry without a run remembers that the shaper refused this text, which saves
            // trying again.
            if (!*found) return s.painter().drawText(at, t);
            const QGlyphRun& run = **found;
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            if (s.WriteGlyphs(run.rawFont(), indexes.constData(), positions.constData(),
                              static_cast<int>(indexes.size()), at))
                return;
            return s.painter().drawGlyphRun(at, run);
        }
    }
    const bool shaped = ShapeLine(text, t);
    if (!keep_ || (shaped && shapedPairwise_)) {
        // Drawn once, or shaped again faster than kept.
        if (keep_ && replayed == nullptr) Record(true, text, false, 0, std::nullopt);
        if (!shaped) return s.painter().drawText(at, t);
        return PrintShaped(s, at);
    }
    std::optional<QGlyphRun> run;
    if (shaped) {
        run.emplace();
        run->setRawFont(current_->shaper->rawFont());
        // Unlike run_, a kept run holds its own glyph lists, since shaped_ is overwritten by the
        // next line.
        run->setGlyphIndexes(shaped_.glyphs);
        run->setPositions(shaped_.positions);
        PrintShaped(s, at);
    } else {
        s.painter().drawText(at, t);
    }
    if (keep_) {
        // Record copies the run, so it comes before the move into labels.
        if (replayed == nullptr) Record(true, text, true, 0, run);
        if (labels.size() >= kKeptPerFont) labels.clear();
        labels.emplace(text, std::move(run));
    }
}

}  // namespace xelt::qt::detail
