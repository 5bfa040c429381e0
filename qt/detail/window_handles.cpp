// The process-wide table of window handles. All on the GUI thread.
#include "qt/detail/window_handles.h"

#include <QHash>

namespace xelt::qt {
namespace {

// Keeps two maps in step so that a lookup works from handle to object and back. HandleForObject
// makes an entry on first request; NewHandle and BindHandle split that work for a window that
// needs its handle before its object exists. Entries go when the object is destroyed or through
// ForgetHandle.
struct Table {
    QHash<HWND32, QPointer<QObject>> objects;
    QHash<QObject*, HWND32> handles;
    HWND32 next = 0x1000;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

HWND32 NewHandle() { return table().next++; }

void BindHandle(HWND32 handle, QObject* object) {
    Table& t = table();
    t.objects.insert(handle, object);
    t.handles.insert(object, handle);
    // Without this, a later object at the same address would inherit the old handle. The captured
    // address is the key because QPointers are already cleared when destroyed is emitted.
    QObject::connect(object, &QObject::destroyed, [handle, object] {
        Table& tt = table();
        tt.objects.remove(handle);
        tt.handles.remove(object);
    });
}

HWND32 HandleForObject(QObject* object) {
    if (object == nullptr) return 0;
    Table& t = table();
    if (const auto it = t.handles.constFind(object); it != t.handles.constEnd()) return it.value();
    const HWND32 h = NewHandle();
    BindHandle(h, object);
    return h;
}

QObject* ObjectForHandle(HWND32 handle) {
    const Table& t = table();
    const auto it = t.objects.constFind(handle);
    return it == t.objects.constEnd() ? nullptr : it.value().data();
}

void ForgetHandle(HWND32 handle) {
    Table& t = table();
    if (const auto it = t.objects.find(handle); it != t.objects.end()) {
        if (QObject* o = it.value().data()) t.handles.remove(o);
        t.objects.erase(it);
    }
}

}  // namespace xelt::qt
