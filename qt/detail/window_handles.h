// 32-bit window handles for widgets, as the control's hWnd and the tooltip
// platform use them. A handle is never reused within a process, so a stale
// one finds nothing instead of another window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "tooltip/tooltip_platform.h"
#include "qt/export.h"

namespace xelt::qt {

// Gives the widget a handle (the same one on every call for that widget);
// the handle is forgotten when the widget is destroyed.
XELT_QT_INTERNAL HWND32 HandleForWidget(QWidget* widget);
// The widget behind a handle, nullptr for 0, an unknown or a dead handle.
XELT_QT_INTERNAL QWidget* WidgetForHandle(HWND32 handle);
// Forgets a handle at once (for windows destroyed through the platform).
XELT_QT_INTERNAL void ForgetHandle(HWND32 handle);
// A fresh handle for a window that is not a QWidget yet (tip windows).
XELT_QT_INTERNAL HWND32 NewHandle();
// Binds a handle made by NewHandle to its widget.
XELT_QT_INTERNAL void BindHandle(HWND32 handle, QWidget* widget);

}  // namespace xelt::qt
