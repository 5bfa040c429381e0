// The accessible interfaces of XeltGrafWidget: the chart (QAccessibleWidget
// with the table interface) and its column cells, created on demand and
// kept by id until the column goes.
#include "qt/xeltgraf_accessible.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "chart/xeltgraf.h"
#include "host/numbers.h"
#include "qt/keyboard_walk.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

constexpr int kTableColumns = 2;  // the name, the value

// While the widget's worker redraws, the columns are its own: the chart
// tells none until the new picture is in (which notifies again).
const Col_Columnas* ColumnsOf(const XeltGrafWidget& w) { return w.busy() ? nullptr : w.control().Columnas(); }

std::int32_t CountOf(const XeltGrafWidget& w) {
    const Col_Columnas* columns = ColumnsOf(w);
    return columns != nullptr ? columns->Count() : 0;
}

const CColumnas* ColumnOf(const XeltGrafWidget& w, int row) {
    const Col_Columnas* columns = ColumnsOf(w);
    if (columns == nullptr || row < 0 || row >= columns->Count()) return nullptr;
    return &*std::next(columns->begin(), row);
}

// The value as the balloon shows it; empty where the balloon shows none
// (a value beyond the range Formato_Valor formats).
QString ValueText(XeltGrafWidget& w, Single value) {
    std::string out;
    if (!w.control().Formato_Valor(value, out).ok()) return {};
    return QString::fromStdString(out);
}

// The average as the chart's "Media: " label shows it: summed in single
// precision, formatted with two decimals and read back; empty when the
// chart draws no average line.
QString AverageText(XeltGrafWidget& w) {
    const XeltGraf& c = w.control();
    const Col_Columnas* columns = ColumnsOf(w);
    if (!c.Mostrar_Media().IsTrue() || columns == nullptr || columns->Count() == 0) return {};
    Single suma = 0;
    for (const CColumnas& col : *columns) suma = static_cast<Single>(static_cast<double>(suma) + col.Valor);
    std::string text;
    double read = 0;
    const double cociente = static_cast<double>(suma) / columns->Count();
    if (!FormatearNumero(cociente, Patron::DosDecimales, w.separators(), text).ok() ||
        !LeerNumero(text, w.separators(), read).ok())
        return {};
    const Single media = static_cast<Single>(read);
    if (!(media > 0)) return {};
    if (!FormatearNumero(media, Patron::DosDecimales, w.separators(), text).ok()) return {};
    return QString::fromStdString(text);
}

class ChartAccessible;

