// The accessible interface of XeltGrafWidget: the chart (QAccessibleWidget)
// over the tree that qt/detail/chart_accessible.h makes, and the
// notifications.
#include "qt/xeltgraf_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWindow>

#include "chart/xeltgraf.h"
#include "qt/detail/chart_accessible.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

// The chart, and the source its tree reads. While the widget's worker
// redraws, the columns are its own: the chart tells none until the new
// picture is in (which notifies again).
class ChartAccessible final : public QAccessibleWidget, public detail::ChartSource {
public:
    // The same object fills both roles for the tree, the chart's interface and the source of its
    // data; tree_ is a member, so both bases are already built when it gets them.
    explicit ChartAccessible(XeltGrafWidget* w) : QAccessibleWidget(w, QAccessible::Chart), tree_(*this, *this) {}

    // The cast needs no check because Factory makes this interface only for an XeltGrafWidget.
    XeltGrafWidget* chart() const { return static_cast<XeltGrafWidget*>(widget()); }
    detail::ChartTree& tree() { return tree_; }

    // Only the name and the description come from the tree; other kinds of text keep
    // QAccessibleWidget's answer.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return tree_.Name(chart()->accessibleName());
        if (t == QAccessible::Description) return tree_.Description();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? tree_.Table() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override { return tree_.IndexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override { return tree_.ChildAt(x, y); }
    // A cell the tree reports as focused comes before the answer QWidget's own focus would give.
    QAccessibleInterface* focusChild() const override {
        if (QAccessibleInterface* cell = tree_.FocusCell()) return cell;
        return QAccessibleWidget::focusChild();
    }

    // ---- ChartSource ----
    QObject* HostObject() const override { return widget(); }
    const Col_Columnas* Columns() const override { return chart()->busy() ? nullptr : chart()->control().Columnas(); }
    XeltGraf& Control() const override { return chart()->control(); }
    const Separadores& Separators() const override { return chart()->separators(); }
    QString Title() const override { return chart()->Titulo(); }
    bool BarChart() const override { return chart()->Grafico_Barras(); }
    bool ShowsAverage() const override { return chart()->Mostrar_Media(); }
    // Null until the top-level window has its native window.
    QWindow* HostWindow() const override { return chart()->window()->windowHandle(); }
    bool HostVisible() const override { return chart()->isVisible(); }
    bool HostFocused() const override { return chart()->hasFocus(); }
    int CurrentColumn() const override { return chart()->currentColumn(); }
    // toPoint() rounds to the nearest whole pixel: (10.6, 4.2) is mapped as (11, 4).
    QPoint ToGlobal(QPointF local) const override { return chart()->mapToGlobal(local.toPoint()); }
    QPointF FromGlobal(QPoint global) const override { return chart()->mapFromGlobal(global); }
    QRect GlobalRect() const override { return QRect(chart()->mapToGlobal(QPoint(0, 0)), chart()->size()); }

private:
    detail::ChartTree tree_;
};

// Null for other objects lets Qt go on to its other factories. Qt's cache owns the interface
// returned here, so it is freed through QAccessible and not with delete.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* w = qobject_cast<XeltGrafWidget*>(object)) return new ChartAccessible(w);
    return nullptr;
}

// The query makes the interface on first use and finds it in Qt's cache afterwards. The result is
// null when there is none or when it is of another type, so callers test it.
ChartAccessible* InterfaceOf(XeltGrafWidget& widget) {
    return dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(&widget));
}

}  // namespace

// ---- The notifications ----

void InstallChartAccessibility() {
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // the factory is not installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void NotifyChartChanged(XeltGrafWidget& widget) {
    // Asked before InterfaceOf, whose query would otherwise build the interface with nobody
    // listening.
    if (!QAccessible::isActive()) return;
    if (ChartAccessible* chart = InterfaceOf(widget)) chart->tree().Sync(widget.accessibleName());
}

void NotifyColumnFocused(XeltGrafWidget& widget, std::int32_t position) {
    if (!QAccessible::isActive()) return;
    if (ChartAccessible* chart = InterfaceOf(widget)) chart->tree().FocusColumn(position);
}

void ForgetChartAccessibility(XeltGrafWidget& widget) {
    // There is no isActive() test here: an interface may exist without a listener, since
    // ChartDescription makes one too. Deleting it by its id also takes it out of Qt's cache, and
    // tree_ goes with it.
    if (ChartAccessible* chart = InterfaceOf(widget)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(chart));
}

// Works with no assistive technology running; the text is empty when the widget has no interface
// of this type.
QString ChartDescription(XeltGrafWidget& widget) {
    if (ChartAccessible* chart = InterfaceOf(widget)) return chart->tree().Description();
    return {};
}

}  // namespace xelt::qt
