// XeltGrafWidget: a QWidget that hosts one XeltGraf.
//
// The widget keeps the chart's picture in an image at the screen's pixel
// ratio and repaints only from it: covering and uncovering the window never
// runs the control. It delivers the control's events and no others:
// initialisation and termination with the widget, size changes (which
// redraw), presses of the left, right and middle buttons, pointer movement
// (mouse tracking is on) and the click of a chart-type menu entry. A
// palette, style or theme change redraws too, as a size change does, so
// that system colours are resolved anew.
//
// The keyboard drives the same handlers (see "Keyboard and accessibility"
// below), and qt/xeltgraf_accessible.h gives screen readers the chart.
//
// A failure that one of those event handlers returns is emitted as
// failed(); the library logs nothing. Calls the host makes itself (the
// control's members, readProperties, writeProperties) return their status.
//
// Threads: the widget is the GUI thread's, and every signal it emits and
// every Qt property update it makes happens there, also for changes a
// callAsync() job makes on the worker (they are delivered, in order, once
// the job has ended). See callAsync() for what a job may touch.
//
//   auto* chart = new xelt::qt::XeltGrafWidget(parent);
//   chart->call([](xelt::XeltGraf& c) -> xelt::Status {
//       XG_TRY(c.Introducir("Enero", 120));
//       return c.Dibujar();
//   });
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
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
#include "chart_look.h"
#include "chart_worker.h"
#include "export.h"
#include "job_tooltips.h"
#include "system_colours.h"

class QMenu;
class QPainter;
class QSocketNotifier;

namespace xelt::qt {

class ModelColumns;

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
    // Waits for a job in progress (its result is dropped), then runs the
    // control's termination (which closes its tooltip).
    ~XeltGrafWidget() override;

    // The control and the canvas. While a callAsync() job runs they are the
    // worker's: on the GUI thread these first wait for the job to end (as
    // call() does); a job gets both as its arguments instead.
    XeltGraf& control();
    const XeltGraf& control() const;
    PainterCanvas& canvas();
    // The picture as last drawn.
    const QImage& picture() const { return picture_; }
    // The status of the control's initialisation (also emitted through
    // failed() from the event loop when it is a failure).
    const Status& initializeStatus() const { return initStatus_; }

    // Runs f(control()) with the canvas's painter held open for the whole
    // call, and returns its status. The picture first takes the widget's
    // present size, also while the widget is hidden (when Qt reports size
    // changes only at the next show). Afterwards the Qt properties are
    // brought up to date and their change signals emitted.
    // While a drawing of callAsync() runs, call() first waits for it (and
    // for a request queued behind it). Called from inside a job (on the
    // worker) it runs nothing and returns the invalid-call error saying so.
    template <class F>
    Status call(F&& f) {
        if (!OnGuiThread()) return OffThreadCall("call");
        WaitIdle();
        FitPicture();
        const Before before = Mark();
        Status status;
        {
            PainterCanvas::Session session(canvas_);
            status = std::forward<F>(f)(control_);
        }
        AfterChange(before);
        return status;
    }

    // Runs job(control, canvas) on the widget's worker thread, the canvas
    // drawing into a back picture, and emits drawnAsync() with its status
    // once the picture is swapped in; the job should end with a drawing
    // (Dibujar). While it runs the worker owns the control and the canvas
    // (the job's arguments), and the GUI thread makes no call into them:
    //  - the widget shows the last finished picture; pointer presses and
    //    moves, keys and menu requests are dropped (not during the model's
    //    own drawings, see "Data from a model"); size, pixel ratio,
    //    palette, font and locale changes are applied (and redrawn, on the
    //    worker again) when it ends;
    //  - the Qt property getters answer from the look as the job began;
    //    call(), control(), canvas(), the methods and the property setters
    //    wait for the job to end;
    //  - what the control tells the host during the job (propertyChanged,
    //    the change signals, the dynamic properties, a menu) is delivered on
    //    the GUI thread once it ends, in order, before drawnAsync(). A slot
    //    may then call anything, callAsync() included.
    //  - the tooltip windows are the GUI thread's: a hover the job drives
    //    shows no tip.
    // From inside the job (on the worker), the widget's setters run once it
    // has ended, and call() and the methods fail at once with the
    // invalid-call error: nothing waits for itself. A request while a job
    // runs replaces any request still waiting and starts when the running
    // one ends; a replaced request never runs nor emits.
    void callAsync(ChartJob job);
    // The same for a job that needs only the control.
    void callAsync(std::function<Status(XeltGraf&)> job);
    // Whether a drawing of callAsync() is running.
    bool busy() const { return busy_; }
    // Blocks until no drawing of callAsync() runs or waits; from inside a
    // job it returns at once.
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
    // Room for the value axis, its labels and a few columns.
    QSize minimumSizeHint() const override { return {120, 90}; }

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

