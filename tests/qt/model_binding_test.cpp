// XeltGrafWidget on a QAbstractItemModel: the rows come in as columns, the
// chart follows the model's changes with one drawing per turn of the event
// loop, cells that are no number are skipped with a warning naming the
// row, the name, value and colour columns are chosen, and a model that
// goes leaves the columns as they were. A dataChanged reads again only the
// rows it names, and one that cannot change the chart draws nothing;
// columns inserted, removed or moved are read again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "chart/xeltgraf.h"
#include "qt/model_columns.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

using Shown = std::vector<std::pair<std::string, Single>>;

QList<QStandardItem*> Row(const QString& name, const QVariant& value) {
    auto* n = new QStandardItem(name);
    auto* v = new QStandardItem;
    v->setData(value, Qt::DisplayRole);
    return {n, v};
}

void Turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class ModelTest : public ::testing::Test {
protected:
    ModelTest() {
        w.resize(400, 300);
        model.appendRow(Row("Enero", 120));
        model.appendRow(Row("Febrero", 340.5));
        model.appendRow(Row("Marzo", 210));
    }
    Shown Columns() {
        Shown out;
        if (const Col_Columnas* c = w.control().Columnas())
            for (const CColumnas& col : *c) out.emplace_back(col.Nombre, col.Valor);
        return out;
    }
    XeltGrafWidget w;
    QStandardItemModel model;
};

TEST_F(ModelTest, TheRowsComeInAtTheNextTurnAndAreDrawn) {
    QSignalSpy drawn(&w, &XeltGrafWidget::pictureChanged);
    QSignalSpy changed(&w, &XeltGrafWidget::modelChanged);
    w.setModel(&model);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(w.model(), &model);
    EXPECT_EQ(w.control().Columnas(), nullptr);  // not before the loop turns
    Turn();
    EXPECT_EQ(Columns(), (Shown{{"Enero", 120}, {"Febrero", 340.5f}, {"Marzo", 210}}));
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_GT(w.control().Estado().Intervalo, 0);  // drawn: the scale was computed
}

