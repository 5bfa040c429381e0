// The application the screen-reader test reads in its item mode
// (tests/qt/screen_reader/read_chart.py --item): one XeltGraf item with the
// same chart as the widget's application, in a Qt Quick window of its own,
// holding the keyboard focus. Prints "listo" once the window is shown.
#include <cstdio>

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#ifdef XELT_STATIC_QUICK
void qml_register_types_XeltGraficos();
#endif

namespace {

constexpr char kScene[] = R"(import QtQuick
import XeltGraficos
Item {
    width: 579; height: 450
    XeltGraf {
        anchors.fill: parent
        focus: true
        titulo: "Ventas"
        mostrarMedia: true
        datos: [ { nombre: "Enero", valor: 1250.5 }, { nombre: "Febrero", valor: 3560 },
                 { nombre: "Marzo", valor: 980.25 } ]
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("xelt-lector-prueba"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
#ifdef XELT_STATIC_QUICK
    qml_register_types_XeltGraficos();
#endif
    QQuickView view;
    view.setTitle(QStringLiteral("Ventas"));
    view.engine()->addImportPath(QStringLiteral(XELT_QML_IMPORT_DIR));
    QQmlComponent component(view.engine());
    component.setData(QByteArray(kScene), QUrl(QStringLiteral("file:///lector.qml")));
    QObject* root = component.create();
    if (root == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    view.requestActivate();
    QTimer::singleShot(0, [] {
        std::puts("listo");
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
}
