// XeltGrafWidget: a QWidget that hosts one XeltGraf.
//
// The widget keeps the chart's picture in an image at the screen's pixel
// ratio and repaints only from it: covering and uncovering the window never
// runs the control. It delivers the control's events and no others:
// initialisation and termination with the widget, size changes (which
// redraw), presses of the left, right and middle buttons, pointer movement
// (mouse tracking is on) and the click of a chart-type menu entry.
//
// A failure that one of those event handlers returns is emitted as
// failed(); the library logs nothing. Calls the host makes itself (the
// control's members, readProperties, writeProperties) return their status.
//
//   auto* chart = new xelt::qt::XeltGrafWidget(parent);
//   chart->call([](xelt::XeltGraf& c) -> xelt::Status {
//       XG_TRY(c.Introducir("Enero", 120));
//       return c.Dibujar();
//   });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include "chart/xeltgraf.h"
#include "host/menu.h"
#include "host/numbers.h"
#include "host/status.h"
#include "qt/canvas.h"

class QMenu;

namespace xelt::qt {

class XeltGrafWidget : public QWidget {
    Q_OBJECT

public:
    // Shows a popup with the menu's entries at `at` (global coordinates)
    // and returns the chosen entry's index, or -1 when none was chosen.
    using MenuChooser = std::function<int(const Menu& menu, const QPoint& at)>;

    // Runs the control's initialisation; the widget is 579 x 450 until a
    // layout or the host sizes it.
    explicit XeltGrafWidget(QWidget* parent = nullptr);
    // Runs the control's termination (which closes its tooltip).
    ~XeltGrafWidget() override;

    XeltGraf& control() { return control_; }
    const XeltGraf& control() const { return control_; }
    PainterCanvas& canvas() { return canvas_; }
    // The picture as last drawn.
    const QImage& picture() const { return picture_; }
    // The status of the control's initialisation (also emitted through
    // failed() from the event loop when it is a failure).
    const Status& initializeStatus() const { return initStatus_; }

    // Runs f(control()) with the canvas's painter held open for the whole
    // call, and returns its status. The picture first takes the widget's
    // present size, also while the widget is hidden (when Qt reports size
    // changes only at the next show).
    template <class F>
    Status call(F&& f) {
        FitPicture();
        PainterCanvas::Session session(canvas_);
        return std::forward<F>(f)(control_);
    }

    // Loads the property file and lets the control read it. A file that
    // cannot be loaded leaves every property as it was. Reading does not
    // redraw: the loaded look shows at the next Dibujar or size change.
    Status readProperties(const QString& path);
    // Lets the control write its properties and saves them to the file.
    Status writeProperties(const QString& path);

    // Replaces the popup (a QMenu by default), e.g. for tests.
    void setMenuChooser(MenuChooser chooser) { chooser_ = std::move(chooser); }

    QSize sizeHint() const override { return {579, 450}; }

signals:
    // `event` is the handler's name: "Initialize", "Resize", "MouseDown",
    // "MouseMove" or "Click".
    void failed(const QString& event, int code, const QString& description);
    // The control reported a property change (the property's name).
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Host;

    void Report(const char* event, const Status& status);
    // Gives the picture the widget's size and pixel ratio; true when it
    // had to change.
    bool FitPicture();
    void ShowPendingMenu();

    QImage picture_;
    PainterCanvas canvas_;
    std::unique_ptr<Host> host_;
    MenuChooser chooser_;
    std::optional<std::pair<Menu, QPoint>> pendingMenu_;
    Separadores separadores_;
    Status initStatus_;
    XeltGraf control_;  // last, so that it goes first
};

// The QMenu for a menu's entries: one checkable action per entry, in
// order, with the entry's caption and check mark and its index as data.
std::unique_ptr<QMenu> BuildPopupMenu(const Menu& menu, QWidget* parent = nullptr);

}  // namespace xelt::qt
