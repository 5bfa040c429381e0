// XeltGrafWidget: a QWidget that hosts one XeltGraf.
//
// The widget keeps the chart's picture in an image at the screen's pixel
// ratio and repaints only from it: covering and uncovering the window never
// runs the control. It delivers the control's events and no others:
// initialisation and termination with the widget, size changes (which
// redraw), presses of the left, right and middle buttons, pointer movement
// (mouse tracking is on) and the click of a chart-type menu entry.
//
// The keyboard drives the same handlers (see "Keyboard and accessibility"
// below), and qt/xeltgraf_accessible.h gives screen readers the chart.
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
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "../chart/xeltgraf.h"
#include "../host/menu.h"
#include "../host/numbers.h"
#include "../host/status.h"
#include "../tooltip/tooltip_platform.h"
#include "canvas.h"
#include "export.h"

class QMenu;
class QPainter;
class QThreadPool;

namespace xelt::qt {

class XELT_QT_API XeltGrafWidget : public QWidget {
    Q_OBJECT

public:
    // Shows a popup with the menu's entries at `at` (global coordinates)
    // and returns the chosen entry's index, or -1 when none was chosen.
    using MenuChooser = std::function<int(const Menu& menu, const QPoint& at)>;

    // Runs the control's initialisation; the widget is 579 x 450 until a
    // layout or the host sizes it.
    explicit XeltGrafWidget(QWidget* parent = nullptr);
    // The same with another tooltip platform than the shared tooltip
    // windows (a recording one in tests); it must outlive the widget.
    explicit XeltGrafWidget(TooltipPlatform& tooltips, QWidget* parent = nullptr);
    // A canvas of the caller's between the control and the widget's own:
    // `layer` is called once with canvas() and returns the canvas the
    // control draws through, which forwards to it (adding to the drawing,
    // say). It lives as long as the widget and runs where the drawing runs,
    // on the worker during a callAsync() drawing.
    using CanvasLayer = std::function<std::unique_ptr<Canvas>(PainterCanvas& canvas)>;
    explicit XeltGrafWidget(const CanvasLayer& layer, QWidget* parent = nullptr);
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
    // While a drawing of callAsync() runs, call() first waits for it (and
    // for a request queued behind it).
    template <class F>
    Status call(F&& f) {
        WaitIdle();
        FitPicture();
        Status status;
        {
            PainterCanvas::Session session(canvas_);
            status = std::forward<F>(f)(control_);
        }
        ColumnsMayHaveChanged();
        return status;
    }

    // Runs f(control()) on a worker thread, the canvas drawing into a back
    // picture, and emits drawnAsync() with its status once the picture is
    // swapped in; f should end with a drawing (Dibujar). Meanwhile the
    // widget shows the last finished picture and the GUI thread makes no
    // call into the control: pointer presses and moves, keys and menu
    // requests are dropped; size, pixel ratio, palette and locale changes
    // are applied (and redrawn, on the worker again) when it ends; call(),
    // the property setters and the methods wait for it. A request while one
    // runs replaces any request still waiting and starts when the running
    // one ends; a replaced request never runs nor emits.
    void callAsync(std::function<Status(XeltGraf&)> f);
    // Whether a drawing of callAsync() is running.
    bool busy() const { return busy_; }
    // Blocks until no drawing of callAsync() runs or waits.
    void waitForDrawing() { WaitIdle(); }

    // Loads the property file and lets the control read it. A file that
    // cannot be loaded leaves every property as it was. Reading does not
    // redraw: the loaded look shows at the next Dibujar or size change.
    Status readProperties(const QString& path);
    // Lets the control write its properties and saves them to the file.
    Status writeProperties(const QString& path);

    // Whether the chart is drawn antialiased (text in grey levels, slanted
    // lines and dots smoothed; axis-aligned lines and fills stay on their
    // pixels); on by default. A change redraws, as a size change does.
    void setAntialiasing(bool on);
    bool antialiasing() const { return canvas_.antialiasing(); }

    // Replaces the popup (a QMenu by default), e.g. for tests.
    void setMenuChooser(MenuChooser chooser) { chooser_ = std::move(chooser); }

    QSize sizeHint() const override { return {579, 450}; }

    // ---- Keyboard and accessibility ----
    //
    // The widget takes the focus by Tab and by click and draws a focus
    // frame over the picture (never into it): around the current column's
    // rectangle, around the plot when there is no current column.
    //   Left / Right         the previous / next column
    //   Home / End           the first / last column
    //   Page Up / Page Down  a tenth of the columns back / forward
    //   Shift+F10, Menu      the chart-type menu at the current column
    //   Escape               hides the balloon
    // A move drives the control's pointer-move handler at a point of the
    // column's stored rectangle (qt/keyboard_walk.h), so the balloon
    // follows as it does for the pointer; the menu comes from the control's
    // press handler with the right button. Pointer and keyboard share one
    // current column: whichever moved last wins.

