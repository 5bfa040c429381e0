// Tip windows held back from a worker: see job_tooltips.h.
#include "qt/job_tooltips.h"

namespace xelt::qt {

// Forwards tooltip calls to the wrapped platform, or answers them without touching it while held_
// is set. Handles let go in that time collect in letGo_, and Release passes them to the platform's
// DestroyWindow. The swap empties letGo_ before the loop, so a second Release destroys nothing
// twice.
void JobTooltips::Release() {
    held_ = false;
    std::vector<HWND32> gone;
    gone.swap(letGo_);
    for (const HWND32 h : gone) platform_.DestroyWindow(h);
}

void JobTooltips::InitCommonControls() {
    if (!held_) platform_.InitCommonControls();
}

HWND32 JobTooltips::CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName,
                                    std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height, HWND32 parent, std::int32_t menu, std::int32_t instance,
                                    void* param) {
    if (held_) return 0;
    return platform_.CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                                     instance, param);
}

std::intptr_t JobTooltips::SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    if (held_) return 0;
    return platform_.SendMessageA(hwnd, msg, wParam, lParam);
}

bool JobTooltips::DestroyWindow(HWND32 hwnd) {
    if (!held_) return platform_.DestroyWindow(hwnd);
    // 0 is what CreateWindowExA answers while held, so it names no window to queue. The caller
    // gets true although the destruction is still to come.
    if (hwnd != 0) letGo_.push_back(hwnd);
    return true;
}

}  // namespace xelt::qt
