// XeltGrafWidget's Qt face: the meta-object properties, their change
// signals, the dynamic properties under the interface's non-ASCII names,
// QWidget's font as the chart's, and the invokable methods.
#include <cmath>
#include <limits>
#include <string>

#include <QByteArray>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QMetaObject>
#include <QVariant>

#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/property_file.h"
#include "qt/conversions.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

// The interface's names in UTF-8, as .ui files and uic's code pass them.
const QByteArray kTitleName = QByteArrayLiteral("Título");
const QByteArray kBarChartName = QByteArrayLiteral("Gráfico_Barras");

// Values of initialisation, which the colour resets give back.
constexpr Colour kInitialBar1 = 0x800000;
constexpr Colour kInitialBar2 = 0;
constexpr Colour kInitialAverage = 0;

}  // namespace

// Keeps the look last signalled and the two dynamic properties; watches
// the widget for changes of those made with setProperty().
class XeltGrafWidget::PropertyBridge final : public QObject {
public:
    explicit PropertyBridge(XeltGrafWidget& w) : QObject(&w), w_(w), last_(LookOf(w.control_)) {
        Mirror(kTitleName, QString::fromStdString(last_.Título));
        Mirror(kBarChartName, BoolFrom(last_.Gráfico_Barras));
        w.installEventFilter(this);
    }

    const ChartLook& last() const { return last_; }
    void SetLast(const ChartLook& look) { last_ = look; }

    bool Sync() {
        if (w_.busy_) return false;  // the control is the worker's: EndJob signals
        ChartLook now = LookOf(w_.control_);
        const LookChanges changes = Differences(last_, now);
        if (changes == 0) return false;
        last_ = std::move(now);
        Emit(changes, last_);
        return true;
    }

    void Emit(LookChanges changes, const ChartLook& look) {
        // What the dynamic properties and QWidget's font become: the
        // control's values, unless a job owns it again.
        const ChartLook& to = w_.busy_ ? look : last_;
        if (changes & kLookFont) {
            PushFont(to.Font);
            emit w_.FontChanged();
        }
        if (changes & kLookTitulo) {
            Mirror(kTitleName, QString::fromStdString(to.Título));
            emit w_.TituloChanged();
        }
        if (changes & kLookMostrar_Leyenda) emit w_.Mostrar_LeyendaChanged();
        if (changes & kLookColor_Fondo) emit w_.Color_FondoChanged();
        if (changes & kLookColor_Barra1) emit w_.Color_Barra1Changed();
        if (changes & kLookColor_Barra2) emit w_.Color_Barra2Changed();
        if (changes & kLookGrafico_Barras) {
            Mirror(kBarChartName, BoolFrom(to.Gráfico_Barras));
            emit w_.Grafico_BarrasChanged();
        }
        if (changes & kLookColor_Texto) emit w_.Color_TextoChanged();
        if (changes & kLookMostrar_Media) emit w_.Mostrar_MediaChanged();
        if (changes & kLookColor_Media) emit w_.Color_MediaChanged();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &w_ || event->type() != QEvent::DynamicPropertyChange || mirroring_) return false;
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name != kTitleName && name != kBarChartName) return false;
        const QVariant value = w_.property(name.constData());
        // Removing the property changes nothing in the control; it comes
        // back when the value next changes.
        if (!value.isValid()) return false;
        if (name == kTitleName) {
            w_.setTitulo(value.toString());
        } else {
            w_.setGrafico_Barras(value.toBool());
        }
        // Back to the property's own type and the control's value, also
        // when the setter found nothing to change.
        if (!w_.OnGuiThread() || w_.busy_) return false;
        if (name == kTitleName) {
            Mirror(kTitleName, QString::fromStdString(w_.control_.Título()));
        } else {
            Mirror(kBarChartName, BoolFrom(w_.control_.Gráfico_Barras()));
        }
        return false;
    }

private:
    void Mirror(const QByteArray& name, const QVariant& value) {
        mirroring_ = true;
        w_.setProperty(name.constData(), value);
        mirroring_ = false;
    }

    // A font the control got otherwise than from QWidget's (a property
    // file, the control's own setter) becomes QWidget's. One that is
    // QWidget's already is left alone, so that a font inherited from the
    // parent stays inherited.
    void PushFont(const FontObject& font) {
        if (FontObjectFrom(w_.QWidget::font()) == font) return;
        w_.pushingFont_ = true;
        w_.QWidget::setFont(PropertyQFontFrom(font));
        w_.pushingFont_ = false;
    }

    XeltGrafWidget& w_;
    ChartLook last_;
    bool mirroring_ = false;
};

