// Window handles of widgets: the table of window_handles.h seen through
// QWidget, for the widget library alone (the Gui one never names Widgets).
#pragma once

#include <QWidget>

#include "qt/detail/window_handles.h"

namespace xelt::qt {

// The widget's handle (the same one on every call for that widget).
inline HWND32 HandleForWidget(QWidget* widget) { return HandleForObject(widget); }
// The widget behind a handle, nullptr for one that stands for no widget.
inline QWidget* WidgetForHandle(HWND32 handle) { return qobject_cast<QWidget*>(ObjectForHandle(handle)); }

}  // namespace xelt::qt
