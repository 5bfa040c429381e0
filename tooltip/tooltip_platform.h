// The platform's tooltip control as C_Tooltip talks to it: the four calls
// and the message, style and flag constants, by the platform's own names.
// qt/ implements it with real windows; tests use a recording fake.
#pragma once

#include <cstdint>

#include "../host/export.h"

namespace xelt {

// Window handles are 32-bit on this interface; 0 is no window.
using HWND32 = std::int32_t;

constexpr const char* kTooltipsClass = "tooltips_class32";

constexpr std::uint32_t TTM_SETDELAYTIME = 1027;
constexpr std::uint32_t TTM_ADDTOOLA = 1028;
constexpr std::uint32_t TTM_UPDATETIPTEXTA = 1036;
constexpr std::uint32_t TTM_SETTIPBKCOLOR = 1043;
constexpr std::uint32_t TTM_SETTIPTEXTCOLOR = 1044;
constexpr std::uint32_t TTM_SETTITLEA = 1056;
constexpr std::uintptr_t TTDT_AUTOPOP = 2;
constexpr std::uintptr_t TTDT_INITIAL = 3;
constexpr std::uint32_t TTS_ALWAYSTIP = 1;
constexpr std::uint32_t TTS_NOPREFIX = 2;
constexpr std::uint32_t TTS_BALLOON = 64;
constexpr std::uint32_t TTF_IDISHWND = 1;
constexpr std::uint32_t TTF_SUBCLASS = 16;
constexpr std::int32_t CW_USEDEFAULT = static_cast<std::int32_t>(0x80000000u);

struct RECT32 {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The narrow-character tool record. cbSize carries the platform's 44 (its
// size with 32-bit pointers), whatever sizeof says on this machine.
struct TOOLINFOA {
    std::uint32_t cbSize = 0;
    std::uint32_t uFlags = 0;
    HWND32 hwnd = 0;
    std::int32_t uId = 0;
    RECT32 rect;
    std::int32_t hinst = 0;
    const char* lpszText = nullptr;  // UTF-8; nullptr when no text was set
    std::intptr_t lParam = 0;
};

class XELT_CORE_API TooltipPlatform {
public:
    virtual ~TooltipPlatform() = default;

    // Makes the tooltip window class available to the process.
    virtual void InitCommonControls() = 0;

    // Returns the new window's handle, 0 when it could not be made.
    virtual HWND32 CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName,
                                   std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, HWND32 parent, std::int32_t menu, std::int32_t instance,
                                   void* param) = 0;

    // lParam is a TOOLINFOA* for the tool messages, a const char* (UTF-8)
    // for TTM_SETTITLEA, and a plain number otherwise. Pointed-to data lives
    // for the call only, except the record's text, which C_Tooltip keeps
    // alive (and unchanged) until its next Texto or its release.
    virtual std::intptr_t SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                       std::intptr_t lParam) = 0;

    virtual bool DestroyWindow(HWND32 hwnd) = 0;
};

}  // namespace xelt