    // The current column's 1-based position (the control's numbering, as
    // Columna_Actual); 0 for none. The Qt property currentColumn is the
    // same column 0-based.
    std::int32_t currentPosition() const { return currentColumn_; }
    // The number separators the control formats with.
    const Separadores& separators() const { return separators_; }

    // ---- Interaction (0-based column indices, -1 for none) ----
    //
    // columnHovered(i) when the column under the pointer changes (-1 when it
    // leaves the columns or the widget); columnClicked(i) on a left click
    // (press and release on the same column, or both off the columns: -1);
    // currentColumnChanged(i) when the keyboard, the pointer or
    // setCurrentColumn() moves the current column.
    Q_PROPERTY(int currentColumn READ currentColumn WRITE setCurrentColumn NOTIFY currentColumnChanged DESIGNABLE false)
    int currentColumn() const { return currentColumn_ - 1; }
    // Makes column i current as the keyboard would (the focus frame and the
    // screen reader follow; the balloon does not); -1, or an index that is
    // not a column, leaves no column current.
    void setCurrentColumn(int index);
    // The column whose rectangle of the last drawing holds `at` (widget
    // coordinates), by the control's own hit test; -1 for none, and while a
    // drawing of callAsync() runs.
    Q_INVOKABLE int columnAt(const QPoint& at) const;

    // ---- Data from a model ----
    //
    // With a model, the chart shows its rows: row r is column r, named by
    // the text of column nameColumn and valued by column valueColumn; the
    // optional colour1Column / colour2Column (-1: none, the default) give
    // each bar its two colours (a QColor, a colour name such as "#FF8000",
    // or the control's colour number). The chart follows dataChanged,
    // rowsInserted, rowsRemoved, rowsMoved, modelReset and layoutChanged
    // with one drawing at the next turn of the event loop, however many
    // signals came. A value that is not a number (text that does not read
    // as one in the widget's locale or in C, NaN, an infinity, an empty
    // cell) or lies beyond a single's range skips its row, with a warning()
    // naming the row; the others are drawn. Setting a model draws its rows
    // at the next turn; taking it away (nullptr, or the model's deletion)
    // leaves the columns as they are. Introducir and Limpiar still work, and
    // the next change of the model replaces what they did. A model is read
    // on the widget's thread: one that lives in another thread is refused
    // with a warning() (the model stays as it was), and one moved away once
    // set is read no more, with a warning(), until it comes back.
    //
    // A dataChanged reads again only the rows it names (any other change,
    // columns inserted, removed or moved too, reads every row), and one that
    // cannot change the chart (only roles other than the display and edit
    // roles, only columns the chart does not read, a child's cells) draws
    // nothing; a row left out is warned of each time it is read. Drawings of
    // the model run on the GUI thread while they take under a quarter of a
    // frame of processor time (4 ms); once two in a row took longer, the next
    // runs on the worker as a callAsync() job does (no drawnAsync() for it; a
    // failure is still failed("Dibujar", ...)), and the changes that come
    // meanwhile are drawn together when it ends. Input is not dropped for
    // these drawings: a press, a release, a key or the keyboard's menu request
    // waits for the drawing in progress (no longer than the GUI thread would
    // have been held drawing it), and the pointer's last move meanwhile is
    // handled when it ends.
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged DESIGNABLE false)
    Q_PROPERTY(int nameColumn READ nameColumn WRITE setNameColumn NOTIFY modelColumnsChanged)
    Q_PROPERTY(int valueColumn READ valueColumn WRITE setValueColumn NOTIFY modelColumnsChanged)
    Q_PROPERTY(int colour1Column READ colour1Column WRITE setColour1Column NOTIFY modelColumnsChanged)
    Q_PROPERTY(int colour2Column READ colour2Column WRITE setColour2Column NOTIFY modelColumnsChanged)
    QAbstractItemModel* model() const;
    void setModel(QAbstractItemModel* model);
    int nameColumn() const;
    void setNameColumn(int column);
    int valueColumn() const;
    void setValueColumn(int column);
    int colour1Column() const;
    void setColour1Column(int column);
    int colour2Column() const;
    void setColour2Column(int column);

    // ---- Drawing by itself ----
    //
    // Off by default, as the control's rule is that setting a property does
    // not redraw. On, any change of a property or of the data made through
    // the widget (its properties and methods, call(), a property file)
    // gives one Dibujar at the next turn of the event loop, however many
    // changes came; a change that was drawn already (the menu's, or a call()
    // that ended with Dibujar) gives none. Changes inside a callAsync() job
    // are the job's to draw. A failure is emitted as failed("Dibujar", …).
    Q_PROPERTY(bool autoRedraw READ autoRedraw WRITE setAutoRedraw NOTIFY autoRedrawChanged)
    bool autoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on);

