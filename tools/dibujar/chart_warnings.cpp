// The facts come from the control's state after the drawing, so that the
// warnings follow its layout rules instead of restating them; only the
// value axis limit is searched for with the control's own interval rule.
#include "tools/dibujar/chart_warnings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qt/column_values.h"
#include "tools/io/message_text.h"

namespace xelt::tools {

namespace {

// Whole values from a million up to 1e15 are written out in full, because seven significant digits
// would turn 12345678 into 1.234568e+07. Everything else keeps seven digits, which is about what a
// single holds, so 0.1 stored as a single and widened to double still reads 0.1.
QString Number(double v) {
    if (std::fabs(v) >= 1e6 && std::fabs(v) < 1e15 && v == std::floor(v)) return QString::number(v, 'f', 0);
    return QString::number(v, 'g', 7);
}

QString Pixels(double n) {
    return QStringLiteral("%1 %2").arg(Number(n), n == 1 ? QStringLiteral("píxel") : QStringLiteral("píxeles"));
}

QString Points(double n) {
    return QStringLiteral("%1 %2").arg(Number(n), n == 1 ? QStringLiteral("punto") : QStringLiteral("puntos"));
}

// The part of the chart's width that columns cannot use: what lies left of the plot plus what lies
// right of it. A chart 600 wide with its plot from 50 to 580 gives 50 + 20 = 70.
double Margins(const ChartFacts& f) {
    return static_cast<double>(f.plotLeft) + (f.size.width() - static_cast<double>(f.plotRight));
}

// A chart width whose plot gives every column a slot of `slot` pixels: a
// whole multiple of the column count (so that the slot width needs no
// rounding), the frame's margins kept as they are.
int WidthForSlot(const ChartFacts& f, double slot) {
    // A slot below one pixel counts as one. With 200 columns, slots of 3 and margins of 70 the
    // answer is 670; the rounding up covers fractional margins.
    return static_cast<int>(std::ceil(std::max(1.0, slot) * f.columns + Margins(f)));
}

// A chart width at which every slot fits, at least as wide as now.
int WidthFor(const ChartFacts& f, double plot) { return WidthForSlot(f, std::ceil(plot / f.columns)); }

// The narrowest slot at which the widest name is drawn at kReadablePoints
// or more: the control shrinks a name to Fix(slot × size / width) points.
double ReadableSlot(const ChartFacts& f) {
    // Inverts the shrinking rule. A name 120 pixels wide at 8 points needs 5 × 120 / 8 = 75
    // pixels, and the loop adds a pixel if truncation still lands below the readable size. Both
    // divisors must be above zero, which holds because callers come here only after NamesIllegible
    // has returned true.
    double slot = std::ceil(static_cast<double>(kReadablePoints) * f.widestName / f.fontPoints);
    while (std::trunc(slot * f.fontPoints / f.widestName) < kReadablePoints) ++slot;
    return slot;
}

// The size the names are drawn at in slots of `slot` pixels; the font's own
// when they fit.
double NamePoints(const ChartFacts& f, double slot) {
    // The test for zero width also keeps the division below from running on names that were never
    // measured.
    if (f.widestName <= slot || f.widestName <= 0) return f.fontPoints;
    // Truncated, not rounded, and never under 1 point: a 120 pixel name at 8 points in a slot of
    // 40 gives 2.67, hence 2, and in a slot of 10 it gives 0, hence 1.
    return std::max(1.0, std::trunc(slot * f.fontPoints / f.widestName));
}

// Whether the names shrink below what can be read (and below the font the
// user chose, which is theirs to keep small).
bool NamesIllegible(const ChartFacts& f) {
    // Without measured names, a font size or columns there is nothing to judge, and the answer is
    // no.
    if (!f.namesMeasured || f.fontPoints <= 0 || f.columns == 0) return false;
    const double points = NamePoints(f, f.firstSlot);
    return points < kReadablePoints && points < f.fontPoints;
}

// Whether all columns show at a width: the remedy of the names and of the
// columns is the same -s when both apply.
int ReadableWidth(const ChartFacts& f) { return WidthForSlot(f, ReadableSlot(f)); }

// The exponent is rounded because neither the repeated product nor the logarithm need be exact.
// 1000000 is written in digits and ten million becomes 10^7.
QString PowerOfTen(double factor) {
    return factor < 1e7 ? QString::number(factor, 'f', 0) : QStringLiteral("10^%1").arg(std::lround(std::log10(factor)));
}

}  // namespace

// Clears what it is about to gather, so the same facts can be filled again. The split-decimal
// notes and the name measurements are left as they were, and firstNegative means something only
// while negatives is above 0.
void ReadFacts(const XeltGraf& control, QSize size, ChartFacts& f) {
    const EstadoXeltGraf& s = control.Estado();
    f.size = size;
    f.divisions = s.Divisiones;
    f.interval = s.Intervalo;
    f.plotLeft = s.Eje_X;
    f.plotRight = s.Limite_Derecho;
    f.averageAsked = s.Mostrar_Media.IsTrue();
    f.columns = 0;
    f.firstSlot = 0;
    f.offThePicture = 0;
    f.tallest = 0;
    f.negatives = 0;
    f.firstNegativeName.clear();
    f.largestName.clear();
    f.largest = 0;
    f.average = 0;
    if (!s.Columnas) return;
    f.columns = s.Columnas->Count();
    Single sum = 0;
    bool first = true;
    for (const CColumnas& c : *s.Columnas) {
        // The first column's slot stands for all of them in the later checks of fit and
        // legibility.
        if (first) f.firstSlot = c.X2 - c.X1;
        first = false;
        // Half a pixel of tolerance absorbs rounding: in a picture 600 wide a column ending at
        // 600.4 still counts as inside, one ending at 600.6 does not.
        if (c.X2 > static_cast<Single>(size.width()) + 0.5f) ++f.offThePicture;
        if (c.Y2 - c.Y1 > f.tallest) f.tallest = c.Y2 - c.Y1;
        // The increment runs for negative values only, so all of them are counted while the name
        // and value are taken from the first.
        if (c.Valor < 0 && f.negatives++ == 0) {
            f.firstNegativeName = c.Nombre;
            f.firstNegative = c.Valor;
        }
        // An empty name means no largest value has been taken yet, so data such as -5 and -2
        // yields -2 and not the initial 0.
        if (f.largestName.empty() || c.Valor > f.largest) {
            f.largest = c.Valor;
            f.largestName = c.Nombre;
        }
        // Each partial sum is rounded back to a single, since a sum kept in double could differ
        // from the control's: 16777216 plus 1 stays 16777216 here.
        sum = static_cast<Single>(static_cast<double>(sum) + c.Valor);
    }
    f.average = f.columns > 0 ? static_cast<double>(sum) / f.columns : 0;
}

ChartFacts ReadFacts(const XeltGraf& control, QSize size) {
    ChartFacts f;
    ReadFacts(control, size, f);
    return f;
}

// Keeps the details of the first marked row and only counts the later ones. It is called as rows
// are read, before ReadFacts, which leaves these fields alone.
void NoteColumn(const InputColumn& c, ChartFacts& f) {
    if (c.splitDecimals.empty()) return;
    if (f.splitDecimals++ > 0) return;
    f.splitLine = c.line;
    f.splitName = c.name;
    f.splitValue = c.value;
    f.splitDigits = c.splitDecimals;
}

// The measured flag drops first and rises only after the last width, so a measurement that stops
// early is never used. No columns, or too many, is a success that leaves the names unmeasured.
Status MeasureNames(const XeltGraf& control, Canvas& canvas, ChartFacts& f) {
    f.namesMeasured = false;
    const auto& columns = control.Estado().Columnas;
    if (!columns || columns->Count() == 0 || columns->Count() > kMeasuredNames) return {};
    XG_TRY(canvas.FontSize(f.fontPoints));
    Single widest = 0;
    for (const CColumnas& c : *columns) {
        Single w = 0;
        XG_TRY(canvas.TextWidth(c.Nombre, w));
        widest = std::max(widest, w);
    }
    f.widestName = widest;
    f.namesMeasured = true;
    return {};
}

QStringList ChartWarnings(const ChartFacts& f) {
    QStringList out;
    // Returns at once because the width calculations further down divide by the number of columns.
    if (f.columns == 0) {
        out << QStringLiteral("no hay datos: ninguna línea con nombre y valor (el archivo está vacío o solo tiene la "
                              "cabecera); el gráfico sale sin columnas");
        return out;
    }

    const bool illegible = NamesIllegible(f);
    // Worked out only for illegible names, as ReadableSlot would otherwise divide by a width or
    // font size that may be zero.
    const int readable = illegible ? ReadableWidth(f) : 0;
    // Columns that do not fit take precedence over illegible names: at most one of the two
    // warnings is given, and its remedy covers both where possible.
    if (f.firstSlot <= 0 || f.offThePicture > 0) {
        const double plot = static_cast<double>(f.plotRight) - f.plotLeft;
        const int room = static_cast<int>(std::floor(plot));
        const std::int32_t shown = f.columns - f.offThePicture;
        QString what;
        if (f.firstSlot <= 0) {
            what = f.columns == 1 ? QStringLiteral("la ranura mide 0 píxeles y no se dibuja la columna")
                                  : QStringLiteral("las ranuras miden 0 píxeles y no se dibuja ninguna columna");
        } else {
            what = QStringLiteral("con ranuras de %1 %2 y %3")
                       .arg(Pixels(f.firstSlot),
                            shown == 1 ? QStringLiteral("solo se ve 1") : QStringLiteral("solo se ven %1").arg(shown),
                            f.offThePicture == 1 ? QStringLiteral("la última queda fuera del dibujo")
                                                 : QStringLiteral("las %1 de la derecha quedan fuera del dibujo")
                                                       .arg(f.offThePicture));
        }
        // The same -s makes the names readable too, where it can.
        int width = WidthFor(f, plot);
        // A readable width beyond 10000 is dropped here, so the user still gets the smaller width
        // that at least shows every column.
        if (illegible && readable <= 10000) width = std::max(width, readable);
        // Past 10000 pixels no size is suggested. The count offered instead assumes one pixel per
        // column: with margins of 70 it is 9930.
        const QString remedy =
            width <= 10000
                ? QStringLiteral("use -s %1x%2 o menos columnas").arg(width).arg(f.size.height())
                : QStringLiteral("ni a 10000 píxeles de ancho caben todas (como mucho %1 a ese ancho): agrupe los "
                                 "datos en menos columnas")
                      .arg(10000 - static_cast<int>(std::ceil(Margins(f))));
        out << QStringLiteral("%1 en los %2 píxeles de ancho del gráfico: %3; %4")
                   .arg(f.columns == 1 ? QStringLiteral("1 columna no cabe")
                                       : QStringLiteral("%1 columnas no caben").arg(f.columns))
                   .arg(room)
                   .arg(what, remedy);
    } else if (illegible) {
        const QString why = QStringLiteral("los nombres de las columnas no caben en sus ranuras de %1 y se dibujan a "
                                           "%2 (la fuente es de %3), demasiado pequeños para leerse")
                                .arg(Pixels(f.firstSlot), Points(NamePoints(f, f.firstSlot)),
                                     Points(static_cast<double>(f.fontPoints)));
        out << (readable <= 10000
                    ? QStringLiteral("%1; use -s %2x%3 (se dibujan a %4 puntos o más), nombres más cortos o menos "
                                     "columnas")
                          .arg(why)
                          .arg(readable)
                          .arg(f.size.height())
                          .arg(Number(static_cast<double>(kReadablePoints)))
                    : QStringLiteral("%1; ni a 10000 píxeles de ancho se leen: acorte los nombres o agrupe los datos "
                                     "en menos columnas")
                          .arg(why));
    }
    if (f.negatives > 0) {
        // Name and number are substituted in a single call, so a column name that contains %2 is
        // not itself expanded.
        const QString which =
            f.negatives == 1
                ? QStringLiteral("un valor es negativo (%1, %2)").arg(Quoted(f.firstNegativeName), Number(f.firstNegative))
                : QStringLiteral("%1 valores son negativos (el primero, %2, es %3)")
                      .arg(f.negatives)
                      .arg(Quoted(f.firstNegativeName), Number(f.firstNegative));
        out << QStringLiteral("%1: el eje empieza en 0 y el control dibuja los negativos por debajo de él, sobre los "
                              "nombres o fuera del dibujo; sume a todos los datos lo que los haga positivos")
                   .arg(which);
    }
    // Zero is left out because no power of ten lifts it to 1. A largest value of 0.03 gives 0.3
    // with 10 and 3 with 100, so the advice is to multiply by 100.
    if (f.largest > 0 && f.largest < 1) {
        // The power of ten that lifts the largest value to 1 or more.
        double factor = 10;
        while (static_cast<double>(f.largest) * factor < 1) factor *= 10;
        const QString which = f.columns == 1
                                  ? QStringLiteral("el único valor, %1, es %2 y es menor que 1")
                                        .arg(Quoted(f.largestName), Number(f.largest))
                                  : QStringLiteral("todos los valores son menores que 1 (el mayor, %1, es %2)")
                                        .arg(Quoted(f.largestName), Number(f.largest));
        // The axis top is multiplied in 64 bits, since divisions times interval can exceed 32. The
        // height is rounded first so that the singular is chosen for exactly the number shown.
        out << QStringLiteral("%1: el eje va de 0 a %2 de uno en uno y la columna más alta mide %3; multiplique los "
                              "datos por %4 (y dígalo en el título)")
                   .arg(which)
                   .arg(static_cast<qint64>(f.divisions) * f.interval)
                   .arg(Pixels(std::round(static_cast<double>(f.tallest))), PowerOfTen(factor));
    }
    // The control draws the line only when the average, shown with two
    // decimals, is above 0.
    if (f.averageAsked && !(f.average >= 0.005)) {
        // The negated comparison also lets through negative averages and one that is not a number.
        out << QStringLiteral("se pidió la línea de la media pero la media, %1, no pasa de 0.00 con dos decimales y "
                              "el control no la dibuja; use datos mayores o no la pida (quite -m, o --sin-media si viene del archivo "
                              "de propiedades)")
                   .arg(Number(f.average));
    }
    if (f.splitDecimals > 0) {
        const QString digits = Shown(f.splitDigits);
        const QString value = Number(f.splitValue);
        // The count includes the row being described, so 2 means one other line and 5 means four
        // others.
        QString more;
        if (f.splitDecimals == 2) more = QStringLiteral(" (y en otra línea más)");
        if (f.splitDecimals > 2) more = QStringLiteral(" (y en otras %1 líneas)").arg(f.splitDecimals - 1);
        // For the row Enero,1234,56 the value is 1234 and the digits are 56, and the text proposes
        // Enero;1234,56 or Enero,"1234,56" with the decimal option.
        out << QStringLiteral("línea %1 (%2): el tercer campo, %3, se toma como color de la barra, pero parece la parte "
                              "decimal de %4,%3 partida por la coma%5; separe los campos con «;» (%6;%4,%3) o escriba el "
                              "valor entre comillas con --decimal , (%6,\"%4,%3\"); si es un color, escríbalo #RRGGBB")
                   .arg(f.splitLine)
                   .arg(Quoted(f.splitName), digits, value, more, Shown(f.splitName, 20));
    }
    return out;
}

// Returns an empty text unless the failure is an overflow and the largest value really exceeds the
// axis limit for these divisions; a value equal to the limit is not blamed.
QString OverflowMessage(const ChartFacts& f, const Status& failure) {
    if (failure.code() != ErrorCode::Desbordamiento || f.columns == 0) return {};
    const double limit = qt::AxisLimit(f.divisions);
    if (limit <= 0 || static_cast<double>(f.largest) <= limit) return {};
    // Grows by thousands until the value fits: with a limit of 2e9, a value of 5e12 is still 5e9
    // after 1000, so the divisor becomes 1000000.
    double divisor = 1000;
    while (static_cast<double>(f.largest) / divisor > limit) divisor *= 1000;
    return QStringLiteral("el valor mayor, %1, es %2 y pasa del límite del eje del control, %3 a esta altura; "
                          "divida los datos entre %4 (y dígalo en el título)")
        .arg(Quoted(f.largestName), Number(f.largest), Number(limit), Number(divisor));
}

}  // namespace xelt::tools
