// The accessible interface of XeltGrafItem: the chart (a QAccessibleObject
// over the item) with the tree of qt/detail/chart_accessible.h, its place
// in the scene's tree, and the notifications.
#include "quick/detail/item_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaType>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include "qt/detail/chart_accessible.h"
#include "quick/xeltgraf_item.h"

namespace xelt::quick::detail {
namespace {

// Qt Quick's Accessible attached type. The scene's tree holds only items
// that carry it, so the item gives itself one; Qt Quick names the type by
// its meta-type, the one public way to reach it from C++.
QObject* AccessibleAttached(QQuickItem& item, bool create) {
    const QMetaObject* attached = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (attached == nullptr) return nullptr;
    return qmlAttachedPropertiesObject(&item, qmlAttachedPropertiesFunction(&item, attached), create);
}

class ChartAccessible final : public QAccessibleObject, public qt::detail::ChartSource {
public:
    explicit ChartAccessible(XeltGrafItem* item) : QAccessibleObject(item), tree_(*this, *this) {}

    XeltGrafItem* chart() const { return static_cast<XeltGrafItem*>(object()); }
    qt::detail::ChartTree& tree() { return tree_; }

    // A name given in QML (Accessible.name) before the title.
    QString GivenName() const {
        QObject* attached = AccessibleAttached(*chart(), false);
        return attached != nullptr ? attached->property("name").toString() : QString();
    }

    QWindow* window() const override { return chart()->window(); }
    // The nearest ancestor in the scene's tree, else the window.
    QAccessibleInterface* parent() const override {
        QQuickWindow* w = chart()->window();
        for (QQuickItem* p = chart()->parentItem(); p != nullptr; p = p->parentItem()) {
            if (w != nullptr && p == w->contentItem()) break;
            if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(p)) return i;
        }
        return w != nullptr ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? tree_.Table() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override { return tree_.IndexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override { return tree_.ChildAt(x, y); }
    QAccessibleInterface* focusChild() const override { return tree_.FocusCell(); }
    QAccessible::Role role() const override { return QAccessible::Chart; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return tree_.Name(GivenName());
        if (t == QAccessible::Description) return tree_.Description();
        return {};
    }
    QRect rect() const override { return GlobalRect(); }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.focused = chart()->hasActiveFocus();
        s.invisible = !chart()->isVisible();
        return s;
    }

    // ---- ChartSource ----
    QObject* HostObject() const override { return object(); }
    const Col_Columnas* Columns() const override { return chart()->control().Columnas(); }
    XeltGraf& Control() const override { return chart()->control(); }
    const Separadores& Separators() const override { return chart()->separators(); }
    QString Title() const override { return chart()->titulo(); }
    bool BarChart() const override { return chart()->graficoBarras(); }
    bool ShowsAverage() const override { return chart()->mostrarMedia(); }
    QWindow* HostWindow() const override { return chart()->window(); }
    bool HostVisible() const override { return chart()->isVisible(); }
    bool HostFocused() const override { return chart()->hasActiveFocus(); }
    int CurrentColumn() const override { return chart()->currentColumn(); }
    QPoint ToGlobal(QPointF local) const override { return chart()->mapToGlobal(local).toPoint(); }
    QPointF FromGlobal(QPoint global) const override { return chart()->mapFromGlobal(QPointF(global)); }
    QRect GlobalRect() const override {
        return QRectF(chart()->mapToGlobal(QPointF(0, 0)), QSizeF(chart()->width(), chart()->height())).toAlignedRect();
    }

private:
    qt::detail::ChartTree tree_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    // By the object, not the class name: a type declared in QML over
    // XeltGraf has a class of its own, which Qt Quick's factory would
    // otherwise take first.
    if (auto* item = qobject_cast<XeltGrafItem*>(object)) return new ChartAccessible(item);
    return nullptr;
}

ChartAccessible* InterfaceOf(XeltGrafItem& item) {
    return dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(&item));
}

}  // namespace

void InstallItemAccessibility() {
    // Installed after Qt Quick's own, so asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void PlaceItemInTree(XeltGrafItem& item) {
    if (QObject* attached = AccessibleAttached(item, true)) attached->setProperty("role", QAccessible::Chart);
}

void NotifyItemChanged(XeltGrafItem& item) {
    if (!QAccessible::isActive()) return;
    if (ChartAccessible* chart = InterfaceOf(item)) chart->tree().Sync(chart->GivenName());
}

void NotifyItemColumnFocused(XeltGrafItem& item, std::int32_t position) {
    if (!QAccessible::isActive()) return;
    if (ChartAccessible* chart = InterfaceOf(item)) chart->tree().FocusColumn(position);
}

void ForgetItemAccessibility(XeltGrafItem& item) {
    if (ChartAccessible* chart = InterfaceOf(item)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(chart));
}

}  // namespace xelt::quick::detail
