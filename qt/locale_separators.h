// The decimal and grouping separators of the number patterns, taken from a
// Qt locale.
#pragma once

#include <QLocale>

#include "../host/numbers.h"
#include "export.h"

namespace xelt::qt {

// The locale's separators. A locale that groups with nothing (or with its
// own decimal sign, which would make numbers unreadable) gets the defaults
// of Separadores, "." and ",".
XELT_QT_API Separadores SeparatorsOf(const QLocale& locale);

// The separators of the user's locale as the system reports it.
XELT_QT_API Separadores SystemSeparators();

// The earlier names of the two.
[[deprecated("use SeparatorsOf")]] inline Separadores SeparadoresDe(const QLocale& locale) {
    return SeparatorsOf(locale);
}
[[deprecated("use SystemSeparators")]] inline Separadores SeparadoresDelSistema() { return SystemSeparators(); }

}  // namespace xelt::qt
