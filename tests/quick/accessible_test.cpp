// What screen readers see of the chart item through Qt's accessibility: in
// the window's tree, the chart with its role, name and description, the
// table with a row per column and its cells' values, the events that follow
// the keyboard and the data, and the chart-type menu's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "quick/xeltgraf_item.h"
#include "tests/quick/scene.h"

namespace xelt::quick {
namespace {

std::vector<QAccessible::Event>* g_seen = nullptr;
std::vector<QString>* g_focused = nullptr;  // the names the focus events give
void Record(QAccessibleEvent* event) {
    if (g_seen != nullptr) g_seen->push_back(event->type());
    if (g_focused != nullptr && event->type() == QAccessible::Focus) {
        QAccessibleInterface* i = event->accessibleInterface();
        g_focused->push_back(i != nullptr ? i->text(QAccessible::Name) : QString());
    }
}

// The first interface of `role` under `from`, depth first.
QAccessibleInterface* Find(QAccessibleInterface* from, QAccessible::Role role) {
    if (from == nullptr) return nullptr;
    if (from->role() == role) return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QAccessibleInterface* found = Find(from->child(i), role)) return found;
    return nullptr;
}

class ItemAccessible : public ::testing::Test {
protected:
    void SetUp() override {
        // As when a screen reader listens: only then does Qt deliver events.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        g_seen = &seen;
        g_focused = &focused;
        QAccessible::installUpdateHandler(&Record);
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        g_seen = nullptr;
        g_focused = nullptr;
    }
    std::size_t Count(QAccessible::Event type) const {
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), type));
    }
    std::vector<QAccessible::Event> seen;
    std::vector<QString> focused;
};

TEST_F(ItemAccessible, TheWindowHoldsTheChartItsTableAndTheCells) {
    test::Scene scene(R"(
import QtQuick
import XeltGraficos
Item {
    width: 360; height: 240
    XeltGraf {
        objectName: "grafico"
        anchors.fill: parent
        titulo: "Ventas"
        mostrarMedia: true
        datos: [ { nombre: "Enero", valor: 1250.5 }, { nombre: "Febrero", valor: 3560 } ]
    }
}
)");
    ASSERT_TRUE(scene.ok());
    scene.Frame();
    XeltGrafItem* item = scene.chart("grafico");
    QAccessibleInterface* chart = Find(QAccessible::queryAccessibleInterface(&scene.view), QAccessible::Chart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->object(), item);
    EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Ventas"));
    EXPECT_TRUE(chart->text(QAccessible::Description).startsWith(QStringLiteral("Gráfico de barras, 2 columnas, media ")))
        << chart->text(QAccessible::Description).toStdString();
    EXPECT_TRUE(chart->state().focusable);
    ASSERT_EQ(chart->childCount(), 1);
    QAccessibleInterface* table = chart->child(0);
    ASSERT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->parent(), chart);
    EXPECT_NE(chart->parent(), nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 2);
    std::string febrero;
    ASSERT_TRUE(item->control().Formato_Valor(3560, febrero).ok());
    QAccessibleInterface* name = table->tableInterface()->cellAt(1, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(QAccessible::Name), QStringLiteral("Febrero"));
    EXPECT_EQ(name->text(QAccessible::Value), QString::fromStdString(febrero));
    EXPECT_EQ(table->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), QString::fromStdString(febrero));
    // The name cell's rectangle is the column's on screen.
    const CColumnas& c = *std::next(item->control().Columnas()->begin(), 1);
    EXPECT_TRUE(name->rect().contains(item->mapToGlobal(QPointF((c.X1 + c.X2) / 2, (c.Y1 + c.Y2) / 2)).toPoint()));

    // The keys move the focus to the name cell; a new column is announced.
    item->forceActiveFocus();
    seen.clear();
    QTest::keyClick(&scene.view, Qt::Key_End);
    EXPECT_EQ(Count(QAccessible::Focus), 1u);
    EXPECT_EQ(Count(QAccessible::ActiveDescendantChanged), 1u);
    EXPECT_EQ(table->focusChild(), name);
    EXPECT_TRUE(name->state().focused);
    seen.clear();
    ASSERT_TRUE(item->Introducir(QStringLiteral("Marzo"), 7));
    EXPECT_EQ(table->tableInterface()->rowCount(), 3);
    EXPECT_GE(Count(QAccessible::ObjectCreated), 1u);
    EXPECT_GE(Count(QAccessible::TableModelChanged), 1u);
    EXPECT_TRUE(chart->text(QAccessible::Description).startsWith(QStringLiteral("Gráfico de barras, 3 columnas")));
}