// Each change of the model shows at the next turn; however many come in
// one turn, the chart draws once.
TEST_F(ModelTest, EachKindOfChangeIsFollowedWithOneDrawingPerTurn) {
    w.setModel(&model);
    Turn();
    QSignalSpy drawn(&w, &XeltGrafWidget::pictureChanged);
    struct Case {
        const char* name;
        std::function<void()> change;
        Shown want;
    } const cases[] = {
        {"setData", [&] { model.setData(model.index(1, 1), 99); }, {{"Enero", 120}, {"Febrero", 99}, {"Marzo", 210}}},
        {"a name's setData", [&] { model.setData(model.index(0, 0), "Ene"); }, {{"Ene", 120}, {"Febrero", 99}, {"Marzo", 210}}},
        {"appendRow", [&] { model.appendRow(Row("Abril", 7)); },
         {{"Ene", 120}, {"Febrero", 99}, {"Marzo", 210}, {"Abril", 7}}},
        {"removeRow", [&] { model.removeRow(1); }, {{"Ene", 120}, {"Marzo", 210}, {"Abril", 7}}},
        {"insertRow", [&] { model.insertRow(0, Row("Cero", 1)); },
         {{"Cero", 1}, {"Ene", 120}, {"Marzo", 210}, {"Abril", 7}}},
        {"layoutChanged (a sort)", [&] { model.sort(0); },
         {{"Abril", 7}, {"Cero", 1}, {"Ene", 120}, {"Marzo", 210}}},
        {"modelReset", [&] {
             model.clear();
             model.appendRow(Row("Solo", 5));
         },
         {{"Solo", 5}}},
        {"three changes in one turn", [&] {
             model.appendRow(Row("b", 2));
             model.appendRow(Row("c", 3));
             model.setData(model.index(0, 1), 4);
         },
         {{"Solo", 4}, {"b", 2}, {"c", 3}}},
        // More cells than the changes it notes one by one: read whole.
        {"a hundred setData in one turn", [&] {
             for (int i = 0; i < 100; ++i) model.setData(model.index(i % 3, 1), i);
         },
         {{"Solo", 99}, {"b", 97}, {"c", 98}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawn.clear();
        k.change();
        Turn();
        EXPECT_EQ(Columns(), k.want);
        EXPECT_EQ(drawn.count(), 1);
    }
}

// A value that is no number skips its row, with a warning naming it; the
// chart draws the others, and the drawing does not fail.
TEST_F(ModelTest, CellsThatAreNoNumberAreSkippedWithAWarning) {
    model.clear();
    const struct {
        const char* name;
        QVariant value;
        const char* warned;  // nullptr: taken
    } rows[] = {
        {"Enero", 120, nullptr},
        {"Texto", QString("diez"), "«Texto» (fila 1 del modelo): el valor «diez» no es un número"},
        {"Vacío", QVariant(), "«Vacío» (fila 2 del modelo): no tiene valor"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "«NaN» (fila 3 del modelo): el valor no es un número"},
        {"Inf", -std::numeric_limits<double>::infinity(), "«Inf» (fila 4 del modelo): el valor no es un número"},
        {"Enorme", 1e300, "«Enorme» (fila 5 del modelo): el valor está fuera del intervalo de un Single"},
        {"Sí", true, "«Sí» (fila 6 del modelo): el valor «true» no es un número"},
        {"Cadena", QString(" 12.5 "), nullptr},   // text that reads as a number in C, spaces around
        {"Español", QString("1234,5"), nullptr},   // and in the widget's locale
    };
    for (const auto& r : rows) model.appendRow(Row(r.name, r.value));
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    QSignalSpy failed(&w, &XeltGrafWidget::failed);
    w.setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    w.setModel(&model);
    Turn();
    std::vector<std::string> got;
    for (const auto& args : warned) got.push_back(args[0].toString().toStdString());
    std::size_t next = 0;
    for (const auto& r : rows) {
        if (r.warned == nullptr) continue;
        SCOPED_TRACE(r.name);
        ASSERT_LT(next, got.size());
        EXPECT_EQ(got[next].rfind(r.warned, 0), 0u) << got[next];
        ++next;
    }
    EXPECT_EQ(next, got.size());
    EXPECT_EQ(Columns(), (Shown{{"Enero", 120}, {"Cadena", 12.5f}, {"Español", 1234.5f}}));
    EXPECT_EQ(failed.count(), 0);
}

// The columns chosen for the name, the value and the two bar colours.
TEST_F(ModelTest, TheNameValueAndColourColumnsAreChosen) {
    QStandardItemModel m;
    const auto add = [&](QVariant value, QString name, QVariant c1, QVariant c2) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {value, QVariant(name), c1, c2}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        m.appendRow(items);
    };
    add(10, "rojo", QColor(255, 0, 0), QString("#00FF00"));
    add(20, "número", 0x00FFFF, QVariant());  // the control's colour number: yellow
    add(30, "transparente", QColor(Qt::transparent), QString("no es un color"));
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    QSignalSpy columns(&w, &XeltGrafWidget::modelColumnsChanged);
    w.setNameColumn(1);
    w.setValueColumn(0);
    w.setColour1Column(2);
    w.setColour2Column(3);
    EXPECT_EQ(columns.count(), 4);
    w.setModel(&m);
    Turn();
    ASSERT_EQ(Columns(), (Shown{{"rojo", 10}, {"número", 20}, {"transparente", 30}}));
    const EstadoXeltGraf& s = w.control().Estado();
    auto it = s.Columnas->begin();
    EXPECT_EQ(it->Color_Fondo1, 0x0000FF);
    EXPECT_EQ(it->Color_Fondo2, 0x00FF00);
    ++it;
    EXPECT_EQ(it->Color_Fondo1, 0x00FFFF);
    EXPECT_EQ(it->Color_Fondo2, s.Color_Barra2);  // an empty cell: omitted
    ++it;
    EXPECT_EQ(it->Color_Fondo1, s.Color_Barra1);  // refused, with a warning each
    EXPECT_EQ(it->Color_Fondo2, s.Color_Barra2);
    EXPECT_EQ(warned.count(), 2);
}

// A model that counts the reads of each row's cells.
class CountingModel : public QStandardItemModel {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.parent().isValid() && role == Qt::DisplayRole) ++reads[index.row()];
        return QStandardItemModel::data(index, role);
    }
    mutable std::map<int, int> reads;
};

