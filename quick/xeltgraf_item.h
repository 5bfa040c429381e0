// XeltGrafItem: a Qt Quick item that hosts one XeltGraf, the type XeltGraf
// of the QML module XeltGraficos.
//
//   import XeltGraficos
//   XeltGraf {
//       titulo: "Ventas"
//       colorFondo: "white"
//       datos: [{ nombre: "Enero", valor: 120 }, { nombre: "Febrero", valor: 340.5, color1: "gold" }]
//   }
//
// The item draws through the control's own canvas (PainterCanvas) into an
// image at the window's device pixel ratio and shows that image as a
// texture, one texel a device pixel. A declarative item shows what it
// declares: a change of a property or of the data, a size or ratio change
// and a palette change each ask for one drawing at the next frame, however
// many come before it, and the first frame shows the declared look and
// data with no call from the application. A model's changes of one turn
// are read (only the rows they name) and drawn at the next turn, while the
// frame they asked for is still coming, once the item is on a shown window:
// that frame then only takes the picture in. The control's own rule stays
// inside the control (its setters never redraw): the item asks it to draw.
// Dibujar() draws at once (the frame then only shows it).
//
// It delivers the control's events and no others: initialisation and
// termination with the item, size changes, presses of the left, right and
// middle buttons, pointer movement (hover) and the click of a chart-type
// menu entry. The keyboard drives the same handlers:
//   Left / Right         the previous / next column
//   Home / End           the first / last column
//   Page Up / Page Down  a tenth of the columns back / forward
//   Shift+F10, Menu      the chart-type menu at the current column
//   Escape               hides the balloon
// A key drives the pointer-move handler at a point of the column as last
// drawn (qt/keyboard_walk.h), so the balloon shows its value after the
// same delay. Pointer and keyboard share the current column.
//
// The balloon is a tip window of quick/tip_windows.h (a QWindow of its own,
// no QApplication needed); the chart-type menu is a QtQuick.Controls Menu
// the item makes in its engine (quick/detail/chart_menu.h). Screen readers
// find the chart, named by its title, with a table of its columns
// (quick/detail/item_accessible.h).
//
// A failure of a drawing the item started, or of an event handler, is
// emitted as failed(); the library logs nothing. All on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "../chart/xeltgraf.h"
#include "../host/menu.h"
#include "../host/numbers.h"
#include "../host/status.h"
#include "../qt/canvas.h"
#include "../qt/chart_look.h"
#include "../qt/system_colours.h"
#include "../tooltip/tooltip_platform.h"
#include "export.h"

namespace xelt::qt {
class ModelColumns;
struct ModelRead;
struct ModelRow;
}

namespace xelt::quick {

namespace detail {
class ChartMenu;
}

class XELT_QUICK_API XeltGrafItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(XeltGraf)

public:
    // Runs the control's initialisation with the shared tip windows.
    explicit XeltGrafItem(QQuickItem* parent = nullptr);
    // The same with another tooltip platform (a recording one, or tip
    // windows on a test clock); it must outlive the item.
    explicit XeltGrafItem(TooltipPlatform& tooltips, QQuickItem* parent = nullptr);
    // Runs the control's termination (which closes its tooltip).
    ~XeltGrafItem() override;

    // ---- For C++ ----
    XeltGraf& control() { return control_; }
    const XeltGraf& control() const { return control_; }
    qt::PainterCanvas& canvas() { return canvas_; }
    // The picture as last drawn, in device pixels.
    const QImage& picture() const { return picture_; }
    const Status& initializeStatus() const { return initStatus_; }

    // Runs f(control()) with the canvas's painter open for the whole call
    // and returns its status. The picture first takes the item's present
    // size and ratio. Afterwards the properties are brought up to date, and
    // a change that f did not draw is drawn at the next frame.
    template <class F>
    Status call(F&& f) {
        FitPicture();
        const Before before = Mark();
        Status status;
        {
            qt::PainterCanvas::Session session(canvas_);
            status = std::forward<F>(f)(control_);
        }
        AfterChange(before);
        return status;
    }

