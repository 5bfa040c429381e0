// The accessible tree of a chart (see the header).
//
// Sections: what the tree reads; the cells and headers; the table; the
// tree's announcements.
#include "qt/detail/chart_accessible.h"

#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <QPointer>
#include <QWindow>

#include "qt/keyboard_walk.h"
#ifdef XELT_ATSPI_EVENTS
#include "qt/detail/atspi_events.h"
#endif

namespace xelt::qt::detail {
namespace {

// ---- What the tree reads ----

constexpr int kTableColumns = 2;  // the name, the value

// Every column other than 0 gets the value's heading, so the range is checked before this is
// called or before a header is made.
QString HeaderText(int column) { return column == 0 ? QStringLiteral("Nombre") : QStringLiteral("Valor"); }

// A chart without a column collection counts as one with no rows, so callers need no case of their
// own for it.
std::int32_t CountOf(const ChartSource& s) {
    const Col_Columnas* columns = s.Columns();
    return columns != nullptr ? columns->Count() : 0;
}

// Takes a zero-based row and gives null outside the collection, which the callers turn into an
// empty text or rectangle. The pointer leads into the live collection, so it is used at once and
// not stored.
const CColumnas* ColumnOf(const ChartSource& s, int row) {
    const Col_Columnas* columns = s.Columns();
    if (columns == nullptr || row < 0 || row >= columns->Count()) return nullptr;
    return &*std::next(columns->begin(), row);
}

// The value as the balloon shows it; empty where the balloon shows none
// (a value beyond the range Formato_Valor formats).
QString ValueText(const ChartSource& s, Single value) {
    std::string out;
    if (!s.Control().Formato_Valor(value, out).ok()) return {};
    return QString::fromStdString(out);
}

// The average as the chart's "Media: " label shows it: summed in single
// precision, formatted with two decimals and read back; empty when the
// chart draws no average line.
QString AverageText(const ChartSource& s) {
    const Col_Columnas* columns = s.Columns();
    if (columns == nullptr || columns->Count() == 0 || !s.ShowsAverage()) return {};
    Single suma = 0;
    // Narrowing after every addition is what keeps the sum in single precision. From 16777216,
    // adding 1 leaves it at 16777216, where a sum kept in double would reach 16777217.
    for (const CColumnas& col : *columns) suma = static_cast<Single>(static_cast<double>(suma) + col.Valor);
    std::string text;
    double read = 0;
    const double cociente = static_cast<double>(suma) / columns->Count();
    // Reading the text back makes the rounded number the average: values 1, 2 and 2 give 1.666...,
    // formatted with two decimals and read back as 1.67. Text that cannot be formatted or read
    // back gives no average.
    if (!FormatearNumero(cociente, Patron::DosDecimales, s.Separators(), text).ok() ||
        !LeerNumero(text, s.Separators(), read).ok())
        return {};
    const Single media = static_cast<Single>(read);
    // Tested after the rounding, so an average of 0.001, which two decimals turn into 0, is left
    // out, as a negative one is.
    if (!(media > 0)) return {};
    if (!FormatearNumero(media, Patron::DosDecimales, s.Separators(), text).ok()) return {};
    return QString::fromStdString(text);
}

// The pixels the column pass covered, both edges included, as the canvas
// snaps them (halves upwards), on screen.
QRect ScreenRect(const ChartSource& s, const CColumnas& c) {
    // Adding a half and rounding down sends 2.5 to 3 and -2.5 to -2, where std::round would give
    // -3.
    const auto px = [](Single v) { return static_cast<int>(std::floor(static_cast<double>(v) + 0.5)); };
    // A QRect made from two points includes both of them: from x 10 to x 20 it is 11 pixels wide.
    const QRect local = QRect(QPoint(px(c.X1), px(c.Y1)), QPoint(px(c.X2), px(c.Y2))).normalized();
    return local.translated(s.ToGlobal(QPointF(0, 0)));
}

}  // namespace

// ---- The cells and headers ----

// A cell of the table (row >= 0), or a column header (row -1). The name
// cell is the column's focusable child and its row's header (for the value
// cell and for itself: a reader asks a row's header of its first cell).
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Only references to the table and the source are held, so both must outlive the cell. host_
    // becomes null when the host object is destroyed, and the cell tests it before it reads the
    // source.
    CellAccessible(TableAccessible& table, const ChartSource& source, int row, int column)
        : table_(table), source_(source), host_(source.HostObject()), row_(row), column_(column) {}

