// A tooltip platform for tests: makes no windows, logs every call with its
// arguments decoded at the moment of the call, hands out window handles and
// counts the live ones.
//
// A tool record's fields and text are copied when the message arrives, so a
// later change of the record cannot rewrite the log. The last record pointer
// is kept as well: reading its text after the fact (LastRecordText) proves
// the pointer still leads somewhere valid, and AddressSanitizer reports it
// when it does not.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tooltip/tooltip_platform.h"

namespace xelt::test {

struct TooltipCall {
    enum class Kind { InitCommonControls, CreateWindow, SendMessage, DestroyWindow };
    Kind kind{};

    // CreateWindowExA
    std::uint32_t exStyle = 0;
    std::string className{};
    bool windowNameNull = true;
    std::uint32_t style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    HWND32 parent = 0;
    std::int32_t menu = 0;
    std::int32_t instance = 0;
    bool paramNull = true;

    // SendMessageA and DestroyWindow (hwnd); CreateWindowExA's result (hwnd)
    HWND32 hwnd = 0;
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;     // as sent; for pointers only its identity
    std::optional<TOOLINFOA> tool{};  // TTM_ADDTOOLA, TTM_UPDATETIPTEXTA: the record's fields
    std::optional<std::string> text{};  // the record's text, or the title of TTM_SETTITLEA
};

class RecordingTooltips : public TooltipPlatform {
public:
    std::vector<TooltipCall> calls;
    HWND32 nextHandle = 0x700;    // handles count up from here
    bool failCreate = false;      // CreateWindowExA answers 0 while set
    std::set<HWND32> live;        // windows made and not yet destroyed
    int destroyedUnknown = 0;     // DestroyWindow on a handle that is not live
    int sentToDead = 0;           // messages to a handle that is not live
    const TOOLINFOA* lastRecord = nullptr;

    void InitCommonControls() override {
        calls.push_back({.kind = TooltipCall::Kind::InitCommonControls});
    }

    HWND32 CreateWindowExA(std::uint32_t exStyle, const char* className, const char* windowName, std::uint32_t style,
                           std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HWND32 parent,
                           std::int32_t menu, std::int32_t instance, void* param) override {
        TooltipCall c{.kind = TooltipCall::Kind::CreateWindow};
        c.exStyle = exStyle;
        c.className = className ? className : "";
        c.windowNameNull = windowName == nullptr;
        c.style = style;
        c.x = x, c.y = y, c.width = width, c.height = height;
        c.parent = parent;
        c.menu = menu;
        c.instance = instance;
        c.paramNull = param == nullptr;
        c.hwnd = failCreate ? 0 : nextHandle++;
        if (c.hwnd != 0) live.insert(c.hwnd);
        calls.push_back(c);
        return c.hwnd;
    }

    std::intptr_t SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        TooltipCall c{.kind = TooltipCall::Kind::SendMessage};
        c.hwnd = hwnd;
        c.msg = msg;
        c.wParam = wParam;
        c.lParam = lParam;
        if (!live.contains(hwnd)) ++sentToDead;
        if (msg == TTM_ADDTOOLA || msg == TTM_UPDATETIPTEXTA) {
            const auto* record = reinterpret_cast<const TOOLINFOA*>(lParam);
            lastRecord = record;
            c.tool = *record;
            if (record->lpszText != nullptr) c.text = record->lpszText;
        } else if (msg == TTM_SETTITLEA) {
            c.text = reinterpret_cast<const char*>(lParam);
        }
        calls.push_back(c);
        return 0;
    }

    bool DestroyWindow(HWND32 hwnd) override {
        TooltipCall c{.kind = TooltipCall::Kind::DestroyWindow};
        c.hwnd = hwnd;
        calls.push_back(c);
        if (live.erase(hwnd) == 0) {
            ++destroyedUnknown;
            return false;
        }
        return true;
    }

    // The text the last record sent points to now; nullopt for no text.
    std::optional<std::string> LastRecordText() const {
        if (lastRecord == nullptr || lastRecord->lpszText == nullptr) return std::nullopt;
        return std::string(lastRecord->lpszText);
    }

    std::vector<TooltipCall> Messages() const {
        std::vector<TooltipCall> out;
        for (const auto& c : calls)
            if (c.kind == TooltipCall::Kind::SendMessage) out.push_back(c);
        return out;
    }

    // Message ids in order, e.g. {TTM_ADDTOOLA, TTM_SETDELAYTIME, ...}.
    std::vector<std::uint32_t> MessageIds() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : calls)
            if (c.kind == TooltipCall::Kind::SendMessage) out.push_back(c.msg);
        return out;
    }

    void Clear() { calls.clear(); }
};

}  // namespace xelt::test
