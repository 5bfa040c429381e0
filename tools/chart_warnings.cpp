// The facts come from the control's state after the drawing, so that the
// warnings follow its layout rules instead of restating them; only the
// value axis limit is searched for with the control's own interval rule.
#include "tools/chart_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "chart/detail/scale.h"
#include "host/arith.h"

namespace xelt::tools {

namespace {

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString Number(double v) {
    if (std::fabs(v) >= 1e6 && std::fabs(v) < 1e15 && v == std::floor(v)) return QString::number(v, 'f', 0);
    return QString::number(v, 'g', 7);
}

// A chart width at which every slot fits: the plot a whole multiple of the
// column count (so that the slot width needs no rounding), at least as wide
// as now, the frame's margins kept as they are.
int WidthFor(const ChartFacts& f, double plot) {
    const double margins = static_cast<double>(f.plotLeft) + (f.size.width() - static_cast<double>(f.plotRight));
    const double slot = std::max(1.0, std::ceil(plot / f.columns));
    return static_cast<int>(std::ceil(slot * f.columns + margins));
}

// Whether the axis holds a largest value `m`: the interval, the top label
// and its text all stay in the 32-bit range.
bool AxisHolds(Single m, std::int16_t divisions) {
    std::int32_t interval = 0, top = 0, shown = 0;
    Single topSingle = 0;
    return escala::Intervalo(m, divisions, interval).ok() && MulInt32(divisions, interval, top).ok() &&
           StoreSingle(top, topSingle).ok() && ToInt32(topSingle, shown).ok();
}

}  // namespace

ChartFacts ReadFacts(const XeltGraf& control, QSize size) {
    const EstadoXeltGraf& s = control.Estado();
    ChartFacts f;
    f.size = size;
    f.divisions = s.Divisiones;
    f.interval = s.Intervalo;
    f.plotLeft = s.Eje_X;
    f.plotRight = s.Limite_Derecho;
    f.averageAsked = s.Mostrar_Media.IsTrue();
    if (!s.Columnas) return f;
    f.columns = s.Columnas->Count();
    Single sum = 0;
    bool first = true;
    for (const CColumnas& c : *s.Columnas) {
        if (first) f.firstSlot = c.X2 - c.X1;
        first = false;
        if (c.X2 > static_cast<Single>(size.width()) + 0.5f) ++f.offThePicture;
        if (c.Y2 - c.Y1 > f.tallest) f.tallest = c.Y2 - c.Y1;
        if (c.Valor < 0 && f.negatives++ == 0) {
            f.firstNegativeName = c.Nombre;
            f.firstNegative = c.Valor;
        }
        if (f.largestName.empty() || c.Valor > f.largest) {
            f.largest = c.Valor;
            f.largestName = c.Nombre;
        }
        sum = static_cast<Single>(static_cast<double>(sum) + c.Valor);
    }
    f.average = f.columns > 0 ? static_cast<double>(sum) / f.columns : 0;
    return f;
}

QStringList ChartWarnings(const ChartFacts& f) {
    QStringList out;
    if (f.columns == 0) return out;

    if (f.firstSlot <= 0 || f.offThePicture > 0) {
        const double plot = static_cast<double>(f.plotRight) - f.plotLeft;
        const int room = static_cast<int>(std::floor(plot));
        const bool none = f.firstSlot <= 0;
        const QString what =
            none ? QStringLiteral("las ranuras miden 0 píxeles y no se dibuja ninguna columna")
                 : QStringLiteral("con ranuras de %1 %2 solo se ven %3 y las %4 de la derecha quedan fuera del dibujo")
                       .arg(Number(f.firstSlot), f.firstSlot == 1 ? QStringLiteral("píxel") : QStringLiteral("píxeles"))
                       .arg(f.columns - f.offThePicture)
                       .arg(f.offThePicture);
        const int width = WidthFor(f, plot);
        const QString remedy =
            width <= 10000
                ? QStringLiteral("use -s %1x%2 o menos columnas").arg(width).arg(f.size.height())
                : QStringLiteral("ni a 10000 píxeles de ancho caben todas (como mucho %1 a ese ancho): agrupe los "
                                 "datos en menos columnas")
                      .arg(10000 - static_cast<int>(std::ceil(static_cast<double>(f.plotLeft) + f.size.width() -
                                                              static_cast<double>(f.plotRight))));
        out << QStringLiteral("%1 columnas no caben en los %2 píxeles de ancho del gráfico: %3; %4")
                   .arg(f.columns)
                   .arg(room)
                   .arg(what, remedy);
    }
    if (f.negatives > 0) {
        const QString which =
            f.negatives == 1
                ? QStringLiteral("un valor es negativo («%1», %2)").arg(Text(f.firstNegativeName), Number(f.firstNegative))
                : QStringLiteral("%1 valores son negativos (el primero, «%2», es %3)")
                      .arg(f.negatives)
                      .arg(Text(f.firstNegativeName), Number(f.firstNegative));
        out << QStringLiteral("%1: el eje empieza en 0 y el control dibuja los negativos por debajo de él, sobre los "
                              "nombres o fuera del dibujo; sume a todos los datos lo que los haga positivos")
                   .arg(which);
    }
    if (f.largest > 0 && f.largest < 1) {
        out << QStringLiteral("todos los valores son menores que 1 (el mayor, «%1», es %2): el eje va de 0 a %3 de "
                              "uno en uno y la columna más alta mide %4 píxeles; multiplique los datos, p. ej. por 100")
                   .arg(Text(f.largestName), Number(f.largest))
                   .arg(static_cast<qint64>(f.divisions) * f.interval)
                   .arg(Number(std::round(static_cast<double>(f.tallest))));
    }
    // The control draws the line only when the average, shown with two
    // decimals, is above 0.
    if (f.averageAsked && !(f.average >= 0.005)) {
        out << QStringLiteral("se pidió la línea de la media pero la media, %1, no pasa de 0.00 con dos decimales y "
                              "el control no la dibuja; use datos mayores o no la pida (quite -m, o --sin-media si viene del archivo "
                              "de propiedades)")
                   .arg(Number(f.average));
    }
    return out;
}

double AxisLimit(std::int16_t divisions) {
    if (divisions <= 0 || !AxisHolds(0, divisions)) return 0;
    // Positive singles order as their bits do: a search over the bits finds
    // the exact largest value that holds.
    std::uint32_t low = 0, high = 0x4F800000u;  // 0 and 2^32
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

QString OverflowMessage(const ChartFacts& f, const Status& failure) {
    if (failure.code() != ErrorCode::Desbordamiento || f.columns == 0) return {};
    const double limit = AxisLimit(f.divisions);
    if (limit <= 0 || static_cast<double>(f.largest) <= limit) return {};
    double divisor = 1000;
    while (static_cast<double>(f.largest) / divisor > limit) divisor *= 1000;
    return QStringLiteral("el valor mayor, «%1», es %2 y pasa del límite del eje del control, %3 a esta altura; "
                          "divida los datos entre %4 (y dígalo en el título)")
        .arg(Text(f.largestName), Number(f.largest), Number(limit), Number(divisor));
}

}  // namespace xelt::tools
