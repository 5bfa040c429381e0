// Menus as data: a root with a caption and its entries, each with a caption
// and a check mark. The host shows them (Container::PopupMenu) and reports
// the chosen entry back to the control by its index.
#pragma once

#include <string>
#include <vector>

#include "types.h"

namespace xelt {

struct MenuEntry {
    std::string Caption;
    Boolean Checked = kFalse;
};

struct Menu {
    std::string Caption;
    std::vector<MenuEntry> Entries;
};

}  // namespace xelt
