// The chart as Qt's accessibility gives it to screen readers: the chart's
// role, name and description, its table (chart -> table -> cells) with a
// row per column, the name cell with its value and rectangle, the value
// cell, the row and column headers, and the events that follow the
// keyboard (focus, the table's active descendant) and changes of the data.
// Runs with a Spanish locale, so values carry its separators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "chart/xeltgraf.h"
#include "qt/xeltgraf_accessible.h"
#include "qt/xeltgraf_widget.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

struct Seen {
    QAccessible::Event type;
    QString name;  // of the event's interface
    int modelChange = -1;
    int child = -1;  // an active descendant's index
};
std::vector<Seen>* g_seen = nullptr;

void Record(QAccessibleEvent* event) {
    if (g_seen == nullptr) return;
    Seen s{event->type(), {}, -1, -1};
    if (QAccessibleInterface* i = event->accessibleInterface()) s.name = i->text(QAccessible::Name);
    if (event->type() == QAccessible::TableModelChanged)
        s.modelChange = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
    if (event->type() == QAccessible::ActiveDescendantChanged) s.child = event->child();
    g_seen->push_back(s);
}

class AccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
        // As when a screen reader listens: only then does Qt deliver events.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        w = std::make_unique<XeltGrafWidget>(tips);
        w->resize(400, 300);
        g_seen = &seen;
        QAccessible::installUpdateHandler(&Record);
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        g_seen = nullptr;
    }
    Status Run(const std::function<Status(XeltGraf&)>& f) { return w->call(f); }
    void Ventas() {
        ASSERT_TRUE(Run([](XeltGraf& c) {
            XG_TRY(c.Título("Ventas"));
            XG_TRY(c.Mostrar_Media(kTrue));
            XG_TRY(c.Introducir("Enero", 1250.5f));
            XG_TRY(c.Introducir("Febrero", 3560));
            XG_TRY(c.Introducir("Marzo", -2.25f));
            return c.Dibujar();
        }).ok());
    }
    QAccessibleInterface* chart() { return QAccessible::queryAccessibleInterface(w.get()); }
    QAccessibleInterface* table() { return chart()->child(0); }
    std::size_t Count(QAccessible::Event type) const {
        return static_cast<std::size_t>(
            std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.type == type; }));
    }

    test::RecordingTooltips tips;
    std::unique_ptr<XeltGrafWidget> w;
    std::vector<Seen> seen;
};

TEST_F(AccessibleTest, TheChartIsNamedAndDescribedWithTheLocalesSeparators) {
    QAccessibleInterface* a = chart();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Chart);
    EXPECT_TRUE(a->state().focusable);
    // No collection yet.
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Gráfico"));
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Gráfico de barras, 0 columnas"));
    // Its one child is the table, empty but for its headers.
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_EQ(table()->role(), QAccessible::Table);
    EXPECT_EQ(table()->tableInterface()->rowCount(), 0);
    EXPECT_EQ(table()->childCount(), 2);

    Ventas();
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Ventas"));
    // (1250.5 + 3560 - 2.25) / 3 = 1602.75, as the "Media: " label shows it.
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Gráfico de barras, 3 columnas, media 1.602,75"));

    struct Case {
        std::function<Status(XeltGraf&)> change;
        const char* description;
    } const cases[] = {
        {[](XeltGraf& c) { return c.Mostrar_Media(kFalse); }, "Gráfico de barras, 3 columnas"},
        {[](XeltGraf& c) { return c.Gráfico_Barras(kFalse); }, "Gráfico de líneas, 3 columnas"},
        {[](XeltGraf& c) {
             XG_TRY(c.Limpiar());
             XG_TRY(c.Mostrar_Media(kTrue));
             return c.Introducir("solo", 0);
         },
         "Gráfico de líneas, 1 columna"},  // an average of 0 draws no line
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(Run(k.change).ok());
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(k.description));
    }
    ASSERT_TRUE(Run([](XeltGraf& c) { return c.Título(""); }).ok());
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Gráfico"));
}

