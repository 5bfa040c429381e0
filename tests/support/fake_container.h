// A Container for tests: records change notifications and popups, answers
// with fixed handles and separators, and can be told to fail.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/container.h"

namespace xelt::test {

class FakeContainer : public Container {
public:
    std::vector<std::string> notified;  // PropertyChanged names, in order
    std::vector<Menu> popups;            // the menus PopupMenu showed
    std::int32_t hwnd = 0x4242;
    std::int32_t instance = 0x1000;
    Separadores separators;              // English by default
    Status failNext;                     // returned once by the next call

    Status PropertyChanged(std::string_view name) override {
        XG_TRY(TakeFailure());
        notified.emplace_back(name);
        return {};
    }
    Status PopupMenu(const Menu& menu) override {
        XG_TRY(TakeFailure());
        popups.push_back(menu);
        return {};
    }
    Status hWnd(std::int32_t& out) override {
        XG_TRY(TakeFailure());
        out = hwnd;
        return {};
    }
    Status InstanceHandle(std::int32_t& out) override {
        XG_TRY(TakeFailure());
        out = instance;
        return {};
    }
    Status NumberSeparators(Separadores& out) override {
        XG_TRY(TakeFailure());
        out = separators;
        return {};
    }

private:
    Status TakeFailure() { return std::exchange(failNext, Status()); }
};

}  // namespace xelt::test
