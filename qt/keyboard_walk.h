// The keyboard's walk over the chart's columns: which column a key goes to,
// and the point at which the control's pointer handler is then driven so
// that its hit test stops at that column. Plain C++ over the rectangles the
// last column pass stored; the widget turns keys into steps. The hit test
// by index serves any Qt host of the control.
//
// The walk goes by position, not by geometry, so every column gets its turn,
// also one of zero width (its point lies on its edge) or of value 0 (on the
// axis). Several columns can share a pixel (zero-width slots when there are
// more columns than pixels): the hit test takes the first column that holds
// a point, so a later column is driven at a point of its own rectangle that
// no earlier column holds, here the top of a taller bar. A column for which
// no such point exists (one lying wholly under earlier ones, or a negative
// value, whose rectangle the hit test never matches) is driven at a point no
// column holds: the control then ends the tip, as it would for a pointer
// there, instead of showing another column's value.
#pragma once

#include <cstdint>
#include <optional>

#include "../chart/columns.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt::walk {

enum class Step { Previous, Next, First, Last, PageBack, PageForward };

// The 1-based column a step leads to from `current` (0 for none; a position
// past the end counts as the last column) among `count` columns; 0 when
// there are none. From no column the forward steps start at the first
// column and the backward steps at the last. A page is a tenth of the
// columns, at least one. Steps stop at the ends.
XELT_QT_API std::int32_t Target(Step step, std::int32_t current, std::int32_t count);

struct Point {
    Single x = 0;
    Single y = 0;
};

// The control's hit test for one column: X1 <= x <= X2 and Y1 <= y <= Y2,
// bounds inclusive and taken as stored.
XELT_QT_API bool Holds(const CColumnas& c, Single x, Single y);

// The 1-based position of the first column holding (x, y), 0 for none.
XELT_QT_API std::int32_t ColumnAt(const Col_Columnas& columns, Single x, Single y);
// The same column 0-based, -1 for none: the index Qt hosts signal.
XELT_QT_API int ColumnIndexAt(const Col_Columnas& columns, Single x, Single y);

// A point of column `position` (1-based) that no earlier column holds: the
// centre when it will do, else a corner or edge middle; nullopt when there
// is none or the position is out of range.
XELT_QT_API std::optional<Point> ProbePoint(const Col_Columnas& columns, std::int32_t position);

// A point that no column holds: left of and above every rectangle.
XELT_QT_API Point Nowhere(const Col_Columnas& columns);

// The point at which to drive the pointer handler for column `position`:
// its probe point, or Nowhere when it has none.
XELT_QT_API Point DrivePoint(const Col_Columnas& columns, std::int32_t position);

}  // namespace xelt::qt::walk