// chart -> table -> cells: a row per column, the name cell first (with the
// value as its value and description, and the column's rectangle), the
// value cell beside it; the name cell is the row's header and every cell
// has its column's header; the headers come after the cells.
TEST_F(AccessibleTest, TheChartHoldsATableWithARowPerColumnAndItsHeaders) {
    Ventas();
    QAccessibleInterface* a = chart();
    ASSERT_EQ(a->childCount(), 1);
    QAccessibleInterface* t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parent(), a);
    EXPECT_EQ(a->indexOfChild(t), 0);
    EXPECT_EQ(t->text(QAccessible::Name), QStringLiteral("Columnas"));
    QAccessibleTableInterface* ti = t->tableInterface();
    ASSERT_NE(ti, nullptr);
    EXPECT_EQ(a->tableInterface(), nullptr);  // the chart is no table itself
    EXPECT_EQ(ti->rowCount(), 3);
    EXPECT_EQ(ti->columnCount(), 2);
    EXPECT_EQ(ti->columnDescription(0), QStringLiteral("Nombre"));
    EXPECT_EQ(ti->columnDescription(1), QStringLiteral("Valor"));
    EXPECT_EQ(ti->rowDescription(1), QStringLiteral("Febrero"));
    ASSERT_EQ(t->childCount(), 3 * 2 + 2);

    const char* names[] = {"Enero", "Febrero", "Marzo"};
    const char* values[] = {"1.250,50", "3.560", "-2,25"};
    auto col = w->control().Columnas()->begin();
    for (int i = 0; i < 3; ++i, ++col) {
        SCOPED_TRACE(names[i]);
        QAccessibleInterface* name = ti->cellAt(i, 0);
        QAccessibleInterface* value = ti->cellAt(i, 1);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(name->role(), QAccessible::Cell);
        EXPECT_EQ(name->text(QAccessible::Name), QString::fromUtf8(names[i]));
        EXPECT_EQ(name->text(QAccessible::Value), QString::fromUtf8(values[i]));
        EXPECT_EQ(name->text(QAccessible::Description), QString::fromUtf8(values[i]));
        EXPECT_TRUE(name->state().focusable);
        EXPECT_EQ(value->text(QAccessible::Name), QString::fromUtf8(values[i]));
        EXPECT_FALSE(value->state().focusable);
        for (int column = 0; column < 2; ++column) {
            QAccessibleInterface* cell = ti->cellAt(i, column);
            EXPECT_EQ(cell->parent(), t);
            EXPECT_EQ(t->indexOfChild(cell), 2 * i + column);
            EXPECT_EQ(t->child(2 * i + column), cell);  // the same interface every time
            QAccessibleTableCellInterface* ci = cell->tableCellInterface();
            ASSERT_NE(ci, nullptr);
            EXPECT_EQ(ci->rowIndex(), i);
            EXPECT_EQ(ci->columnIndex(), column);
            EXPECT_EQ(ci->table(), t);
            const QList<QAccessibleInterface*> header = ci->columnHeaderCells();
            ASSERT_EQ(header.size(), 1);
            EXPECT_EQ(header[0]->role(), QAccessible::ColumnHeader);
            EXPECT_EQ(header[0]->text(QAccessible::Name), ti->columnDescription(column));
            EXPECT_EQ(header[0], t->child(3 * 2 + column));
            EXPECT_EQ(header[0]->parent(), t);
        }
        // The name cell is the row's header, as a reader asks it of the
        // row's first cell.
        EXPECT_EQ(name->tableCellInterface()->rowHeaderCells(), QList<QAccessibleInterface*>{name});
        EXPECT_EQ(value->tableCellInterface()->rowHeaderCells(), QList<QAccessibleInterface*>{name});
        const auto px = [](Single v) { return static_cast<int>(std::floor(v + 0.5)); };
        const QRect r = QRect(QPoint(px(col->X1), px(col->Y1)), QPoint(px(col->X2), px(col->Y2))).normalized();
        EXPECT_EQ(name->rect(), r.translated(w->mapToGlobal(QPoint(0, 0))));
    }
    EXPECT_EQ(ti->cellAt(3, 0), nullptr);
    EXPECT_EQ(ti->cellAt(0, 2), nullptr);
    EXPECT_EQ(t->child(3 * 2 + 2), nullptr);
    // The hit test of the pointer finds the name cell under a screen point,
    // through the table.
    const QRect second = ti->cellAt(1, 0)->rect();
    EXPECT_EQ(a->childAt(second.center().x(), second.center().y()), t);
    EXPECT_EQ(t->childAt(second.center().x(), second.center().y()), ti->cellAt(1, 0));
}

