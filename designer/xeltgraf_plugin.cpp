// The widget box entry of XeltGrafWidget and the chart Designer places.
#include "designer/xeltgraf_plugin.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include "designer/design_mode.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::designer {
namespace {

// Three blended bars over a frame: the chart as the widget box shows it.
QIcon DrawIcon() {
    QIcon icon;
    // Each size is drawn afresh, so the icon has an exact pixmap at 16, 32 and 64 pixels and none
    // of these is a scaled copy.
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // The drawing is laid out on a grid of 16 units a side; u is one unit in pixels, 2 for the
        // 32-pixel pixmap.
        const qreal u = side / 16.0;
        const qreal heights[] = {6, 11, 8};
        for (int i = 0; i < 3; ++i) {
            // Bars start at 2, 6.5 and 11 units and are 3.5 wide, which leaves one unit between
            // them. All end at 14, where the upper edge of the base line begins; the middle one
            // spans 3 to 14.
            const QRectF bar(u * (2 + 4.5 * i), u * (14 - heights[i]), u * 3.5, u * heights[i]);
            QLinearGradient blend(bar.topLeft(), bar.topRight());
            blend.setColorAt(0, QColor(0x00, 0xC0, 0xFF));
            blend.setColorAt(1, QColor(0x00, 0x00, 0x80));
            p.fillRect(bar, blend);
        }
        p.setPen(QPen(Qt::black, u));
        p.drawLine(QPointF(u, u), QPointF(u, u * 14.5));
        p.drawLine(QPointF(u, u * 14.5), QPointF(u * 15.5, u * 14.5));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

XeltGrafPlugin::XeltGrafPlugin(QObject* parent) : QObject(parent) {}

// Must equal the class attribute in domXml() and the name the widget's meta-object reports.
QString XeltGrafPlugin::name() const { return QStringLiteral("xelt::qt::XeltGrafWidget"); }
QString XeltGrafPlugin::group() const { return QStringLiteral("XeltGráficos"); }

QString XeltGrafPlugin::toolTip() const {
    return QStringLiteral("XeltGraf: gráfico de barras o de líneas de valores con nombre");
}

QString XeltGrafPlugin::whatsThis() const {
    return QStringLiteral(
        "XeltGraf dibuja un gráfico de valores con nombre: título, eje de valores, barras con degradado o "
        "líneas y la línea de la media. Las columnas se introducen al ejecutar (Introducir, Dibujar).");
}

QString XeltGrafPlugin::includeFile() const { return QStringLiteral("xeltgraficos/qt/xeltgraf_widget.h"); }

QIcon XeltGrafPlugin::icon() const {
    // Drawn at the first call and not at load time, because a QPixmap needs the application object
    // to exist.
    static const QIcon icon = DrawIcon();
    return icon;
}

QWidget* XeltGrafPlugin::createWidget(QWidget* parent) {
    auto* chart = new xelt::qt::XeltGrafWidget(parent);
    // Without an editor the caller gets a plain, empty chart. With one, the dynamic properties
    // must be in place before the widget is returned, as Designer takes those it finds then for
    // the widget's own.
    if (core_ != nullptr) {
        KeepDynamicPropertiesForDesigner(*chart);
        PrepareForDesigner(*chart);
    }
    return chart;
}

void XeltGrafPlugin::initialize(QDesignerFormEditorInterface* core) {
    // A second pass would connect to the form window manager again and group every chart twice.
    // The flag is set even for a null core, so a later call with an editor changes nothing.
    if (initialized_) return;
    initialized_ = true;
    core_ = core;
    if (core_ != nullptr) GroupPropertiesOnForms(*core_);
}

QString XeltGrafPlugin::domXml() const {
    return QStringLiteral(R"(<ui language="c++" displayname="XeltGraf">
 <widget class="xelt::qt::XeltGrafWidget" name="xeltGraf">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>579</width>
    <height>450</height>
   </rect>
  </property>
  <property name="Título" stdset="0">
   <string/>
  </property>
  <property name="Gráfico_Barras" stdset="0">
   <bool>true</bool>
  </property>
 </widget>
</ui>
)");
}

}  // namespace xelt::designer
