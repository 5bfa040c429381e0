// XeltGrafItem's QML face: the control's properties in lowerCamel form,
// their change signals, the font as the chart's, the colours and their
// system colours, and the control's methods.
#include <memory>
#include <string>

#include <QGuiApplication>

#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/model_columns.h"
#include "qt/property_file.h"
#include "qt/conversions.h"
#include "quick/xeltgraf_item.h"

namespace xelt::quick {
namespace {

// Values of initialisation, which the colour resets give back.
constexpr Colour kInitialBar1 = 0x800000;
constexpr Colour kInitialBar2 = 0;
// Zero in these constants is a colour like any other, not a mark for "none": where a column's
// colour may be left out, the mark is a negative number, as in Introducir.
constexpr Colour kInitialAverage = 0;

}  // namespace

// Finds changes by comparing two snapshots of the control, so it doesn't matter which path changed
// a property. Setting titulo to "Ventas" when it already is "Ventas" gives no difference and emits
// nothing.
bool XeltGrafItem::SyncLook() {
    qt::ChartLook now = qt::LookOf(control_);
    const qt::LookChanges changes = qt::Differences(look_, now);
    if (changes == 0) return false;
    // Stored before the signals go out, because the property getters read look_ and not the
    // control: a binding that runs on a signal must find the new value there. Emitting first would
    // hand it the old one.
    look_ = std::move(now);
    EmitLookChanges(changes);
    return true;
}

// One bit per property, tested independently, so a single call can emit several signals. The
// colour signals also serve the matching Sistema properties, which share them.
void XeltGrafItem::EmitLookChanges(qt::LookChanges changes) {
    if (changes & qt::kLookFont) emit fontChanged();
    if (changes & qt::kLookTitulo) emit tituloChanged();
    if (changes & qt::kLookMostrar_Leyenda) emit mostrarLeyendaChanged();
    if (changes & qt::kLookColor_Fondo) emit colorFondoChanged();
    if (changes & qt::kLookColor_Barra1) emit colorBarra1Changed();
    if (changes & qt::kLookColor_Barra2) emit colorBarra2Changed();
    if (changes & qt::kLookGrafico_Barras) emit graficoBarrasChanged();
    if (changes & qt::kLookColor_Texto) emit colorTextoChanged();
    if (changes & qt::kLookMostrar_Media) emit mostrarMediaChanged();
    if (changes & qt::kLookColor_Media) emit colorMediaChanged();
}

void XeltGrafItem::PaletteChanged() {
    // System colours are resolved anew and drawn with the last data, as a
    // size change draws.
    canvas_.setPalette(QGuiApplication::palette());
    // look_ holds system colours unresolved, so a new palette leaves it unchanged and SyncLook
    // would see no difference. The signals are therefore emitted directly, for the system colour
    // fields only. This comes after canvas_ has the new palette.
    EmitLookChanges(qt::SystemColourFields(look_));
    resized_ = true;
    ScheduleDrawing();
}

// The common path of the simple setters. The state is marked before the change, since AfterChange
// can only tell what moved by comparing with it, and AfterChange runs even when the control
// returns an error. Unlike call(), it opens no painter session, so it suits only changes that
// don't draw.
void XeltGrafItem::Set(const std::function<Status(XeltGraf&)>& change) {
    const Before before = Mark();
    Remember(change(control_));
    AfterChange(before);
}

void XeltGrafItem::SetColour(const char* name, const QColor& value, Colour initial, ColourSetter set) {
    // An invalid QColor, such as a default-constructed one from C++, acts as a reset.
    if (!value.isValid()) return Set([set, initial](XeltGraf& c) { return set(c, initial); });
    const std::optional<Colour> plain = qt::PlainColourFrom(value);
    // No value means the colour was refused. The return below then comes before Set, so the
    // control is not touched and no drawing is asked for.
    if (!plain) {
        const Status refused(ErrorCode::ValorDePropiedadNoValido,
                             std::string(name) + ": el gráfico no dibuja colores transparentes; el color no cambia");
        emit warning(qt::DescriptionOf(refused));
        Remember(refused);
        return;
    }
    Set([set, c = *plain](XeltGraf& x) { return set(x, c); });
}

void XeltGrafItem::SetSystemColour(const char* name, qt::SystemColour::Index index, ColourSetter set) {
    // Tested before the range, so Ninguno is never refused as an unknown index. It also leaves the
    // last error as it was.
    if (index == qt::SystemColour::Ninguno) return;  // a plain colour is the colour property's to set
    // The index can be a number outside the enumeration, cast from an integer. One past
    // kLastSystemColour, for example, is refused here before it is turned into a colour value.
    if (index < 0 || index > qt::kLastSystemColour) {
        const Status refused(ErrorCode::ValorDePropiedadNoValido,
                             std::string(name) + "Sistema: no hay color del sistema " + std::to_string(static_cast<int>(index)));
        emit warning(qt::DescriptionOf(refused));
        Remember(refused);
        return;
    }
    Set([set, c = qt::SystemColourValue(index)](XeltGraf& x) { return set(x, c); });
}

// ---- Properties ----

QFont XeltGrafItem::font() const {
    QFont f = qt::PropertyQFontFrom(look_.Font);
    // QML's font.pixelSize warns of "both point size and pixel size" on a
    // font whose size was set explicitly; the size stays, only its mark goes.
    f.setResolveMask(f.resolveMask() & ~QFont::SizeResolved);
    return f;
}

void XeltGrafItem::setFont(const QFont& font) { ApplyFont(qt::FontObjectFrom(font)); }

void XeltGrafItem::ApplyFont(const FontObject& font) {
    // The control may hold no font yet, hence the null test before the comparison. An equal font
    // skips the whole round trip and leaves the last error alone.
    if (control_.Font() && *control_.Font() == font) return;
    // Saving and reading back is how the control puts a font on its surface.
    qt::PropertyFile store;
    // Goes through call() and not Set because reading the properties back reaches the canvas,
    // whose painter must be open. The order matters: the font is set first so that the store holds
    // the new one when it is read back. XG_TRY leaves at the first failure, so a failed write is
    // never read.
    Remember(call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Font(std::make_shared<FontObject>(font)));
        XG_TRY(c.WriteProperties(store));
        return c.ReadProperties(store);
    }));
}

