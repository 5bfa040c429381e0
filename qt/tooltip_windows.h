// The tooltip window class on Qt: "tooltips_class32" windows made by
// CreateWindowExA, driven by the tooltip messages and closed by
// DestroyWindow. Each tip window is a frameless popup that watches its
// tool's widget (enter, move, press, leave, hide, destroy) and opens and
// closes as TipTiming decides; a QTimer only ticks that machine. It needs a
// QApplication (Qt Quick's tip windows, quick/tip_windows.h, do not).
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

#include "export.h"
#include "tip_window_platform.h"

namespace xelt::qt {

// Its popups are widgets: without a QApplication (a QGuiApplication alone)
// CreateWindowExA gives 0.
class XELT_QT_API TooltipWindows final : public TipWindowPlatform {
public:
    TooltipWindows();  // the steady clock
    explicit TooltipWindows(Clock clock);

    // Read-only view of one tip window, for hosts and tests.
    using TipState = TipWindowState;
};

// The instance the Qt widget hands to its C_Tooltip: one per process, on the
// GUI thread.
XELT_QT_API TooltipWindows& SharedTooltipWindows();

}  // namespace xelt::qt
