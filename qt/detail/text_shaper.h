// TextShaper: one line of text shaped into glyphs and measured, as Qt's own
// text engine would do it, at a fraction of its cost.
//
// QFontMetricsF::horizontalAdvance and QPainter::drawText lay the text out
// anew on every call (itemizing, font lookup, a HarfBuzz shape plan, buffers);
// a chart measures and prints thousands of short names once each. This runs
// HarfBuzz itself over the same font tables, with the glyph advances of the
// very font engine Qt draws with, and keeps the face, the shape plans and the
// advances between calls: the glyphs and positions are Qt's, so the width is
// QFontMetricsF's to the last bit and the glyphs draw what drawText draws.
//
// Only texts Qt would shape as a single left-to-right run of the font's own
// glyphs are taken: every character of the Latin or Common script, a letter,
// number, punctuation, symbol or space (no mark, control or format
// character), left-to-right or neutral, and present in the font itself (no
// fallback font). For others Shape returns false and the caller asks Qt.
// Each font is checked against Qt on a few probe texts when it is first
// shaped; a font that disagrees is never shaped here.
#pragma once

#include <memory>

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include "qt/export.h"

class QFont;
class QPaintDevice;

namespace xelt::qt {

namespace detail {
struct Face;      // a font file's HarfBuzz face and character map
struct HbResources;  // one size of it: HarfBuzz's font and buffer, the advances
struct PairShift;    // what HarfBuzz adds to the first glyph of a pair
}  // namespace detail

struct ShapedLine {
    QList<quint32> glyphs;
    QList<QPointF> positions;  // from the origin on the baseline
    double width = 0;          // what QFontMetricsF::horizontalAdvance gives
};

class XELT_QT_INTERNAL TextShaper {
public:
    // The shaper of a font as drawn on a device (nullptr: the screen). Kept
    // per thread for every font and resolution asked for, so a canvas that
    // builds its fonts anew finds their faces and advances ready; those of
    // the main thread are let go as the application object is destroyed.
    // Needs a QGuiApplication.
    static std::shared_ptr<TextShaper> For(const QFont& font, const QPaintDevice* device);

    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Shapes one line; false, with `out` unspecified, when the text is not
    // one this shaper stands for (see above) or the font failed its check.
    bool Shape(QStringView text, ShapedLine& out);
    // The same, always through HarfBuzz, and whether the last Shape took
    // the pairwise way: for the tests that hold the two to each other.
    bool ShapeByHarfBuzz(QStringView text, ShapedLine& out);
    bool shapedPairwise() const { return pairwise_; }

    // The font the glyphs belong to, for a QGlyphRun.
    const QRawFont& rawFont() const { return raw_; }
    // QFontMetricsF's line spacing and ascent of the font on the device,
    // read once: every call of Qt's takes the font database's one lock, so
    // that threads drawing at once would queue for each new font object.
    double lineSpacing() const { return lineSpacing_; }
    double ascent() const { return ascent_; }

private:
    TextShaper() = default;
    bool Build(const QFont& resolved);
    bool ShapeUnchecked(QStringView text, ShapedLine& out);
    bool ShapeByHarfBuzz(QStringView text, int plan, ShapedLine& out);
    bool ShapePairwise(QStringView text, int plan, ShapedLine& out);
    const detail::PairShift* Pair(int plan, char16_t a, char16_t b, quint32 ga, quint32 gb);
    detail::PairShift MeasurePair(int plan, char16_t a, char16_t b, quint32 ga, quint32 gb);
    bool Check(const QFont& font, const QPaintDevice* device);

    QRawFont raw_;
    std::shared_ptr<detail::Face> face_;
    std::unique_ptr<detail::HbResources> hb_;
    bool usable_ = false;
    bool pairwise_ = false;
    double lineSpacing_ = 0;
    double ascent_ = 0;
};

}  // namespace xelt::qt