QString XeltGrafItem::titulo() const { return QString::fromStdString(look_.Título); }
// Text passes to the control as UTF-8, and titulo() decodes it the same way.
void XeltGrafItem::setTitulo(const QString& value) {
    Set([v = value.toStdString()](XeltGraf& c) { return c.Título(v); });
}

bool XeltGrafItem::mostrarLeyenda() const { return qt::BoolFrom(look_.Mostrar_Leyenda); }
void XeltGrafItem::setMostrarLeyenda(bool value) {
    Set([value](XeltGraf& c) { return c.Mostrar_Leyenda(ToBoolean(value)); });
}

bool XeltGrafItem::graficoBarras() const { return qt::BoolFrom(look_.Gráfico_Barras); }
void XeltGrafItem::setGraficoBarras(bool value) {
    Set([value](XeltGraf& c) { return c.Gráfico_Barras(ToBoolean(value)); });
}

bool XeltGrafItem::mostrarMedia() const { return qt::BoolFrom(look_.Mostrar_Media); }
void XeltGrafItem::setMostrarMedia(bool value) {
    Set([value](XeltGraf& c) { return c.Mostrar_Media(ToBoolean(value)); });
}

// The five colours alike: the shown colour, the system colour's index, the
// setters of both and the reset.
#define XELT_COLOUR_PROPERTY(name, Name, Field, Initial)                                                      \
    QColor XeltGrafItem::name() const { return qt::ShownQColorFrom(look_.Field, QGuiApplication::palette()); }     \
    void XeltGrafItem::set##Name(const QColor& value) {                                                        \
        SetColour(#name, value, Initial, [](XeltGraf& c, Colour v) { return c.Field(v); });                    \
    }                                                                                                          \
    void XeltGrafItem::reset##Name() {                                                                         \
        Set([](XeltGraf& c) { return c.Field(Initial); });                                                     \
    }                                                                                                          \
    qt::SystemColour::Index XeltGrafItem::name##Sistema() const { return qt::SystemIndexOf(look_.Field); }     \
    void XeltGrafItem::set##Name##Sistema(qt::SystemColour::Index value) {                                     \
        SetSystemColour(#name, value, [](XeltGraf& c, Colour v) { return c.Field(v); });                       \
    }

// Each use defines five members, here colorFondo, setColorFondo, resetColorFondo,
// colorFondoSistema and setColorFondoSistema. The last argument is the value a reset restores. The
// setter lambdas capture nothing, which is what lets them convert to the plain function pointer
// ColourSetter.
XELT_COLOUR_PROPERTY(colorFondo, ColorFondo, Color_Fondo, kSysVentana)
XELT_COLOUR_PROPERTY(colorBarra1, ColorBarra1, Color_Barra1, kInitialBar1)
XELT_COLOUR_PROPERTY(colorBarra2, ColorBarra2, Color_Barra2, kInitialBar2)
XELT_COLOUR_PROPERTY(colorTexto, ColorTexto, Color_Texto, kSysTextoVentana)
XELT_COLOUR_PROPERTY(colorMedia, ColorMedia, Color_Media, kInitialAverage)

#undef XELT_COLOUR_PROPERTY

// ---- Methods ----

bool XeltGrafItem::Introducir(const QString& nombre, double valor, const QVariant& color1, const QVariant& color2) {
    const std::string name = nombre.toStdString();
    Single value = 0;
    if (!Remember(qt::CheckedValue(name, valor, value))) return false;
    // -1 stands for an omitted colour and is passed on as such, leaving the choice to the control.
    Colour colours[2] = {-1, -1};
    const QVariant* given[2] = {&color1, &color2};
    for (int i = 0; i < 2; ++i) {
        // Both colours are checked before the control is called, so a bad color2 can't leave a
        // column half accepted. With i = 1 the message ends in "(color2)".
        if (qt::ColourOfCell(*given[i], colours[i]) != qt::CellColour::Refused) continue;
        return Remember(Status(ErrorCode::ValorDePropiedadNoValido, "«" + name + "»: «" + given[i]->toString().toStdString() +
                                                                        "» no es un color que el gráfico pueda dibujar (color" +
                                                                        std::to_string(i + 1) + ")"));
    }
    const Before before = Mark();
    // The result is kept before AfterChange, whose signals may run handlers that call other
    // methods and replace the last error. The return value still speaks of this call.
    const bool added = Remember(control_.Introducir(name, value, colours[0], colours[1]));
    AfterChange(before);
    return added;
}

bool XeltGrafItem::Limpiar() {
    // Marked before clearing, so that AfterChange sees the columns' version move.
    const Before before = Mark();
    const bool cleared = Remember(control_.Limpiar());
    AfterChange(before);
    return cleared;
}

// Drawn works on the status before Remember stores it, so the last error carries the overflow's
// description. The drawing happens inside call(), on a picture already fitted to the item.
bool XeltGrafItem::Dibujar() { return Remember(Drawn(call([](XeltGraf& c) { return c.Dibujar(); }))); }

bool XeltGrafItem::Dibujar_Columnas() { return Remember(Drawn(call([](XeltGraf& c) { return c.Dibujar_Columnas(); }))); }

}  // namespace xelt::quick
