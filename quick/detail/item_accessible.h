// What screen readers see of XeltGrafItem, through Qt's accessibility
// (AT-SPI on Linux): the same tree as the widget's (qt/detail/chart_accessible.h)
// under the item's window: the chart (role Chart), named by its title and
// described by its type, its number of columns and its average, holding the
// table "Columnas" with a row of two cells (name, value) per column and
// its two column headers.
#pragma once

#include <cstdint>

namespace xelt::quick {
class XeltGrafItem;
}

namespace xelt::quick::detail {

// Gives every chart item its interface; at each item's construction.
void InstallItemAccessibility();
// Puts the item in the scene's tree, which holds only items that carry
// Qt Quick's Accessible attached object. Not in the constructor: the QML
// engine gives an item it makes its own QML data after construction, and
// the attached object made before would be lost with the data holding it.
void PlaceItemInTree(XeltGrafItem& item);
// The item's columns or picture changed. Both do nothing while no
// assistive technology listens.
void NotifyItemChanged(XeltGrafItem& item);
// The keyboard moved to column `position` (1-based).
void NotifyItemColumnFocused(XeltGrafItem& item, std::int32_t position);
// Deletes the item's interfaces while its control still exists.
void ForgetItemAccessibility(XeltGrafItem& item);

}  // namespace xelt::quick::detail
