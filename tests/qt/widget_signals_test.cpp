// XeltGrafWidget as a Qt developer uses it: the interaction signals by
// 0-based column index (hover, click, the current column by keys, pointer
// and property) and columnAt; repainting on a palette change; autoRedraw;
// bad values refused at the door and an overflow that names its column;
// the size a layout can use; call() keeping the Qt properties up to date.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "chart/xeltgraf.h"
#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

using test::PixelAt;

void Turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class SignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<XeltGrafWidget>(tips);
        w->resize(300, 200);
        w->show();
        Turn();
        ASSERT_TRUE(w->call([](XeltGraf& c) -> Status {
            XG_TRY(c.Introducir("Enero", 30));
            XG_TRY(c.Introducir("Febrero", 50));
            XG_TRY(c.Introducir("Marzo", 40));
            return c.Dibujar();
        }).ok());
    }
    const CColumnas& Column(int i) { return *std::next(w->control().Columnas()->begin(), i); }
    QPointF Centre(int i) { return {(Column(i).X1 + Column(i).X2) / 2, (Column(i).Y1 + Column(i).Y2) / 2}; }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton b = Qt::NoButton) {
        QMouseEvent e(type, at, w->mapToGlobal(at), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                      Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    }
    void Click(QPointF press, QPointF release, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, press, b);
        Mouse(QEvent::MouseButtonRelease, release, b);
    }
    void Key(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    }
    static std::vector<int> Indices(QSignalSpy& spy) {
        std::vector<int> out;
        for (const auto& args : spy) out.push_back(args[0].toInt());
        spy.clear();
        return out;
    }

    test::RecordingTooltips tips;
    std::unique_ptr<XeltGrafWidget> w;
};

TEST_F(SignalsTest, HoverClickAndKeysGiveTheColumnsIndexAndMinusOneOffThem) {
    QSignalSpy hovered(w.get(), &XeltGrafWidget::columnHovered);
    QSignalSpy clicked(w.get(), &XeltGrafWidget::columnClicked);
    QSignalSpy current(w.get(), &XeltGrafWidget::currentColumnChanged);
    const QPointF off(2, 2);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<int> hovered, clicked, current;
    } const steps[] = {
        {"into column 1", [&] { Mouse(QEvent::MouseMove, Centre(1)); }, {1}, {}, {1}},
        {"within it", [&] { Mouse(QEvent::MouseMove, Centre(1) + QPointF(1, 1)); }, {}, {}, {}},
        {"to column 0", [&] { Mouse(QEvent::MouseMove, Centre(0)); }, {0}, {}, {0}},
        {"off the columns", [&] { Mouse(QEvent::MouseMove, off); }, {-1}, {}, {-1}},
        {"to column 2, then out of the widget", [&] {
             Mouse(QEvent::MouseMove, Centre(2));
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(w.get(), &leave);
         },
         {2, -1}, {}, {2}},
        {"a left click on column 2", [&] { Click(Centre(2), Centre(2)); }, {}, {2}, {}},
        {"pressed on 0, released on 1", [&] { Click(Centre(0), Centre(1)); }, {}, {}, {}},
        {"a left click off the columns", [&] { Click(off, off); }, {}, {-1}, {}},
        {"a middle click on column 1", [&] { Click(Centre(1), Centre(1), Qt::MiddleButton); }, {}, {}, {}},
        {"Home", [&] { Key(Qt::Key_Home); }, {}, {}, {0}},
        {"Right", [&] { Key(Qt::Key_Right); }, {}, {}, {1}},
        {"End", [&] { Key(Qt::Key_End); }, {}, {}, {2}},
        {"setCurrentColumn(1)", [&] { w->setCurrentColumn(1); }, {}, {}, {1}},
        {"setCurrentColumn(7), no such column", [&] { w->setCurrentColumn(7); }, {}, {}, {-1}},
        {"Limpiar with a current column", [&] {
             w->setCurrentColumn(0);
             w->Limpiar();
         },
         {}, {}, {0, -1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(Indices(hovered), s.hovered);
        EXPECT_EQ(Indices(clicked), s.clicked);
        EXPECT_EQ(Indices(current), s.current);
        EXPECT_EQ(w->currentColumn(), s.current.empty() ? w->currentColumn() : s.current.back());
        EXPECT_EQ(w->property("currentColumn").toInt(), w->currentColumn());
        EXPECT_EQ(w->currentPosition(), w->currentColumn() + 1);  // the control's 1-based numbering
    }
}

TEST_F(SignalsTest, ColumnAtUsesTheRectanglesOfTheLastDrawing) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->columnAt(Centre(i).toPoint()), i);
    EXPECT_EQ(w->columnAt(QPoint(2, 2)), -1);
    // The edge two slots share is the earlier column's, as the control's
    // own hit test has it.
    const QPoint edge(static_cast<int>(Column(1).X1), static_cast<int>(Centre(0).y()));
    if (Column(0).X2 == Column(1).X1) {
        EXPECT_EQ(w->columnAt(edge), 0);
    }
    int at = -2;
    ASSERT_TRUE(QMetaObject::invokeMethod(w.get(), "columnAt", Q_RETURN_ARG(int, at), Q_ARG(QPoint, Centre(2).toPoint())));
    EXPECT_EQ(at, 2);
}

