// Checked conversions and floating-point steps of the runtime.
#include "host/arith.h"

#include <cmath>
#include <limits>

namespace xelt {
namespace {

// Round half to even; NaN stays NaN.
double RoundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST

template <typename Int>
Status ToInt(double v, Int& out) {
    if (std::isnan(v)) return Status(ErrorCode::Desbordamiento);
    const double r = RoundHalfEven(v);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return Status(ErrorCode::Desbordamiento);
    out = static_cast<Int>(r);
    return {};
}

}  // namespace

Status ToInt16(double v, std::int16_t& out) { return ToInt(v, out); }
Status ToInt32(double v, std::int32_t& out) { return ToInt(v, out); }

Status FloorToInt16(double v, std::int16_t& out) {
    if (std::isnan(v)) return Status(ErrorCode::Desbordamiento);
    return ToInt(std::floor(v), out);
}

Status MulInt32(std::int32_t a, std::int32_t b, std::int32_t& out) {
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    if (p < std::numeric_limits<std::int32_t>::min() || p > std::numeric_limits<std::int32_t>::max())
        return Status(ErrorCode::Desbordamiento);
    out = static_cast<std::int32_t>(p);
    return {};
}

Status CheckFloat(double v) {
    if (!std::isfinite(v)) return Status(ErrorCode::Desbordamiento);
    return {};
}

Status Add(double a, double b, double& out) {
    const double r = a + b;
    XG_TRY(CheckFloat(r));
    out = r;
    return {};
}

Status Sub(double a, double b, double& out) {
    const double r = a - b;
    XG_TRY(CheckFloat(r));
    out = r;
    return {};
}

Status Mul(double a, double b, double& out) {
    const double r = a * b;
    XG_TRY(CheckFloat(r));
    out = r;
    return {};
}

Status Div(double a, double b, double& out) {
    if (b == 0.0) {
        // 0/0 (and NaN/0) is an invalid operation, which the runtime reports
        // as an overflow; anything else over zero is a division by zero.
        if (a == 0.0 || std::isnan(a)) return Status(ErrorCode::Desbordamiento);
        return Status(ErrorCode::DivisionPorCero);
    }
    const double r = a / b;
    XG_TRY(CheckFloat(r));
    out = r;
    return {};
}

Status StoreSingle(double v, Single& out) {
    // Values from FLT_MAX up to half an ulp above it still round to FLT_MAX;
    // the half-way point itself rounds to even, which is infinity. Checked
    // before the cast, since an out-of-range cast is undefined.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    if (std::isnan(v) || std::fabs(v) >= kLimit) return Status(ErrorCode::Desbordamiento);
    out = static_cast<float>(v);
    return {};
}

double Fix(double v) { return std::trunc(v); }

}  // namespace xelt
