// The keyboard's walk over the columns: steps and probe points.
#include "qt/keyboard_walk.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace xelt::qt::walk {

// Moves a one-based column position by keyboard steps and finds a point that hit testing resolves
// to that column. ProbePoint looks for such a point, and DrivePoint falls back to Nowhere when
// there is none. Position 0 means no column.
std::int32_t Target(Step step, std::int32_t current, std::int32_t count) {
    if (count <= 0) return 0;
    // With 45 columns a page is 4, so PageForward from 43 reaches 47 and is clamped to 45. Below
    // 10 columns the division gives 0, hence the minimum of 1.
    const std::int32_t page = std::max<std::int32_t>(1, count / 10);
    const bool none = current <= 0;
    current = std::min(current, count);
    std::int32_t next = current;
    switch (step) {
    case Step::First: return 1;
    case Step::Last: return count;
    case Step::Next: next = none ? 1 : current + 1; break;
    case Step::Previous: next = none ? count : current - 1; break;
    case Step::PageForward: next = none ? 1 : current + page; break;
    case Step::PageBack: next = none ? count : current - page; break;
    }
    return std::clamp<std::int32_t>(next, 1, count);
}

bool Holds(const CColumnas& c, Single x, Single y) { return c.X1 <= x && x <= c.X2 && c.Y1 <= y && y <= c.Y2; }

// The first match wins, so where columns overlap or share an edge the earlier one is found.
std::int32_t ColumnAt(const Col_Columnas& columns, Single x, Single y) {
    std::int32_t position = 0;
    for (const CColumnas& c : columns) {
        ++position;
        if (Holds(c, x, y)) return position;
    }
    return 0;
}

int ColumnIndexAt(const Col_Columnas& columns, Single x, Single y) { return ColumnAt(columns, x, y) - 1; }

std::optional<Point> ProbePoint(const Col_Columnas& columns, std::int32_t position) {
    if (position < 1 || position > columns.Count()) return std::nullopt;
    const auto target = std::next(columns.begin(), position - 1);
    const CColumnas& c = *target;
    const auto mid = [](Single a, Single b) { return static_cast<Single>((static_cast<double>(a) + b) / 2); };
    // The middle is tried first, then the edges, which Holds counts as inside.
    const Single xs[] = {mid(c.X1, c.X2), c.X2, c.X1};
    const Single ys[] = {mid(c.Y1, c.Y2), c.Y1, c.Y2};
    for (const Single x : xs)
        for (const Single y : ys) {
            if (!Holds(c, x, y)) continue;
            // A point that an earlier column also holds would make ColumnAt answer that column
            // instead.
            const bool earlier =
                std::any_of(columns.begin(), target, [&](const CColumnas& e) { return Holds(e, x, y); });
            if (!earlier) return Point{x, y};
        }
    return std::nullopt;
}

// Both coordinates end up below every column's and at most -1: a smallest X of -2.5 gives -3 - 1 =
// -4, and no columns give (-1, -1).
Point Nowhere(const Col_Columnas& columns) {
    Single x = 0, y = 0;
    for (const CColumnas& c : columns) {
        x = std::min({x, c.X1, c.X2});
        y = std::min({y, c.Y1, c.Y2});
    }
    return Point{static_cast<Single>(std::floor(x) - 1), static_cast<Single>(std::floor(y) - 1)};
}

Point DrivePoint(const Col_Columnas& columns, std::int32_t position) {
    return ProbePoint(columns, position).value_or(Nowhere(columns));
}

}  // namespace xelt::qt::walk
