// XeltGrafWidget's Qt face: the meta-object properties, their change
// signals, the dynamic properties under the interface's non-ASCII names and
// the invokable methods.
#include <cmath>
#include <limits>
#include <string>

#include <QByteArray>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QVariant>

#include "qt/conversions.h"
#include "qt/property_file.h"
#include "qt/property_values.h"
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

struct PropertyValues {
    FontObject Font;
    std::string Título;
    Boolean Mostrar_Leyenda, Gráfico_Barras, Mostrar_Media;
    Colour Color_Fondo = 0, Color_Barra1 = 0, Color_Barra2 = 0, Color_Texto = 0, Color_Media = 0;
};

PropertyValues ReadValues(const XeltGraf& c) {
    PropertyValues v;
    if (c.Font()) v.Font = *c.Font();
    v.Título = c.Título();
    v.Mostrar_Leyenda = c.Mostrar_Leyenda();
    v.Gráfico_Barras = c.Gráfico_Barras();
    v.Mostrar_Media = c.Mostrar_Media();
    v.Color_Fondo = c.Color_Fondo();
    v.Color_Barra1 = c.Color_Barra1();
    v.Color_Barra2 = c.Color_Barra2();
    v.Color_Texto = c.Color_Texto();
    v.Color_Media = c.Color_Media();
    return v;
}

}  // namespace

// Keeps the last values seen and the two dynamic properties; watches the
// widget for changes of those made with setProperty().
class XeltGrafWidget::PropertyBridge final : public QObject {
public:
    explicit PropertyBridge(XeltGrafWidget& w) : QObject(&w), w_(w), last_(ReadValues(w.control_)) {
        Mirror(kTitleName, QString::fromStdString(last_.Título));
        Mirror(kBarChartName, ToBool(last_.Gráfico_Barras));
        w.installEventFilter(this);
    }

    void Sync() {
        const PropertyValues now = ReadValues(w_.control_);
        const PropertyValues was = std::exchange(last_, now);
        if (now.Font != was.Font) emit w_.FontChanged();
        if (now.Título != was.Título) {
            Mirror(kTitleName, QString::fromStdString(now.Título));
            emit w_.TituloChanged();
        }
        if (now.Mostrar_Leyenda != was.Mostrar_Leyenda) emit w_.Mostrar_LeyendaChanged();
        if (now.Color_Fondo != was.Color_Fondo) emit w_.Color_FondoChanged();
        if (now.Color_Barra1 != was.Color_Barra1) emit w_.Color_Barra1Changed();
        if (now.Color_Barra2 != was.Color_Barra2) emit w_.Color_Barra2Changed();
        if (now.Gráfico_Barras != was.Gráfico_Barras) {
            Mirror(kBarChartName, ToBool(now.Gráfico_Barras));
            emit w_.Grafico_BarrasChanged();
        }
        if (now.Color_Texto != was.Color_Texto) emit w_.Color_TextoChanged();
        if (now.Mostrar_Media != was.Mostrar_Media) emit w_.Mostrar_MediaChanged();
        if (now.Color_Media != was.Color_Media) emit w_.Color_MediaChanged();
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
        if (name == kTitleName) {
            Mirror(kTitleName, QString::fromStdString(w_.control_.Título()));
        } else {
            Mirror(kBarChartName, ToBool(w_.control_.Gráfico_Barras()));
        }
        return false;
    }

private:
    void Mirror(const QByteArray& name, const QVariant& value) {
        mirroring_ = true;
        w_.setProperty(name.constData(), value);
        mirroring_ = false;
    }

    XeltGrafWidget& w_;
    PropertyValues last_;
    bool mirroring_ = false;
};

void XeltGrafWidget::ExposeProperties() {
    if (bridge_ == nullptr) bridge_ = new PropertyBridge(*this);
}

void XeltGrafWidget::SyncProperties() {
    if (bridge_ != nullptr) bridge_->Sync();
}

bool XeltGrafWidget::Remember(const Status& status) {
    lastStatus_ = status;
    return status.ok();
}

int XeltGrafWidget::lastErrorNumber() const { return lastStatus_.number(); }

QString XeltGrafWidget::lastErrorDescription() const { return DescriptionOf(lastStatus_); }

// ---- Properties ----

QFont XeltGrafWidget::Font() const {
    return control_.Font() ? ToQFont(*control_.Font()) : QFont();
}

