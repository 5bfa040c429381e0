// The chart as a QML item: what it declares is on its first frame, a change
// is drawn once at the next frame however many came (a model's before that
// frame), the control's methods from JavaScript, the picture crisp at the
// window's pixel ratio.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QThread>

#include "qt/conversions.h"
#include "qt/system_colours.h"
#include "qt/tooltip_windows.h"
#include "quick/tip_windows.h"
#include "quick/xeltgraf_item.h"
#include "tests/qt/pixels.h"
#include "tests/quick/scene.h"

namespace xelt::quick {
namespace {

using test::Scene;
using xelt::test::PixelAt;
using xelt::test::Px;

const CColumnas& ColumnOf(const XeltGrafItem& chart, int i) { return *std::next(chart.control().Columnas()->begin(), i); }

// The control's columns as names and values, in order.
using Shown = std::vector<std::pair<std::string, Single>>;
Shown ShownColumns(const XeltGrafItem& chart) {
    Shown out;
    if (const Col_Columnas* c = chart.control().Columnas())
        for (const CColumnas& col : *c) out.emplace_back(col.Nombre, col.Valor);
    return out;
}

TEST(ItemFirstFrame, ShowsTheDeclaredBackgroundTitleAndBars) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 320; height: 240
    titulo: "Ventas"
    colorFondo: "#FFFFE0"
    colorTexto: "black"
    datos: [ { nombre: "Enero", valor: 120 }, { nombre: "Febrero", valor: 340.5, color1: "#FF0000", color2: "#FF0000" } ]
}
)");
    ASSERT_TRUE(scene.ok());
    const QImage frame = scene.Frame();
    XeltGrafItem* chart = scene.chart();
    ASSERT_EQ(frame.size(), QSize(320, 240));
    // The background, where nothing else is drawn.
    EXPECT_EQ(PixelAt(frame, 2, 2), 0xE0FFFF);
    EXPECT_EQ(PixelAt(frame, 317, 237), 0xE0FFFF);
    // The title's band: ink at the centre, between y = 10 and its height.
    int ink = 0;
    for (int y = 10; y < 24; ++y)
        for (int x = 130; x < 190; ++x) ink += PixelAt(frame, x, y) != 0xE0FFFF;
    EXPECT_GT(ink, 20);
    // Two bars where the control put them; the second in its own red.
    ASSERT_EQ(chart->control().Columnas()->Count(), 2);
    const CColumnas& febrero = ColumnOf(*chart, 1);
    EXPECT_EQ(PixelAt(frame, Px((febrero.X1 + febrero.X2) / 2), Px((febrero.Y1 + febrero.Y2) / 2)), 0x0000FF);
    const CColumnas& enero = ColumnOf(*chart, 0);
    EXPECT_LT(enero.Y1, enero.Y2);
    EXPECT_NE(PixelAt(frame, Px((enero.X1 + enero.X2) / 2), Px((enero.Y1 + enero.Y2) / 2)), 0xE0FFFF);
    // The window shows the control's picture itself, pixel for pixel.
    EXPECT_EQ(frame, chart->picture().convertToFormat(QImage::Format_RGB32));
}

constexpr char kTwoColumns[] = R"(
import QtQuick
import XeltGraficos
XeltGraf {
    id: grafico
    width: 320; height: 240
    colorFondo: "white"
    colorTexto: "black"
    datos: [ { nombre: "Enero", valor: 120 }, { nombre: "Febrero", valor: 340.5 } ]
    function cambiar() {
        grafico.titulo = "Líneas"
        grafico.colorFondo = "#E0E0FF"
        grafico.graficoBarras = false
    }
}
)";

