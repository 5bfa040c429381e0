// The chart inside a real Designer core (Qt's form editor components, the
// plugin on the plugin path, offscreen): the property editor's view of it,
// with one font property (QWidget's, which is the chart's Font; Designer
// shows Qt's own font row whatever a widget asks), the control's groups, the system colours as
// enumerations and the two dynamic properties as the widget's own (listed
// once, under their names, not offered for removal, saved with
// stdset="0"); and the committed form ventas.ui opened and saved again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerDynamicPropertySheetExtension>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <string>
#include <vector>

namespace xelt::test {
namespace {

// One form editor for the process, as Designer has.
QDesignerFormEditorInterface* Core() {
    static QDesignerFormEditorInterface* core = [] {
        QCoreApplication::addLibraryPath(QStringLiteral(XELT_PLUGINS));
        QDesignerFormEditorInterface* c = QDesignerComponents::createFormEditor(nullptr);
        QDesignerComponents::initializePlugins(c);
        c->setWidgetBox(QDesignerComponents::createWidgetBox(c, nullptr));
        c->setPropertyEditor(QDesignerComponents::createPropertyEditor(c, nullptr));
        c->setIntegration(new QDesignerIntegration(c, nullptr));
        return c;
    }();
    return core;
}

class DesignerCore : public ::testing::Test {
protected:
    void SetUp() override {
        form = Core()->formWindowManager()->createFormWindow(nullptr);
        QFile file(QStringLiteral(XELT_FORM));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(form->setContents(QString::fromUtf8(file.readAll())));
        QCoreApplication::processEvents();  // the groups are set once the form's properties are in
        chart = form->mainContainer()->findChild<QWidget*>(QStringLiteral("xeltGraf"));
        ASSERT_NE(chart, nullptr);
        ASSERT_STREQ(chart->metaObject()->className(), "xelt::qt::XeltGrafWidget");
        sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), chart);
        dynamicSheet = qt_extension<QDesignerDynamicPropertySheetExtension*>(Core()->extensionManager(), chart);
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(dynamicSheet, nullptr);
    }
    void TearDown() override { delete form; }

    std::vector<std::string> Visible(const QString& name) const {
        std::vector<std::string> out;
        for (int i = 0; i < sheet->count(); ++i)
            if (sheet->isVisible(i) && sheet->propertyName(i).compare(name, Qt::CaseInsensitive) == 0)
                out.push_back(sheet->propertyName(i).toStdString());
        return out;
    }

