// The Qt side seen from outside: links XeltGraficos::qt and Qt's widgets
// through the package, and checks that a widget's handle leads back to it
// while the widget lives and to nothing after. Runs on any Qt platform,
// offscreen included.
#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "qt/window_handles.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    xelt::HWND32 handle = 0;
    {
        QWidget widget;
        handle = xelt::qt::HandleForWidget(&widget);
        if (handle == 0 || xelt::qt::WidgetForHandle(handle) != &widget ||
            xelt::qt::HandleForWidget(&widget) != handle) {
            std::fputs("consumer_qt: the widget's handle does not lead back to it\n", stderr);
            return 1;
        }
    }
    if (xelt::qt::WidgetForHandle(handle) != nullptr) {
        std::fputs("consumer_qt: a destroyed widget's handle still finds it\n", stderr);
        return 1;
    }
    std::puts("consumer_qt: ok");
    return 0;
}