// A change made later is drawn at the next frame with no call from the
// application, once however many changes came in the same turn.
TEST(ItemChanges, ThreeChangesInOneTurnGiveOneDrawingAtTheNextFrame) {
    Scene scene(kTwoColumns);
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    const QImage bars = scene.Frame();
    const CColumnas enero = ColumnOf(*chart, 0);
    const int x = Px((enero.X1 + enero.X2) / 2), y = Px((enero.Y1 + enero.Y2) / 2);
    ASSERT_NE(PixelAt(bars, x, y), 0xFFFFFF);  // inside the bar
    QSignalSpy drawn(chart, &XeltGrafItem::pictureChanged);
    QSignalSpy type(chart, &XeltGrafItem::graficoBarrasChanged);

    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root, "cambiar"));
    EXPECT_EQ(drawn.count(), 0);  // setting a property does not draw
    EXPECT_EQ(type.count(), 1);
    EXPECT_FALSE(chart->control().Gráfico_Barras().IsTrue());
    const QImage lines = scene.Frame();
    EXPECT_EQ(drawn.count(), 1);
    scene.Frame();
    EXPECT_EQ(drawn.count(), 1);  // nothing new, nothing drawn
    // A line chart on the new background: where the bar was, background;
    // the first point where the bar's top was.
    EXPECT_EQ(PixelAt(lines, 2, 2), 0xFFE0E0);
    EXPECT_EQ(PixelAt(lines, x, y), 0xFFE0E0);
    EXPECT_EQ(ColumnOf(*chart, 0).Y1, enero.Y1);
    EXPECT_NE(PixelAt(lines, x, Px(enero.Y1)), 0xFFE0E0);
}

// The control's methods from JavaScript, each returning whether it worked
// with the error it gave.
TEST(ItemMethods, FromJavaScriptWithTheirErrors) {
    Scene scene(kTwoColumns);
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    struct Row {
        const char* call;
        bool worked;
        int number;
        const char* description;
    };
    const Row rows[] = {
        {"Limpiar()", true, 0, ""},
        {"Introducir('Enero', 1250.5)", true, 0, ""},
        {"Introducir('Junio', NaN)", false, 5, "«Junio»: el valor no es un número"},
        {"Introducir('Julio', Infinity)", false, 5, "«Julio»: el valor no es un número"},
        {"Introducir('Agosto', 1e39)", false, 6, "«Agosto»: el valor está fuera del intervalo de un Single (±3.4028235E+38)"},
        {"Introducir('Septiembre', 3, 'no es un color')", false, 380,
         "«Septiembre»: «no es un color» no es un color que el gráfico pueda dibujar (color1)"},
        {"Introducir('Octubre', 3, undefined, Qt.rgba(0, 0, 0, 0))", false, 380, nullptr},
        {"Introducir('Noviembre', 7, '#00FF00', Qt.rgba(0, 0, 1, 1))", true, 0, ""},
        {"Introducir('Diciembre', 2, 0x00FFFF)", true, 0, ""},  // the control's colour number: yellow
        {"Dibujar()", true, 0, ""},
        {"Limpiar()", true, 0, ""},
        // An empty collection: the column pass divides by the count.
        {"Dibujar()", false, 11, nullptr},
    };
    QQmlContext* context = qmlContext(chart);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.call);
        QQmlExpression e(context, chart, QString::fromUtf8(r.call));
        const QVariant result = e.evaluate();
        ASSERT_FALSE(e.hasError()) << e.error().toString().toStdString();
        EXPECT_EQ(result.toBool(), r.worked);
        EXPECT_EQ(chart->property("lastErrorNumber").toInt(), r.number);
        if (r.description != nullptr) {
            EXPECT_EQ(chart->property("lastErrorDescription").toString(), QString::fromUtf8(r.description));
        }
        if (std::string_view(r.call) == "Dibujar()" && r.worked) {
            // What was drawn: three columns, with their colours.
            std::vector<std::pair<std::string, Single>> shown;
            for (const CColumnas& c : *chart->control().Columnas()) shown.emplace_back(c.Nombre, c.Valor);
            EXPECT_EQ(shown, (std::vector<std::pair<std::string, Single>>{{"Enero", 1250.5f}, {"Noviembre", 7}, {"Diciembre", 2}}));
            EXPECT_EQ(ColumnOf(*chart, 1).Color_Fondo1, 0x00FF00);
            EXPECT_EQ(ColumnOf(*chart, 1).Color_Fondo2, 0xFF0000);
            EXPECT_EQ(ColumnOf(*chart, 2).Color_Fondo1, 0x00FFFF);
        }
    }
}

