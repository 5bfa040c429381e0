// The application the screen-reader test reads: one XeltGrafWidget with a
// known chart in its own window, holding the keyboard focus, on whatever
// platform Qt is given. Prints "listo" once the chart is shown. Its menu
// prints "menu" and chooses "Gráfico de Líneas" at once, so that the test
// can count the menus a key opens.
#include <cstdio>

#include <QApplication>
#include <QFont>
#include <QTimer>

#include "chart/xeltgraf.h"
#include "qt/xeltgraf_widget.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("xelt-lector-prueba"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    xelt::qt::XeltGrafWidget chart;
    chart.setWindowTitle(QStringLiteral("Ventas"));
    chart.setMenuChooser([](const xelt::Menu&, const QPoint&) {
        std::puts("menu");
        std::fflush(stdout);
        return 1;
    });
    const xelt::Status drawn = chart.call([](xelt::XeltGraf& c) -> xelt::Status {
        XG_TRY(c.Título("Ventas"));
        XG_TRY(c.Mostrar_Media(xelt::kTrue));
        XG_TRY(c.Introducir("Enero", 1250.5f));
        XG_TRY(c.Introducir("Febrero", 3560));
        XG_TRY(c.Introducir("Marzo", 980.25f));
        return c.Dibujar();
    });
    if (!drawn.ok()) return 1;
    chart.show();
    chart.activateWindow();
    chart.setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, [] {
        std::puts("listo");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
