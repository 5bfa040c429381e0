// The process-wide table of window handles. All on the GUI thread.
#include "qt/detail/window_handles.h"

#include <QHash>
#include <QObject>

namespace xelt::qt {
namespace {

struct Table {
    QHash<HWND32, QPointer<QWidget>> widgets;
    QHash<QWidget*, HWND32> handles;
    HWND32 next = 0x1000;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

HWND32 NewHandle() { return table().next++; }

void BindHandle(HWND32 handle, QWidget* widget) {
    Table& t = table();
    t.widgets.insert(handle, widget);
    t.handles.insert(widget, handle);
    QObject::connect(widget, &QObject::destroyed, [handle, widget] {
        Table& tt = table();
        tt.widgets.remove(handle);
        tt.handles.remove(widget);
    });
}

HWND32 HandleForWidget(QWidget* widget) {
    if (widget == nullptr) return 0;
    Table& t = table();
    if (const auto it = t.handles.constFind(widget); it != t.handles.constEnd()) return it.value();
    const HWND32 h = NewHandle();
    BindHandle(h, widget);
    return h;
}

QWidget* WidgetForHandle(HWND32 handle) {
    const Table& t = table();
    const auto it = t.widgets.constFind(handle);
    return it == t.widgets.constEnd() ? nullptr : it.value().data();
}

void ForgetHandle(HWND32 handle) {
    Table& t = table();
    if (const auto it = t.widgets.find(handle); it != t.widgets.end()) {
        if (QWidget* w = it.value().data()) t.handles.remove(w);
        t.widgets.erase(it);
    }
}

}  // namespace xelt::qt
