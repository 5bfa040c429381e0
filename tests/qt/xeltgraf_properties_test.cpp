// XeltGrafWidget's Qt face: every property through setProperty/property
// under its meta and its interface name, system colours included; one
// change signal per property; the chart-type menu and property files
// signalling too; style sheets; the invokable methods and their errors; and
// the colour and font conversions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariant>

#include <string_view>

#include "qt/property_values.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"

namespace xelt::qt {
namespace {

using test::PixelAt;

QColor Sys(int index) { return QColor::fromRgba(static_cast<QRgb>(index)); }

TEST(PropertyValues, ColoursBothWays) {
    const struct {
        Colour colour;
        QColor q;
    } rows[] = {
        {0x000000, QColor(0, 0, 0)},
        {0x800000, QColor(0, 0, 128)},
        {0x00FF7F, QColor(127, 255, 0)},
        {kSysVentana, Sys(5)},
        {kSysTextoVentana, Sys(8)},
        {ColourFromBits(0x80000000u), Sys(0)},
        {ColourFromBits(0x8000001Eu), Sys(30)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.colour);
        EXPECT_EQ(ToQColor(r.colour), r.q);
        EXPECT_EQ(FromQColor(r.q, 42), r.colour);
    }
    // Half-transparent colours are plain colours; invalid ones the fallback.
    EXPECT_EQ(FromQColor(QColor(10, 20, 30, 128), 42), 0x1E140A);
    EXPECT_EQ(FromQColor(QColor(), 42), 42);
    // A plain colour's unused top byte is not carried.
    EXPECT_EQ(ToQColor(0x7F0000FF), QColor(255, 0, 0));
}

TEST(PropertyValues, FontsBothWays) {
    FontObject f;
    f.Name = "DejaVu Serif";
    f.Size = 14;
    f.Bold = true;
    f.Italic = true;
    f.Underline = true;
    f.Weight = 700;
    const QFont q = ToQFont(f);
    EXPECT_EQ(q.family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 14);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    EXPECT_EQ(FromQFont(q), f);

    QFont pixels("DejaVu Sans");
    pixels.setPixelSize(24);
    EXPECT_FLOAT_EQ(FromQFont(pixels).Size, 18);
}

class PropertiesTest : public ::testing::Test {
protected:
    PropertiesTest() { w.resize(300, 200); }
    XeltGraf& c() { return w.control(); }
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
    {"Color_Fondo", "Color_Fondo", "Color_Fondo", Sys(15)},
    {"Color_Barra1", "Color_Barra1", "Color_Barra1", QColor(255, 0, 0)},
    {"Color_Barra2", "Color_Barra2", "Color_Barra2", Sys(13)},
    {"Grafico_Barras", "Grafico_Barras", "Gráfico_Barras", false},
    {"Gráfico_Barras", "Grafico_Barras", "Gráfico_Barras", false},
    {"Color_Texto", "Color_Texto", "Color_Texto", QColor(1, 2, 3)},
    {"Color_Texto", "Color_Texto", "Color_Texto", Sys(8 + 1)},
    {"Mostrar_Media", "Mostrar_Media", "Mostrar_Media", true},
    {"Color_Media", "Color_Media", "Color_Media", Sys(5)},
};

// Each row changes one property: it reads back, the control holds it, the
// meta property's own change signal fires once and no other, and the host
// hears the interface's name.
TEST_F(PropertiesTest, EveryPropertyRoundTripsWithItsOwnSignal) {
    const QMetaObject* mo = w.metaObject();
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        XeltGrafWidget fresh;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        std::vector<QString> names;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            ASSERT_TRUE(p.hasNotifySignal()) << p.name();
            names.push_back(p.name());
            spies.push_back(std::make_unique<QSignalSpy>(&fresh, p.notifySignal()));
        }
        QSignalSpy notified(&fresh, &XeltGrafWidget::propertyChanged);

        // Qt reports a dynamic property's write as not declared.
        const bool declared = std::string_view(r.name) == r.meta;
        EXPECT_EQ(fresh.setProperty(r.name, r.value), declared);
        EXPECT_EQ(fresh.property(r.name), r.value);
        EXPECT_EQ(fresh.property(r.meta), r.value);
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(spies[i]->count(), names[i] == r.meta ? 1 : 0) << names[i].toStdString();
        }
        ASSERT_EQ(notified.count(), 1);
        EXPECT_EQ(notified[0][0].toString(), QString::fromUtf8(r.interface));
    }
}

TEST_F(PropertiesTest, TheControlSeesWhatQtSets) {
    w.setProperty("Título", QString("Año"));
    w.setProperty("Color_Fondo", Sys(5));
    w.setProperty("Color_Barra1", QColor(0x10, 0x20, 0x30));
    w.setProperty("Gráfico_Barras", false);
    EXPECT_EQ(c().Título(), "Año");
    EXPECT_EQ(c().Color_Fondo(), kSysVentana);
    EXPECT_EQ(c().Color_Barra1(), 0x302010);
    EXPECT_EQ(c().Gráfico_Barras(), kFalse);
    // The setter's check marks: entry 1 (lines) checked.
    EXPECT_TRUE(c().MNU_Archivo().Entries[1].Checked.IsTrue());
}

TEST_F(PropertiesTest, DefaultsAndResets) {
    EXPECT_EQ(w.property("Color_Fondo").value<QColor>(), Sys(5));
    EXPECT_EQ(w.property("Color_Texto").value<QColor>(), Sys(8));
    EXPECT_EQ(w.property("Color_Barra1").value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(w.property("Título").toString(), QString());
    EXPECT_EQ(w.property("Gráfico_Barras").toBool(), true);

    const char* colours[] = {"Color_Fondo", "Color_Barra1", "Color_Barra2", "Color_Texto", "Color_Media"};
    for (const char* name : colours) {
        SCOPED_TRACE(name);
        const QVariant def = w.property(name);
        w.setProperty(name, QColor(9, 9, 9));
        const QMetaProperty p = w.metaObject()->property(w.metaObject()->indexOfProperty(name));
        ASSERT_TRUE(p.reset(&w));
        EXPECT_EQ(w.property(name), def);
        w.setProperty(name, QColor(9, 9, 9));
        w.setProperty(name, QColor());  // an invalid colour resets as well
        EXPECT_EQ(w.property(name), def);
    }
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

TEST_F(PropertiesTest, AStyleSheetSetsAColour) {
    w.setStyleSheet("xelt--qt--XeltGrafWidget { qproperty-Color_Fondo: #102030; }");
    w.ensurePolished();
    EXPECT_EQ(c().Color_Fondo(), 0x302010);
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