// A name given in QML comes before the title; without either, "Gráfico".
TEST_F(ItemAccessible, NamedByAccessibleNameThenTheTitle) {
    test::Scene scene(R"(
import QtQuick
import XeltGraficos
Item {
    width: 360; height: 240
    XeltGraf { objectName: "nombrado"; width: 100; height: 100; titulo: "Ventas"; Accessible.name: "Ventas del año" }
    XeltGraf { objectName: "anonimo"; x: 120; width: 100; height: 100 }
}
)");
    ASSERT_TRUE(scene.ok());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(scene.chart("nombrado"))->text(QAccessible::Name),
              QStringLiteral("Ventas del año"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(scene.chart("anonimo"))->text(QAccessible::Name),
              QStringLiteral("Gráfico"));
}

// The focus coming back to the chart is announced on the current column's
// name cell after the chart itself; without a current column, on the chart.
TEST_F(ItemAccessible, TheFocusComingBackIsAnnouncedOnTheCurrentColumn) {
    test::Scene scene(R"(
import QtQuick
import XeltGraficos
Item {
    width: 360; height: 240
    XeltGraf { width: 300; height: 240; titulo: "Ventas"
               datos: [ { nombre: "Enero", valor: 1 }, { nombre: "Febrero", valor: 2 } ] }
    Item { objectName: "otro"; x: 300; width: 60; height: 60; activeFocusOnTab: true }
}
)");
    ASSERT_TRUE(scene.ok());
    scene.Frame();
    XeltGrafItem* item = scene.chart();
    auto* other = scene.root->findChild<QQuickItem*>(QStringLiteral("otro"));
    ASSERT_NE(other, nullptr);
    const auto focusBack = [&] {
        other->forceActiveFocus();
        QCoreApplication::processEvents();
        focused.clear();
        item->forceActiveFocus();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        return focused;
    };
    EXPECT_EQ(focusBack(), (std::vector<QString>{"Ventas"}));
    QTest::keyClick(&scene.view, Qt::Key_End);
    EXPECT_EQ(focusBack(), (std::vector<QString>{"Ventas", "Febrero"}));
}

// The chart-type menu, opened from the keyboard, is heard as a menu of two
// checkable entries with their check marks; moving in it moves the focus.
TEST_F(ItemAccessible, TheMenusEntriesAreHeardWithTheirCheckMarks) {
    test::Scene scene(R"(
import QtQuick
import XeltGraficos
Item {
    width: 360; height: 240
    XeltGraf { anchors.fill: parent; datos: [ { nombre: "Enero", valor: 1 }, { nombre: "Febrero", valor: 2 } ] }
}
)");
    ASSERT_TRUE(scene.ok());
    scene.Frame();
    XeltGrafItem* item = scene.chart();
    item->forceActiveFocus();
    QTest::keyClick(&scene.view, Qt::Key_Home);
    QTest::keyClick(&scene.view, Qt::Key_F10, Qt::ShiftModifier);
    QObject* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QObject* o : item->findChildren<QObject*>())
            if (o->property("opened").toBool()) popup = o;
        return popup != nullptr;
    }));
    const struct {
        const char* caption;
        bool checked;
    } want[] = {{"Gráfico de Barras", true}, {"Gráfico de Líneas", false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(want[i].caption);
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i)));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(entry);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::MenuItem);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(want[i].caption));
        EXPECT_TRUE(a->state().checkable);
        EXPECT_EQ(bool(a->state().checked), want[i].checked);
        QAccessibleInterface* menu = a->parent();
        while (menu != nullptr && menu->role() != QAccessible::PopupMenu) menu = menu->parent();
        EXPECT_NE(menu, nullptr) << "the entry is in no menu";
    }
    seen.clear();
    QTest::keyClick(&scene.view, Qt::Key_Down);
    EXPECT_GE(Count(QAccessible::Focus), 1u);
    QMetaObject::invokeMethod(popup, "close");
}

}  // namespace
}  // namespace xelt::quick
