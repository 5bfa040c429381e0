// The accessible tree of a chart, whatever hosts it (the widget,
// qt/xeltgraf_accessible.h; the Qt Quick item, quick/xeltgraf_item_accessible.h):
//
//   chart (role Chart, the host's own interface), named by its title
//   ("Gráfico" when there is none) and described by its type, its number
//   of columns and, when the chart shows it, the average
//   └ table (role Table), named "Columnas": one row per column, in order,
//     and two table columns, "Nombre" and "Valor"
//       ├ the cells, row by row: the name cell (focusable, the keyboard's
//       │ focus; its value and description are the value as the balloon
//       │ shows it; its rectangle the column's of the last drawing on
//       │ screen) and the value cell; the name cell is the row's header
//       └ the two column headers, after the cells
//
// The host's interface is a ChartSource, and holds a ChartTree that makes
// the table, its cells and headers on demand (kept by id until the column
// goes), and announces what changed.
#pragma once

#include <cstdint>

#include <QAccessible>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include "chart/xeltgraf.h"
#include "host/numbers.h"
#include "qt/export.h"

class QObject;
class QWindow;

namespace xelt::qt::detail {

// What the tree reads of its host, live.
class XELT_QT_INTERNAL ChartSource {
public:
    virtual ~ChartSource() = default;
    // The host object; events name it. The tree is invalid once it is gone.
    virtual QObject* HostObject() const = 0;
    // nullptr while the columns cannot be read (a worker owns them).
    virtual const Col_Columnas* Columns() const = 0;
    virtual XeltGraf& Control() const = 0;
    virtual const Separadores& Separators() const = 0;
    virtual QString Title() const = 0;
    virtual bool BarChart() const = 0;
    virtual bool ShowsAverage() const = 0;
    virtual QWindow* HostWindow() const = 0;
    virtual bool HostVisible() const = 0;
    virtual bool HostFocused() const = 0;
    // 0-based, -1 for none.
    virtual int CurrentColumn() const = 0;
    virtual QPoint ToGlobal(QPointF local) const = 0;
    virtual QPointF FromGlobal(QPoint global) const = 0;
    virtual QRect GlobalRect() const = 0;
};

class TableAccessible;

// The table and its announcements, for the host's interface `chart`.
class XELT_QT_INTERNAL ChartTree {
public:
    ChartTree(QAccessibleInterface& chart, const ChartSource& source);
    ~ChartTree();
    ChartTree(const ChartTree&) = delete;
    ChartTree& operator=(const ChartTree&) = delete;

    // The chart's one child.
    QAccessibleInterface* Table() const;
    int IndexOf(const QAccessibleInterface* child) const;
    // The table, where a column is at the global point.
    QAccessibleInterface* ChildAt(int x, int y) const;
    // The focused name cell, or nullptr.
    QAccessibleInterface* FocusCell() const;

    // The chart's name ("Gráfico" without a title, `given` when the host
    // names it itself) and description.
    QString Name(const QString& given) const;
    QString Description() const;

    // Announces what changed since the last time: cells that went and came,
    // the table's reset, and a new name or description.
    void Sync(const QString& given);
    // The keyboard moved to column `position` (1-based): the focus event on
    // its name cell and the table's active descendant.
    void FocusColumn(std::int32_t position);

private:
    TableAccessible* Existing() const;

    QAccessibleInterface& chart_;
    const ChartSource& source_;
    mutable QAccessible::Id tableId_ = 0;
    int announced_ = 0;
    QString name_;
    QString description_;
};

}  // namespace xelt::qt::detail
