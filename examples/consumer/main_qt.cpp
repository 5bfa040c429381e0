// The Qt side seen from outside: links XeltGraficos::qt and Qt's widgets
// through the package and embeds the widget as the README shows it, then
// checks that the chart was drawn at the widget's size in the colours the
// snippet names, and that its look saved to a property file loads again. Runs on any Qt platform, offscreen
// included.
#include <cstdio>
#include <iterator>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <xeltgraficos/qt/conversions.h>
#include <xeltgraficos/qt/xeltgraf_widget.h>

namespace {

int Fail(const char* what, const xelt::Status& s) {
    std::fprintf(stderr, "consumer_qt: %s: %s\n", what, qPrintable(xelt::qt::Described(s)));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget parent;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("aspecto.json"));

    // The README's snippet; the failure handler prints what it would show.
    auto* chart = new xelt::qt::XeltGrafWidget(&parent);   // 579 x 450 until laid out
    QObject::connect(chart, &xelt::qt::XeltGrafWidget::failed,
                     [](const QString& event, int code, const QString& description) {
                         std::fprintf(stderr, "%s: %d %s\n", qPrintable(event), code, qPrintable(description));
                     });
    const xelt::Status drawn = chart->call([](xelt::XeltGraf& c) -> xelt::Status {
        XG_TRY(c.Título("Ventas"));
        XG_TRY(c.Mostrar_Media(xelt::kTrue));
        XG_TRY(c.Introducir("Enero", 120));
        XG_TRY(c.Introducir("Febrero", 340.5f, 0xFFFF00, 0xFF0000));  // 0x00BBGGRR: cyan to blue
        return c.Dibujar();
    });
    const xelt::Status saved = chart->writeProperties(file);   // and readProperties() to load it

    if (!drawn.ok()) return Fail("Dibujar", drawn);
    if (!saved.ok()) return Fail("writeProperties", saved);
    if (chart->picture().size() != chart->size() * chart->picture().devicePixelRatio()) {
        std::fputs("consumer_qt: the picture does not have the widget's size\n", stderr);
        return 1;
    }
    // The second bar's blend is what the snippet says: from cyan at its left
    // to blue at its right (the outline aside).
    const QImage picture = chart->picture().convertToFormat(QImage::Format_RGB32);
    const xelt::CColumnas& bar = *std::next(chart->control().Columnas()->begin(), 1);
    const qreal ratio = picture.devicePixelRatio();
    const int y = static_cast<int>((bar.Y1 + bar.Y2) / 2 * ratio);
    const QRgb left = picture.pixel(static_cast<int>((bar.X1 + 2) * ratio), y);
    const QRgb right = picture.pixel(static_cast<int>((bar.X2 - 2) * ratio), y);
    if (qRed(left) != 0 || qBlue(left) != 255 || qGreen(left) < 200 || qRed(right) != 0 || qBlue(right) != 255 ||
        qGreen(right) > 55) {
        std::fputs("consumer_qt: the second bar is not blended from cyan to blue\n", stderr);
        return 1;
    }
    if (const xelt::Status s = chart->readProperties(file); !s.ok()) return Fail("readProperties", s);
    std::puts("consumer_qt: ok");
    return 0;
}
