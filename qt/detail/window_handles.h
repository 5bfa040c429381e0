// 32-bit window handles for widgets and other window-like objects (a Qt
// Quick item), as the control's hWnd and the tooltip platforms use them. A
// handle is never reused within a process, so a stale one finds nothing
// instead of another window. Gui only: the widgets' own forms are in
// widget_handles.h.
#pragma once

#include <QObject>
#include <QPointer>

#include "tooltip/tooltip_platform.h"
#include "qt/export.h"

namespace xelt::qt {

// Gives the object a handle (the same one on every call for that object);
// the handle is forgotten when the object is destroyed.
XELT_QT_INTERNAL HWND32 HandleForObject(QObject* object);
// The object behind a handle, nullptr for 0, an unknown or a dead handle.
XELT_QT_INTERNAL QObject* ObjectForHandle(HWND32 handle);
// Forgets a handle at once (for windows destroyed through the platform).
XELT_QT_INTERNAL void ForgetHandle(HWND32 handle);
// A fresh handle for a window that is not made yet (tip windows).
XELT_QT_INTERNAL HWND32 NewHandle();
// Binds a handle made by NewHandle to its object.
XELT_QT_INTERNAL void BindHandle(HWND32 handle, QObject* object);

}  // namespace xelt::qt