    // When columns are removed, a cell past the new end becomes invalid by itself. A header's row
    // of -1 is below any count, so a header stays valid as long as the host lives.
    bool isValid() const override { return !host_.isNull() && row_ < CountOf(source_); }
    // With no QObject behind it, a cell is known to Qt only by the id it gets on registration, and
    // its events are built from the interface instead of an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return host_ ? source_.HostWindow() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}

    // For a column named Enero, the name cell has Enero as its name and the formatted value as its
    // description, while the value cell has the value as its name. So the focusable cell alone
    // tells a reader both. The column is looked up on every call, which keeps the answer current
    // without any refresh.
    QString text(QAccessible::Text t) const override {
        if (row_ < 0) return t == QAccessible::Name ? HeaderText(column_) : QString();
        const CColumnas* c = host_ ? ColumnOf(source_, row_) : nullptr;
        if (c == nullptr) return {};
        const QString value = ValueText(source_, c->Valor);
        switch (t) {
        case QAccessible::Name: return column_ == 0 ? QString::fromStdString(c->Nombre) : value;
        case QAccessible::Value: return value;
        case QAccessible::Description: return column_ == 0 ? value : QString();
        default: return {};
        }
    }

    QRect rect() const override {
        // Headers have no place on screen. Both cells of a row answer with the rectangle of the
        // same column of the chart.
        if (row_ < 0 || !host_) return {};
        const CColumnas* c = ColumnOf(source_, row_);
        return c != nullptr ? ScreenRect(source_, *c) : QRect();
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !source_.HostVisible();
        // Only the name cell takes part in focus, so one chart column is one stop. CurrentColumn
        // counts from 0 like row_, unlike the position FocusColumn receives.
        if (column_ == 0 && row_ >= 0) {
            s.focusable = true;
            s.focused = source_.HostFocused() && source_.CurrentColumn() == row_;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast is needed because the result travels as void*: the table cell interface is the
        // second base, and a plain this would point at the first.
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface ----
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    TableAccessible& table_;
    const ChartSource& source_;
    QPointer<QObject> host_;
    int row_;
    int column_;
};

// ---- The table ----

// The chart's only child. Children: the cells row by row (index
// 2 * row + column), then the two column headers.
class TableAccessible final : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    TableAccessible(QAccessibleInterface& chart, const ChartSource& source)
        : chart_(chart), source_(source), host_(source.HostObject()) {}
    // The cells and headers refer to this table, so they are deleted while it still exists.
    ~TableAccessible() override { Forget(0, true); }

    bool isValid() const override { return !host_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return host_ ? source_.HostWindow() : nullptr; }
    QAccessibleInterface* parent() const override { return &chart_; }
    int childCount() const override { return rowCount() * kTableColumns + kTableColumns; }
    // With 3 columns in the chart there are 8 children: index 5 is row 2, column 1, and 6 and 7
    // are the headers. An index out of range gives null.
    QAccessibleInterface* child(int index) const override {
        const int cells = rowCount() * kTableColumns;
        if (index < 0 || index >= cells + kTableColumns) return nullptr;
        if (index >= cells) return Header(index - cells);
        return Cell(index / kTableColumns, index % kTableColumns);
    }
    // The reverse of child. The argument may be any interface, so it is asked for its table cell
    // side instead of being cast, and the parent test turns away cells of another table. With 3
    // rows, the header of column 1 gets 3 * 2 + 1 = 7; a cell whose row no longer exists gets -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* other = const_cast<QAccessibleInterface*>(child);  // the query is not const in Qt
        const auto* cell = other != nullptr ? other->tableCellInterface() : nullptr;
        if (cell == nullptr || child->parent() != this) return -1;
        const int row = cell->rowIndex(), column = cell->columnIndex();
        if (column < 0 || column >= kTableColumns) return -1;
        if (row < 0) return rowCount() * kTableColumns + column;
        return row < rowCount() ? row * kTableColumns + column : -1;
    }
    // Takes screen coordinates and hit-tests in the host's own. A hit gives the name cell, since
    // the value cell shares its rectangle and cannot take the focus.
    QAccessibleInterface* childAt(int x, int y) const override {
        const Col_Columnas* columns = host_ ? source_.Columns() : nullptr;
        if (columns == nullptr) return nullptr;
        const QPointF local = source_.FromGlobal(QPoint(x, y));
        const int at = walk::ColumnIndexAt(*columns, static_cast<Single>(local.x()), static_cast<Single>(local.y()));
        return at >= 0 ? Cell(at, 0) : nullptr;
    }
    // A current column alone is not enough: without the keyboard focus on the host, no cell has it
    // either.
    QAccessibleInterface* focusChild() const override {
        if (host_ && source_.HostFocused() && source_.CurrentColumn() >= 0) return Cell(source_.CurrentColumn(), 0);
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("Columnas") : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return host_ ? source_.GlobalRect() : QRect(); }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !source_.HostVisible();
        s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return nullptr;
    }

    // ---- QAccessibleTableInterface ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Cell(row, column); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        return column >= 0 && column < kTableColumns ? HeaderText(column) : QString();
    }
    QString rowDescription(int row) const override {
        const CColumnas* c = host_ ? ColumnOf(source_, row) : nullptr;
        return c != nullptr ? QString::fromStdString(c->Nombre) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kTableColumns; }
    // Drops to 0 once the host is gone, which makes Cell return null and keeps the index sums here
    // from reading the source.
    int rowCount() const override { return host_ ? CountOf(source_) : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}  // the cells read the columns live

    // The cell at (row, column), made the first time it is asked for.
    QAccessibleInterface* Cell(int row, int column) const {
        if (row < 0 || row >= rowCount() || column < 0 || column >= kTableColumns) return nullptr;
        // Handing out the known cell keeps a row's identity stable for a reader; a second object
        // for it would also overwrite the first one's id, which Forget needs to delete it.
        if (QAccessibleInterface* known = Existing(row, column)) return known;
        auto& ids = ids_[column];
        // Cells are made in whatever order they are asked for, and 0 marks one not made yet. If
        // row 4 comes first, the list grows to 5 ids, four of them 0.
        if (ids.size() <= static_cast<std::size_t>(row)) ids.resize(static_cast<std::size_t>(row) + 1, 0);
        auto* cell = new CellAccessible(const_cast<TableAccessible&>(*this), source_, row, column);
        // Registration gives the cell to Qt's cache, so it is deleted through its id and never
        // directly.
        ids[row] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    QAccessibleInterface* Header(int column) const {
        if (column < 0 || column >= kTableColumns) return nullptr;
        if (headers_[column] != 0) return QAccessible::accessibleInterface(headers_[column]);
        // Row -1 is what tells a header from a cell throughout CellAccessible and in indexOfChild.
        auto* header = new CellAccessible(const_cast<TableAccessible&>(*this), source_, -1, column);
        headers_[column] = QAccessible::registerAccessibleInterface(header);
        return header;
    }

    // Finds a cell without making one. It checks the row against the ids and not against rowCount,
    // because Sync asks for rows the chart has already lost. The column has to be in range.
    QAccessibleInterface* Existing(int row, int column) const {
        const auto& ids = ids_[column];
        if (row < 0 || static_cast<std::size_t>(row) >= ids.size() || ids[row] == 0) return nullptr;
        return QAccessible::accessibleInterface(ids[row]);
    }

    // Deletes the cells of the rows from `first` on (and the headers).
    void Forget(int first, bool headers = false) {
        for (auto& ids : ids_) {
            for (std::size_t row = static_cast<std::size_t>(first); row < ids.size(); ++row)
                if (ids[row] != 0) QAccessible::deleteAccessibleInterface(ids[row]);
            // A list can be shorter than first, since cells are made on demand; the test keeps
            // resize from growing it.
            if (ids.size() > static_cast<std::size_t>(first)) ids.resize(static_cast<std::size_t>(first));
        }
        if (!headers) return;
        for (auto& id : headers_) {
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
            // Zeroed so that Header makes a new one instead of looking up a deleted id.
            id = 0;
        }
    }

private:
    QAccessibleInterface& chart_;
    const ChartSource& source_;
    QPointer<QObject> host_;
    mutable std::vector<QAccessible::Id> ids_[kTableColumns];
    mutable std::array<QAccessible::Id, kTableColumns> headers_{};
};