void XeltGrafWidget::ExposeProperties() {
    if (bridge_ == nullptr) bridge_ = new PropertyBridge(*this);
}

bool XeltGrafWidget::SyncProperties() { return bridge_ != nullptr && bridge_->Sync(); }

ChartLook XeltGrafWidget::bridgeLook() const { return bridge_ != nullptr ? bridge_->last() : LookOf(control_); }

void XeltGrafWidget::SetBridgeLook(const ChartLook& look) {
    if (bridge_ != nullptr) bridge_->SetLast(look);
}

void XeltGrafWidget::EmitLookChanges(LookChanges changes, const ChartLook& look) {
    if (bridge_ != nullptr && changes != 0) bridge_->Emit(changes, look);
}

void XeltGrafWidget::SystemColoursShowAnew() {
    if (bridge_ != nullptr) bridge_->Emit(SystemColourFields(bridge_->last()), bridge_->last());
}

ChartLook XeltGrafWidget::ShownLook() const {
    if (busy_ && bridge_ != nullptr && !InJob()) return bridge_->last();
    return LookOf(control_);
}

bool XeltGrafWidget::RefuseOffThread(const char* what) {
    // lastStatus_ is the GUI thread's: it and the warning follow there.
    RunOnGuiThread([this, refused = OffThreadCall(what)] {
        Remember(refused);
        emit warning(DescriptionOf(refused));
    });
    return false;
}

bool XeltGrafWidget::Remember(const Status& status) {
    lastStatus_ = status;
    return status.ok();
}

int XeltGrafWidget::lastErrorNumber() const { return lastStatus_.number(); }

QString XeltGrafWidget::lastErrorDescription() const { return DescriptionOf(lastStatus_); }

void XeltGrafWidget::Set(std::function<Status(XeltGraf&)> change) {
    if (!OnGuiThread()) {
        // From a job (or another thread): once the job has ended, on the
        // GUI thread, in the order the calls came.
        RunOnGuiThread([this, change = std::move(change)] { Set(change); });
        return;
    }
    WaitIdle();
    const Before before = Mark();
    Remember(change(control_));
    AfterChange(before);
}

void XeltGrafWidget::SetColour(const char* name, const QColor& value, Colour initial, ColourSetter set) {
    if (!value.isValid()) return Set([set, initial](XeltGraf& c) { return set(c, initial); });
    const std::optional<Colour> plain = PlainColourFrom(value);
    if (!plain) {
        const Status refused(ErrorCode::ValorDePropiedadNoValido,
                             std::string(name) + ": el gráfico no dibuja colores transparentes; el color no cambia");
        return Set([this, refused](XeltGraf&) {
            emit warning(DescriptionOf(refused));
            return refused;
        });
    }
    Set([set, c = *plain](XeltGraf& x) { return set(x, c); });
}

void XeltGrafWidget::SetSystemColour(const char* name, SystemColour::Index index, ColourSetter set) {
    if (index == SystemColour::Ninguno) return;  // a plain colour is the colour property's to set
    if (index < 0 || index > kLastSystemColour) {
        const Status refused(ErrorCode::ValorDePropiedadNoValido, std::string(name) + "_Sistema: no hay color del "
                                                                                      "sistema " +
                                                                      std::to_string(static_cast<int>(index)));
        return Set([this, refused](XeltGraf&) {
            emit warning(DescriptionOf(refused));
            return refused;
        });
    }
    Set([set, c = SystemColourValue(index)](XeltGraf& x) { return set(x, c); });
}

// ---- Properties ----

QFont XeltGrafWidget::Font() const { return PropertyQFontFrom(ShownLook().Font); }

void XeltGrafWidget::setFont(const QFont& font) {
    if (!OnGuiThread()) {
        RunOnGuiThread([this, font] { setFont(font); });
        return;
    }
    QWidget::setFont(font);  // FontChange applies it
    ApplyWidgetFont();       // and this when Qt saw no change of its own
}

QString XeltGrafWidget::Titulo() const { return QString::fromStdString(ShownLook().Título); }
void XeltGrafWidget::setTitulo(const QString& value) {
    Set([v = value.toStdString()](XeltGraf& c) { return c.Título(v); });
}

