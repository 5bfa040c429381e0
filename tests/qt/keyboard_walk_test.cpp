// The keyboard's column walk: the steps, and the point each column is
// driven at, checked against an exhaustive search of the points the
// pointer could use on the rectangles of real layouts.
#include "qt/keyboard_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace xelt::qt::walk {
namespace {

TEST(KeyboardWalkTarget, StepsStopAtTheEnds) {
    struct Case {
        Step step;
        std::int32_t current, count, want;
    } const cases[] = {
        {Step::Next, 0, 5, 1},         {Step::Previous, 0, 5, 5},     {Step::Next, 2, 5, 3},
        {Step::Next, 5, 5, 5},         {Step::Previous, 1, 5, 1},     {Step::Previous, 3, 5, 2},
        {Step::First, 4, 5, 1},        {Step::Last, 1, 5, 5},         {Step::PageForward, 1, 5, 2},
        {Step::PageForward, 1, 35, 4}, {Step::PageForward, 34, 35, 35}, {Step::PageBack, 35, 35, 32},
        {Step::PageBack, 2, 35, 1},    {Step::PageForward, 0, 35, 1}, {Step::PageBack, 0, 35, 35},
        {Step::Next, 9, 3, 3},         {Step::Previous, 9, 3, 2},  // a position left from more columns
        {Step::Next, 0, 0, 0},         {Step::Last, 0, 0, 0},         {Step::First, 3, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Target(k.step, k.current, k.count), k.want)
            << static_cast<int>(k.step) << " from " << k.current << " of " << k.count;
}

struct Box {
    Single x1, x2, y1, y2;
};

Col_Columnas Columns(const std::vector<Box>& boxes) {
    Col_Columnas out;
    for (const Box& b : boxes) {
        CColumnas* c = nullptr;
        EXPECT_TRUE(out.Add("", 0, {}, c).ok());
        c->X1 = b.x1, c->X2 = b.x2, c->Y1 = b.y1, c->Y2 = b.y2;
    }
    return out;
}

// Every column some pointer position reaches: the hit test's regions are
// made of closed boxes, so the box corners, edges and the points between
// consecutive coordinates cover every case.
std::set<std::int32_t> Reachable(const Col_Columnas& columns) {
    std::set<Single> xs, ys;
    for (const CColumnas& c : columns) xs.insert({c.X1, c.X2}), ys.insert({c.Y1, c.Y2});
    const auto between = [](std::set<Single>& s) {
        std::vector<Single> v(s.begin(), s.end());
        for (std::size_t i = 1; i < v.size(); ++i)
            s.insert(static_cast<Single>((static_cast<double>(v[i - 1]) + v[i]) / 2));
    };
    between(xs);
    between(ys);
    std::set<std::int32_t> out;
    for (const Single x : xs)
        for (const Single y : ys)
            if (const std::int32_t at = ColumnAt(columns, x, y); at != 0) out.insert(at);
    return out;
}

TEST(KeyboardWalkPoint, EveryReachableColumnIsDrivenInsideItselfTheRestNowhere) {
    // Slots as the column pass lays them: left edge, width, baseline 100.
    const auto slots = [](Single left, Single width, std::vector<Single> tops) {
        std::vector<Box> out;
        for (const Single top : tops) {
            out.push_back({left, left + width, top, 100});
            left += width;
        }
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Box> boxes;
    } const cases[] = {
        {"neighbours share their edges", slots(30, 20, {40, 90, 10})},
        {"value 0 lies on the axis", slots(30, 20, {40, 100, 100})},
        {"a negative value", slots(30, 20, {40, 120, 60})},
        {"zero width, growing", slots(30, 0, {80, 60, 40, 20})},
        {"zero width, mixed", slots(30, 0, {50, 70, 50, 20, 100, 120, 19.5f})},
        {"fractional slots", slots(30.5f, 1, {99.5f, 100, 3, 3, 2.25f})},
        {"never drawn", std::vector<Box>(3, Box{0, 0, 0, 0})},
    };
    for (const Case& k : cases) {
        const Col_Columnas columns = Columns(k.boxes);
        const std::set<std::int32_t> reachable = Reachable(columns);
        for (std::int32_t p = 1; p <= columns.Count(); ++p) {
            const Point at = DrivePoint(columns, p);
            EXPECT_EQ(ColumnAt(columns, at.x, at.y), reachable.contains(p) ? p : 0) << k.name << ", column " << p;
            EXPECT_EQ(ProbePoint(columns, p).has_value(), reachable.contains(p)) << k.name << ", column " << p;
        }
    }
}

TEST(KeyboardWalkPoint, OutOfRangeHasNoProbe) {
    const Col_Columnas columns = Columns({{1, 2, 1, 2}});
    EXPECT_FALSE(ProbePoint(columns, 0).has_value());
    EXPECT_FALSE(ProbePoint(columns, 2).has_value());
    const Point n = Nowhere(Col_Columnas{});
    EXPECT_EQ(ColumnAt(columns, n.x, n.y), 0);
}

}  // namespace
}  // namespace xelt::qt::walk
