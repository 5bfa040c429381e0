// Accessibility events that Qt's AT-SPI bridge (Qt 6.4) does not forward,
// sent over the bridge's own connection to the accessibility bus, so that
// a screen reader sees them come from the application's objects. Nothing
// happens where that connection does not exist (another platform, no
// accessibility bus, a build without Qt D-Bus).
#pragma once

class QAccessibleInterface;

namespace xelt::qt::detail {

// "object:active-descendant-changed" of `container`, whose child `index`
// is `child`.
void SendActiveDescendantChanged(QAccessibleInterface* container, QAccessibleInterface* child, int index);

}  // namespace xelt::qt::detail
