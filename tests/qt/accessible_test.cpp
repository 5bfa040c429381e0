// The chart as Qt's accessibility gives it to screen readers: the chart's
// role, name and description, a child per column with its name, value and
// rectangle, the table of names and values, and the events that follow the
// keyboard and changes of the data. Runs with a Spanish locale, so values
// carry its separators.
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
};
std::vector<Seen>* g_seen = nullptr;

void Record(QAccessibleEvent* event) {
    if (g_seen == nullptr) return;
    Seen s{event->type(), {}, -1};
    if (QAccessibleInterface* i = event->accessibleInterface()) s.name = i->text(QAccessible::Name);
    if (event->type() == QAccessible::TableModelChanged)
        s.modelChange = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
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
    EXPECT_EQ(a->childCount(), 0);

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

TEST_F(AccessibleTest, EachColumnIsAChildWithItsNameValueAndRectangle) {
    Ventas();
    QAccessibleInterface* a = chart();
    ASSERT_EQ(a->childCount(), 3);
    const char* names[] = {"Enero", "Febrero", "Marzo"};
    const char* values[] = {"1.250,50", "3.560", "-2,25"};
    auto col = w->control().Columnas()->begin();
    for (int i = 0; i < 3; ++i, ++col) {
        SCOPED_TRACE(names[i]);
        QAccessibleInterface* c = a->child(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text(QAccessible::Name), QString::fromUtf8(names[i]));
        EXPECT_EQ(c->text(QAccessible::Value), QString::fromUtf8(values[i]));
        EXPECT_EQ(c->text(QAccessible::Description), QString::fromUtf8(values[i]));
        EXPECT_TRUE(c->state().focusable);
        EXPECT_EQ(c->parent(), a);
        EXPECT_EQ(a->indexOfChild(c), i);
        EXPECT_EQ(a->child(i), c);  // the same interface every time
        const auto px = [](Single v) { return static_cast<int>(std::floor(v + 0.5)); };
        const QRect r = QRect(QPoint(px(col->X1), px(col->Y1)), QPoint(px(col->X2), px(col->Y2))).normalized();
        EXPECT_EQ(c->rect(), r.translated(w->mapToGlobal(QPoint(0, 0))));
        // Table cells: the row's name is this child, the value beside it.
        QAccessibleTableInterface* t = a->tableInterface();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cellAt(i, 0), c);
        QAccessibleInterface* v = t->cellAt(i, 1);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->text(QAccessible::Name), QString::fromUtf8(values[i]));
        EXPECT_EQ(v->tableCellInterface()->rowIndex(), i);
        EXPECT_EQ(v->tableCellInterface()->columnIndex(), 1);
        EXPECT_EQ(v->tableCellInterface()->table(), a);
    }
    QAccessibleTableInterface* t = a->tableInterface();
    EXPECT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_EQ(t->columnDescription(0), QStringLiteral("Nombre"));
    EXPECT_EQ(t->columnDescription(1), QStringLiteral("Valor"));
    EXPECT_EQ(t->cellAt(3, 0), nullptr);
    EXPECT_EQ(t->cellAt(0, 2), nullptr);
    EXPECT_EQ(a->child(3), nullptr);
    // The hit test of the pointer finds the child under a screen point.
    const QRect second = a->child(1)->rect();
    EXPECT_EQ(a->childAt(second.center().x(), second.center().y()), a->child(1));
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
    std::vector<QString> focused;
    for (const Seen& s : seen)
        if (s.type == QAccessible::Focus) focused.push_back(s.name);
    EXPECT_EQ(focused, (std::vector<QString>{"Enero", "Marzo", "Febrero"}));
    EXPECT_EQ(a->focusChild(), a->child(1));
    EXPECT_TRUE(a->child(1)->state().focused);
    EXPECT_FALSE(a->child(0)->state().focused);
}

TEST_F(AccessibleTest, TheTreeFollowsLimpiarNewDataAndEveryDrawing) {
    Ventas();
    QAccessibleInterface* a = chart();
    ASSERT_EQ(a->childCount(), 3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(a->child(i), nullptr);  // as a reader that listed them
    seen.clear();

    ASSERT_TRUE(Run([](XeltGraf& c) { return c.Limpiar(); }).ok());
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(Count(QAccessible::ObjectDestroyed), 3u);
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
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(Count(QAccessible::ObjectCreated), 2u);
    EXPECT_EQ(seen.front().name, QStringLiteral("Abril"));
    EXPECT_EQ(a->child(1)->text(QAccessible::Value), QStringLiteral("8,50"));

    // A drawing moves the rectangles: the table is reset again.
    seen.clear();
    const QRect undrawn = a->child(0)->rect();
    ASSERT_TRUE(Run([](XeltGraf& c) { return c.Dibujar(); }).ok());
    EXPECT_EQ(Count(QAccessible::TableModelChanged), 1u);
    EXPECT_EQ(Count(QAccessible::ObjectCreated), 0u);
    EXPECT_NE(a->child(0)->rect(), undrawn);

    // Pointer moves change nothing in the tree and announce nothing.
    seen.clear();
    const QRect r = a->child(0)->rect();
    const QPointF at = w->mapFromGlobal(r.center());
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    EXPECT_EQ(w->control().Columna_Actual(), 1);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace xelt::qt