signals:
    // `event` is the handler's name: "Initialize", "Resize" (also for the
    // redraw of a palette, style or theme change), "MouseDown", "MouseMove"
    // or "Click"; "Dibujar" for a drawing the widget started by itself (a
    // model's change, autoRedraw).
    void failed(const QString& event, int code, const QString& description);
    // The control reported a property change (the property's name).
    void propertyChanged(const QString& name);
    // A drawing of callAsync() is on screen, with f's status.
    void drawnAsync(const xelt::Status& status);
    // Something new was drawn into picture() (once per call, job or event
    // that drew).
    void pictureChanged();
    // Something the widget did not take, in Spanish, e.g. a model's row
    // whose value is not a number. The library logs nothing itself.
    void warning(const QString& message);
    void columnHovered(int index);
    void columnClicked(int index);
    void currentColumnChanged(int index);
    void modelChanged();
    void modelColumnsChanged();
    void autoRedrawChanged();

public:
    // ---- The control's properties, methods and signals for Qt ----
    // (xeltgraf_properties.cpp)
    //
    // Every property of _XeltGraf in the meta-object system, read and
    // written through the control's own getters and setters, so that each
    // change reaches the host as propertyChanged() with the interface's name
    // and none redraws (unless autoRedraw is on): a change shows at the next
    // Dibujar, size change or menu choice, as with the control.
    //
    //   interface name   meta property    type     the .ui file / setProperty
    //   Font             Font             QFont    font (QWidget's), or Font
    //   Título           Titulo           QString  "Título" (dynamic, stdset="0")
    //   Mostrar_Leyenda  Mostrar_Leyenda  bool     Mostrar_Leyenda
    //   Color_Fondo      Color_Fondo      QColor   Color_Fondo, Color_Fondo_Sistema
    //   Color_Barra1     Color_Barra1     QColor   Color_Barra1, Color_Barra1_Sistema
    //   Color_Barra2     Color_Barra2     QColor   Color_Barra2, Color_Barra2_Sistema
    //   Gráfico_Barras   Grafico_Barras   bool     "Gráfico_Barras" (dynamic, stdset="0")
    //   Color_Texto      Color_Texto      QColor   Color_Texto, Color_Texto_Sistema
    //   Mostrar_Media    Mostrar_Media    bool     Mostrar_Media
    //   Color_Media      Color_Media      QColor   Color_Media, Color_Media_Sistema
    //
    // moc takes only ASCII names, so Título and Gráfico_Barras are also
    // dynamic properties under their own names (UTF-8), kept equal to the
    // ASCII ones both ways: setProperty("Título", ...) sets the title. The
    // ASCII pair is hidden from Designer, which shows and stores the
    // interface's names; Font is hidden there too, as Designer shows
    // QWidget's font, which is the same. Style sheets reach the ASCII names
    // (qproperty-Color_Fondo). setProperty(name, QVariant()) takes a dynamic
    // one away (the control keeps its value) until the value next changes.
    //
    // Font is QWidget's font: QWidget::setFont, setProperty("font"), a
    // style sheet's font:, a parent's font that the chart inherits and
    // setFont() / setProperty("Font") all set the chart's Font, and a Font
    // the control gets otherwise (a property file) becomes the widget's
    // font. It is applied to the drawing surface at once (the control
    // applies a font only when its properties are read back, and the widget
    // does that for you), so the next drawing uses it.
    //
    // Colours: a colour property is a real colour, the one the chart draws:
    // a system colour reads as the widget's palette resolves it now (see
    // qt/system_colours.h) and signals its change when the palette changes.
    // Writing a QColor sets that plain colour, its alpha dropped; a fully
    // transparent one is refused (the chart draws opaque, and no QColor
    // stands for a system colour), with warning() and the invalid
    // property-value error in lastErrorNumber(). An invalid QColor, and the
    // property's reset, give back its value of initialisation. The system
    // colour itself is the enumeration property Color_…_Sistema beside each
    // colour (SystemColour::Index: Ventana for 0x80000005, TextoVentana for
    // 0x80000008, …; Ninguno when the colour is a plain one, and writing
    // Ninguno changes nothing), with the colour's change signal.
    //
    // Each property has its change signal. It follows the control's change
    // notification, and also fires when the value changed without one: the
    // chart-type menu and readProperties() set fields directly.
    Q_PROPERTY(QFont Font READ Font WRITE setFont NOTIFY FontChanged DESIGNABLE false)
    Q_PROPERTY(QString Titulo READ Titulo WRITE setTitulo NOTIFY TituloChanged DESIGNABLE false)
    Q_PROPERTY(bool Mostrar_Leyenda READ Mostrar_Leyenda WRITE setMostrar_Leyenda NOTIFY Mostrar_LeyendaChanged)
    Q_PROPERTY(QColor Color_Fondo READ Color_Fondo WRITE setColor_Fondo RESET resetColor_Fondo NOTIFY Color_FondoChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index Color_Fondo_Sistema READ Color_Fondo_Sistema WRITE setColor_Fondo_Sistema
                   RESET resetColor_Fondo NOTIFY Color_FondoChanged)
    Q_PROPERTY(QColor Color_Barra1 READ Color_Barra1 WRITE setColor_Barra1 RESET resetColor_Barra1 NOTIFY Color_Barra1Changed)
    Q_PROPERTY(xelt::qt::SystemColour::Index Color_Barra1_Sistema READ Color_Barra1_Sistema WRITE
                   setColor_Barra1_Sistema RESET resetColor_Barra1 NOTIFY Color_Barra1Changed)
    Q_PROPERTY(QColor Color_Barra2 READ Color_Barra2 WRITE setColor_Barra2 RESET resetColor_Barra2 NOTIFY Color_Barra2Changed)
    Q_PROPERTY(xelt::qt::SystemColour::Index Color_Barra2_Sistema READ Color_Barra2_Sistema WRITE
                   setColor_Barra2_Sistema RESET resetColor_Barra2 NOTIFY Color_Barra2Changed)
    Q_PROPERTY(bool Grafico_Barras READ Grafico_Barras WRITE setGrafico_Barras NOTIFY Grafico_BarrasChanged DESIGNABLE false)
    Q_PROPERTY(QColor Color_Texto READ Color_Texto WRITE setColor_Texto RESET resetColor_Texto NOTIFY Color_TextoChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index Color_Texto_Sistema READ Color_Texto_Sistema WRITE setColor_Texto_Sistema
                   RESET resetColor_Texto NOTIFY Color_TextoChanged)
    Q_PROPERTY(bool Mostrar_Media READ Mostrar_Media WRITE setMostrar_Media NOTIFY Mostrar_MediaChanged)
    Q_PROPERTY(QColor Color_Media READ Color_Media WRITE setColor_Media RESET resetColor_Media NOTIFY Color_MediaChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index Color_Media_Sistema READ Color_Media_Sistema WRITE setColor_Media_Sistema
                   RESET resetColor_Media NOTIFY Color_MediaChanged)

    QFont Font() const;
    // Hides QWidget::setFont (not virtual), which uic's code for a Font
    // property calls; both end in QWidget's font, which is the chart's.
    void setFont(const QFont& font);
    QString Titulo() const;
    void setTitulo(const QString& value);
    bool Mostrar_Leyenda() const;
    void setMostrar_Leyenda(bool value);
    QColor Color_Fondo() const;
    void setColor_Fondo(const QColor& value);
    void resetColor_Fondo();
    SystemColour::Index Color_Fondo_Sistema() const;
    void setColor_Fondo_Sistema(SystemColour::Index value);
    QColor Color_Barra1() const;
    void setColor_Barra1(const QColor& value);
    void resetColor_Barra1();
    SystemColour::Index Color_Barra1_Sistema() const;
    void setColor_Barra1_Sistema(SystemColour::Index value);
    QColor Color_Barra2() const;
    void setColor_Barra2(const QColor& value);
    void resetColor_Barra2();
    SystemColour::Index Color_Barra2_Sistema() const;
    void setColor_Barra2_Sistema(SystemColour::Index value);
    bool Grafico_Barras() const;
    void setGrafico_Barras(bool value);
    QColor Color_Texto() const;
    void setColor_Texto(const QColor& value);
    void resetColor_Texto();
    SystemColour::Index Color_Texto_Sistema() const;
    void setColor_Texto_Sistema(SystemColour::Index value);
    bool Mostrar_Media() const;
    void setMostrar_Media(bool value);
    QColor Color_Media() const;
    void setColor_Media(const QColor& value);
    void resetColor_Media();
    SystemColour::Index Color_Media_Sistema() const;
    void setColor_Media_Sistema(SystemColour::Index value);

    // The control's methods for callers without the lambda (forms loaded
    // through QUiLoader, scripts, invokeMethod). Each returns true on
    // success; on failure lastErrorNumber() and lastErrorDescription() tell
    // the control's error (0 and empty after a success). An invalid colour
    // stands for an omitted one (Color_Barra1 / Color_Barra2 is taken); a
    // fully transparent one is refused, as by the colour properties.
    // Introducir refuses at once, adding nothing, a value that is NaN or
    // infinite (the invalid-call error: "«Junio»: el valor no es un
    // número") or beyond a single's range (the overflow error, naming the
    // column and the range). Dibujar's overflow from a value the value axis
    // cannot hold names that column and the axis's limit at this height.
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
    // the last one seen, and brings the dynamic properties and QWidget's
    // font up to date; true when something changed.
    bool SyncProperties();
    // The look the getters answer with: the control's, or while a job runs
    // the last one signalled.
    ChartLook ShownLook() const;
    // The look last signalled, and its replacement by EndJob.
    ChartLook bridgeLook() const;
    void SetBridgeLook(const ChartLook& look);
    // Emits the change signals of `changes`, and brings the dynamic
    // properties and QWidget's font to `look` (the control's own values
    // when no job runs).
    void EmitLookChanges(LookChanges changes, const ChartLook& look);
    bool Remember(const Status& status);
    // A method called from a job: false now, the error remembered and
    // warned of on the GUI thread.
    bool RefuseOffThread(const char* what);
    // Runs a setter's change of the control: on the GUI thread after any
    // job (as call() does); from a job's worker once the job has ended.
    void Set(std::function<Status(XeltGraf&)> change);
    using ColourSetter = Status (*)(XeltGraf&, Colour);
    void SetColour(const char* name, const QColor& value, Colour initial, ColourSetter set);
    void SetSystemColour(const char* name, SystemColour::Index index, ColourSetter set);
    PropertyBridge* bridge_ = nullptr;  // a child object
    Status lastStatus_;
    // ---- end of the Qt properties ----

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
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
    // Redraws with the last data, as a size change does; reported as
    // "Resize". While a job runs, after it.
    void Redraw();
    // The same at the next turn, once for a burst (a theme change brings
    // palette, style and theme events).
    void RedrawSoon();
    // The menu a handler asked for, shown once the handler has returned.
    void QueueMenu(const Menu& menu, const QPoint& at);
    // Emits pictureChanged() for drawings not told yet.
    void TellPicture();
    // The palette changed: colour properties holding a system colour
    // signal that they show another colour.
    void SystemColoursShowAnew();

    // What AfterChange compares with.
    struct Before {
        std::uint64_t version = 0;
        std::uint64_t drawings = 0;
    };
    Before Mark() const { return {control_.Version_Columnas(), drawings_}; }
    // After a change on the GUI thread: the properties, the accessible tree
    // and autoRedraw follow it.
    void AfterChange(const Before& before);
    void ScheduleRedraw();
    void RunScheduledRedraw();
    // The status of a drawing the widget made, an overflow named.
    Status Drawn(const Status& status);

    bool OnGuiThread() const;
    // Whether the caller is the worker, inside a job.
    bool InJob() const;
    // The error of a call made from a job or another thread.
    Status OffThreadCall(const char* what) const;

    // The asynchronous drawing (xeltgraf_async.cpp).
    void StartJob(ChartJob job, bool report = true);
    // Takes the finished drawing in (waiting for the worker's last lines),
    // queues what it told the host and what waited for it, delivers that
    // and starts what is queued. `fromLoop`: called by the event loop, not
    // from a wait inside a caller's call.
    void EndJob(bool fromLoop = false);
    void WaitIdle();
    // Delivers the queued ends of jobs, oldest first; not re-entered.
    void Deliver();
    // Runs f on the GUI thread: from a job once it has ended, from another
    // thread at the next turn of the loop (after any job).
    void RunOnGuiThread(std::function<void()> f);
    // Asks until the job has ended, where the worker has no doorbell.
    void PollForEnd();
    struct JobEnd;

    // The model binding (xeltgraf_model.cpp).
    void ShowModel();
    // Input is never lost to the model's own drawing on the worker: a
    // press, a release or a key waits for it (no longer than the drawing
    // would have held the GUI thread), then the pointer's last move kept
    // meanwhile is handled, then the input.
    void WaitForModelDrawing();
    struct HeldMove {
        QPointF at;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    void HandleMove(const HeldMove& move);
    // The move kept during the model's drawing, once it has ended.
    void ReplayHeldMove();

    // Keyboard and accessibility.
    void SetUpKeyboardAndAccessibility();
    // Drives the pointer-move handler at column `position` (0: nowhere).
    void MoveToColumn(std::int32_t position);
    void OpenMenuAtCurrentColumn();
    void PointerMoved(QPointF at);
    void SetCurrent(std::int32_t position);
    void SetHovered(int index);
    // The current column's rectangle, or the plot's, in widget units.
    QRectF FocusRect() const;
    void PaintFocus(QPainter& painter);
    // Tells the accessible tree when the columns or the picture changed.
    void ColumnsMayHaveChanged();
    // The chart's Font from QWidget's font, applied to the surface.
    void ApplyWidgetFont();

    QImage picture_;
    PainterCanvas canvas_;
    std::unique_ptr<Host> host_;
    JobTooltips tooltips_;
    MenuChooser chooser_;
    std::optional<std::pair<Menu, QPoint>> pendingMenu_;
    Separadores separators_;
    Status initStatus_;
    std::int32_t currentColumn_ = 0;
    int hovered_ = -1;
    int pressedColumn_ = -2;  // at the last left press; -2 for none
    std::optional<QPointF> lastPointer_;
    std::optional<QPoint> menuAt_;  // where a keyboard-opened menu goes
    std::uint64_t seenVersion_ = 0;
    bool drawnSinceSeen_ = false;
    std::uint64_t drawings_ = 0;
    std::uint64_t drawingsTold_ = 0;
    bool pictureSignalPosted_ = false;
    bool lookRedrawPosted_ = false;
    HWND32 handle_ = 0;
    bool autoRedraw_ = false;
    bool redrawDue_ = false;
    bool redrawPosted_ = false;
    bool pushingFont_ = false;
    ModelColumns* modelColumns_ = nullptr;  // a child object
    bool modelDue_ = false;
    // How many drawings of the model in a row took more processor time than
    // a quarter of a frame at 60 Hz, written by the thread that drew the
    // last. Two send the next to the worker (one alone may be a first
    // drawing, which measures every name); one that took less brings it back.
    static constexpr std::chrono::microseconds kModelDrawingOnGuiThread{4000};
    int slowDrawings_ = 0;
    bool modelJob_ = false;  // the job running is the model's
    std::optional<HeldMove> heldMove_;
    // The asynchronous drawing: one worker, the picture it draws into, the
    // newest request waiting behind it, what the job told the host and what
    // waits for its end.
    std::unique_ptr<ChartWorker> worker_;
    QSocketNotifier* doorbell_ = nullptr;  // watches the worker's; a child object
    QImage back_;
    std::optional<ChartJob> queued_;
    Status asyncStatus_;
    std::vector<JobEvent> jobEvents_;  // written by the worker during a job
    std::vector<std::function<void()>> jobCalls_;  // the same
    bool busy_ = false;
    bool reportRun_ = true;  // a redraw for a size change emits nothing
    bool refitPending_ = false;
    bool paletteDirty_ = false;
    bool localeDirty_ = false;
    bool fontDirty_ = false;
    std::vector<std::function<void()>> deferred_;
    std::deque<std::shared_ptr<JobEnd>> ends_;
    bool delivering_ = false;
    QRectF busyFocus_;  // FocusRect() and the back colour as the drawing began
    QColor busyBack_;
    std::unique_ptr<Canvas> layer_;  // the caller's, over canvas_; may be null
    XeltGraf control_;  // last, so that it goes first
};

// The QMenu for a menu's entries: one checkable action per entry, in
// order, with the entry's caption and check mark and its index as data.
XELT_QT_API std::unique_ptr<QMenu> BuildPopupMenu(const Menu& menu, QWidget* parent = nullptr);

}  // namespace xelt::qt
