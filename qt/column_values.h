// The values a Qt host takes at the door and the overflow it can name: a
// value for a column is checked before it reaches the control (which
// stores any single and fails only at the next drawing), and an overflow of
// the value axis is told with its column and the axis's limit. Plain C++
// over the control's state, for the widget and any other Qt host.
#pragma once

#include <cstdint>
#include <string_view>

#include "../chart/xeltgraf.h"
#include "../host/status.h"
#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

// Why `value` cannot be a column's value ("el valor no es un número", "el
// valor está fuera del intervalo de un Single (±3.4028235E+38)"); empty
// when it can.
XELT_QT_API std::string_view ValueProblem(double value);

// The single for `value`, the value of the column named `name`. NaN and the
// infinities are the invalid-call error "«Junio»: el valor no es un
// número"; a finite value beyond a single's range is the overflow error
// "«Junio»: el valor está fuera del intervalo de un Single
// (±3.4028235E+38)". `out` is set on success only.
XELT_QT_API Status CheckedValue(std::string_view name, double value, Single& out);

// The largest value the value axis holds with `divisions` divisions, by
// the control's own interval rule; 0 when unknown.
XELT_QT_API double AxisLimit(std::int16_t divisions);

// For a drawing of `control` that ended in `failure`: when that is the
// overflow error and the largest value lies beyond the value axis's limit
// at the drawing's height, the same error naming that column, its value and
// the limit; otherwise `failure` unchanged.
XELT_QT_API Status NamedOverflow(const Status& failure, const XeltGraf& control);

}  // namespace xelt::qt
