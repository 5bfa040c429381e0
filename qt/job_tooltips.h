// The tooltip platform as a control sees it when a worker may run it. Tip
// windows are the host thread's: on that thread every call passes through;
// while a job runs (between Hold and Release) the control gets no window,
// so a hover driven by the job shows no tip: CreateWindowExA returns 0 (a
// tip that could not be made, which the control does not report), messages
// reach nothing, and a window the job lets go is destroyed at Release, on
// the host's thread again.
#pragma once

#include <vector>

#include "../tooltip/tooltip_platform.h"
#include "export.h"

namespace xelt::qt {

class XELT_QT_API JobTooltips final : public TooltipPlatform {
public:
    // `platform` must outlive this.
    explicit JobTooltips(TooltipPlatform& platform) : platform_(platform) {}

    // The host's thread, before a job starts and after it has ended.
    void Hold() { held_ = true; }
    void Release();

    void InitCommonControls() override;
    HWND32 CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName,
                           std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, HWND32 parent, std::int32_t menu, std::int32_t instance,
                           void* param) override;
    std::intptr_t SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                               std::intptr_t lParam) override;
    bool DestroyWindow(HWND32 hwnd) override;

private:
    TooltipPlatform& platform_;
    bool held_ = false;
    std::vector<HWND32> letGo_;
};

}  // namespace xelt::qt
