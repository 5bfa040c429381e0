// The container services the host gives the control besides its canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "export.h"
#include "menu.h"
#include "numbers.h"
#include "status.h"

namespace xelt {

class XELT_CORE_API Container {
public:
    virtual ~Container() = default;

    // The host learns that a property changed.
    virtual Status PropertyChanged(std::string_view name) = 0;

    // Shows the menu's entries as a popup at the pointer. A chosen entry
    // raises its click as an event of its own: the handler's status is the
    // click's, never this call's.
    virtual Status PopupMenu(const Menu& menu) = 0;

    // The control's window handle.
    virtual Status hWnd(std::int32_t& out) = 0;

    // The library's instance handle.
    virtual Status InstanceHandle(std::int32_t& out) = 0;

    // The user's locale separators for the number patterns. A locale without
    // a grouping separator gets "," and "." (see Separadores' defaults).
    virtual Status NumberSeparators(Separadores& out) = 0;
};

}  // namespace xelt
