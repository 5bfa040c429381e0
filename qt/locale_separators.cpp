// The decimal and grouping separators of a QLocale (see the header).
#include "qt/locale_separators.h"

namespace xelt::qt {

Separadores SeparatorsOf(const QLocale& locale) {
    const QString decimal = locale.decimalPoint();
    const QString grupo = locale.groupSeparator();
    if (decimal.isEmpty() || grupo.isEmpty() || decimal == grupo) return {};
    return {decimal.toStdString(), grupo.toStdString()};
}

Separadores SystemSeparators() { return SeparatorsOf(QLocale::system()); }

}  // namespace xelt::qt