TEST_F(AccessibleTest, KeyMovesSendFocusEventsAndTheFocusedColumnIsTheFocusChild) {
    Ventas();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->setFocus();
    QAccessibleInterface* a = chart();
    seen.clear();
    const auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    };
    key(Qt::Key_Right);
    key(Qt::Key_End);
    key(Qt::Key_Left);
    // Each move: a focus event on the name cell, then the table's active
    // descendant, by the cell's index among the table's children.
    std::vector<QString> focused;
    std::vector<int> active;
    for (const Seen& s : seen) {
        if (s.type == QAccessible::Focus) focused.push_back(s.name);
        if (s.type == QAccessible::ActiveDescendantChanged) {
            EXPECT_EQ(s.name, QStringLiteral("Columnas"));
            active.push_back(s.child);
        }
    }
    EXPECT_EQ(focused, (std::vector<QString>{"Enero", "Marzo", "Febrero"}));
    EXPECT_EQ(active, (std::vector<int>{0, 4, 2}));
    QAccessibleTableInterface* ti = table()->tableInterface();
    EXPECT_EQ(a->focusChild(), ti->cellAt(1, 0));
    EXPECT_EQ(table()->focusChild(), ti->cellAt(1, 0));
    EXPECT_TRUE(ti->cellAt(1, 0)->state().focused);
    EXPECT_FALSE(ti->cellAt(0, 0)->state().focused);
}

// The focus coming back to the chart (a closed menu, Tab) is announced on
// the current column's name cell after the chart itself, so that the cell
// the tree reports focused is the one a reader last heard of; without a
// current column, on the chart alone.
TEST_F(AccessibleTest, TheFocusComingBackIsAnnouncedOnTheCurrentColumn) {
    Ventas();
    w->show();
    QApplication::setActiveWindow(w.get());
    const auto focusBack = [&] {
        w->clearFocus();
        QCoreApplication::processEvents();
        seen.clear();
        w->setFocus();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        std::vector<QString> focused;
        for (const Seen& s : seen)
            if (s.type == QAccessible::Focus) focused.push_back(s.name);
        return focused;
    };
    EXPECT_EQ(focusBack(), (std::vector<QString>{"Ventas"}));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &end);
    EXPECT_EQ(focusBack(), (std::vector<QString>{"Ventas", "Marzo"}));
    EXPECT_EQ(Count(QAccessible::ActiveDescendantChanged), 1u);
}

TEST_F(AccessibleTest, TheTreeFollowsLimpiarNewDataAndEveryDrawing) {
    Ventas();
    QAccessibleInterface* a = chart();
    QAccessibleInterface* t = table();
    ASSERT_EQ(t->childCount(), 8);
    for (int i = 0; i < 8; ++i) ASSERT_NE(t->child(i), nullptr);  // as a reader that listed them
    seen.clear();

    ASSERT_TRUE(Run([](XeltGraf& c) { return c.Limpiar(); }).ok());
    EXPECT_EQ(t->tableInterface()->rowCount(), 0);
    EXPECT_EQ(t->childCount(), 2);
    EXPECT_EQ(Count(QAccessible::ObjectDestroyed), 6u);  // both cells of each row
    EXPECT_EQ(Count(QAccessible::TableModelChanged), 1u);
    for (const Seen& s : seen)
        if (s.type == QAccessible::TableModelChanged) {
            EXPECT_EQ(s.modelChange, QAccessibleTableModelChangeEvent::ModelReset);
        }
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Gráfico de barras, 0 columnas"));
    EXPECT_EQ(Count(QAccessible::DescriptionChanged), 1u);

    seen.clear();
    ASSERT_TRUE(Run([](XeltGraf& c) {
        XG_TRY(c.Introducir("Abril", 7));
        return c.Introducir("Mayo", 8.5f);
    }).ok());
    ASSERT_EQ(t->tableInterface()->rowCount(), 2);
    EXPECT_EQ(Count(QAccessible::ObjectCreated), 2u);
    EXPECT_EQ(seen.front().name, QStringLiteral("Abril"));
    EXPECT_EQ(t->tableInterface()->cellAt(1, 0)->text(QAccessible::Value), QStringLiteral("8,50"));

    // A drawing moves the rectangles: the table is reset again.
    seen.clear();
    const QRect undrawn = t->child(0)->rect();
    ASSERT_TRUE(Run([](XeltGraf& c) { return c.Dibujar(); }).ok());
    EXPECT_EQ(Count(QAccessible::TableModelChanged), 1u);
    EXPECT_EQ(Count(QAccessible::ObjectCreated), 0u);
    EXPECT_NE(t->child(0)->rect(), undrawn);

    // Pointer moves change nothing in the tree and announce nothing.
    seen.clear();
    const QRect r = t->child(0)->rect();
    const QPointF at = w->mapFromGlobal(r.center());
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    EXPECT_EQ(w->control().Columna_Actual(), 1);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace xelt::qt
