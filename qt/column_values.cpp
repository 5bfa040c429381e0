// Values at the door and the named overflow.
#include "qt/column_values.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <QString>

#include "chart/detail/scale.h"
#include "host/arith.h"

namespace xelt::qt {
namespace {

// Checks a double before it becomes a Single, and turns a bare overflow into an error that names
// the column at fault. CheckedValue takes its reason from ValueProblem and adds the error code and
// the name. NamedOverflow finds the largest column and compares it with AxisLimit, which searches
// for the limit by running the axis arithmetic in AxisHolds on trial values.
std::string Quoted(std::string_view name) { return "«" + std::string(name) + "»"; }

// Large whole values are written out in full, because seven significant digits would turn
// 1234567890 into 1.234568e+09.
std::string Number(double v) {
    if (std::fabs(v) >= 1e6 && std::fabs(v) < 1e15 && v == std::floor(v)) return QString::number(v, 'f', 0).toStdString();
    return QString::number(v, 'g', 7).toStdString();
}

// Whether the axis holds a largest value `m`: the interval, the top label
// and its text all stay in the 32-bit range.
bool AxisHolds(Single m, std::int16_t divisions) {
    // The chain stops at the first step that fails. The trip through a Single matters because
    // rounding can raise the top: 2147483647 becomes 2147483648 as a Single, one past the 32-bit
    // range.
    std::int32_t interval = 0, top = 0, shown = 0;
    Single topSingle = 0;
    return escala::Intervalo(m, divisions, interval).ok() && MulInt32(divisions, interval, top).ok() &&
           StoreSingle(top, topSingle).ok() && ToInt32(topSingle, shown).ok();
}

}  // namespace

std::string_view ValueProblem(double value) {
    // Must come first: an infinity would also meet the range test below and get the wrong message.
    if (!std::isfinite(value)) return "el valor no es un número";
    if (std::fabs(value) > std::numeric_limits<Single>::max())
        return "el valor está fuera del intervalo de un Single (±3.4028235E+38)";
    return {};
}

Status CheckedValue(std::string_view name, double value, Single& out) {
    if (const std::string_view problem = ValueProblem(value); !problem.empty()) {
        // A finite value with a problem can only be out of range, hence the overflow code.
        const ErrorCode code = std::isfinite(value) ? ErrorCode::Desbordamiento : ErrorCode::LlamadaNoValida;
        return Status(code, Quoted(name) + ": " + std::string(problem));
    }
    out = static_cast<Single>(value);
    return {};
}

double AxisLimit(std::int16_t divisions) {
    // Establishes that 0 holds, which the search below needs as its starting low end.
    if (divisions <= 0 || !AxisHolds(0, divisions)) return 0;
    // Positive singles order as their bits do: a search over the bits finds
    // the exact largest value that holds.
    std::uint32_t low = 0, high = 0x4F800000u;  // 0 and 2^32
    // low always holds and high is taken not to; each round halves the gap until they are
    // neighbouring bit patterns, about 31 rounds from this start. This relies on every value above
    // a failing one failing too.
    while (high - low > 1) {
        const std::uint32_t mid = low + (high - low) / 2;
        Single m = 0;
        std::memcpy(&m, &mid, sizeof m);
        (AxisHolds(m, divisions) ? low : high) = mid;
    }
    Single m = 0;
    std::memcpy(&m, &low, sizeof m);
    return m;
}

Status NamedOverflow(const Status& failure, const XeltGraf& control) {
    const EstadoXeltGraf& s = control.Estado();
    if (failure.code() != ErrorCode::Desbordamiento || !s.Columnas || s.Columnas->Count() == 0) return failure;
    // Count() is not 0 here, so the loop leaves this set; among equal values the first column is
    // named.
    const CColumnas* largest = nullptr;
    for (const CColumnas& c : *s.Columnas)
        if (largest == nullptr || c.Valor > largest->Valor) largest = &c;
    const double limit = AxisLimit(s.Divisiones);
    // A largest value within the limit means the overflow arose elsewhere, so no column is blamed.
    if (limit <= 0 || static_cast<double>(largest->Valor) <= limit) return failure;
    return Status(ErrorCode::Desbordamiento, Quoted(largest->Nombre) + ": el valor " + Number(largest->Valor) +
                                                 " pasa del límite del eje de valores, " + Number(limit) +
                                                 " a esta altura (" + std::string(failure.description()) + ")");
}

}  // namespace xelt::qt