    // A form as the plugin's earlier version saved it: Font for the font.
    void LoadOlderForm() {
        delete form;
        form = Core()->formWindowManager()->createFormWindow(nullptr);
        ASSERT_TRUE(form->setContents(QString::fromUtf8(R"(<ui version="4.0"><class>Form</class>
 <widget class="QWidget" name="Form">
  <widget class="xelt::qt::XeltGrafWidget" name="xeltGraf">
   <property name="Font"><font><family>DejaVu Serif</family><pointsize>16</pointsize></font></property>
  </widget>
 </widget>
 <customwidgets><customwidget><class>xelt::qt::XeltGrafWidget</class><extends>QWidget</extends>
  <header>qt/xeltgraf_widget.h</header></customwidget></customwidgets>
</ui>)")));
        QCoreApplication::processEvents();
        chart = form->mainContainer()->findChild<QWidget*>(QStringLiteral("xeltGraf"));
    }

    QDesignerFormWindowInterface* form = nullptr;
    QWidget* chart = nullptr;
    QDesignerPropertySheetExtension* sheet = nullptr;
    QDesignerDynamicPropertySheetExtension* dynamicSheet = nullptr;
};

TEST_F(DesignerCore, OneFontPropertyTheControlsGroupsAndSystemColoursAsEnumerations) {
    // QWidget's font is the chart's Font: one row, Qt's own, under "Fuente".
    EXPECT_EQ(Visible(QStringLiteral("font")), std::vector<std::string>{"font"});
    EXPECT_EQ(sheet->propertyGroup(sheet->indexOf(QStringLiteral("font"))), QStringLiteral("Fuente"));
    const char* appearance[] = {"Título",        "Mostrar_Leyenda",     "Color_Fondo",         "Color_Fondo_Sistema",
                                "Color_Barra1",  "Color_Barra1_Sistema", "Color_Barra2",        "Color_Barra2_Sistema",
                                "Gráfico_Barras", "Color_Texto",         "Color_Texto_Sistema", "Mostrar_Media",
                                "Color_Media",   "Color_Media_Sistema"};
    for (const char* name : appearance) {
        SCOPED_TRACE(name);
        const int i = sheet->indexOf(QString::fromUtf8(name));
        ASSERT_GE(i, 0);
        EXPECT_TRUE(sheet->isVisible(i));
        EXPECT_EQ(sheet->propertyGroup(i), QStringLiteral("Apariencia"));
    }
    // The editor offers a system colour as a choice from the list.
    const QVariant system = sheet->property(sheet->indexOf(QStringLiteral("Color_Texto_Sistema")));
    EXPECT_NE(std::string(system.typeName()).find("EnumValue"), std::string::npos) << system.typeName();
    // The ASCII twins stay hidden.
    EXPECT_FALSE(sheet->isVisible(sheet->indexOf(QStringLiteral("Titulo"))));
    EXPECT_FALSE(sheet->isVisible(sheet->indexOf(QStringLiteral("Grafico_Barras"))));
}

TEST_F(DesignerCore, TheDynamicPropertiesAreTheWidgetsOwnAndSaveAsBefore) {
    for (const char* name : {"Título", "Gráfico_Barras"}) {
        SCOPED_TRACE(name);
        const int i = sheet->indexOf(QString::fromUtf8(name));
        ASSERT_GE(i, 0);
        // What the property editor's "remove" follows.
        EXPECT_FALSE(dynamicSheet->isDynamicProperty(i));
    }
    // Listed once each: no second pair under mangled names.
    int titles = 0;
    for (int i = 0; i < sheet->count(); ++i)
        if (sheet->propertyName(i).endsWith(QStringLiteral("tulo"))) ++titles;
    EXPECT_EQ(titles, 2);  // Título and the hidden Titulo
    EXPECT_EQ(chart->property("Titulo").toString(), QStringLiteral("Ventas de 2026"));

    // Saved again, the form keeps them as Designer wrote them.
    const QString saved = form->contents();
    EXPECT_TRUE(saved.contains(QString::fromUtf8("<property name=\"Título\" stdset=\"0\">\n    <string>Ventas de 2026</string>")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QString::fromUtf8("<property name=\"Gráfico_Barras\" stdset=\"0\">\n    <bool>false</bool>")))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("<property name=\"font\"")));

    // A font set in the editor is the chart's, and saved once, as font.
    const int font = sheet->indexOf(QStringLiteral("font"));
    QFont big(QStringLiteral("DejaVu Serif"), 20);
    sheet->setProperty(font, big);
    sheet->setChanged(font, true);
    EXPECT_EQ(chart->property("Font").value<QFont>().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(chart->property("Font").value<QFont>().pointSizeF(), 20);
    const QString withFont = form->contents();
    EXPECT_TRUE(withFont.contains(QStringLiteral("<property name=\"font\">")));
    EXPECT_FALSE(withFont.contains(QStringLiteral("<property name=\"Font\">")));

    // An edit through the editor reaches the chart.
    const int title = sheet->indexOf(QString::fromUtf8("Título"));
    sheet->setProperty(title, QStringLiteral("Otro título"));
    EXPECT_EQ(chart->property("Titulo").toString(), QStringLiteral("Otro título"));
}

TEST_F(DesignerCore, AFormThatStoredFontKeepsItAsFont) {
    LoadOlderForm();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->property("Font").value<QFont>().family(), QStringLiteral("DejaVu Serif"));
    const QString saved = form->contents();
    EXPECT_TRUE(saved.contains(QStringLiteral("<property name=\"font\">"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("<family>DejaVu Serif</family>"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("<property name=\"Font\">"))) << saved.toStdString();
}

}  // namespace
}  // namespace xelt::test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