// A palette change (a dark theme) redraws the chart with its last data and
// the system colours resolved anew; no Dibujar is called.
TEST_F(SignalsTest, APaletteChangeRepaintsWithTheLastData) {
    const QPointF bar = Centre(1);
    const Colour barColour = PixelAt(w->picture(), static_cast<int>(bar.x()), static_cast<int>(bar.y()));
    QSignalSpy drawn(w.get(), &XeltGrafWidget::pictureChanged);
    QPalette dark = w->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x21, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    w->setPalette(dark);
    Turn();
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_EQ(PixelAt(w->picture(), 2, 2), 0x222120);
    EXPECT_EQ(PixelAt(w->picture(), static_cast<int>(bar.x()), static_cast<int>(bar.y())), barColour);
    EXPECT_EQ(w->control().Columnas()->Count(), 3);

    // A style change redraws as well, once for a burst.
    drawn.clear();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    w->setStyle(fusion.get());
    w->setPalette(w->palette());
    Turn();
    EXPECT_EQ(drawn.count(), 1);
    w->setStyle(nullptr);
}

TEST_F(SignalsTest, AutoRedrawTurnsChangesIntoOneDrawingAtTheNextTurn) {
    QSignalSpy drawn(w.get(), &XeltGrafWidget::pictureChanged);
    // Off, the control's rule holds: setting a property does not draw.
    EXPECT_FALSE(w->autoRedraw());
    w->setColor_Fondo(QColor(0x10, 0x20, 0x30));
    Turn();
    EXPECT_EQ(drawn.count(), 0);

    QSignalSpy toggled(w.get(), &XeltGrafWidget::autoRedrawChanged);
    w->setProperty("autoRedraw", true);
    EXPECT_EQ(toggled.count(), 1);
    struct Case {
        const char* name;
        std::function<void()> change;
        int drawings;
    } const cases[] = {
        {"three property changes", [&] {
             w->setColor_Fondo(QColor(0x40, 0x50, 0x60));
             w->setTitulo(QStringLiteral("Ventas"));
             w->setMostrar_Media(true);
         },
         1},
        {"data through the methods", [&] {
             w->Introducir(QStringLiteral("Abril"), 10);
             w->Introducir(QStringLiteral("Mayo"), 20);
         },
         1},
        {"a value that changes nothing", [&] { w->setTitulo(QStringLiteral("Ventas")); }, 0},
        {"a call() that ends with Dibujar", [&] {
             (void)w->call([](XeltGraf& c) -> Status {
                 XG_TRY(c.Título("Otro"));
                 return c.Dibujar();
             });
         },
         1},  // its own drawing
        {"the chart-type menu", [&] {
             w->setMenuChooser([](const Menu&, const QPoint&) { return 1; });
             Click(QPointF(2, 2), QPointF(2, 2), Qt::RightButton);
         },
         1},  // the menu's own drawing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawn.clear();
        k.change();
        Turn();
        EXPECT_EQ(drawn.count(), k.drawings);
    }
    // What was drawn shows the changes.
    EXPECT_EQ(PixelAt(w->picture(), 2, 2), 0x605040);
    EXPECT_EQ(w->control().Columnas()->Count(), 5);
}

