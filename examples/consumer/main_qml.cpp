// The QML module seen from outside: a QGuiApplication that links no library
// of ours, adds the installed module's folder to its engine's import path,
// declares an XeltGraf with a title, a background and its data, and checks
// the first frame it shows: the background, ink in the title's band, the
// bar in its own colour. Runs on any Qt platform, offscreen included.
#include <cstdio>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace {

constexpr char kDocument[] = R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 320; height: 240
    titulo: "Ventas"
    colorFondo: "#FFFFE0"
    datos: [ { nombre: "Enero", valor: 120, color1: "#FF0000", color2: "#FF0000" }, { nombre: "Febrero", valor: 60 } ]
}
)";

int Fail(const char* what) {
    std::fprintf(stderr, "consumer_qml: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(XELT_QML_IMPORT_DIR));
    QQmlComponent component(view.engine());
    component.setData(kDocument, QUrl());
    QObject* root = component.create();
    if (root == nullptr) {
        std::fprintf(stderr, "consumer_qml: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    const QImage frame = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal r = frame.devicePixelRatio();
    const auto at = [&](int x, int y) { return QColor(frame.pixel(static_cast<int>(x * r), static_cast<int>(y * r))); };
    const QColor background(0xFF, 0xFF, 0xE0);
    if (frame.isNull() || at(2, 2) != background || at(317, 237) != background) return Fail("no background on the first frame");
    int ink = 0;
    for (int y = 10; y < 24; ++y)
        for (int x = 130; x < 190; ++x) ink += at(x, y) != background;
    if (ink < 20) return Fail("no title on the first frame");
    // Enero's bar, red from stroke to stroke, left of the middle.
    int red = 0;
    for (int y = 60; y < 200; ++y)
        for (int x = 40; x < 160; ++x) red += at(x, y) == QColor(0xFF, 0, 0);
    if (red < 1000) return Fail("no red bar on the first frame");
    return 0;
}