bool XeltGrafWidget::Mostrar_Leyenda() const { return BoolFrom(ShownLook().Mostrar_Leyenda); }
void XeltGrafWidget::setMostrar_Leyenda(bool value) {
    Set([value](XeltGraf& c) { return c.Mostrar_Leyenda(ToBoolean(value)); });
}

bool XeltGrafWidget::Grafico_Barras() const { return BoolFrom(ShownLook().Gráfico_Barras); }
void XeltGrafWidget::setGrafico_Barras(bool value) {
    Set([value](XeltGraf& c) { return c.Gráfico_Barras(ToBoolean(value)); });
}

bool XeltGrafWidget::Mostrar_Media() const { return BoolFrom(ShownLook().Mostrar_Media); }
void XeltGrafWidget::setMostrar_Media(bool value) {
    Set([value](XeltGraf& c) { return c.Mostrar_Media(ToBoolean(value)); });
}

// The five colours alike: the shown colour, the system colour's index, the
// setters of both and the reset.
#define XELT_COLOUR_PROPERTY(Name, Initial)                                                                  \
    QColor XeltGrafWidget::Name() const { return ShownQColorFrom(ShownLook().Name, palette()); }                 \
    void XeltGrafWidget::set##Name(const QColor& value) {                                                    \
        SetColour(#Name, value, Initial, [](XeltGraf& c, Colour v) { return c.Name(v); });                   \
    }                                                                                                        \
    void XeltGrafWidget::reset##Name() {                                                                     \
        Set([](XeltGraf& c) { return c.Name(Initial); });                                                    \
    }                                                                                                        \
    SystemColour::Index XeltGrafWidget::Name##_Sistema() const { return SystemIndexOf(ShownLook().Name); }   \
    void XeltGrafWidget::set##Name##_Sistema(SystemColour::Index value) {                                    \
        SetSystemColour(#Name, value, [](XeltGraf& c, Colour v) { return c.Name(v); });                      \
    }

XELT_COLOUR_PROPERTY(Color_Fondo, kSysVentana)
XELT_COLOUR_PROPERTY(Color_Barra1, kInitialBar1)
XELT_COLOUR_PROPERTY(Color_Barra2, kInitialBar2)
XELT_COLOUR_PROPERTY(Color_Texto, kSysTextoVentana)
XELT_COLOUR_PROPERTY(Color_Media, kInitialAverage)

#undef XELT_COLOUR_PROPERTY

// ---- Methods ----

bool XeltGrafWidget::Introducir(const QString& Nombre, double Valor, const QColor& Color_Fondo1,
                                const QColor& Color_Fondo2) {
    if (!OnGuiThread()) return RefuseOffThread("Introducir");
    const std::string name = Nombre.toStdString();
    Single value = 0;
    if (!Remember(CheckedValue(name, Valor, value))) return false;
    Colour colours[2] = {-1, -1};
    const QColor* given[2] = {&Color_Fondo1, &Color_Fondo2};
    for (int i = 0; i < 2; ++i) {
        if (!given[i]->isValid()) continue;  // omitted
        const std::optional<Colour> plain = PlainColourFrom(*given[i]);
        if (!plain) {
            return Remember(Status(ErrorCode::ValorDePropiedadNoValido,
                                   "«" + name + "»: el gráfico no dibuja colores transparentes (Color_Fondo" +
                                       std::to_string(i + 1) + ")"));
        }
        colours[i] = *plain;
    }
    WaitIdle();
    const Before before = Mark();
    const bool added = Remember(control_.Introducir(name, value, colours[0], colours[1]));
    AfterChange(before);
    return added;
}

bool XeltGrafWidget::Limpiar() {
    if (!OnGuiThread()) return RefuseOffThread("Limpiar");
    WaitIdle();
    const Before before = Mark();
    const bool cleared = Remember(control_.Limpiar());
    AfterChange(before);
    return cleared;
}

bool XeltGrafWidget::Dibujar() {
    if (!OnGuiThread()) return RefuseOffThread("Dibujar");
    return Remember(Drawn(call([](XeltGraf& c) { return c.Dibujar(); })));
}

bool XeltGrafWidget::Dibujar_Columnas() {
    if (!OnGuiThread()) return RefuseOffThread("Dibujar_Columnas");
    return Remember(Drawn(call([](XeltGraf& c) { return c.Dibujar_Columnas(); })));
}

}  // namespace xelt::qt
