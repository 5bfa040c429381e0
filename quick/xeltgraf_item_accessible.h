// What screen readers see of XeltGrafItem, through Qt's accessibility
// (AT-SPI on Linux): the same tree as the widget's (qt/xeltgraf_accessible.h)
// under the item's window: the chart (role Chart), named by its title and
// described by its type, its number of columns and its average, holding the
// table "Columnas" with a row of two cells (name, value) per column and
// its two column headers.
#pragma once

#include <cstdint>

#include "export.h"

namespace xelt::quick {

class XeltGrafItem;

// Gives the item its interface and puts it in the scene's tree; once per
// item, at its construction.
XELT_QUICK_API void InstallItemAccessibility(XeltGrafItem& item);
// The item's columns or picture changed. Both do nothing while no
// assistive technology listens.
XELT_QUICK_API void NotifyItemChanged(XeltGrafItem& item);
// The keyboard moved to column `position` (1-based).
XELT_QUICK_API void NotifyItemColumnFocused(XeltGrafItem& item, std::int32_t position);
// Deletes the item's interfaces while its control still exists.
XELT_QUICK_API void ForgetItemAccessibility(XeltGrafItem& item);

}  // namespace xelt::quick
