// The Designer plugin as Designer and QUiLoader meet it: it loads, names
// the widget box entry, its domXml is a placed chart, and createWidget makes
// a chart that draws. Then the committed form ventas.ui, loaded through
// QUiLoader with the plugin's folder on its path, has its look, and its
// chart is this program's own class.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QMouseEvent>
#include <QPalette>
#include <QPluginLoader>
#include <QXmlStreamReader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtUiTools/QUiLoader>

#include <iterator>
#include <map>
#include <memory>

#include "qt/tooltip_windows.h"
#include "qt/xeltgraf_widget.h"
#include "tests/designer/form_look.h"

namespace xelt::test {
namespace {

QDesignerCustomWidgetInterface* Plugin() {
    static QPluginLoader loader(QStringLiteral(XELT_PLUGIN_FILE));
    QObject* instance = loader.instance();
    EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
    return qobject_cast<QDesignerCustomWidgetInterface*>(instance);
}

TEST(DesignerPlugin, LoadsAndDescribesTheChart) {
    QDesignerCustomWidgetInterface* p = Plugin();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), "xelt::qt::XeltGrafWidget");
    EXPECT_EQ(p->group(), QString::fromUtf8("XeltGráficos"));
    EXPECT_EQ(p->includeFile(), "xeltgraficos/qt/xeltgraf_widget.h");
    EXPECT_FALSE(p->toolTip().isEmpty());
    EXPECT_FALSE(p->whatsThis().isEmpty());
    EXPECT_FALSE(p->icon().isNull());
    EXPECT_FALSE(p->isContainer());
}

// The widget element of domXml: its class, size and the properties given
// with their stdset attribute.
TEST(DesignerPlugin, DomXmlPlacesA579By450Chart) {
    QDesignerCustomWidgetInterface* p = Plugin();
    ASSERT_NE(p, nullptr);
    QXmlStreamReader xml(p->domXml());
    QString widgetClass;
    std::map<QString, QString> stdset;  // property -> stdset attribute
    QString current;
    int width = 0, height = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == QLatin1String("widget")) widgetClass = xml.attributes().value("class").toString();
        if (name == QLatin1String("property")) {
            current = xml.attributes().value("name").toString();
            stdset[current] = xml.attributes().value("stdset").toString();
        }
        if (current == "geometry" && name == QLatin1String("width")) width = xml.readElementText().toInt();
        if (current == "geometry" && name == QLatin1String("height")) height = xml.readElementText().toInt();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(widgetClass, p->name());
    EXPECT_EQ(width, 579);
    EXPECT_EQ(height, 450);
    EXPECT_EQ(stdset[QString::fromUtf8("Título")], "0");
    EXPECT_EQ(stdset[QString::fromUtf8("Gráfico_Barras")], "0");
}

TEST(DesignerPlugin, CreateWidgetGivesAWorkingChart) {
    QDesignerCustomWidgetInterface* p = Plugin();
    ASSERT_NE(p, nullptr);
    std::unique_ptr<QWidget> chart(p->createWidget(nullptr));
    ASSERT_NE(chart, nullptr);
    EXPECT_STREQ(chart->metaObject()->className(), "xelt::qt::XeltGrafWidget");
    EXPECT_EQ(chart->size(), QSize(579, 450));
    chart->setProperty("Color_Fondo", kFormBackground);
    // Outside Designer the chart starts without columns.
    EXPECT_EQ(Ink(Drawn(chart.get())), 0);
    ASSERT_TRUE(Add(chart.get(), "Enero", 120));
    EXPECT_GT(Ink(Drawn(chart.get())), 1000);
}

TEST(FormThroughQUiLoader, TheChartHasTheFormsLook) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(XELT_PLUGIN_DIR));
    ASSERT_TRUE(loader.availableWidgets().contains("xelt::qt::XeltGrafWidget"));
    QFile file(QStringLiteral(XELT_FORM));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> form(loader.load(&file));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    ExpectTheFormsLook(form->findChild<QWidget*>("xeltGraf"));
}

// With the shared library the plugin makes this program's own class: the
// C++ interface reaches the form's chart, and its balloon is a window of
// this program's one tooltip window class. A static build's plugin carries
// a copy of its own, which qobject_cast must not take for ours.
TEST(FormThroughQUiLoader, TheChartIsTheProgramsOwnWidget) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(XELT_PLUGIN_DIR));
    QFile file(QStringLiteral(XELT_FORM));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> form(loader.load(&file));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    QWidget* chart = form->findChild<QWidget*>("xeltGraf");
    ASSERT_NE(chart, nullptr);
    auto* own = qobject_cast<qt::XeltGrafWidget*>(chart);
#ifdef XELT_SHARED_LIBRARY
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(chart->metaObject(), &qt::XeltGrafWidget::staticMetaObject);
    ASSERT_TRUE(own->Introducir(QStringLiteral("Enero"), 120));
    ASSERT_TRUE(own->Introducir(QStringLiteral("Febrero"), 340.5));
    ASSERT_TRUE(own->Dibujar());
    EXPECT_GT(Ink(own->picture().convertToFormat(QImage::Format_RGB32)), 1000);

    CColumnas febrero;
    ASSERT_TRUE(own->call([&](XeltGraf& c) {
                       febrero = *std::next(c.Columnas()->begin());
                       return Status{};
                   }).ok());
    const std::size_t tips = qt::SharedTooltipWindows().LiveTipWindows();
    const QPointF middle((febrero.X1 + febrero.X2) / 2, (febrero.Y1 + febrero.Y2) / 2);
    QMouseEvent move(QEvent::MouseMove, middle, chart->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    EXPECT_EQ(qt::SharedTooltipWindows().LiveTipWindows(), tips + 1);
#else
    EXPECT_EQ(own, nullptr);
#endif
}

// A form that stored system colours the way the colour editor showed them
// before, as transparent colours ("[0, 0, 8] (0)" for the window text):
// such a colour is a transparent one like any other and never a system
// colour, so it is refused and the property keeps its value of
// initialisation; for the default system colours that is the colour meant.
TEST(FormThroughQUiLoader, TransparentColoursOfAnOlderFormKeepTheInitialColours) {
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(XELT_PLUGIN_DIR));
    QByteArray xml = R"(<ui version="4.0"><class>Form</class><widget class="QWidget" name="Form">
  <widget class="xelt::qt::XeltGrafWidget" name="xeltGraf">
   <property name="Color_Texto"><color alpha="0"><red>0</red><green>0</green><blue>8</blue></color></property>
   <property name="Color_Barra1"><color alpha="0"><red>0</red><green>0</green><blue>15</blue></color></property>
  </widget></widget></ui>)";
    QBuffer buffer(&xml);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    QWidget* chart = form->findChild<QWidget*>("xeltGraf");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->property("Color_Texto_Sistema").toInt(), 8);  // the window text, as at initialisation
    EXPECT_EQ(chart->property("Color_Texto").value<QColor>(), chart->palette().color(QPalette::WindowText));
    EXPECT_EQ(chart->property("Color_Barra1_Sistema").toInt(), -1);
    EXPECT_EQ(chart->property("Color_Barra1").value<QColor>(), QColor(0, 0, 128));
    int error = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(chart, "lastErrorNumber", Q_RETURN_ARG(int, error)));
    EXPECT_EQ(error, 380);
}

}  // namespace
}  // namespace xelt::test
