// The accessible interfaces of XeltGrafItem.
#include "quick/xeltgraf_item_accessible.h"

#include "quick/xeltgraf_item.h"

namespace xelt::quick {

void InstallItemAccessibility(XeltGrafItem&) {}
void NotifyItemChanged(XeltGrafItem&) {}
void NotifyItemColumnFocused(XeltGrafItem&, std::int32_t) {}
void ForgetItemAccessibility(XeltGrafItem&) {}

}  // namespace xelt::quick