QAccessibleInterface* CellAccessible::parent() const { return &table_; }

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    if (row_ < 0) return {};
    return {table_.Header(column_)};
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const {
    if (row_ < 0) return {};
    return {table_.Cell(row_, 0)};
}

namespace {

// The table's active descendant changed to its child `index`. An event
// names its source by a QObject and a child index (Qt keeps one or the
// other), and the table has no QObject: this one is the host's, and
// answers with the table.
class ActiveCellEvent final : public QAccessibleEvent {
public:
    // Keeps a plain pointer to the table, so the event must not outlive it; FocusColumn sends it
    // from the stack.
    ActiveCellEvent(QObject* host, TableAccessible* table, int index)
        : QAccessibleEvent(host, QAccessible::ActiveDescendantChanged), table_(table) {
        setChild(index);
    }
    QAccessibleInterface* accessibleInterface() const override { return table_; }

private:
    TableAccessible* table_;
};

}  // namespace

// ---- The tree's announcements ----

ChartTree::ChartTree(QAccessibleInterface& chart, const ChartSource& source)
    : chart_(chart), source_(source), announced_(CountOf(source)), name_(Name({})), description_(Description()) {}

ChartTree::~ChartTree() {
    // Deleting the table by its id also runs its destructor, which removes the cells and headers.
    if (tableId_ != 0) QAccessible::deleteAccessibleInterface(tableId_);
}