void XeltGrafWidget::setFont(const QFont& font) {
    WaitIdle();
    if (!Remember(control_.Font(std::make_shared<FontObject>(FromQFont(font))))) return;
    // Saving and reading back is how the control puts a font on its surface.
    PropertyFile store;
    Remember(call([&](XeltGraf& c) -> Status {
        XG_TRY(c.WriteProperties(store));
        return c.ReadProperties(store);
    }));
    SyncProperties();
}

QString XeltGrafWidget::Titulo() const { return QString::fromStdString(control_.Título()); }
void XeltGrafWidget::setTitulo(const QString& value) { WaitIdle(); Remember(control_.Título(value.toStdString())); }

bool XeltGrafWidget::Mostrar_Leyenda() const { return ToBool(control_.Mostrar_Leyenda()); }
void XeltGrafWidget::setMostrar_Leyenda(bool value) { WaitIdle(); Remember(control_.Mostrar_Leyenda(ToBoolean(value))); }

QColor XeltGrafWidget::Color_Fondo() const { return ToQColor(control_.Color_Fondo()); }
void XeltGrafWidget::setColor_Fondo(const QColor& value) { WaitIdle(); Remember(control_.Color_Fondo(FromQColor(value, kSysVentana))); }
void XeltGrafWidget::resetColor_Fondo() { WaitIdle(); Remember(control_.Color_Fondo(kSysVentana)); }

QColor XeltGrafWidget::Color_Barra1() const { return ToQColor(control_.Color_Barra1()); }
void XeltGrafWidget::setColor_Barra1(const QColor& value) { WaitIdle(); Remember(control_.Color_Barra1(FromQColor(value, kInitialBar1))); }
void XeltGrafWidget::resetColor_Barra1() { WaitIdle(); Remember(control_.Color_Barra1(kInitialBar1)); }

QColor XeltGrafWidget::Color_Barra2() const { return ToQColor(control_.Color_Barra2()); }
void XeltGrafWidget::setColor_Barra2(const QColor& value) { WaitIdle(); Remember(control_.Color_Barra2(FromQColor(value, kInitialBar2))); }
void XeltGrafWidget::resetColor_Barra2() { WaitIdle(); Remember(control_.Color_Barra2(kInitialBar2)); }

bool XeltGrafWidget::Grafico_Barras() const { return ToBool(control_.Gráfico_Barras()); }
void XeltGrafWidget::setGrafico_Barras(bool value) { WaitIdle(); Remember(control_.Gráfico_Barras(ToBoolean(value))); }

QColor XeltGrafWidget::Color_Texto() const { return ToQColor(control_.Color_Texto()); }
void XeltGrafWidget::setColor_Texto(const QColor& value) {
    WaitIdle();
    Remember(control_.Color_Texto(FromQColor(value, kSysTextoVentana)));
}
void XeltGrafWidget::resetColor_Texto() { WaitIdle(); Remember(control_.Color_Texto(kSysTextoVentana)); }

bool XeltGrafWidget::Mostrar_Media() const { return ToBool(control_.Mostrar_Media()); }
void XeltGrafWidget::setMostrar_Media(bool value) { WaitIdle(); Remember(control_.Mostrar_Media(ToBoolean(value))); }

QColor XeltGrafWidget::Color_Media() const { return ToQColor(control_.Color_Media()); }
void XeltGrafWidget::setColor_Media(const QColor& value) { WaitIdle(); Remember(control_.Color_Media(FromQColor(value, kInitialAverage))); }
void XeltGrafWidget::resetColor_Media() { WaitIdle(); Remember(control_.Color_Media(kInitialAverage)); }

// ---- Methods ----

bool XeltGrafWidget::Introducir(const QString& Nombre, double Valor, const QColor& Color_Fondo1,
                                const QColor& Color_Fondo2) {
    // A double beyond a single's range has no single to become.
    if (std::isfinite(Valor) && std::fabs(Valor) > std::numeric_limits<Single>::max()) {
        return Remember(Status(ErrorCode::Desbordamiento));
    }
    WaitIdle();
    return Remember(control_.Introducir(Nombre.toStdString(), static_cast<Single>(Valor), FromQColor(Color_Fondo1, -1),
                                        FromQColor(Color_Fondo2, -1)));
}

bool XeltGrafWidget::Limpiar() {
    WaitIdle();
    return Remember(control_.Limpiar());
}

bool XeltGrafWidget::Dibujar() {
    return Remember(call([](XeltGraf& c) { return c.Dibujar(); }));
}

bool XeltGrafWidget::Dibujar_Columnas() {
    return Remember(call([](XeltGraf& c) { return c.Dibujar_Columnas(); }));
}

}  // namespace xelt::qt