// A ListModel bound to datos: each change is followed with one drawing at
// the next frame; three in one turn still give one.
TEST(ItemListModel, AppendSetAndRemoveAreFollowed) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
Item {
    width: 320; height: 240
    ListModel {
        id: ventas
        ListElement { nombre: "Enero"; valor: 120 }
        ListElement { nombre: "Febrero"; valor: 340 }
    }
    XeltGraf { anchors.fill: parent; datos: ventas }
    function anadir() { ventas.append({ nombre: "Marzo", valor: 210, color1: "#00FF00" }) }
    function cambiar() { ventas.setProperty(0, "valor", 150) }
    function quitar() { ventas.remove(1) }
    function tres() { ventas.append({ nombre: "Abril", valor: 1 }); ventas.append({ nombre: "Mayo", valor: 2 }); ventas.remove(0) }
    function vaciar() { ventas.clear() }
    function renombrar() { ventas.setProperty(2, "nombre", "Junio") }
}
)");
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    const auto shown = [&] { return ShownColumns(*chart); };
    // The model's rows come at the turn after it is set: the first frames.
    QCoreApplication::processEvents();
    scene.Frame();
    ASSERT_EQ(shown(), (Shown{{"Enero", 120}, {"Febrero", 340}}));
    struct Row {
        const char* change;
        Shown after;
    };
    const Row rows[] = {
        {"anadir", {{"Enero", 120}, {"Febrero", 340}, {"Marzo", 210}}},
        {"cambiar", {{"Enero", 150}, {"Febrero", 340}, {"Marzo", 210}}},
        {"quitar", {{"Enero", 150}, {"Marzo", 210}}},
        {"tres", {{"Marzo", 210}, {"Abril", 1}, {"Mayo", 2}}},
        // Another role than the value's: the name is read again too.
        {"renombrar", {{"Marzo", 210}, {"Abril", 1}, {"Junio", 2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.change);
        QSignalSpy drawn(chart, &XeltGrafItem::pictureChanged);
        ASSERT_TRUE(QMetaObject::invokeMethod(scene.root, r.change));
        QCoreApplication::processEvents();
        scene.Frame();
        EXPECT_EQ(shown(), r.after);
        EXPECT_EQ(drawn.count(), 1);
    }
    EXPECT_EQ(ColumnOf(*chart, 0).Color_Fondo1, 0x00FF00);  // Marzo's own colour, by its role
}

// A table model from C++, read by its columns: each change is read (only
// the rows it names, for a dataChanged) and drawn as it comes, before the
// next frame, once however many came in the turn; that frame shows the
// drawing and draws nothing itself. What a change did not name stays.
TEST(ItemTableModel, EachChangeIsDrawnAsItComesAndTheFrameShowsIt) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
Item { width: 320; height: 240; XeltGraf { anchors.fill: parent } }
)");
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    QStandardItemModel model(0, 2);
    const auto append = [&](const char* name, int value) {
        model.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::number(value))});
    };
    for (const auto& [name, value] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}) append(name, value);
    chart->setDatos(QVariant::fromValue(static_cast<QObject*>(&model)));
    QCoreApplication::processEvents();
    scene.Frame();
    const auto shown = [&] { return ShownColumns(*chart); };
    ASSERT_EQ(shown(), (Shown{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
    const auto value = [&](int row, int v) { model.item(row, 1)->setText(QString::number(v)); };
    // Changed with no signal, then one dataChanged for them all.
    const auto silently = [&](const std::function<void()>& change) {
        model.blockSignals(true);
        change();
        model.blockSignals(false);
    };
    struct Row {
        const char* what;
        std::function<void()> change;
        Shown after;
        int drawings;
    };
    const Row rows[] = {
        {"one value", [&] { value(1, 20); }, {{"A", 1}, {"B", 20}, {"C", 3}, {"D", 4}}, 1},
        {"a range of rows and columns in one dataChanged",
         [&] {
             silently([&] {
                 value(0, 10);
                 value(2, 30);
                 model.item(3, 0)->setText(QStringLiteral("Dd"));
             });
             emit model.dataChanged(model.index(0, 0), model.index(3, 1));
         },
         {{"A", 10}, {"B", 20}, {"C", 30}, {"Dd", 4}}, 1},
        {"a range naming rows 2 and 3 only: row 0's silent change stays unread",
         [&] {
             silently([&] {
                 value(0, 99);
                 value(3, 40);
             });
             emit model.dataChanged(model.index(2, 1), model.index(3, 1));
         },
         {{"A", 10}, {"B", 20}, {"C", 30}, {"Dd", 40}}, 1},
        {"a role that is not read", [&] { model.item(1, 1)->setToolTip(QStringLiteral("x")); },
         {{"A", 10}, {"B", 20}, {"C", 30}, {"Dd", 40}}, 0},
        {"three values in one turn",
         [&] {
             value(0, 11);
             value(1, 21);
             value(3, 41);
         },
         {{"A", 11}, {"B", 21}, {"C", 30}, {"Dd", 41}}, 1},
        {"a row left out and back",
         [&] {
             model.item(2, 1)->setText(QStringLiteral("no"));
             model.item(1, 1)->setText(QStringLiteral("22"));
         },
         {{"A", 11}, {"B", 22}, {"Dd", 41}}, 1},
        {"a reset and new rows",
         [&] {
             model.clear();
             model.setColumnCount(2);
             append("X", 5);
             append("Y", 6);
         },
         {{"X", 5}, {"Y", 6}}, 1},
        {"a row inserted first", [&] {
             model.insertRow(0, {new QStandardItem(QStringLiteral("Z")), new QStandardItem(QStringLiteral("7"))});
         }, {{"Z", 7}, {"X", 5}, {"Y", 6}}, 1},
        {"a row removed, then a value of a row after it",
         [&] {
             model.removeRow(1);
             value(1, 60);
         },
         {{"Z", 7}, {"Y", 60}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QSignalSpy drawn(chart, &XeltGrafItem::pictureChanged);
        r.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(drawn.count(), r.drawings);  // before any frame
        EXPECT_EQ(shown(), r.after);
        const QImage frame = scene.Frame();
        EXPECT_EQ(drawn.count(), r.drawings);  // the frame drew nothing more
        EXPECT_EQ(frame, chart->picture().convertToFormat(QImage::Format_RGB32));
    }
}

// Qt's messages while a scene is made.
QStringList* g_messages = nullptr;
void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_messages != nullptr) g_messages->append(message);
}

// The font is set as QML sets any item's, by point or by pixel size, and a
// pixel size (what a QML program often gives) draws the same as its points
// at 96 dots per inch, with no message from Qt about two sizes.
TEST(ItemFont, SetByPixelOrPointSizeWithoutAMessage) {
    const struct {
        const char* binding;
        double points;
    } cases[] = {{"font.pixelSize: 20", 15}, {"font.pointSize: 12", 12}, {"font { family: \"DejaVu Sans\"; pixelSize: 16; bold: true }", 12}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.binding);
        QStringList messages;
        g_messages = &messages;
        const QtMessageHandler before = qInstallMessageHandler(&Collect);
        Scene scene(QByteArray("import QtQuick\nimport XeltGraficos\nXeltGraf { width: 200; height: 100; ") + k.binding +
                    " }");
        qInstallMessageHandler(before);
        g_messages = nullptr;
        ASSERT_TRUE(scene.ok());
        EXPECT_DOUBLE_EQ(scene.chart()->font().pointSizeF(), k.points);
        ASSERT_NE(scene.chart()->control().Font(), nullptr);
        EXPECT_FLOAT_EQ(scene.chart()->control().Font()->Size, static_cast<float>(k.points));
        EXPECT_TRUE(messages.filter(QStringLiteral("size")).isEmpty()) << messages.join('\n').toStdString();
    }
}

// A model lives in its thread and is read there only: one of another thread
// is refused with a warning, and datos and the columns stay as they were.
TEST(ItemTableModel, AModelOfAnotherThreadIsRefusedWithAWarning) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
Item { width: 320; height: 240; XeltGraf { anchors.fill: parent; datos: [ { nombre: "A", valor: 1 } ] } }
)");
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    scene.Frame();
    QThread other;
    other.start();
    auto* model = new QStandardItemModel(0, 2);
    model->appendRow({new QStandardItem(QStringLiteral("B")), new QStandardItem(QStringLiteral("2"))});
    model->moveToThread(&other);
    QSignalSpy warned(chart, &XeltGrafItem::warning);
    QSignalSpy changed(chart, &XeltGrafItem::datosChanged);
    chart->setDatos(QVariant::fromValue(static_cast<QObject*>(model)));
    QCoreApplication::processEvents();
    scene.Frame();
    ASSERT_EQ(warned.count(), 1);
    EXPECT_TRUE(warned[0][0].toString().contains(QStringLiteral("otro hilo"))) << warned[0][0].toString().toStdString();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(chart->datos().value<QObject*>(), nullptr);  // still the array
    EXPECT_EQ(ShownColumns(*chart), (Shown{{"A", 1}}));
    QMetaObject::invokeMethod(model, [model] { delete model; }, Qt::BlockingQueuedConnection);
    other.quit();
    other.wait();
}