TableAccessible* ChartTree::Existing() const {
    // The cast holds because tableId_ is set only in Table, from a TableAccessible.
    return tableId_ != 0 ? static_cast<TableAccessible*>(QAccessible::accessibleInterface(tableId_)) : nullptr;
}

// Made at the first request and then reused, so the table keeps one id for the life of the tree.
QAccessibleInterface* ChartTree::Table() const {
    if (TableAccessible* known = Existing()) return known;
    auto* table = new TableAccessible(chart_, source_);
    tableId_ = QAccessible::registerAccessibleInterface(table);
    return table;
}

int ChartTree::IndexOf(const QAccessibleInterface* child) const {
    // Without the null test, a null child would equal a table not made yet and get index 0.
    return child != nullptr && child == Existing() ? 0 : -1;
}

QAccessibleInterface* ChartTree::ChildAt(int x, int y) const {
    // The answer is the table and not the cell, since the table is the chart's direct child; a
    // caller descends by asking the table in turn. Away from the columns there is no child.
    return Table()->childAt(x, y) != nullptr ? Table() : nullptr;
}

QAccessibleInterface* ChartTree::FocusCell() const { return Table()->focusChild(); }

// A given name goes before the chart's title, and a fixed word stands in when both are empty, so
// the result is never empty.
QString ChartTree::Name(const QString& given) const {
    if (!given.isEmpty()) return given;
    const QString title = source_.Title();
    return title.isEmpty() ? QStringLiteral("Gráfico") : title;
}

QString ChartTree::Description() const {
    const std::int32_t n = CountOf(source_);
    QString out = source_.BarChart() ? QStringLiteral("Gráfico de barras") : QStringLiteral("Gráfico de líneas");
    // Only a count of exactly 1 takes the singular, so an empty bar chart reads "Gráfico de
    // barras, 0 columnas".
    out += n == 1 ? QStringLiteral(", 1 columna") : QStringLiteral(", %1 columnas").arg(n);
    if (const QString media = AverageText(source_); !media.isEmpty()) out += QStringLiteral(", media ") + media;
    return out;
}

void ChartTree::Sync(const QString& given) {
    auto* table = static_cast<TableAccessible*>(Table());
    const int count = table->rowCount();
    // Going from 5 columns to 3 announces rows 3 and 4 as destroyed, and just those cells that
    // were made. This has to come before Forget, because the events need the interfaces alive.
    for (int row = count; row < announced_; ++row) {
        for (int column = 0; column < kTableColumns; ++column) {
            if (QAccessibleInterface* gone = table->Existing(row, column)) {
                QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    table->Forget(count);
    // Going from 3 columns to 5 makes and announces the name cells of rows 3 and 4. The value
    // cells wait until they are asked for.
    for (int row = announced_; row < count; ++row) {
        QAccessibleEvent event(table->Cell(row, 0), QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&event);
    }
    announced_ = count;
    // Sent even when the count is the same, since names or values may have changed within the
    // rows.
    QAccessibleTableModelChangeEvent reset(table, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    // Compared with the last name announced, so an unchanged one stays silent. The event comes
    // from the host object, as the name is the chart's and not the table's.
    if (const QString name = Name(given); name != name_) {
        name_ = name;
        QAccessibleEvent event(source_.HostObject(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (const QString description = Description(); description != description_) {
        description_ = description;
        QAccessibleEvent event(source_.HostObject(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ChartTree::FocusColumn(std::int32_t position) {
    auto* table = static_cast<TableAccessible*>(Table());
    // The position counts from 1: position 3 is row 2, whose name cell is child 4. Position 0, or
    // one past the last column, finds no cell, and nothing is announced.
    QAccessibleInterface* cell = table->Cell(position - 1, 0);
    if (cell == nullptr) return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    // The focus event speaks for the cell, this one for the table, which reports the cell's index
    // among its children.
    ActiveCellEvent active(source_.HostObject(), table, table->indexOfChild(cell));
    QAccessible::updateAccessibility(&active);
#ifdef XELT_ATSPI_EVENTS
    SendActiveDescendantChanged(table, cell, table->indexOfChild(cell));
#endif
}

}  // namespace xelt::qt::detail
