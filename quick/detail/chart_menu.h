// The chart-type menu in Qt Quick: a QtQuick.Controls Menu that the item
// makes in its own QML engine, filled from the control's menu data (the
// entries' captions and check marks) each time it opens, and reporting the
// chosen entry's index. A Controls menu rather than a popup of our own: it
// has the application's style, keyboard navigation and accessibility, and
// closes as the platform's menus do; it lives in the scene's overlay, so it
// needs no QApplication and no window of its own.
#pragma once

#include <functional>

#include <QObject>
#include <QPointF>
#include <QPointer>

#include "host/menu.h"
#include "host/status.h"
#include "quick/export.h"

class QQuickItem;

namespace xelt::quick::detail {

class XELT_QUICK_INTERNAL ChartMenu final : public QObject {
    Q_OBJECT

public:
    // `chosen` gets the index of the entry chosen; a menu closed without a
    // choice gives nothing.
    ChartMenu(QQuickItem& item, std::function<void(int)> chosen);
    ~ChartMenu() override;

    // Makes the menu in the item's engine the first time; the host error
    // naming the cause where it cannot be made (an item with no engine, or
    // QtQuick.Controls not installed).
    Status Ready();
    // Opens the menu's entries at `at`, in the item's coordinates.
    void Open(const Menu& menu, QPointF at);
    // The Controls Menu, once made (tests find its entries through it).
    QObject* popup() const { return popup_.data(); }

private slots:
    void Chosen(int index);
    void Closed();

private:
    QQuickItem& item_;
    std::function<void(int)> chosen_;
    QPointer<QObject> popup_;
    bool refocus_ = false;  // the chart had the keyboard when the menu opened
};

}  // namespace xelt::quick::detail
