// The host services of a control that has no window: the renderer's. Menus
// never open and tips never show, since no pointer ever reaches it.
#pragma once

#include "host/container.h"
#include "qt/locale_separators.h"
#include "tooltip/tooltip_platform.h"

namespace xelt::tools {

class HeadlessContainer final : public Container {
public:
    Status PropertyChanged(std::string_view) override { return {}; }
    Status PopupMenu(const Menu&) override { return {}; }
    Status hWnd(std::int32_t& out) override {
        out = 0;
        return {};
    }
    Status InstanceHandle(std::int32_t& out) override {
        out = 0;
        return {};
    }
    // The axis labels follow the user's locale, as in the viewer.
    Status NumberSeparators(Separadores& out) override {
        out = qt::SystemSeparators();
        return {};
    }
};

// A tooltip platform that makes no windows.
class NoTooltips final : public TooltipPlatform {
public:
    void InitCommonControls() override {}
    HWND32 CreateWindowExA(std::uint32_t, const char*, const char*, std::uint32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, HWND32, std::int32_t, std::int32_t, void*) override {
        return 0;
    }
    std::intptr_t SendMessageA(HWND32, std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    bool DestroyWindow(HWND32) override { return false; }
};

}  // namespace xelt::tools
