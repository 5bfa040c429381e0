// The tooltip window class for Qt Quick: the same "tooltips_class32"
// windows as qt/tooltip_windows.h (the same messages, timing, look and
// inspection), each shown as a frameless QWindow of its own instead of a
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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "../qt/tooltip_windows.h"
#include "../tooltip/tooltip_platform.h"
#include "export.h"

class QQuickItem;

namespace xelt::qt::detail {
class TipTable;
}

namespace xelt::quick {

// The item's window handle, as the control's hWnd gives it (the same one on
// every call; forgotten when the item is deleted).
XELT_QUICK_API HWND32 HandleForItem(QQuickItem* item);

class XELT_QUICK_API QuickTooltipWindows final : public TooltipPlatform {
public:
    // Milliseconds from any fixed origin, never going back.
    using Clock = std::function<std::int64_t()>;

    QuickTooltipWindows();  // the steady clock
    explicit QuickTooltipWindows(Clock clock);
    ~QuickTooltipWindows() override;  // closes the tip windows still open
    QuickTooltipWindows(const QuickTooltipWindows&) = delete;
    QuickTooltipWindows& operator=(const QuickTooltipWindows&) = delete;

    void InitCommonControls() override;
    // Needs a QGuiApplication; 0 without one, or for another class.
    HWND32 CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName,
                           std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, HWND32 parent, std::int32_t menu, std::int32_t instance,
                           void* param) override;
    std::intptr_t SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam) override;
    bool DestroyWindow(HWND32 hwnd) override;

    // Closes every tip window; their handles are then unknown.
    void DestroyAll();
    // Runs every tip's timing at the clock's present time. The tips' timers
    // call this; a test calls it after moving its clock on.
    void Tick();
    std::optional<qt::TipWindowState> State(HWND32 tip) const;
    std::size_t LiveTipWindows() const;

private:
    std::unique_ptr<qt::detail::TipTable> table_;
};

// The instance the chart items hand to their C_Tooltip: one per process,
// on the GUI thread.
XELT_QUICK_API QuickTooltipWindows& SharedQuickTooltipWindows();

}  // namespace xelt::quick
