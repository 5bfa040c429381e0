// The floor of any Qt command-line tool that writes a PNG: it starts a
// Qt GUI application without a display, draws one text into an image and
// saves it with Qt's own PNG writer. `qt_minimal OUT.png [WIDTH HEIGHT]`.
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const int w = argc > 3 ? std::atoi(argv[2]) : 579;
    const int h = argc > 3 ? std::atoi(argv[3]) : 450;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawText(QPointF(10, 20), QStringLiteral("Hola"));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