// One cell: table column 0 is the column's child (name, value), table
// column 1 the value alone.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccessible(XeltGrafWidget* widget, int row, int column) : widget_(widget), row_(row), column_(column) {}

    bool isValid() const override { return !widget_.isNull() && row_ < CountOf(*widget_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        const CColumnas* c = widget_ ? ColumnOf(*widget_, row_) : nullptr;
        if (c == nullptr) return {};
        const QString value = ValueText(*widget_, c->Valor);
        switch (t) {
        case QAccessible::Name: return column_ == 0 ? QString::fromStdString(c->Nombre) : value;
        case QAccessible::Value: return value;
        case QAccessible::Description: return column_ == 0 ? value : QString();
        default: return {};
        }
    }

    QRect rect() const override {
        const CColumnas* c = widget_ ? ColumnOf(*widget_, row_) : nullptr;
        if (c == nullptr) return {};
        // The pixels the column pass covered, both edges included, as the
        // canvas snaps them (halves upwards).
        const auto px = [](Single v) { return static_cast<int>(std::floor(static_cast<double>(v) + 0.5)); };
        const QRect local = QRect(QPoint(px(c->X1), px(c->Y1)), QPoint(px(c->X2), px(c->Y2))).normalized();
        return local.translated(widget_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !widget_->isVisible();
        if (column_ == 0) {
            s.focusable = true;
            s.focused = widget_->hasFocus() && widget_->currentColumn() == row_ + 1;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface ----
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<XeltGrafWidget> widget_;
    int row_;
    int column_;
};

class ChartAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ChartAccessible(XeltGrafWidget* w)
        : QAccessibleWidget(w, QAccessible::Chart), announced_(CountOf(*w)), name_(Name()), description_(Describe()) {}

    ~ChartAccessible() override { Forget(0); }

    XeltGrafWidget* chart() const { return static_cast<XeltGrafWidget*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Name();
        if (t == QAccessible::Description) return Describe();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return CountOf(*chart()); }
    QAccessibleInterface* child(int index) const override { return Cell(index, 0); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* other = const_cast<QAccessibleInterface*>(child);  // the query is not const in Qt
        const auto* cell = other != nullptr ? other->tableCellInterface() : nullptr;
        if (cell == nullptr || cell->columnIndex() != 0 || child->parent() != this) return -1;
        return cell->rowIndex() < childCount() ? cell->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const Col_Columnas* columns = ColumnsOf(*chart());
        if (columns == nullptr) return nullptr;
        const QPoint local = chart()->mapFromGlobal(QPoint(x, y));
        const std::int32_t at =
            walk::ColumnAt(*columns, static_cast<Single>(local.x()), static_cast<Single>(local.y()));
        return at > 0 ? child(at - 1) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (chart()->hasFocus() && chart()->currentColumn() >= 1) {
            if (QAccessibleInterface* c = child(chart()->currentColumn() - 1)) return c;
        }
        return QAccessibleWidget::focusChild();
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- QAccessibleTableInterface ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return Cell(row, column); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        if (column == 0) return QStringLiteral("Nombre");
        if (column == 1) return QStringLiteral("Valor");
        return {};
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kTableColumns; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}  // the cells read the columns live

    // Announces what changed since the last time: children that went and
    // came, the table's reset, and a new name or description.
    void Sync() {
        const int count = childCount();
        for (int row = count; row < announced_; ++row) {
            if (QAccessibleInterface* gone = Existing(row, 0)) {
                QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&event);
            }
        }
        Forget(count);
        for (int row = announced_; row < count; ++row) {
            QAccessibleEvent event(Cell(row, 0), QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
        }
        announced_ = count;
        QAccessibleTableModelChangeEvent reset(chart(), QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        if (const QString name = Name(); name != name_) {
            name_ = name;
            QAccessibleEvent event(chart(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (const QString description = Describe(); description != description_) {
            description_ = description;
            QAccessibleEvent event(chart(), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    QString Name() const {
        if (!chart()->accessibleName().isEmpty()) return chart()->accessibleName();
        const std::string& title = chart()->control().Título();
        return title.empty() ? QStringLiteral("Gráfico") : QString::fromStdString(title);
    }
    QString Describe() const { return ChartDescription(*chart()); }

    QAccessibleInterface* Existing(int row, int column) const {
        const auto& ids = ids_[column];
        if (row < 0 || static_cast<std::size_t>(row) >= ids.size() || ids[row] == 0) return nullptr;
        return QAccessible::accessibleInterface(ids[row]);
    }

    QAccessibleInterface* Cell(int row, int column) const {
        if (row < 0 || row >= childCount() || column < 0 || column >= kTableColumns) return nullptr;
        if (QAccessibleInterface* known = Existing(row, column)) return known;
        auto& ids = ids_[column];
        if (ids.size() <= static_cast<std::size_t>(row)) ids.resize(static_cast<std::size_t>(row) + 1, 0);
        auto* cell = new CellAccessible(chart(), row, column);
        ids[row] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    // Deletes the cells of the rows from `first` on.
    void Forget(int first) {
        for (auto& ids : ids_) {
            for (std::size_t row = static_cast<std::size_t>(first); row < ids.size(); ++row)
                if (ids[row] != 0) QAccessible::deleteAccessibleInterface(ids[row]);
            if (ids.size() > static_cast<std::size_t>(first)) ids.resize(static_cast<std::size_t>(first));
        }
    }

    mutable std::vector<QAccessible::Id> ids_[kTableColumns];
    int announced_;
    QString name_;
    QString description_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* w = qobject_cast<XeltGrafWidget*>(object)) return new ChartAccessible(w);
    return nullptr;
}

ChartAccessible* InterfaceOf(XeltGrafWidget& widget) {
    return dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(&widget));
}

}  // namespace

void InstallChartAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void NotifyChartChanged(XeltGrafWidget& widget) {
    if (!QAccessible::isActive()) return;
    if (ChartAccessible* chart = InterfaceOf(widget)) chart->Sync();
}

void NotifyColumnFocused(XeltGrafWidget& widget, std::int32_t position) {
    if (!QAccessible::isActive()) return;
    ChartAccessible* chart = InterfaceOf(widget);
    if (chart == nullptr) return;
    if (QAccessibleInterface* column = chart->child(position - 1)) {
        QAccessibleEvent event(column, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void ForgetChartAccessibility(XeltGrafWidget& widget) {
    if (ChartAccessible* chart = InterfaceOf(widget)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(chart));
}

QString ChartDescription(XeltGrafWidget& widget) {
    const std::int32_t n = CountOf(widget);
    QString out = widget.control().Gráfico_Barras().IsTrue() ? QStringLiteral("Gráfico de barras")
                                                              : QStringLiteral("Gráfico de líneas");
    out += n == 1 ? QStringLiteral(", 1 columna") : QStringLiteral(", %1 columnas").arg(n);
    if (const QString media = AverageText(widget); !media.isEmpty()) out += QStringLiteral(", media ") + media;
    return out;
}

}  // namespace xelt::qt