    // The current column, 1-based; 0 for none.
    std::int32_t currentColumn() const { return currentColumn_; }
    // The number separators the control formats with.
    const Separadores& separators() const { return separators_; }

signals:
    // `event` is the handler's name: "Initialize", "Resize", "MouseDown",
    // "MouseMove" or "Click".
    void failed(const QString& event, int code, const QString& description);
    // The control reported a property change (the property's name).
    void propertyChanged(const QString& name);
    // A drawing of callAsync() is on screen, with f's status.
    void drawnAsync(const xelt::Status& status);

public:
    // ---- The control's properties, methods and signals for Qt ----
    // (xeltgraf_properties.cpp)
    //
    // Every property of _XeltGraf in the meta-object system, read and
    // written through the control's own getters and setters, so that each
    // change reaches the host as propertyChanged() with the interface's name
    // and none redraws: a change shows at the next Dibujar, size change or
    // menu choice, as with the control. Font is applied to the drawing
    // surface at once (the control applies a font only when its properties
    // are read back, and the widget does that for you), so the next drawing
    // uses it.
    //
    //   interface name   meta property    type     the .ui file / setProperty
    //   Font             Font             QFont    Font
    //   Título           Titulo           QString  "Título" (dynamic, stdset="0")
    //   Mostrar_Leyenda  Mostrar_Leyenda  bool     Mostrar_Leyenda
    //   Color_Fondo      Color_Fondo      QColor   Color_Fondo
    //   Color_Barra1     Color_Barra1     QColor   Color_Barra1
    //   Color_Barra2     Color_Barra2     QColor   Color_Barra2
    //   Gráfico_Barras   Grafico_Barras   bool     "Gráfico_Barras" (dynamic, stdset="0")
    //   Color_Texto      Color_Texto      QColor   Color_Texto
    //   Mostrar_Media    Mostrar_Media    bool     Mostrar_Media
    //   Color_Media      Color_Media      QColor   Color_Media
    //
    // moc takes only ASCII names, so Título and Gráfico_Barras are also
    // dynamic properties under their own names (UTF-8), kept equal to the
    // ASCII ones both ways: setProperty("Título", ...) sets the title. The
    // ASCII pair is hidden from Designer, which shows and stores the
    // interface's names. Style sheets reach the ASCII names
    // (qproperty-Color_Fondo). setProperty(name, QVariant()) takes a dynamic
    // one away (the control keeps its value) until the value next changes.
    //
    // Colours: a QColor with alpha 0 is a system colour, its RGB value the
    // index (see qt/property_values.h); the reset of each colour property
    // gives back its value of initialisation. An invalid QColor resets too.
    //
    // Each property has its change signal. It follows the control's change
    // notification, and also fires when the value changed without one: the
    // chart-type menu and readProperties() set fields directly.
    //
    // setFont() hides QWidget::setFont(), which the chart never draws with,
    // because the code uic writes for a Font property calls setFont().
    Q_PROPERTY(QFont Font READ Font WRITE setFont NOTIFY FontChanged)
    Q_PROPERTY(QString Titulo READ Titulo WRITE setTitulo NOTIFY TituloChanged DESIGNABLE false)
    Q_PROPERTY(bool Mostrar_Leyenda READ Mostrar_Leyenda WRITE setMostrar_Leyenda NOTIFY Mostrar_LeyendaChanged)
    Q_PROPERTY(QColor Color_Fondo READ Color_Fondo WRITE setColor_Fondo RESET resetColor_Fondo NOTIFY Color_FondoChanged)
    Q_PROPERTY(QColor Color_Barra1 READ Color_Barra1 WRITE setColor_Barra1 RESET resetColor_Barra1 NOTIFY Color_Barra1Changed)
    Q_PROPERTY(QColor Color_Barra2 READ Color_Barra2 WRITE setColor_Barra2 RESET resetColor_Barra2 NOTIFY Color_Barra2Changed)
    Q_PROPERTY(bool Grafico_Barras READ Grafico_Barras WRITE setGrafico_Barras NOTIFY Grafico_BarrasChanged DESIGNABLE false)
    Q_PROPERTY(QColor Color_Texto READ Color_Texto WRITE setColor_Texto RESET resetColor_Texto NOTIFY Color_TextoChanged)
    Q_PROPERTY(bool Mostrar_Media READ Mostrar_Media WRITE setMostrar_Media NOTIFY Mostrar_MediaChanged)
    Q_PROPERTY(QColor Color_Media READ Color_Media WRITE setColor_Media RESET resetColor_Media NOTIFY Color_MediaChanged)

