// A form holding the chart, seen from outside: grafico.ui compiled by uic
// (AUTOUIC) and, when the package has the Designer plugin, loaded again at
// run time through QUiLoader from the installed plugin's folder. Each chart
// must draw with the form's background.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "qt/xeltgraf_widget.h"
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
#endif
    std::puts("consumer_form: ok");
    return 0;
}
