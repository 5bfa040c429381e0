// A form holding the chart, seen from outside: grafico.ui compiled by uic
// (AUTOUIC) and, when the package has the Designer plugin, loaded again at
// run time through QUiLoader from the installed plugin's folder. Each chart
// must draw with the form's background. With the shared library the chart
// the plugin made is this program's own XeltGrafWidget, driven through its
// C++ interface; a static build's plugin carries its own copy of the class,
// which qobject_cast must then not take for ours.
#include <cstdint>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <xeltgraficos/qt/xeltgraf_widget.h>
#include "ui_grafico.h"

#ifdef XELT_DESIGNER_PLUGIN_DIR
#include <QFile>
#include <QtUiTools/QUiLoader>
#endif

namespace {

const QColor kFondo(255, 255, 224);

bool Drawn(QWidget* chart) {
    bool ok = false;
    QMetaObject::invokeMethod(chart, "Introducir", Q_RETURN_ARG(bool, ok), Q_ARG(QString, "Enero"),
                              Q_ARG(double, 120.0));
    if (!ok || !QMetaObject::invokeMethod(chart, "Dibujar", Q_RETURN_ARG(bool, ok)) || !ok) return false;
    return chart->grab().toImage().pixelColor(1, 1) == kFondo;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form;
    Ui::Form ui;
    ui.setupUi(&form);
    if (!Drawn(ui.xeltGraf)) {
        std::fputs("consumer_form: the uic form's chart lacks its look\n", stderr);
        return 1;
    }
#ifdef XELT_DESIGNER_PLUGIN_DIR
    QUiLoader loader;
    loader.addPluginPath(QStringLiteral(XELT_DESIGNER_PLUGIN_DIR));
    QFile file(QStringLiteral(XELT_FORM));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const std::unique_ptr<QWidget> loaded(loader.load(&file));
    QWidget* chart = loaded ? loaded->findChild<QWidget*>("xeltGraf") : nullptr;
    if (chart == nullptr || qstrcmp(chart->metaObject()->className(), "xelt::qt::XeltGrafWidget") != 0 ||
        !Drawn(chart)) {
        std::fputs("consumer_form: the form loaded through QUiLoader lacks the chart or its look\n", stderr);
        return 1;
    }
    auto* own = qobject_cast<xelt::qt::XeltGrafWidget*>(chart);
#ifdef XELT_SHARED_LIBRARY
    if (own == nullptr || chart->metaObject() != &xelt::qt::XeltGrafWidget::staticMetaObject) {
        std::fputs("consumer_form: the chart QUiLoader made is not this program's XeltGrafWidget\n", stderr);
        return 1;
    }
    const QImage before = own->picture();
    std::int32_t columns = 0;
    const bool added = own->Introducir(QStringLiteral("Febrero"), 340.5) && own->Dibujar();
    const xelt::Status counted = own->call([&](xelt::XeltGraf& c) {
        columns = c.Columnas() != nullptr ? c.Columnas()->Count() : 0;
        return xelt::Status{};
    });
    if (!added || !counted.ok() || columns != 2 || own->picture() == before) {
        std::fprintf(stderr, "consumer_form: Introducir and Dibujar did not reach the form's chart: %s\n",
                     qPrintable(own->lastErrorDescription()));
        return 1;
    }
#else
    if (own != nullptr) {
        std::fputs("consumer_form: a static build's plugin chart passed for this program's class\n", stderr);
        return 1;
    }
#endif
#endif
    std::puts("consumer_form: ok");
    return 0;
}