// System colours by name from QML, as the widget's are: the colour shown is
// the palette's, and the enumeration beside it names the system colour.
TEST(ItemColours, SystemColoursByNameAndPlainColours) {
    Scene scene(R"(
import QtQuick
import XeltGraficos
XeltGraf {
    width: 200; height: 150
    colorFondoSistema: SystemColour.Seleccion
    colorBarra1: "#336699"
    function transparente() { colorTexto = "transparent" }
    function inicial() { colorBarra1 = undefined }
}
)");
    ASSERT_TRUE(scene.ok());
    XeltGrafItem* chart = scene.chart();
    EXPECT_EQ(chart->control().Color_Fondo(), qt::SystemColourValue(qt::SystemColour::Seleccion));
    EXPECT_EQ(chart->colorFondo(), QGuiApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(chart->colorBarra1Sistema(), qt::SystemColour::Ninguno);
    EXPECT_EQ(chart->control().Color_Barra1(), 0x996633);
    EXPECT_EQ(PixelAt(scene.Frame(), 2, 2), qt::ColourFromQColor(QGuiApplication::palette().color(QPalette::Highlight)));
    QSignalSpy warned(chart, &XeltGrafItem::warning);
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root, "transparente"));
    EXPECT_EQ(warned.count(), 1);
    EXPECT_EQ(chart->lastErrorNumber(), 380);
    EXPECT_EQ(chart->control().Color_Texto(), kSysTextoVentana);  // kept
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root, "inicial"));
    EXPECT_EQ(chart->control().Color_Barra1(), 0x800000);
}

// The item in a QGuiApplication: no QApplication exists, the widget's tip
// windows (popup widgets) cannot be made, and the item's can.
TEST(ItemWithoutWidgets, WorksInAGuiApplicationWithoutQApplication) {
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    Scene scene(kTwoColumns);
    ASSERT_TRUE(scene.ok());
    EXPECT_EQ(PixelAt(scene.Frame(), 2, 2), 0xFFFFFF);
    EXPECT_TRUE(scene.chart()->initializeStatus().ok());
    qt::TooltipWindows widgets;
    EXPECT_EQ(widgets.CreateWindowExA(0, kTooltipsClass, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
    QuickTooltipWindows windows;
    const HWND32 tip = windows.CreateWindowExA(0, kTooltipsClass, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_NE(tip, 0);
    EXPECT_TRUE(windows.DestroyWindow(tip));
}

}  // namespace
}  // namespace xelt::quick
