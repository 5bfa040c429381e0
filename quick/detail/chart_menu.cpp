// The chart-type menu as a QtQuick.Controls Menu (see the header).
#include "quick/detail/chart_menu.h"

#include <utility>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

namespace xelt::quick::detail {
namespace {

// The entries come as data, so that no caption is ever read as QML.
constexpr char kMenuSource[] = R"(import QtQuick
import QtQuick.Controls
import QtQml.Models
Menu {
    id: menu
    property var entradas: []
    signal elegida(int indice)
    Instantiator {
        model: menu.entradas
        delegate: MenuItem {
            required property var modelData
            required property int index
            text: modelData.caption
            checkable: true
            checked: modelData.checked
            onTriggered: menu.elegida(index)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
)";

}  // namespace

ChartMenu::ChartMenu(QQuickItem& item, std::function<void(int)> chosen)
    : QObject(&item), item_(item), chosen_(std::move(chosen)) {}

ChartMenu::~ChartMenu() { delete popup_.data(); }

Status ChartMenu::Ready() {
    if (popup_) return {};
    QQmlEngine* engine = qmlEngine(&item_);
    if (engine == nullptr)
        return Status(ErrorCode::ErrorDelHost, "el menú del gráfico necesita un motor QML: el elemento no se creó en uno");
    QQmlComponent component(engine);
    component.setData(QByteArray(kMenuSource), QUrl());
    // In the engine's root context: nothing of the application's document
    // is seen from the menu.
    QObject* made = component.create();
    if (made == nullptr) {
        return Status(ErrorCode::ErrorDelHost,
                      "no se puede crear el menú del gráfico (QtQuick.Controls): " + component.errorString().toStdString());
    }
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    made->setParent(this);
    made->setProperty("parent", QVariant::fromValue(&item_));
    connect(made, SIGNAL(elegida(int)), this, SLOT(Chosen(int)));
    connect(made, SIGNAL(closed()), this, SLOT(Closed()));
    popup_ = made;
    return {};
}

void ChartMenu::Open(const Menu& menu, QPointF at) {
    if (!popup_) return;
    QVariantList entries;
    for (const MenuEntry& e : menu.Entries)
        entries << QVariantMap{{QStringLiteral("caption"), QString::fromStdString(e.Caption)},
                               {QStringLiteral("checked"), e.Checked.IsTrue()}};
    popup_->setProperty("entradas", entries);
    refocus_ = item_.hasActiveFocus();
    popup_->setProperty("x", at.x());
    popup_->setProperty("y", at.y());
    QMetaObject::invokeMethod(popup_.data(), "open");
}

void ChartMenu::Closed() {
    // The keyboard goes back to the chart it left for the menu.
    if (std::exchange(refocus_, false)) item_.forceActiveFocus(Qt::PopupFocusReason);
}

void ChartMenu::Chosen(int index) {
    if (chosen_) chosen_(index);
}

}  // namespace xelt::quick::detail