TEST_F(ModelTest, ADataChangedReadsOnlyTheRowsItNames) {
    CountingModel m;
    for (int i = 0; i < 6; ++i) m.appendRow(Row(QString("f%1").arg(i), i * 10));
    w.setModel(&m);
    Turn();
    EXPECT_EQ(m.reads.size(), 6u);  // the first drawing reads every row
    m.reads.clear();
    m.setData(m.index(2, 1), 7);
    m.setData(m.index(4, 0), "cuatro");
    Turn();
    EXPECT_EQ(m.reads, (std::map<int, int>{{2, 2}, {4, 2}}));  // the name and the value of each
    EXPECT_EQ(Columns(), (Shown{{"f0", 0}, {"f1", 10}, {"f2", 7}, {"f3", 30}, {"cuatro", 40}, {"f5", 50}}));
    // Any other change reads everything again.
    m.reads.clear();
    m.removeRow(0);
    Turn();
    EXPECT_EQ(m.reads.size(), 5u);
    EXPECT_EQ(Columns().front(), (std::pair<std::string, Single>{"f1", 10}));
}

// The chart reads the display role of the root's rows, in the name, value
// and colour columns: a change elsewhere draws nothing.
TEST_F(ModelTest, ADataChangedThatCannotChangeTheChartDrawsNothing) {
    for (QStandardItem* extra : {new QStandardItem("nota"), new QStandardItem("otra")}) model.item(0, 0)->appendRow(extra);
    model.setItem(0, 2, new QStandardItem("comentario"));
    w.setModel(&model);
    Turn();
    QSignalSpy drawn(&w, &XeltGrafWidget::pictureChanged);
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"another role of the value", [&] { model.setData(model.index(1, 1), QColor(Qt::red), Qt::BackgroundRole); }},
        {"a tooltip of the name", [&] { model.setData(model.index(1, 0), "ayuda", Qt::ToolTipRole); }},
        {"a column the chart does not read", [&] { model.setData(model.index(0, 2), "otro comentario"); }},
        {"a child's cell", [&] { model.setData(model.index(0, 0, model.index(0, 0)), "hija"); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.change();
        Turn();
        EXPECT_EQ(drawn.count(), 0);
    }
    // The same cell's display role does draw.
    model.setData(model.index(1, 1), 5);
    Turn();
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_EQ(Columns()[1], (std::pair<std::string, Single>{"Febrero", 5}));
}

