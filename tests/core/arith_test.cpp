// Checked conversions, products and floating-point steps of the runtime.
#include "host/arith.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace xelt {
namespace {

TEST(ToInt, RoundsHalfToEvenWithinRange) {
    struct Row { double in; std::int32_t want; };
    // Ties go to the even neighbour, so 9.5 becomes 10 but 8.5 becomes 8. The range is judged
    // after rounding: 2147483647.4 rounds to the largest value and passes.
    const Row rows[] = {{9.5, 10}, {8.5, 8}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {0.5, 0}, {1.5, 2},
                        {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1}, {2147483647.4, 2147483647}};
    for (const Row& r : rows) {
        std::int32_t out = 0;
        ASSERT_TRUE(ToInt32(r.in, out).ok()) << r.in;
        EXPECT_EQ(out, r.want) << r.in;
    }
}

TEST(ToInt, OverflowsOutsideRange) {
    // The tie 2147483647.5 goes to the even 2147483648, one past the top, and -2147483648.6 rounds
    // to -2147483649. NaN and the infinities share the same code.
    const double bad32[] = {2147483647.5, -2147483648.6, 1e20, std::nan(""), INFINITY, -INFINITY};
    for (double v : bad32) {
        std::int32_t out = 7;
        const Status s = ToInt32(v, out);
        EXPECT_EQ(s.code(), ErrorCode::Desbordamiento) << v;
        EXPECT_EQ(s.description(), "Desbordamiento");
        EXPECT_EQ(out, 7) << "untouched on failure";
    }
    std::int16_t s16 = 0;
    EXPECT_TRUE(ToInt16(32767.4, s16).ok());
    // A tie between 32767 and 32768 goes to the even 32768, which no longer fits; at the bottom
    // the even choice is -32768, which does.
    EXPECT_EQ(ToInt16(32767.5, s16).code(), ErrorCode::Desbordamiento);
    EXPECT_TRUE(ToInt16(-32768.5, s16).ok());  // half to even: -32768
    EXPECT_EQ(s16, -32768);
}

TEST(FloorToInt16, TakesTheFloor) {
    std::int16_t out = 0;
    ASSERT_TRUE(FloorToInt16(8.9, out).ok());
    EXPECT_EQ(out, 8);
    // Truncation would give 0 here; the floor is -1.
    ASSERT_TRUE(FloorToInt16(-0.1, out).ok());
    EXPECT_EQ(out, -1);
    EXPECT_EQ(FloorToInt16(40000.0, out).code(), ErrorCode::Desbordamiento);
}

TEST(MulInt32, OverflowIsAnError) {
    std::int32_t out = 0;
    ASSERT_TRUE(MulInt32(46340, 46340, out).ok());
    EXPECT_EQ(out, 2147395600);
    // 46341 squared is 2147488281, just over the limit of 2147483647, while 46340 squared still
    // fits.
    EXPECT_EQ(MulInt32(46341, 46341, out).code(), ErrorCode::Desbordamiento);
    // The product is 2147483648, one more than the type holds.
    EXPECT_EQ(MulInt32(-2147483647 - 1, -1, out).code(), ErrorCode::Desbordamiento);
}

TEST(FloatSteps, FaultsAreErrors) {
    double out = 0;
    EXPECT_EQ(Div(1, 0, out).code(), ErrorCode::DivisionPorCero);
    EXPECT_EQ(Div(1, 0, out).description(), "División por cero");
    // A zero divisor alone does not decide the code: zero over zero is reported as an overflow.
    EXPECT_EQ(Div(0, 0, out).code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(Mul(1e300, 1e300, out).code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(Add(std::nan(""), 1, out).code(), ErrorCode::Desbordamiento);
    ASSERT_TRUE(Div(7, 2, out).ok());
    EXPECT_EQ(out, 3.5);
}

TEST(StoreSingle, RangeOfTheSingle) {
    Single f = 0;
    ASSERT_TRUE(StoreSingle(FLT_MAX, f).ok());
    EXPECT_EQ(f, FLT_MAX);
    // Just above FLT_MAX still rounds to it; half an ulp above is infinity.
    ASSERT_TRUE(StoreSingle(static_cast<double>(FLT_MAX) + 0x1p102, f).ok());
    EXPECT_EQ(f, FLT_MAX);
    // Singles near FLT_MAX lie 2^104 apart, so 2^103 is an exact tie, and half to even carries it
    // past the range. The 2^102 above is only a quarter step.
    EXPECT_EQ(StoreSingle(static_cast<double>(FLT_MAX) + 0x1p103, f).code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(StoreSingle(-1e39, f).code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(StoreSingle(std::nan(""), f).code(), ErrorCode::Desbordamiento);
    ASSERT_TRUE(StoreSingle(1e-50, f).ok());  // underflow to zero is no fault
    EXPECT_EQ(f, 0.0f);
}

}  // namespace
}  // namespace xelt
