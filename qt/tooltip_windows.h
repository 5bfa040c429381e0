// The tooltip window class on Qt: "tooltips_class32" windows made by
// CreateWindowExA, driven by the tooltip messages and closed by
// DestroyWindow. Each tip window is a frameless popup that watches its
// tool's widget (enter, move, press, leave, hide, destroy) and opens and
// closes as TipTiming decides; a QTimer only ticks that machine.
//
// What the messages do here:
//   TTM_ADDTOOLA        the record (TOOLINFOA*) is copied at call time. Only
//                       TTF_IDISHWND tools are supported: the tool is the
//                       whole widget whose handle is uId. With TTF_SUBCLASS
//                       the widget is watched; without it nothing would relay
//                       its pointer events, so the tip never opens. A window
//                       holds one tool; adding again replaces it. Returns 1,
//                       0 for a record without TTF_IDISHWND or an unknown
//                       widget.
//   TTM_UPDATETIPTEXTA  new text for the tool named by the record's uId, at
//                       once if the tip is showing.
//   TTM_SETTITLEA       wParam icon 0..3 (none, information, warning, error;
//                       any other code shows no icon), lParam the title
//                       (const char*, nullptr = ""). An empty title with no
//                       icon removes the title row. Returns 1.
//   TTM_SETTIPBKCOLOR,
//   TTM_SETTIPTEXTCOLOR wParam 0x00BBGGRR; the low 24 bits are used as they
//                       are, a system-colour index is not translated. Until
//                       sent, the platform's tooltip palette is used.
//   TTM_SETDELAYTIME    TTDT_INITIAL or TTDT_AUTOPOP, lParam the time in ms
//                       read as a 32-bit signed value; negative = the
//                       default (500 initial, 5000 display), a display time
//                       of 0 never shows the tip. Other kinds are ignored.
// The keyboard: a KeyboardRestEvent sent to the tool's widget starts the
// rest as a pointer come to rest at its point would, and the tip opens
// beside that point; Escape pressed in the tool ends the tip as a button
// press does; losing the keyboard focus ends a tip that the keyboard opened.
// Unknown windows or messages return 0 and change nothing. Texts are UTF-8
// and are shown as they arrive. With TTS_NOPREFIX (which C_Tooltip always
// sets) '&' is drawn as it is; without it the platform's prefix rule
// applies: a single '&' is dropped and "&&" shows one '&'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QEvent>
#include <QPoint>
#include <QPointer>

#include "../host/types.h"
#include "../tooltip/tooltip_platform.h"
#include "export.h"

namespace xelt::qt {

namespace detail {
class TipWindow;
}

// The tool's widget sends it to itself when the keyboard, not the pointer,
// has brought it to a point (`at`, in the widget's coordinates).
class XELT_QT_API KeyboardRestEvent final : public QEvent {
public:
    explicit KeyboardRestEvent(QPoint at) : QEvent(Kind()), at_(at) {}
    static QEvent::Type Kind();
    QPoint at() const { return at_; }

private:
    QPoint at_;
};

class XELT_QT_API TooltipWindows final : public xelt::TooltipPlatform {
public:
    // Milliseconds from any fixed origin, never going back.
    using Clock = std::function<std::int64_t()>;

    TooltipWindows();  // the steady clock
    explicit TooltipWindows(Clock clock);
    ~TooltipWindows() override;  // closes the tip windows still open
    TooltipWindows(const TooltipWindows&) = delete;
    TooltipWindows& operator=(const TooltipWindows&) = delete;

    void InitCommonControls() override;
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

    // Read-only view of one tip window, for hosts and tests.
    struct TipState {
        bool visible = false;
        bool balloon = false;
        HWND32 tool = 0;  // the watched window; 0 before TTM_ADDTOOLA
        std::string text;  // as it is drawn (after the prefix rule)
        std::string title;
        std::int32_t icon = 0;  // 0..3 as shown
        std::optional<Colour> background;  // as sent; nullopt = platform's
        std::optional<Colour> textColour;
    };
    std::optional<TipState> State(HWND32 tip) const;
    std::size_t LiveTipWindows() const;

private:
    detail::TipWindow* Find(HWND32 hwnd) const;

    Clock clock_;
    std::map<HWND32, QPointer<detail::TipWindow>> tips_;
};

// The instance the Qt widget hands to its C_Tooltip: one per process, on the
// GUI thread.
XELT_QT_API TooltipWindows& SharedTooltipWindows();

}  // namespace xelt::qt
