// The AT-SPI events sent beside Qt's bridge: see atspi_events.h. The object
// paths and the connection's name are the bridge's own (Qt 6's
// /org/a11y/atspi/accessible/<id> and "a11y").
#include "qt/detail/atspi_events.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>
#include <QVariantMap>

namespace xelt::qt::detail {
namespace {

QString PathOf(QAccessibleInterface* interface) {
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(interface));
}

}  // namespace

void SendActiveDescendantChanged(QAccessibleInterface* container, QAccessibleInterface* child, int index) {
    if (container == nullptr || child == nullptr) return;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) return;
    // The child as an object reference: the bus name and the path.
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(PathOf(child));
    reference.endStructure();
    QDBusMessage signal = QDBusMessage::createSignal(PathOf(container), QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("ActiveDescendantChanged"));
    signal << QString() << index << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(reference)))
           << QVariantMap();
    bus.send(signal);
}

}  // namespace xelt::qt::detail