// NaN (what Qt programs use for "no data") and the infinities are refused
// at the door, naming the column; so is a value no single holds. The
// drawing's overflow names the column and the axis's limit.
TEST_F(SignalsTest, BadValuesAreRefusedAtTheDoorNamingTheColumn) {
    const struct {
        double value;
        ErrorCode code;
        const char* description;
    } rows[] = {
        {std::numeric_limits<double>::quiet_NaN(), ErrorCode::LlamadaNoValida, "«Junio»: el valor no es un número"},
        {std::numeric_limits<double>::infinity(), ErrorCode::LlamadaNoValida, "«Junio»: el valor no es un número"},
        {-std::numeric_limits<double>::infinity(), ErrorCode::LlamadaNoValida, "«Junio»: el valor no es un número"},
        {1e300, ErrorCode::Desbordamiento, "«Junio»: el valor está fuera del intervalo de un Single (±3.4028235E+38)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_FALSE(w->Introducir(QStringLiteral("Junio"), r.value));
        EXPECT_EQ(w->lastErrorNumber(), static_cast<int>(r.code));
        EXPECT_EQ(w->lastErrorDescription(), QString::fromUtf8(r.description));
        EXPECT_EQ(w->control().Columnas()->Count(), 3);
    }
    EXPECT_TRUE(w->Introducir(QStringLiteral("Junio"), 3.4e38));  // the largest singles are values

    // 3e9 is a single, but beyond what the value axis holds at this height.
    ASSERT_TRUE(w->Limpiar());
    ASSERT_TRUE(w->Introducir(QStringLiteral("Enero"), 10));
    ASSERT_TRUE(w->Introducir(QStringLiteral("Julio"), 3e9));
    EXPECT_FALSE(w->Dibujar());
    EXPECT_EQ(w->lastErrorNumber(), static_cast<int>(ErrorCode::Desbordamiento));
    const double limit = AxisLimit(w->control().Estado().Divisiones);
    ASSERT_GT(limit, 1e9);
    ASSERT_LT(limit, 3e9);
    const QString d = w->lastErrorDescription();
    EXPECT_TRUE(d.startsWith(QStringLiteral("«Julio»: el valor 3000000000 pasa del límite del eje de valores, ")))
        << d.toStdString();
    EXPECT_TRUE(d.contains(QString::number(limit, 'f', 0))) << d.toStdString();
    // A size change's redraw tells the same through failed().
    QSignalSpy failed(w.get(), &XeltGrafWidget::failed);
    w->resize(310, 200);
    ASSERT_GE(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("Resize"));
    EXPECT_TRUE(failed[0][2].toString().startsWith(QStringLiteral("«Julio»: ")));
}

TEST(WidgetSize, ALayoutKeepsRoomForTheAxisAndAFewColumns) {
    XeltGrafWidget alone;
    EXPECT_EQ(alone.minimumSizeHint(), QSize(120, 90));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* chart = new XeltGrafWidget;
    layout->addWidget(chart);
    window.resize(20, 20);
    window.show();
    Turn();
    EXPECT_GE(chart->width(), 120);
    EXPECT_GE(chart->height(), 90);
}

TEST(SmallThings, CallKeepsTheQtPropertiesUpToDateAndSuccessIsNoError) {
    XeltGrafWidget w;
    QSignalSpy type(&w, &XeltGrafWidget::Grafico_BarrasChanged);
    // The menu's handler sets the chart type without a notification.
    ASSERT_TRUE(w.call([](XeltGraf& c) { return c.MNU_Tipo_Click(1); }).ok());
    EXPECT_FALSE(w.Grafico_Barras());
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(w.property("Gráfico_Barras"), QVariant(false));

    EXPECT_EQ(Described(Status()), QString());
    EXPECT_EQ(Described(Status(ErrorCode::DivisionPorCero)), QStringLiteral("División por cero (error 11)"));
}

}  // namespace
}  // namespace xelt::qt
