// The arithmetic of the plot frame and the value scale, as small functions
// of plain values (the control's routines in scale.cpp store their results).
#pragma once

#include <cstdint>

#include "host/status.h"
#include "host/export.h"
#include "host/types.h"

namespace xelt::escala {

// Divisions of height h + 10 that fit a surface `alto` high: the floor of
// ((alto - 40) - 3h) / (h + 10), at least 1.
XELT_CORE_INTERNAL Status Divisiones(Single alto, Single h, std::int16_t& out);

// The value of one division for the largest value m: m / divisiones rounded
// half to even, plus 1 when the rounded m leaves a remainder; at least 1.
// The overflow error when m rounded leaves the 32-bit range.
XELT_CORE_INTERNAL Status Intervalo(Single m, std::int16_t divisiones, std::int32_t& out);

// The slot width: (derecho - izquierdo) / n rounded half to even to a 16-bit
// integer. n = 0 is the division-by-zero error.
XELT_CORE_INTERNAL Status AnchoRanura(Single izquierdo, Single derecho, std::int32_t n, std::int16_t& out);

// y at which the vertical axis line begins: twice the top margin (10, the
// title's y) plus three halves of h.
XELT_CORE_INTERNAL Status LimiteSuperior(Single h, Single& out);

}  // namespace xelt::escala
