// The runtime's checked arithmetic: integer conversions that round half to
// even, 32-bit products, and floating-point steps tested for an invalid
// operation, a division by zero and an overflow.
//
// Each returns a Status; on failure the out-parameter is left untouched.
// NaN inputs count as an invalid operation wherever they reach a result.
#pragma once

#include <cstdint>

#include "export.h"
#include "status.h"
#include "types.h"

namespace xelt {

// Nearest integer, halves to the even neighbour (9.5 -> 10, 8.5 -> 8);
// outside the target range, or NaN, is the overflow error.
XELT_CORE_API Status ToInt16(double v, std::int16_t& out);
XELT_CORE_API Status ToInt32(double v, std::int32_t& out);

// The largest whole number not above v, as a 16-bit integer (overflow error
// outside the range).
XELT_CORE_API Status FloorToInt16(double v, std::int16_t& out);

// a * b, overflow error beyond the 32-bit signed range.
XELT_CORE_API Status MulInt32(std::int32_t a, std::int32_t b, std::int32_t& out);

// A result of a floating-point step: NaN is an invalid operation and an
// infinity an overflow; both are the overflow error, as the runtime reports
// them.
XELT_CORE_API Status CheckFloat(double v);

// Floating-point steps. Div: x/0 is the division-by-zero error, 0/0 an
// invalid operation.
XELT_CORE_API Status Add(double a, double b, double& out);
XELT_CORE_API Status Sub(double a, double b, double& out);
XELT_CORE_API Status Mul(double a, double b, double& out);
XELT_CORE_API Status Div(double a, double b, double& out);

// Stores a double into a Single: the overflow error when the rounded value
// leaves the single range (or is NaN).
XELT_CORE_API Status StoreSingle(double v, Single& out);

// Truncation towards zero of a finite value (the runtime's Fix).
XELT_CORE_API double Fix(double v);

}  // namespace xelt
