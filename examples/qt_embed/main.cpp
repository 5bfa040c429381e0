// How a Qt application embeds XeltGraf: the widget in a layout, columns
// fed through the control, failures of its events shown to the user, and
// the look saved to and loaded from a property file.
//
//   qt_embed                      opens the window
//   qt_embed --captura out.png    draws the chart, saves the picture, exits
#include <cstdio>

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <xeltgraficos/qt/xeltgraf_widget.h>

namespace {

xelt::Status Llenar(xelt::XeltGraf& c) {
    XG_TRY(c.Título("Ventas del primer semestre"));
    XG_TRY(c.Mostrar_Media(xelt::kTrue));
    XG_TRY(c.Color_Media(0x0000C0));  // dark red
    XG_TRY(c.Limpiar());
    XG_TRY(c.Introducir("Enero", 120));
    XG_TRY(c.Introducir("Febrero", 340.5f));
    XG_TRY(c.Introducir("Marzo", 220, 0x00FFFF, 0x0000FF));  // its own blend: yellow to red
    XG_TRY(c.Introducir("Abril", 90));
    XG_TRY(c.Introducir("Mayo", 410));
    XG_TRY(c.Introducir("Junio", 275));
    return c.Dibujar();
}

QString Texto(const xelt::Status& s) {
    return QStringLiteral("Error %1: %2").arg(s.number()).arg(QString::fromUtf8(s.description().data(), static_cast<qsizetype>(s.description().size())));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    QWidget window;
    window.setWindowTitle(QStringLiteral("XeltGráficos"));
    auto* chart = new xelt::qt::XeltGrafWidget;
    auto* status = new QLabel(QStringLiteral("Clic derecho sobre el gráfico: tipo de gráfico"));
    auto* save = new QPushButton(QStringLiteral("Guardar aspecto…"));
    auto* load = new QPushButton(QStringLiteral("Cargar aspecto…"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status, 1);
    buttons->addWidget(save);
    buttons->addWidget(load);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(chart, 1);
    layout->addLayout(buttons);

    // The control's events report their failures here; nothing is logged.
    QObject::connect(chart, &xelt::qt::XeltGrafWidget::failed, status,
                     [status](const QString& event, int code, const QString& description) {
                         status->setText(QStringLiteral("%1: error %2: %3").arg(event).arg(code).arg(description));
                     });

    QObject::connect(save, &QPushButton::clicked, &window, [&] {
        const QString path = QFileDialog::getSaveFileName(&window, {}, {}, QStringLiteral("Propiedades (*.json)"));
        if (path.isEmpty()) return;
        const xelt::Status s = chart->writeProperties(path);
        status->setText(s.ok() ? QStringLiteral("Guardado") : Texto(s));
    });
    QObject::connect(load, &QPushButton::clicked, &window, [&] {
        const QString path = QFileDialog::getOpenFileName(&window, {}, {}, QStringLiteral("Propiedades (*.json)"));
        if (path.isEmpty()) return;
        xelt::Status s = chart->readProperties(path);
        // Reading does not redraw; the host decides when to show it.
        if (s.ok()) s = chart->call([](xelt::XeltGraf& c) { return c.Dibujar(); });
        status->setText(s.ok() ? QStringLiteral("Cargado") : Texto(s));
    });

    if (const xelt::Status s = chart->call(Llenar); !s.ok()) status->setText(Texto(s));

    const qsizetype capture = args.indexOf(QStringLiteral("--captura"));
    if (capture >= 0) {
        if (capture + 1 >= args.size()) {
            std::fputs("qt_embed: --captura needs a file name\n", stderr);
            return 2;
        }
        window.show();  // lays the chart out and delivers its size change
        if (!chart->picture().save(args[capture + 1])) {
            std::fprintf(stderr, "qt_embed: cannot write %s\n", qPrintable(args[capture + 1]));
            return 1;
        }
        return 0;
    }
    window.show();
    return QApplication::exec();
}