    QFont Font() const;
    void setFont(const QFont& font);
    QString Titulo() const;
    void setTitulo(const QString& value);
    bool Mostrar_Leyenda() const;
    void setMostrar_Leyenda(bool value);
    QColor Color_Fondo() const;
    void setColor_Fondo(const QColor& value);
    void resetColor_Fondo();
    QColor Color_Barra1() const;
    void setColor_Barra1(const QColor& value);
    void resetColor_Barra1();
    QColor Color_Barra2() const;
    void setColor_Barra2(const QColor& value);
    void resetColor_Barra2();
    bool Grafico_Barras() const;
    void setGrafico_Barras(bool value);
    QColor Color_Texto() const;
    void setColor_Texto(const QColor& value);
    void resetColor_Texto();
    bool Mostrar_Media() const;
    void setMostrar_Media(bool value);
    QColor Color_Media() const;
    void setColor_Media(const QColor& value);
    void resetColor_Media();

    // The control's methods for callers without the lambda (forms loaded
    // through QUiLoader, scripts, invokeMethod). Each returns true on
    // success; on failure lastErrorNumber() and lastErrorDescription() tell
    // the control's error (0 and empty after a success). An invalid colour
    // stands for an omitted one (Color_Barra1 / Color_Barra2 is taken); a
    // value beyond a single's range is the overflow error and adds nothing.
    Q_INVOKABLE bool Introducir(const QString& Nombre, double Valor, const QColor& Color_Fondo1 = QColor(),
                                const QColor& Color_Fondo2 = QColor());
    Q_INVOKABLE bool Limpiar();
    Q_INVOKABLE bool Dibujar();
    Q_INVOKABLE bool Dibujar_Columnas();
    Q_INVOKABLE int lastErrorNumber() const;
    Q_INVOKABLE QString lastErrorDescription() const;

signals:
    void FontChanged();
    void TituloChanged();
    void Mostrar_LeyendaChanged();
    void Color_FondoChanged();
    void Color_Barra1Changed();
    void Color_Barra2Changed();
    void Grafico_BarrasChanged();
    void Color_TextoChanged();
    void Mostrar_MediaChanged();
    void Color_MediaChanged();

private:
    class PropertyBridge;
    friend class PropertyBridge;
    // Makes the dynamic properties and the bridge that keeps them.
    void ExposeProperties();
    // Emits the change signal of each property whose value differs from
    // the last one seen, and brings the dynamic properties up to date.
    void SyncProperties();
    bool Remember(const Status& status);
    PropertyBridge* bridge_ = nullptr;  // a child object
    Status lastStatus_;
    // ---- end of the Qt properties ----

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Host;

    XeltGrafWidget(TooltipPlatform& tooltips, const CanvasLayer& layer, QWidget* parent);
    void Report(const char* event, const Status& status);
    // Gives the picture the widget's size and pixel ratio; true when it
    // had to change.
    bool FitPicture();
    void ShowPendingMenu();
    void InstallOnDrawn();

    // The asynchronous drawing (xeltgraf_async.cpp).
    using Job = std::function<Status(XeltGraf&)>;
    void StartJob(Job job, bool report = true);
    // Takes the finished drawing in (waiting for the worker's last lines),
    // applies what waited and starts what is queued.
    void EndJob();
    void WaitIdle();

    // Keyboard and accessibility.
    void SetUpKeyboardAndAccessibility();
    // Drives the pointer-move handler at column `position` (0: nowhere).
    void MoveToColumn(std::int32_t position);
    void OpenMenuAtCurrentColumn();
    void PointerMoved(QPointF at);
    // The current column's rectangle, or the plot's, in widget units.
    QRectF FocusRect() const;
    void PaintFocus(QPainter& painter);
    // Tells the accessible tree when the columns or the picture changed.
    void ColumnsMayHaveChanged();

    QImage picture_;
    PainterCanvas canvas_;
    std::unique_ptr<Host> host_;
    MenuChooser chooser_;
    std::optional<std::pair<Menu, QPoint>> pendingMenu_;
    Separadores separators_;
    Status initStatus_;
    std::int32_t currentColumn_ = 0;
    std::optional<QPointF> lastPointer_;
    std::optional<QPoint> menuAt_;  // where a keyboard-opened menu goes
    std::uint64_t seenVersion_ = 0;
    bool drawnSinceSeen_ = false;
    // The asynchronous drawing: one worker, the picture it draws into, the
    // newest request waiting behind it and what waits for its end.
    std::unique_ptr<QThreadPool> pool_;
    QImage back_;
    std::optional<Job> queued_;
    Status asyncStatus_;
    std::uint64_t asyncRun_ = 0;
    bool busy_ = false;
    bool reportRun_ = true;  // a redraw for a size change emits nothing
    bool refitPending_ = false;
    bool paletteDirty_ = false;
    bool localeDirty_ = false;
    std::vector<std::function<void()>> deferred_;
    QRectF busyFocus_;  // FocusRect() and the back colour as the drawing began
    QColor busyBack_;
    std::unique_ptr<Canvas> layer_;  // the caller's, over canvas_; may be null
    XeltGraf control_;  // last, so that it goes first
};

// The QMenu for a menu's entries: one checkable action per entry, in
// order, with the entry's caption and check mark and its index as data.
XELT_QT_API std::unique_ptr<QMenu> BuildPopupMenu(const Menu& menu, QWidget* parent = nullptr);

}  // namespace xelt::qt
