// The Qt part on Qt Gui alone, seen from outside: links XeltGraficos::qtgui
// (or pkg-config's xeltgraficos-qtgui) and nothing of Qt Widgets, in a
// QGuiApplication, as a headless renderer or a Qt Quick program would. The
// canvas clears an image to the colour asked for and measures a text in the
// application's font. Runs on any Qt platform, offscreen included.
#include <cstdio>

#include <QGuiApplication>
#include <QImage>

#include <xeltgraficos/qt/canvas.h>
#include <xeltgraficos/qt/conversions.h>

// Qt Widgets' targets and .pc file define this: the Gui part brought them.
#ifdef QT_WIDGETS_LIB
#error "the Qt Gui part of XeltGraficos brought Qt Widgets along"
#endif

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    xelt::qt::PainterCanvas canvas;
    canvas.setDevice(&image);
    xelt::Single width = 0;
    xelt::Status s;
    {
        xelt::qt::PainterCanvas::Session session(canvas);
        s = canvas.BackColor(0xFF0000);  // 0x00BBGGRR: blue
        if (s.ok()) s = canvas.Cls();
        if (s.ok()) s = canvas.TextWidth("Ventas", width);
    }
    if (!s.ok()) {
        std::fprintf(stderr, "consumer_gui: %s\n", qPrintable(xelt::qt::Described(s)));
        return 1;
    }
    if (image.pixel(20, 15) != qRgb(0, 0, 255)) {
        std::fputs("consumer_gui: Cls did not fill the image with the back colour\n", stderr);
        return 1;
    }
    if (width <= 0) {
        std::fputs("consumer_gui: a text has no width\n", stderr);
        return 1;
    }
    std::puts("consumer_gui: ok");
    return 0;
}