    // ---- The control's properties, in QML's lowerCamel form ----
    //
    //   interface name   property here                   type
    //   Font             font                            font
    //   Título           titulo                          string
    //   Mostrar_Leyenda  mostrarLeyenda                  bool
    //   Color_Fondo      colorFondo, colorFondoSistema   color, SystemColour
    //   Color_Barra1     colorBarra1, colorBarra1Sistema
    //   Color_Barra2     colorBarra2, colorBarra2Sistema
    //   Gráfico_Barras   graficoBarras                   bool
    //   Color_Texto      colorTexto, colorTextoSistema
    //   Mostrar_Media    mostrarMedia                    bool
    //   Color_Media      colorMedia, colorMediaSistema
    //
    // Each is read and written through the control's getter and setter, so
    // each change reaches the control's host as its notification, and each
    // has its change signal (also when the value changed without a
    // notification: the menu sets the chart type directly).
    //
    // Colours as in the widget: a colour property is the colour the chart
    // draws, a system colour as the application's palette resolves it now
    // (and signalled again when the palette changes). Writing a colour sets
    // that plain colour, its alpha dropped; a fully transparent one is
    // refused with warning() and the invalid property-value error (380) in
    // lastErrorNumber; `undefined` (the reset) gives the value of
    // initialisation back. The system colour itself is the enumeration
    // beside each colour (SystemColour.Ventana for 0x80000005, …;
    // SystemColour.Ninguno for a plain colour, and writing Ninguno changes
    // nothing).
    //
    // font is the chart's Font, applied to the drawing surface at once (the
    // control applies a font only when its properties are read back; the
    // item does that for you). Its default is the application's font.
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QString titulo READ titulo WRITE setTitulo NOTIFY tituloChanged)
    Q_PROPERTY(bool mostrarLeyenda READ mostrarLeyenda WRITE setMostrarLeyenda NOTIFY mostrarLeyendaChanged)
    Q_PROPERTY(QColor colorFondo READ colorFondo WRITE setColorFondo RESET resetColorFondo NOTIFY colorFondoChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index colorFondoSistema READ colorFondoSistema WRITE setColorFondoSistema
                   RESET resetColorFondo NOTIFY colorFondoChanged)
    Q_PROPERTY(QColor colorBarra1 READ colorBarra1 WRITE setColorBarra1 RESET resetColorBarra1 NOTIFY colorBarra1Changed)
    Q_PROPERTY(xelt::qt::SystemColour::Index colorBarra1Sistema READ colorBarra1Sistema WRITE setColorBarra1Sistema
                   RESET resetColorBarra1 NOTIFY colorBarra1Changed)
    Q_PROPERTY(QColor colorBarra2 READ colorBarra2 WRITE setColorBarra2 RESET resetColorBarra2 NOTIFY colorBarra2Changed)
    Q_PROPERTY(xelt::qt::SystemColour::Index colorBarra2Sistema READ colorBarra2Sistema WRITE setColorBarra2Sistema
                   RESET resetColorBarra2 NOTIFY colorBarra2Changed)
    Q_PROPERTY(bool graficoBarras READ graficoBarras WRITE setGraficoBarras NOTIFY graficoBarrasChanged)
    Q_PROPERTY(QColor colorTexto READ colorTexto WRITE setColorTexto RESET resetColorTexto NOTIFY colorTextoChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index colorTextoSistema READ colorTextoSistema WRITE setColorTextoSistema
                   RESET resetColorTexto NOTIFY colorTextoChanged)
    Q_PROPERTY(bool mostrarMedia READ mostrarMedia WRITE setMostrarMedia NOTIFY mostrarMediaChanged)
    Q_PROPERTY(QColor colorMedia READ colorMedia WRITE setColorMedia RESET resetColorMedia NOTIFY colorMediaChanged)
    Q_PROPERTY(xelt::qt::SystemColour::Index colorMediaSistema READ colorMediaSistema WRITE setColorMediaSistema
                   RESET resetColorMedia NOTIFY colorMediaChanged)

    QFont font() const;
    void setFont(const QFont& font);
    QString titulo() const;
    void setTitulo(const QString& value);
    bool mostrarLeyenda() const;
    void setMostrarLeyenda(bool value);
    QColor colorFondo() const;
    void setColorFondo(const QColor& value);
    void resetColorFondo();
    qt::SystemColour::Index colorFondoSistema() const;
    void setColorFondoSistema(qt::SystemColour::Index value);
    QColor colorBarra1() const;
    void setColorBarra1(const QColor& value);
    void resetColorBarra1();
    qt::SystemColour::Index colorBarra1Sistema() const;
    void setColorBarra1Sistema(qt::SystemColour::Index value);
    QColor colorBarra2() const;
    void setColorBarra2(const QColor& value);
    void resetColorBarra2();
    qt::SystemColour::Index colorBarra2Sistema() const;
    void setColorBarra2Sistema(qt::SystemColour::Index value);
    bool graficoBarras() const;
    void setGraficoBarras(bool value);
    QColor colorTexto() const;
    void setColorTexto(const QColor& value);
    void resetColorTexto();
    qt::SystemColour::Index colorTextoSistema() const;
    void setColorTextoSistema(qt::SystemColour::Index value);
    bool mostrarMedia() const;
    void setMostrarMedia(bool value);
    QColor colorMedia() const;
    void setColorMedia(const QColor& value);
    void resetColorMedia();
    qt::SystemColour::Index colorMediaSistema() const;
    void setColorMediaSistema(qt::SystemColour::Index value);

    // ---- The data ----
    //
    // datos is a JavaScript array of objects { nombre, valor, color1,
    // color2 } (the colours optional), or a model: a ListModel, or any
    // QAbstractItemModel, whose rows name the roles nombre, valor, color1
    // and color2 (a model that names no role valor is read by its columns:
    // the name in column 0, the value in column 1). Each element or row is
    // a column; the chart follows a model's changes. A value is a number
    // (or text that reads as one in the locale or in C), a colour a colour
    // name ("#FF8000", "gold"), a color, or the control's colour number. An
    // element whose value is no number is left out with a warning() naming
    // it; a colour that cannot be drawn takes Color_Barra1 / Color_Barra2,
    // with a warning too. Setting datos replaces the columns (at once for an
    // array, at the next turn for a model); setting it to null or undefined
    // leaves the columns as they are. Introducir and Limpiar still work; a
    // model's next change replaces what they did. A model that lives in
    // another thread than the item is refused with a warning() (datos stays
    // as it was): a model is read on its own thread only.
    Q_PROPERTY(QVariant datos READ datos WRITE setDatos NOTIFY datosChanged)
    QVariant datos() const { return datos_; }
    void setDatos(const QVariant& datos);

    // ---- The control's methods ----
    //
    // Each returns true on success; on failure lastErrorNumber and
    // lastErrorDescription tell the control's error (0 and "" after a
    // success). Introducir refuses at once, adding nothing, a value that is
    // NaN or infinite (the invalid-call error, "«Junio»: el valor no es un
    // número") or beyond a single's range (the overflow error), and a colour
    // that is not one (the invalid property-value error); an omitted colour
    // (undefined) takes Color_Barra1 / Color_Barra2. Introducir and Limpiar
    // draw at the next frame; Dibujar draws at once.
    Q_INVOKABLE bool Introducir(const QString& nombre, double valor, const QVariant& color1 = QVariant(),
                                const QVariant& color2 = QVariant());
    Q_INVOKABLE bool Limpiar();
    Q_INVOKABLE bool Dibujar();
    Q_INVOKABLE bool Dibujar_Columnas();
    Q_PROPERTY(int lastErrorNumber READ lastErrorNumber NOTIFY lastErrorChanged)
    Q_PROPERTY(QString lastErrorDescription READ lastErrorDescription NOTIFY lastErrorChanged)
    int lastErrorNumber() const { return lastStatus_.number(); }
    QString lastErrorDescription() const;

    // ---- Interaction (0-based column indices, -1 for none) ----
    //
    // columnHovered(i) when the column under the pointer changes (-1 when it
    // leaves the columns or the item); columnClicked(i) on a left click
    // (press and release on the same column, or both off the columns: -1);
    // currentColumnChanged(i) when the keyboard, the pointer or
    // currentColumn moves the current column.
    Q_PROPERTY(int currentColumn READ currentColumn WRITE setCurrentColumn NOTIFY currentColumnChanged)
    int currentColumn() const { return currentColumn_ - 1; }
    // Makes column i current as the keyboard would (the focus frame and the
    // screen reader follow; the balloon does not); -1, or an index that is
    // not a column, leaves no column current.
    void setCurrentColumn(int index);
    // The column whose rectangle of the last drawing holds (x, y), in item
    // coordinates, by the control's own hit test; -1 for none.
    Q_INVOKABLE int columnAt(qreal x, qreal y) const;
    // The current column's 1-based position (the control's numbering); 0
    // for none.
    std::int32_t currentPosition() const { return currentColumn_; }
    const Separadores& separators() const { return separators_; }
    // The current column's rectangle, or the plot's, in item units: where
    // the focus frame goes and the keyboard's menu opens.
    QRectF focusRect() const;

    // antialiasing (QQuickItem's own property) is the chart's smoothing: on
    // by default here (text in grey levels, slanted lines and dots smoothed;
    // axis-aligned lines and fills stay on their pixels); off, the classic
    // aliased look. A change redraws.