// A row left out is warned of when it is read: again when it changes or
// the whole model is read again, not when other rows change.
TEST_F(ModelTest, ARowLeftOutIsWarnedOfWhenItIsRead) {
    model.setData(model.index(1, 1), "n/d");
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    w.setModel(&model);
    Turn();
    EXPECT_EQ(warned.count(), 1);
    const struct {
        const char* name;
        std::function<void()> change;
        int warnings;
    } cases[] = {
        {"another row's value", [&] { model.setData(model.index(0, 1), 121); }, 0},
        {"the row itself, still no number", [&] { model.setData(model.index(1, 1), "n/e"); }, 1},
        {"a row inserted: all read again", [&] { model.appendRow(Row("Abril", 7)); }, 1},
        {"the row itself, now a number", [&] { model.setData(model.index(1, 1), 8); }, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        warned.clear();
        k.change();
        Turn();
        EXPECT_EQ(warned.count(), k.warnings);
    }
    EXPECT_EQ(Columns(), (Shown{{"Enero", 121}, {"Febrero", 8}, {"Marzo", 210}, {"Abril", 7}}));
}

TEST_F(ModelTest, AModelThatGoesLeavesTheColumnsAsTheyWere) {
    auto owned = std::make_unique<QStandardItemModel>();
    owned->appendRow(Row("Uno", 1));
    w.setModel(owned.get());
    Turn();
    QSignalSpy changed(&w, &XeltGrafWidget::modelChanged);
    owned.reset();
    Turn();
    EXPECT_EQ(w.model(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Columns(), (Shown{{"Uno", 1}}));
    // Set to none by hand: the same.
    w.setModel(&model);
    Turn();
    w.setModel(nullptr);
    model.appendRow(Row("Abril", 7));
    Turn();
    EXPECT_EQ(Columns().size(), 3u);
    // A model set before and replaced since is no change when it goes.
    auto earlier = std::make_unique<QStandardItemModel>();
    w.setModel(earlier.get());
    w.setModel(&model);
    changed.clear();
    earlier.reset();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(w.model(), &model);
}

// A table of columns that can be inserted, removed and moved, as a
// program's own model does it.
class ColumnGrid final : public QAbstractTableModel {
public:
    explicit ColumnGrid(std::vector<std::vector<QVariant>> columns) : columns_(std::move(columns)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || columns_.empty() ? 0 : static_cast<int>(columns_[0].size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? columns_[i.column()][i.row()] : QVariant();
    }
    void Insert(int at, std::vector<QVariant> cells) {
        beginInsertColumns({}, at, at);
        columns_.insert(columns_.begin() + at, std::move(cells));
        endInsertColumns();
    }
    void Remove(int at) {
        beginRemoveColumns({}, at, at);
        columns_.erase(columns_.begin() + at);
        endRemoveColumns();
    }
    // Column `from` to stand before column `before` (of the old numbering).
    void Move(int from, int before) {
        beginMoveColumns({}, from, from, {}, before);
        std::vector<QVariant> moved = std::move(columns_[from]);
        columns_.erase(columns_.begin() + from);
        columns_.insert(columns_.begin() + (before > from ? before - 1 : before), std::move(moved));
        endMoveColumns();
    }

private:
    std::vector<std::vector<QVariant>> columns_;
};

// Columns inserted, removed or moved shift the cells under the chart's
// column numbers: the rows are read again, from the columns now there.
TEST_F(ModelTest, ColumnsInsertedRemovedOrMovedAreReadAgain) {
    ColumnGrid grid({{"Enero", "Febrero"}, {10, 30}, {20, 40}});
    w.setModel(&grid);
    Turn();
    ASSERT_EQ(Columns(), (Shown{{"Enero", 10}, {"Febrero", 30}}));
    QSignalSpy drawn(&w, &XeltGrafWidget::pictureChanged);
    struct Case {
        const char* name;
        std::function<void()> change;
        Shown want;
    } const cases[] = {
        {"the value column removed", [&] { grid.Remove(1); }, {{"Enero", 20}, {"Febrero", 40}}},
        {"a column inserted before the value", [&] { grid.Insert(1, {5, 6}); }, {{"Enero", 5}, {"Febrero", 6}}},
        {"the name column moved after the value", [&] { grid.Move(0, 3); }, {{"5", 20}, {"6", 40}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawn.clear();
        k.change();
        Turn();
        EXPECT_EQ(Columns(), k.want);
        EXPECT_EQ(drawn.count(), 1);
    }
}

// With roles, a list model that names them is read by role from column 0;
// a model that names no value role is still read by its columns.
TEST(ModelColumnsRoles, AModelThatNamesTheRolesIsReadByThemElseByColumns) {
    constexpr int kNameRole = Qt::UserRole + 1, kValueRole = Qt::UserRole + 2, kColour1Role = Qt::UserRole + 3;
    QStandardItemModel list;
    list.setItemRoleNames({{kNameRole, "nombre"}, {kValueRole, "valor"}, {kColour1Role, "color1"}});
    const auto item = [&](const QString& name, const QVariant& value, const QVariant& colour) {
        auto* it = new QStandardItem(QStringLiteral("texto que no cuenta"));
        it->setData(name, kNameRole);
        it->setData(value, kValueRole);
        it->setData(colour, kColour1Role);
        list.appendRow(it);
    };
    item("Enero", 120, QString("#FF0000"));
    item("Febrero", QString("n/d"), QVariant());
    item("Marzo", 7.5, QVariant());
    QStandardItemModel table;  // names only Qt's own roles
    table.appendRow(Row("Abril", 9));

    ModelColumns columns([] {});
    ASSERT_TRUE(columns.setRoles(ModelRoles{"nombre", "valor", "color1", "color2"}));
    EXPECT_FALSE(columns.setRoles(ModelRoles{"nombre", "valor", "color1", "color2"}));
    columns.setModel(&list);
    const ModelRead read = columns.Read(QLocale::c());
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].name, "Enero");
    EXPECT_EQ(read.rows[0].value, 120);
    EXPECT_EQ(read.rows[0].colour1, 0x0000FF);
    EXPECT_EQ(read.rows[0].colour2, -1);  // no such role: omitted
    EXPECT_EQ(read.rows[1].name, "Marzo");
    ASSERT_EQ(read.warnings.size(), 1);
    EXPECT_EQ(read.warnings[0], QStringLiteral("«Febrero» (fila 1 del modelo): el valor «n/d» no es un número; la fila no se dibuja"));

    columns.setModel(&table);
    const ModelRead byColumns = columns.Read(QLocale::c());
    ASSERT_EQ(byColumns.rows.size(), 1u);
    EXPECT_EQ(byColumns.rows[0].name, "Abril");
    EXPECT_EQ(byColumns.rows[0].value, 9);
}

// Update() read by roles: a list model's dataChanged names its own roles,
// and the row it names is read again; other roles set read everything anew.
TEST(ModelColumnsRoles, UpdateReadsAgainTheRowsARoleChangeNames) {
    constexpr int kNameRole = Qt::UserRole + 1, kValueRole = Qt::UserRole + 2;
    QStandardItemModel list;
    list.setItemRoleNames({{kNameRole, "nombre"}, {kValueRole, "valor"}});
    for (int i = 0; i < 3; ++i) {
        auto* it = new QStandardItem(QStringLiteral("%1").arg(100 + i));  // the display role: no value read
        it->setData(QStringLiteral("f%1").arg(i), kNameRole);
        it->setData(i * 10, kValueRole);
        list.appendRow(it);
    }
    ModelColumns columns([] {});
    ASSERT_TRUE(columns.setRoles(ModelRoles{"nombre", "valor", {}, {}}));
    columns.setModel(&list);
    (void)columns.Update(QLocale::c());
    const auto values = [&] {
        std::vector<Single> out;
        for (const auto& row : columns.rows()) out.push_back(row ? row->value : -1);
        return out;
    };
    EXPECT_EQ(values(), (std::vector<Single>{0, 10, 20}));
    list.item(1)->setData(15, kValueRole);
    (void)columns.Update(QLocale::c());
    EXPECT_EQ(values(), (std::vector<Single>{0, 15, 20}));
    // Roles the model does not name: read by columns, the value in column
    // 1, which this model has not.
    ASSERT_TRUE(columns.setRoles(ModelRoles{"titulo", "cantidad", {}, {}}));
    (void)columns.Update(QLocale::c());
    EXPECT_EQ(values(), (std::vector<Single>{-1, -1, -1}));
}

}  // namespace
}  // namespace xelt::qt
