// XeltGrafWidget's Qt face: every property through setProperty/property
// under its meta and its interface name, system colours included; one
// change signal per property; the chart-type menu and property files
// signalling too; colours as real colours, transparent ones refused; one
// font for QWidget and the chart; style sheets; the invokable methods and
// their errors; and the colour and font conversions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "qt/conversions.h"
#include "qt/system_colours.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"

namespace xelt::qt {
namespace {

using test::PixelAt;

QVariant Sys(SystemColour::Index index) { return QVariant::fromValue(index); }

TEST(PropertyValues, ColoursShowAsRealColoursAndNoQColorIsASystemColour) {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::WindowText, QColor(4, 5, 6, 128));
    const struct {
        Colour colour;
        QColor shown;
        SystemColour::Index index;
    } rows[] = {
        {0x000000, QColor(0, 0, 0), SystemColour::Ninguno},
        {0x800000, QColor(0, 0, 128), SystemColour::Ninguno},
        {0x00FF7F, QColor(127, 255, 0), SystemColour::Ninguno},
        {0x7F0000FF, QColor(255, 0, 0), SystemColour::Ninguno},  // the unused top byte is not carried
        {kSysVentana, QColor(1, 2, 3), SystemColour::Ventana},
        {kSysTextoVentana, QColor(4, 5, 6), SystemColour::TextoVentana},  // shown opaque
        {ColourFromBits(0x8000001Eu), palette.color(QPalette::Window), SystemColour::BarraMenu},
        {ColourFromBits(0x8000001Fu), QColor(), static_cast<SystemColour::Index>(31)},  // beyond the list
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.colour);
        EXPECT_EQ(ShownQColorFrom(r.colour, palette), r.shown);
        EXPECT_EQ(SystemIndexOf(r.colour), r.index);
    }
    // Any alpha but 0 is dropped; a fully transparent colour is no colour
    // the chart can draw, and never a system colour.
    EXPECT_EQ(PlainColourFrom(QColor(10, 20, 30, 128)), Colour{0x1E140A});
    EXPECT_EQ(PlainColourFrom(QColor(0, 0, 8)), Colour{0x080000});
    for (const QColor& transparent : {QColor(Qt::transparent), QColor(0, 0, 8, 0), QColor(255, 0, 0, 0)}) {
        EXPECT_EQ(PlainColourFrom(transparent), std::nullopt) << transparent.name(QColor::HexArgb).toStdString();
    }
}

TEST(PropertyValues, FontsBothWays) {
    FontObject f;
    f.Name = "DejaVu Serif";
    f.Size = 14;
    f.Bold = true;
    f.Italic = true;
    f.Underline = true;
    f.Weight = 700;
    const QFont q = PropertyQFontFrom(f);
    EXPECT_EQ(q.family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 14);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    EXPECT_EQ(FontObjectFrom(q), f);

    QFont pixels("DejaVu Sans");
    pixels.setPixelSize(24);
    EXPECT_FLOAT_EQ(FontObjectFrom(pixels).Size, 18);
}

class PropertiesTest : public ::testing::Test {
protected:
    PropertiesTest() { w.resize(300, 200); }
    XeltGraf& c() { return w.control(); }
    // The control's value of a colour property.
    Colour ColourOf(std::string_view name) {
        const EstadoXeltGraf& s = c().Estado();
        if (name == "Color_Fondo") return s.Color_Fondo;
        if (name == "Color_Barra1") return s.Color_Barra1;
        if (name == "Color_Barra2") return s.Color_Barra2;
        if (name == "Color_Texto") return s.Color_Texto;
        return s.Color_Media;
    }
    XeltGrafWidget w;
};

struct Row {
    const char* name;       // what setProperty is called with
    const char* meta;       // the meta property behind it
    const char* interface;  // the control's name, as notified
    QVariant value;
};

QFont Font14() {
    QFont f("DejaVu Serif");
    f.setPointSizeF(14);
    f.setBold(true);
    return f;
}

