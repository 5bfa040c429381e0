// What every platform of "tooltips_class32" windows on Qt has in common:
// the four calls over a table of tip windows by handle, the tips' timing
// ticked at a clock's time, a read-only view of each tip, and the event by
// which a tool tells that the keyboard brought it to rest. A platform
// (the widget's tip windows, qt/tooltip_windows.h; Qt Quick's,
// quick/tip_windows.h) says only how to open one tip window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QEvent>
#include <QPoint>

#include "../host/types.h"
#include "../tooltip/tooltip_platform.h"
#include "export.h"

namespace xelt::qt {

namespace detail {
class TipTable;
class TipWindowBase;
}  // namespace detail

// The tool (a widget, or another host's window object) sends it to itself
// when the keyboard, not the pointer, has brought it to a point (`at`, in
// the tool's coordinates).
class XELT_QT_API KeyboardRestEvent final : public QEvent {
public:
    explicit KeyboardRestEvent(QPoint at) : QEvent(Kind()), at_(at) {}
    static QEvent::Type Kind();
    QPoint at() const { return at_; }

private:
    QPoint at_;
};

// What a tip window shows, as a host or a test reads it.
struct XELT_QT_API TipWindowState {
    bool visible = false;
    bool balloon = false;
    HWND32 tool = 0;  // the watched window; 0 before TTM_ADDTOOLA
    std::string text;  // as it is drawn (after the prefix rule)
    std::string title;
    std::int32_t icon = 0;  // 0..3 as shown
    std::optional<Colour> background;  // as sent; nullopt = platform's
    std::optional<Colour> textColour;
};

class XELT_QT_API TipWindowPlatform : public xelt::TooltipPlatform {
public:
    // Milliseconds from any fixed origin, never going back.
    using Clock = std::function<std::int64_t()>;
    // The steady clock.
    static std::int64_t SteadyMilliseconds();

    // Closes the tip windows still open.
    ~TipWindowPlatform() override;
    TipWindowPlatform(const TipWindowPlatform&) = delete;
    TipWindowPlatform& operator=(const TipWindowPlatform&) = delete;

    void InitCommonControls() final;  // the class is always available
    // 0 for another class, or where the platform can make no window.
    HWND32 CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName,
                           std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, HWND32 parent, std::int32_t menu, std::int32_t instance,
                           void* param) final;
    std::intptr_t SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam) final;
    bool DestroyWindow(HWND32 hwnd) final;

    // Closes every tip window; their handles are then unknown.
    void DestroyAll();
    // Runs every tip's timing at the clock's present time. The tips' timers
    // call this; a test calls it after moving its clock on.
    void Tick();
    std::optional<TipWindowState> State(HWND32 tip) const;
    std::size_t LiveTipWindows() const;

protected:
    // Opens one tip window of a style with the platform's clock, or gives
    // nullptr where none can be made.
    using MakeTip = std::function<detail::TipWindowBase*(std::uint32_t style, const Clock& clock)>;
    TipWindowPlatform(Clock clock, MakeTip make);

private:
    std::unique_ptr<detail::TipTable> table_;
};

}  // namespace xelt::qt
