// A chart on a form in Designer: samples, redrawing, the inert pointer and
// the property groups.
#include "designer/design_mode.h"

#include <QByteArray>
#include <QEvent>
#include <QExtensionManager>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>

#include "qt/detail/look_table.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::designer {
namespace {

// Eats the pointer while the chart sits on a form being edited: Designer
// selects and moves widgets with it, and a tooltip or the chart-type menu
// would get in the way. A preview has no form window, so it keeps them.
class InertPointer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        return w != nullptr && QDesignerFormWindowInterface::findFormWindow(w) != nullptr;
    }
};

// Designer sets a property through its editor one at a time: draw once
// after the last of a burst.
void RedrawSoon(xelt::qt::XeltGrafWidget& chart) {
    QMetaObject::invokeMethod(
        &chart, [c = QPointer(&chart)] { if (c) c->Dibujar(); }, Qt::QueuedConnection);
}

void SetGroups(QDesignerFormEditorInterface& core, QWidget* widget) {
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(core.extensionManager(), widget);
    if (sheet == nullptr) return;
    // The look's properties and their system-colour twins, as the tool's
    // options name them (qt/detail/look_table.h).
    const auto group = [&](const char* name) {
        const int i = sheet->indexOf(QString::fromUtf8(name));
        if (i >= 0) sheet->setPropertyGroup(i, QStringLiteral("Apariencia"));
    };
    for (const xelt::qt::detail::LookRow& row : xelt::qt::detail::LookRows()) {
        if (!xelt::qt::detail::InAppearanceGroup(row)) continue;
        group(row.property);
        if (row.systemTwin) group(row.systemTwin);
    }
    // QWidget's font is the chart's Font: one row for both, Qt's own (which
    // Designer always shows, and edits with its inheritance from the form;
    // Font is not designable). A form that stored Font keeps it as font.
    const int font = sheet->indexOf(QStringLiteral("font"));
    if (font < 0) return;
    sheet->setPropertyGroup(font, QStringLiteral("Fuente"));
    const int chartFont = sheet->indexOf(QStringLiteral("Font"));
    if (chartFont >= 0 && sheet->isChanged(chartFont)) {
        sheet->setProperty(font, sheet->property(chartFont));
        sheet->setChanged(font, true);
        sheet->setChanged(chartFont, false);
    }
}

}  // namespace

void AddSampleColumns(xelt::qt::XeltGrafWidget& chart) {
    const struct {
        const char* nombre;
        double valor;
    } muestras[] = {{"Enero", 120}, {"Febrero", 340.5}, {"Marzo", 210}, {"Abril", 275}, {"Mayo", 160}};
    for (const auto& m : muestras) chart.Introducir(QString::fromUtf8(m.nombre), m.valor);
}

void KeepDynamicPropertiesForDesigner(xelt::qt::XeltGrafWidget& chart) {
    static const QByteArray title = QString::fromUtf8("Título").toLatin1();
    static const QByteArray bars = QString::fromUtf8("Gráfico_Barras").toLatin1();
    chart.setProperty("Título", QVariant());
    chart.setProperty("Gráfico_Barras", QVariant());
    const auto mirror = [c = &chart] {
        c->setProperty(title.constData(), c->Titulo());
        c->setProperty(bars.constData(), c->Grafico_Barras());
    };
    mirror();
    QObject::connect(&chart, &xelt::qt::XeltGrafWidget::TituloChanged, &chart, mirror);
    QObject::connect(&chart, &xelt::qt::XeltGrafWidget::Grafico_BarrasChanged, &chart, mirror);
}

void PrepareForDesigner(xelt::qt::XeltGrafWidget& chart) {
    AddSampleColumns(chart);
    chart.installEventFilter(new InertPointer(&chart));
    QObject::connect(&chart, &xelt::qt::XeltGrafWidget::propertyChanged, &chart,
                     [&chart](const QString&) { RedrawSoon(chart); });
    RedrawSoon(chart);
}

void GroupPropertiesOnForms(QDesignerFormEditorInterface& core) {
    QDesignerFormWindowManagerInterface* manager = core.formWindowManager();
    if (manager == nullptr) return;
    QObject::connect(manager, &QDesignerFormWindowManagerInterface::formWindowAdded, manager,
                     [&core](QDesignerFormWindowInterface* form) {
                         QObject::connect(form, &QDesignerFormWindowInterface::widgetManaged, form,
                                          [&core, form](QWidget* w) {
                                              if (qobject_cast<xelt::qt::XeltGrafWidget*>(w) == nullptr) return;
                                              SetGroups(core, w);
                                              // The properties of the form's file come after the
                                              // widget is managed.
                                              QTimer::singleShot(0, form, [&core, p = QPointer(w)] {
                                                  if (p) SetGroups(core, p);
                                              });
                                          });
                     });
}

}  // namespace xelt::designer