const Row kRows[] = {
    {"Font", "Font", "Font", Font14()},
    {"Titulo", "Titulo", "Título", QString("Ventas")},
    {"Título", "Titulo", "Título", QString("Año 2026")},
    {"Mostrar_Leyenda", "Mostrar_Leyenda", "Mostrar_Leyenda", true},
    {"Color_Fondo", "Color_Fondo", "Color_Fondo", QColor(255, 255, 224)},
    {"Color_Fondo_Sistema", "Color_Fondo_Sistema", "Color_Fondo", Sys(SystemColour::CaraBoton)},
    {"Color_Barra1", "Color_Barra1", "Color_Barra1", QColor(255, 0, 0)},
    {"Color_Barra2_Sistema", "Color_Barra2_Sistema", "Color_Barra2", Sys(SystemColour::Seleccion)},
    {"Grafico_Barras", "Grafico_Barras", "Gráfico_Barras", false},
    {"Gráfico_Barras", "Grafico_Barras", "Gráfico_Barras", false},
    {"Color_Texto", "Color_Texto", "Color_Texto", QColor(1, 2, 3)},
    {"Color_Texto_Sistema", "Color_Texto_Sistema", "Color_Texto", Sys(SystemColour::TextoTitulo)},
    {"Mostrar_Media", "Mostrar_Media", "Mostrar_Media", true},
    {"Color_Media_Sistema", "Color_Media_Sistema", "Color_Media", Sys(SystemColour::Ventana)},
};

// Each row changes one property: it reads back, the control holds it, the
// meta property's own change signal fires once and no other, and the host
// hears the interface's name. (A colour and its system colour share one
// change signal.)
TEST_F(PropertiesTest, EveryPropertyRoundTripsWithItsOwnSignal) {
    const QMetaObject* mo = w.metaObject();
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        XeltGrafWidget fresh;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        std::vector<QByteArray> signatures;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            ASSERT_TRUE(p.hasNotifySignal()) << p.name();
            const QByteArray signature = p.notifySignal().methodSignature();
            if (std::find(signatures.begin(), signatures.end(), signature) != signatures.end()) continue;
            signatures.push_back(signature);
            spies.push_back(std::make_unique<QSignalSpy>(&fresh, p.notifySignal()));
        }
        QSignalSpy notified(&fresh, &XeltGrafWidget::propertyChanged);
        const QByteArray own = mo->property(mo->indexOfProperty(r.meta)).notifySignal().methodSignature();

        // Qt reports a dynamic property's write as not declared.
        const bool declared = std::string_view(r.name) == r.meta;
        EXPECT_EQ(fresh.setProperty(r.name, r.value), declared);
        EXPECT_EQ(fresh.property(r.name), r.value);
        EXPECT_EQ(fresh.property(r.meta), r.value);
        for (std::size_t i = 0; i < signatures.size(); ++i) {
            EXPECT_EQ(spies[i]->count(), signatures[i] == own ? 1 : 0) << signatures[i].toStdString();
        }
        ASSERT_EQ(notified.count(), 1);
        EXPECT_EQ(notified[0][0].toString(), QString::fromUtf8(r.interface));
    }
}

TEST_F(PropertiesTest, TheControlSeesWhatQtSets) {
    w.setProperty("Título", QString("Año"));
    w.setProperty("Color_Fondo_Sistema", Sys(SystemColour::CaraBoton));
    w.setProperty("Color_Barra1", QColor(0x10, 0x20, 0x30));
    w.setProperty("Gráfico_Barras", false);
    EXPECT_EQ(c().Título(), "Año");
    EXPECT_EQ(c().Color_Fondo(), ColourFromBits(0x8000000Fu));
    EXPECT_EQ(c().Color_Barra1(), 0x302010);
    EXPECT_EQ(c().Gráfico_Barras(), kFalse);
    // The setter's check marks: entry 1 (lines) checked.
    EXPECT_TRUE(c().MNU_Archivo().Entries[1].Checked.IsTrue());
}