signals:
    // `event` is the handler's or the drawing's name: "Initialize",
    // "Resize", "Dibujar" (a drawing the item asked for), "MouseDown",
    // "MouseMove" or "Click".
    void failed(const QString& event, int code, const QString& description);
    // The control reported a property change (the interface's name).
    void propertyChanged(const QString& name);
    // Something new was drawn into picture() (once per drawing).
    void pictureChanged();
    // Something the item did not take, in Spanish (an element of datos that
    // is no number, a transparent colour). The library logs nothing.
    void warning(const QString& message);
    void columnHovered(int index);
    void columnClicked(int index);
    void currentColumnChanged(int index);
    void datosChanged();
    void lastErrorChanged();
    void fontChanged();
    void tituloChanged();
    void mostrarLeyendaChanged();
    void colorFondoChanged();
    void colorBarra1Changed();
    void colorBarra2Changed();
    void graficoBarrasChanged();
    void colorTextoChanged();
    void mostrarMediaChanged();
    void colorMediaChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Host;
    friend class Host;
    friend class detail::ChartMenu;

    struct Before {
        std::uint64_t version = 0;
        std::uint64_t drawings = 0;
        qt::ChartLook look;
    };
    Before Mark() const { return {control_.Version_Columnas(), drawings_, qt::LookOf(control_)}; }
    // After a change: the properties signal what changed, the accessible
    // tree follows the columns, and a change not drawn yet is drawn at the
    // next frame.
    void AfterChange(const Before& before);
    // One drawing at the next frame.
    void ScheduleDrawing();
    // Gives the picture the item's size and the window's pixel ratio; true
    // when it had to change.
    bool FitPicture();
    qreal PixelRatio() const;
    void Report(const char* event, const Status& status);
    bool Remember(const Status& status);
    // The status of a drawing the item made, an overflow named.
    Status Drawn(const Status& status);

    // Properties (xeltgraf_item_properties.cpp).
    // Emits the change signal of each property whose value differs from
    // the last one signalled; true when one did.
    bool SyncLook();
    void EmitLookChanges(qt::LookChanges changes);
    void Set(const std::function<Status(XeltGraf&)>& change);
    using ColourSetter = Status (*)(XeltGraf&, Colour);
    void SetColour(const char* name, const QColor& value, Colour initial, ColourSetter set);
    void SetSystemColour(const char* name, qt::SystemColour::Index index, ColourSetter set);
    void ApplyFont(const FontObject& font);
    void PaletteChanged();
    // The data (xeltgraf_item_data.cpp).
    void ShowArray(const QVariantList& elements);
    void ShowModel();
    // The rows read (none for a row left out), in place of the columns;
    // a drawing is then due.
    void ShowRows(const std::vector<std::optional<qt::ModelRow>>& rows);
    // Whether the columns are those rows already.
    bool Shows(const std::vector<std::optional<qt::ModelRow>>& rows) const;

    // Pointer, keyboard and menu.
    void PointerAt(QPointF at, std::int16_t buttons, Qt::KeyboardModifiers modifiers);
    void SetHovered(int index);
    void SetCurrent(std::int32_t position);
    void MoveToColumn(std::int32_t position);
    void OpenMenuAtCurrentColumn();
    void QueueMenu(const Menu& menu, QPointF at);
    void ShowPendingMenu();
    void MenuChosen(int index);
    void ColumnsMayHaveChanged();

    QImage picture_;
    bool textureDue_ = false;
    qt::PainterCanvas canvas_;
    std::unique_ptr<Host> host_;
    TooltipPlatform& tooltips_;
    Separadores separators_;
    Status initStatus_;
    Status lastStatus_;
    qt::ChartLook look_;  // as last signalled
    HWND32 handle_ = 0;

    bool drawDue_ = false;
    bool resized_ = false;  // the size or ratio changed since the last drawing
    std::uint64_t drawings_ = 0;
    std::uint64_t seenVersion_ = 0;
    bool drawnSinceSeen_ = false;

    QVariant datos_;
    qt::ModelColumns* modelColumns_ = nullptr;  // a child object

    std::int32_t currentColumn_ = 0;
    int hovered_ = -1;
    int pressedColumn_ = -2;  // at the last left press; -2 for none
    std::optional<QPointF> lastPointer_;
    std::int16_t lastButtons_ = 0;
    std::optional<QPointF> menuAt_;  // where a keyboard-opened menu goes
    std::optional<std::pair<Menu, QPointF>> pendingMenu_;
    detail::ChartMenu* menu_ = nullptr;  // a child object, made when first needed

    XeltGraf control_;  // last, so that it goes first
};

}  // namespace xelt::quick
