// CanvasSink: where a PainterCanvas hands its drawing operations when they
// are to be recorded rather than painted (the SVG output). The canvas has
// already validated each one, resolved its colour, chosen its font and
// measured it; the sink only writes what it is told, one call per
// operation that succeeded, in the order the control drew.
//
// Coordinates are the control's own, as it passed them (unsnapped); the
// canvas's snapping belongs to its pixels, and a recording keeps the
// values a reader can check against the calls.
#pragma once

#include <cstdint>
#include <span>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QStringView>

#include "../host/font.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

// How a line is stroked: DrawWidth, DrawStyle, and the on/off run lengths
// in pixels the style stands for at width 1 (empty: solid).
struct SinkStroke {
    int width = 1;
    std::int16_t style = 0;
    std::span<const int> pattern;
};

// The text of one Print, laid out by the canvas.
struct SinkText {
    QPointF origin;            // the control's CurrentX and CurrentY
    double baseline = 0;       // the first line's baseline: CurrentY plus the ascent
    double lineSpacing = 0;    // between the baselines of its lines
    const QFont* font = nullptr;       // as built and measured
    const FontObject* attributes = nullptr;  // the font object it was built from
    QColor ink;
};

class XELT_QT_API CanvasSink {
public:
    virtual ~CanvasSink() = default;
    // Cls: the whole canvas in the back colour.
    virtual void Clear(QSizeF size, const QColor& back) = 0;
    // Print: `lines` are the text's lines (split at '\n', a '\r' before it
    // dropped); one line for a text without breaks, empty text included.
    virtual void Text(const SinkText& text, std::span<const QStringView> lines) = 0;
    // Line without and with `box`.
    virtual void Line(QPointF from, QPointF to, const QColor& colour, const SinkStroke& stroke) = 0;
    virtual void Box(QPointF corner1, QPointF corner2, const QColor& colour, const SinkStroke& stroke) = 0;
    // PSet: a dot `width` pixels across centred on `at`.
    virtual void Dot(QPointF at, int width, const QColor& colour) = 0;
};

}  // namespace xelt::qt