TEST_F(PropertiesTest, DefaultsAndResets) {
    // The system colours of initialisation, as the palette shows them.
    EXPECT_EQ(w.property("Color_Fondo").value<QColor>(), w.palette().color(QPalette::Window));
    EXPECT_EQ(w.property("Color_Fondo_Sistema"), Sys(SystemColour::Ventana));
    EXPECT_EQ(w.property("Color_Texto").value<QColor>(), w.palette().color(QPalette::WindowText));
    EXPECT_EQ(w.property("Color_Texto_Sistema"), Sys(SystemColour::TextoVentana));
    EXPECT_EQ(w.property("Color_Barra1").value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(w.property("Color_Barra1_Sistema"), Sys(SystemColour::Ninguno));
    EXPECT_EQ(w.property("Título").toString(), QString());
    EXPECT_EQ(w.property("Gráfico_Barras").toBool(), true);

    const char* colours[] = {"Color_Fondo", "Color_Barra1", "Color_Barra2", "Color_Texto", "Color_Media"};
    const Colour initial[] = {kSysVentana, 0x800000, 0, kSysTextoVentana, 0};
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        const char* name = colours[i];
        SCOPED_TRACE(name);
        const QByteArray system = QByteArray(name) + "_Sistema";
        for (const char* reset : {name, system.constData()}) {
            w.setProperty(name, QColor(9, 9, 9));
            const QMetaProperty p = w.metaObject()->property(w.metaObject()->indexOfProperty(reset));
            ASSERT_TRUE(p.reset(&w)) << reset;
            EXPECT_EQ(ColourOf(name), initial[i]) << reset;
        }
        w.setProperty(name, QColor(9, 9, 9));
        w.setProperty(name, QColor());  // an invalid colour resets as well
        EXPECT_EQ(ColourOf(name), initial[i]);
        // Ninguno leaves a colour as it is: a plain colour is the colour
        // property's to set.
        w.setProperty(name, QColor(9, 9, 9));
        w.setProperty(system.constData(), Sys(SystemColour::Ninguno));
        EXPECT_EQ(ColourOf(name), 0x090909);
    }
}

// A user's transparent colour (Qt::transparent, a colour dialog's with its
// alpha at 0, a form's "[0, 0, 8] (0)") never becomes a system colour: it
// is refused, the property keeps its value and the caller is told.
TEST_F(PropertiesTest, ATransparentColourIsRefusedNeverASystemColour) {
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    const QColor transparent[] = {QColor(Qt::transparent), QColor(0, 0, 8, 0), QColor(255, 0, 0, 0)};
    for (const char* name : {"Color_Fondo", "Color_Barra1", "Color_Texto"}) {
        for (const QColor& t : transparent) {
            SCOPED_TRACE(std::string(name) + " " + t.name(QColor::HexArgb).toStdString());
            const Colour before = ColourOf(name);
            warned.clear();
            w.setProperty(name, t);
            EXPECT_EQ(ColourOf(name), before);
            EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::ValorDePropiedadNoValido));
            ASSERT_EQ(warned.count(), 1);
            EXPECT_TRUE(warned[0][0].toString().startsWith(QString::fromLatin1(name) + ": "));
        }
    }
    // Half transparent is a plain colour, its alpha dropped.
    w.setProperty("Color_Fondo", QColor(10, 20, 30, 128));
    EXPECT_EQ(c().Color_Fondo(), 0x1E140A);
    // The methods take colours alike.
    EXPECT_FALSE(w.Introducir("Enero", 1, QColor(Qt::transparent)));
    EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::ValorDePropiedadNoValido));
    EXPECT_EQ(c().Columnas(), nullptr);
    // An index the list does not have is refused too.
    w.setProperty("Color_Media_Sistema", 31);
    EXPECT_EQ(c().Color_Media(), 0);
    EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::ValorDePropiedadNoValido));
}

