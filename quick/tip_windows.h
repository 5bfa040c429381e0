// The tooltip window class for Qt Quick: the same "tooltips_class32"
// windows as qt/tooltip_windows.h (the same messages, timing, look and
// inspection, qt/tip_window_platform.h), each shown as a frameless QWindow of its own instead of a
// QWidget popup, so that it works in a QGuiApplication, with no
// QApplication. The tool is a QQuickItem by its handle (HandleForItem): the
// tip watches the item's hover, press, key and focus events, the item's
// visibility and its deletion. A KeyboardRestEvent (qt/tooltip_windows.h)
// sent to the item starts a rest at its point, as for a widget.
//
// A QWindow of its own rather than an item in the scene: the balloon may
// reach past the edges of a small window as the widget's does, it shows
// above every item and popup of the scene, and a host reads it as the
// window it is.
#pragma once

#include "../qt/tip_window_platform.h"
#include "../tooltip/tooltip_platform.h"
#include "export.h"

class QQuickItem;

namespace xelt::quick {

// The item's window handle, as the control's hWnd gives it (the same one on
// every call; forgotten when the item is deleted).
XELT_QUICK_API HWND32 HandleForItem(QQuickItem* item);

// Its windows need a QGuiApplication: without one CreateWindowExA gives 0.
class XELT_QUICK_API QuickTooltipWindows final : public qt::TipWindowPlatform {
public:
    QuickTooltipWindows();  // the steady clock
    explicit QuickTooltipWindows(Clock clock);
};

// The instance the chart items hand to their C_Tooltip: one per process,
// on the GUI thread.
XELT_QUICK_API QuickTooltipWindows& SharedQuickTooltipWindows();

}  // namespace xelt::quick