// A colour property shows what the chart draws: a system colour follows
// the palette, and says so when the palette changes; a plain one does not.
TEST_F(PropertiesTest, SystemColoursShowThePalettesColourAndSignalItsChange) {
    w.setProperty("Color_Barra1", QColor(1, 2, 3));
    QSignalSpy fondo(&w, &XeltGrafWidget::Color_FondoChanged);
    QSignalSpy texto(&w, &XeltGrafWidget::Color_TextoChanged);
    QSignalSpy bar(&w, &XeltGrafWidget::Color_Barra1Changed);
    QPalette dark = w.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    w.setPalette(dark);
    EXPECT_EQ(fondo.count(), 1);
    EXPECT_EQ(texto.count(), 1);
    EXPECT_EQ(bar.count(), 0);
    EXPECT_EQ(w.property("Color_Fondo").value<QColor>(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(w.property("Color_Texto").value<QColor>(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(c().Color_Fondo(), kSysVentana);  // still the system colour
}

TEST_F(PropertiesTest, DynamicNamesStayWithTheControl) {
    // Set through C++: the dynamic property follows.
    ASSERT_TRUE(c().Título("Desde C++").ok());
    EXPECT_EQ(w.property("Título").toString(), "Desde C++");
    // Another type converts and comes back as the property's own.
    w.setProperty("Título", 2026);
    EXPECT_EQ(w.property("Título"), QVariant(QString("2026")));
    w.setProperty("Gráfico_Barras", QString("false"));
    EXPECT_EQ(w.property("Gráfico_Barras"), QVariant(false));
    // Taking it away changes nothing in the control; it comes back with
    // the next change.
    w.setProperty("Título", QVariant());
    EXPECT_FALSE(w.property("Título").isValid());
    EXPECT_EQ(c().Título(), "2026");
    w.setTitulo("2027");
    EXPECT_EQ(w.property("Título"), QVariant(QString("2027")));
}

TEST_F(PropertiesTest, TheMenuAndAPropertyFileSignalWithoutNotifying) {
    ASSERT_TRUE(w.Introducir("a", 3));
    w.setMenuChooser([](const Menu&, const QPoint&) { return 1; });
    QSignalSpy type(&w, &XeltGrafWidget::Grafico_BarrasChanged);
    QSignalSpy notified(&w, &XeltGrafWidget::propertyChanged);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(w.property("Gráfico_Barras"), QVariant(false));

    QTemporaryDir dir;
    const QString path = dir.filePath("aspecto.json");
    XeltGrafWidget other;
    other.setProperty("Color_Media", QColor(1, 2, 3));
    ASSERT_TRUE(other.writeProperties(path).ok());
    QSignalSpy media(&w, &XeltGrafWidget::Color_MediaChanged);
    QSignalSpy back(&w, &XeltGrafWidget::Grafico_BarrasChanged);
    ASSERT_TRUE(w.readProperties(path).ok());
    EXPECT_EQ(media.count(), 1);
    EXPECT_EQ(back.count(), 1);  // the file holds bars
    EXPECT_EQ(w.property("Gráfico_Barras"), QVariant(true));
    EXPECT_EQ(notified.count(), 0);
}

TEST_F(PropertiesTest, SettingDoesNotDrawTheNextDrawingShowsIt) {
    ASSERT_TRUE(w.Dibujar());
    const Colour before = PixelAt(w.picture(), 2, 2);
    w.setProperty("Color_Fondo", QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(PixelAt(w.picture(), 2, 2), before);
    ASSERT_TRUE(w.Dibujar());
    EXPECT_EQ(PixelAt(w.picture(), 2, 2), 0x563412);
}

TEST_F(PropertiesTest, AFontSetFromQtIsTheSurfacesAtTheNextDrawing) {
    w.setProperty("Font", Font14());
    Single size = 0;
    ASSERT_TRUE(w.canvas().FontSize(size).ok());
    EXPECT_FLOAT_EQ(size, 14);
    EXPECT_EQ(w.canvas().currentFont().family(), "DejaVu Serif");
    EXPECT_TRUE(w.canvas().currentFont().bold());
    EXPECT_EQ(w.lastErrorNumber(), 0);

    // A size the surface refuses is held by the property, not applied.
    QFont huge("DejaVu Sans");
    huge.setPointSizeF(5000);
    w.setProperty("Font", huge);
    EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::ValorDePropiedadNoValido));
    ASSERT_TRUE(w.canvas().FontSize(size).ok());
    EXPECT_FLOAT_EQ(size, 14);
}

// QWidget's font is the chart's: every way Qt sets a widget's font sets
// Font, signals it once, and puts it on the drawing surface.
TEST(OneFont, EveryWayQtSetsAFontSetsTheChartsFont) {
    struct Way {
        const char* name;
        std::function<void(QWidget& parent, XeltGrafWidget& w)> set;
    } const ways[] = {
        {"QWidget::setFont", [](QWidget&, XeltGrafWidget& w) { static_cast<QWidget&>(w).setFont(QFont("DejaVu Serif", 20)); }},
        {"uic's setFont", [](QWidget&, XeltGrafWidget& w) { w.setFont(QFont("DejaVu Serif", 20)); }},
        {"setProperty(\"font\")", [](QWidget&, XeltGrafWidget& w) { w.setProperty("font", QFont("DejaVu Serif", 20)); }},
        {"setProperty(\"Font\")", [](QWidget&, XeltGrafWidget& w) { w.setProperty("Font", QFont("DejaVu Serif", 20)); }},
        {"a style sheet", [](QWidget&, XeltGrafWidget& w) {
             w.setStyleSheet("font: 20pt \"DejaVu Serif\";");
             w.ensurePolished();
         }},
        {"the form's font", [](QWidget& form, XeltGrafWidget&) { form.setFont(QFont("DejaVu Serif", 20)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget form;
        auto* w = new XeltGrafWidget(&form);
        QSignalSpy changed(w, &XeltGrafWidget::FontChanged);
        way.set(form, *w);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(w->Font().family(), "DejaVu Serif");
        EXPECT_DOUBLE_EQ(w->Font().pointSizeF(), 20);
        EXPECT_EQ(w->control().Font()->Name, "DejaVu Serif");
        Single size = 0;
        ASSERT_TRUE(w->canvas().FontSize(size).ok());
        EXPECT_FLOAT_EQ(size, 20);
        EXPECT_EQ(w->font().family(), "DejaVu Serif");
    }
}

// The other way round: a font the control gets from a property file is
// QWidget's font afterwards, and a chart made inside a form takes the
// form's font from the start.
TEST(OneFont, AFontFromAPropertyFileIsTheWidgetsAndAFormsFontIsTheStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("aspecto.json");
    XeltGrafWidget other;
    other.setFont(QFont("DejaVu Serif", 15));
    ASSERT_TRUE(other.writeProperties(path).ok());

    XeltGrafWidget w;
    QSignalSpy changed(&w, &XeltGrafWidget::FontChanged);
    ASSERT_TRUE(w.readProperties(path).ok());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(w.font().family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 15);

    QWidget form;
    form.setFont(QFont("DejaVu Serif", 11));
    XeltGrafWidget inside(&form);
    EXPECT_EQ(inside.Font().family(), "DejaVu Serif");
    Single size = 0;
    ASSERT_TRUE(inside.canvas().FontSize(size).ok());
    EXPECT_FLOAT_EQ(size, 11);
}

TEST_F(PropertiesTest, AStyleSheetSetsAColour) {
    w.setStyleSheet("xelt--qt--XeltGrafWidget { qproperty-Color_Fondo: #102030; }");
    w.ensurePolished();
    EXPECT_EQ(c().Color_Fondo(), 0x302010);
}

// A system colour by its name, as style sheets, QML and a setProperty with
// text give it.
TEST_F(PropertiesTest, SystemColoursGoByName) {
    EXPECT_TRUE(w.setProperty("Color_Barra1_Sistema", QStringLiteral("Seleccion")));
    EXPECT_EQ(c().Color_Barra1(), ColourFromBits(0x8000000Du));
    w.setStyleSheet("xelt--qt--XeltGrafWidget { qproperty-Color_Fondo_Sistema: CaraBoton; }");
    w.ensurePolished();
    EXPECT_EQ(c().Color_Fondo(), ColourFromBits(0x8000000Fu));
}

TEST_F(PropertiesTest, MethodsThroughTheMetaObjectReportTheirStatus) {
    bool ok = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Introducir", Q_RETURN_ARG(bool, ok), Q_ARG(QString, "Enero"),
                                          Q_ARG(double, 120.0)));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Introducir", Q_RETURN_ARG(bool, ok), Q_ARG(QString, "Febrero"),
                                          Q_ARG(double, 80.0), Q_ARG(QColor, QColor(255, 0, 0)),
                                          Q_ARG(QColor, QColor())));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Dibujar", Q_RETURN_ARG(bool, ok)));
    EXPECT_TRUE(ok);
    ASSERT_EQ(c().Estado().Columnas->Count(), 2);
    auto it = c().Estado().Columnas->begin();
    ++it;
    EXPECT_EQ(it->Color_Fondo1, 0x0000FF);
    EXPECT_EQ(it->Color_Fondo2, c().Color_Barra2());  // omitted: the current one

    // After Limpiar the column pass divides by zero.
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Limpiar", Q_RETURN_ARG(bool, ok)));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "Dibujar", Q_RETURN_ARG(bool, ok)));
    EXPECT_FALSE(ok);
    EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::DivisionPorCero));
    EXPECT_EQ(w.lastErrorDescription().toStdString(), Descripcion(ErrorCode::DivisionPorCero));

    // No single holds 1e300: nothing is added.
    EXPECT_FALSE(w.Introducir("x", 1e300));
    EXPECT_EQ(w.lastErrorNumber(), static_cast<int>(ErrorCode::Desbordamiento));
    EXPECT_EQ(c().Estado().Columnas->Count(), 0);
    EXPECT_TRUE(w.Introducir("y", 3));
    EXPECT_EQ(w.lastErrorNumber(), 0);
    EXPECT_TRUE(w.lastErrorDescription().isEmpty());
}

}  // namespace
}  // namespace xelt::qt
