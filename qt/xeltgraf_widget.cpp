// XeltGrafWidget: the container services, the events and the picture.
#include "qt/xeltgraf_widget.h"

#include <cmath>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSocketNotifier>
#include <QThread>

#include "host/events.h"
#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/input_codes.h"
#include "qt/keyboard_walk.h"
#include "qt/locale_separators.h"
#include "qt/model_columns.h"
#include "qt/property_file.h"
#include "qt/conversions.h"
#include "qt/tooltip_windows.h"
#include "qt/detail/widget_handles.h"
#include "qt/xeltgraf_accessible.h"

namespace xelt::qt {
namespace {

// pressedColumn_ when no left press is pending.
constexpr int kNoPress = -2;

int ShowQMenu(const Menu& menu, const QPoint& at) {
    const std::unique_ptr<QMenu> popup = BuildPopupMenu(menu);
    const QAction* chosen = popup->exec(at);
    return chosen != nullptr ? chosen->data().toInt() : -1;
}

}  // namespace

std::unique_ptr<QMenu> BuildPopupMenu(const Menu& menu, QWidget* parent) {
    auto popup = std::make_unique<QMenu>(QString::fromStdString(menu.Caption), parent);
    for (std::size_t i = 0; i < menu.Entries.size(); ++i) {
        QAction* a = popup->addAction(QString::fromStdString(menu.Entries[i].Caption));
        a->setCheckable(true);
        a->setChecked(menu.Entries[i].Checked.IsTrue());
        a->setData(static_cast<int>(i));
    }
    return popup;
}

// The container services the control calls back. During a job they are
// called on the worker: what they would tell the GUI thread is recorded
// for it instead (see chart_worker.h), and the window handle is the one
// taken when the widget was made.
class XeltGrafWidget::Host final : public Container {
public:
    explicit Host(XeltGrafWidget& w) : w_(w) {}

    Status PropertyChanged(std::string_view name) override {
        if (w_.InJob()) {
            w_.jobEvents_.push_back({std::string(name), LookOf(w_.control_), std::nullopt});
            return {};
        }
        emit w_.propertyChanged(FromUtf8(name));
        if (w_.SyncProperties() && w_.autoRedraw_) w_.ScheduleRedraw();
        return {};
    }

    // The popup runs once the event handler that asked for it has returned,
    // so that the control is never re-entered from the menu's event loop.
    Status PopupMenu(const Menu& menu) override {
        if (w_.InJob()) {
            w_.jobEvents_.push_back({std::string(), LookOf(w_.control_), menu});
            return {};
        }
        w_.QueueMenu(menu, w_.menuAt_.value_or(QCursor::pos()));
        return {};
    }

    Status hWnd(std::int32_t& out) override {
        out = w_.handle_;
        return {};
    }

    Status InstanceHandle(std::int32_t& out) override {
        out = kInstanceHandle;
        return {};
    }

    Status NumberSeparators(Separadores& out) override {
        out = w_.separators_;
        return {};
    }

private:
    XeltGrafWidget& w_;
};

XeltGrafWidget::XeltGrafWidget(QWidget* parent) : XeltGrafWidget(SharedTooltipWindows(), parent) {}

XeltGrafWidget::XeltGrafWidget(TooltipPlatform& tooltips, QWidget* parent) : XeltGrafWidget(tooltips, {}, parent) {}

XeltGrafWidget::XeltGrafWidget(const CanvasLayer& layer, QWidget* parent)
    : XeltGrafWidget(SharedTooltipWindows(), layer, parent) {}

XeltGrafWidget::XeltGrafWidget(TooltipPlatform& tooltips, const CanvasLayer& layer, QWidget* parent)
    : QWidget(parent),
      host_(std::make_unique<Host>(*this)),
      tooltips_(tooltips),
      chooser_(ShowQMenu),
      separators_(SystemSeparators()),
      layer_(layer ? layer(canvas_) : nullptr),
      control_(layer_ ? *layer_ : canvas_, *host_, tooltips_) {
    handle_ = HandleForWidget(this);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    canvas_.setPalette(palette());
    InstallOnDrawn();
    SetUpKeyboardAndAccessibility();
    FitPicture();
    initStatus_ = call([](XeltGraf& c) { return c.Initialize(); });
    if (!initStatus_.ok()) {
        // Nobody can be connected yet: the failure is emitted from the loop.
        QMetaObject::invokeMethod(this, [this] { Report("Initialize", initStatus_); }, Qt::QueuedConnection);
    }
    ExposeProperties();
    modelColumns_ = new ModelColumns([this] { ShowModel(); }, this);
    ApplyWidgetFont();  // a parent's font, when it is not the application's
}

XeltGrafWidget::~XeltGrafWidget() {
    // A drawing in progress ends first (the worker still being known while
    // it runs); its result is dropped.
    if (worker_) worker_->Wait();
    delete doorbell_;  // before the worker closes what it watches
    worker_.reset();
    busy_ = false;
    queued_.reset();
    tooltips_.Release();
    ForgetChartAccessibility(*this);
    control_.Terminate();
    canvas_.setOnDrawn({});
    canvas_.setDevice(nullptr);
}

XeltGraf& XeltGrafWidget::control() {
    if (OnGuiThread()) WaitIdle();
    return control_;
}

const XeltGraf& XeltGrafWidget::control() const {
    if (OnGuiThread()) const_cast<XeltGrafWidget*>(this)->WaitIdle();
    return control_;
}

PainterCanvas& XeltGrafWidget::canvas() {
    if (OnGuiThread()) WaitIdle();
    return canvas_;
}

bool XeltGrafWidget::OnGuiThread() const { return QThread::currentThread() == thread(); }

bool XeltGrafWidget::InJob() const { return worker_ && worker_->OnWorker(); }

Status XeltGrafWidget::OffThreadCall(const char* what) const {
    return Status(ErrorCode::LlamadaNoValida,
                  std::string("XeltGrafWidget::") + what +
                      ": llamada fuera del hilo de la interfaz; un trabajo de callAsync usa el control y el lienzo "
                      "que recibe");
}

void XeltGrafWidget::InstallOnDrawn() {
    canvas_.setOnDrawn([this] {
        update();
        drawnSinceSeen_ = true;
        ++drawings_;
        // A drawing outside the widget's own calls (the control's members
        // called directly) is told from the loop.
        if (pictureSignalPosted_) return;
        pictureSignalPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pictureSignalPosted_ = false;
                TellPicture();
            },
            Qt::QueuedConnection);
    });
}

void XeltGrafWidget::TellPicture() {
    if (busy_ || drawings_ == drawingsTold_) return;
    drawingsTold_ = drawings_;
    emit pictureChanged();
}

void XeltGrafWidget::AfterChange(const Before& before) {
    const bool changed = SyncProperties() | (control_.Version_Columnas() != before.version);
    ColumnsMayHaveChanged();
    if (drawings_ != before.drawings) {
        redrawDue_ = false;  // drawn already
        TellPicture();
    } else if (changed && autoRedraw_) {
        ScheduleRedraw();
    }
}

void XeltGrafWidget::ScheduleRedraw() {
    redrawDue_ = true;
    if (redrawPosted_) return;
    redrawPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { RunScheduledRedraw(); }, Qt::QueuedConnection);
}

void XeltGrafWidget::RunScheduledRedraw() {
    redrawPosted_ = false;
    if (!redrawDue_ || !autoRedraw_ || busy_) return;  // a job draws for itself
    redrawDue_ = false;
    Report("Dibujar", Drawn(call([](XeltGraf& c) { return c.Dibujar(); })));
}

void XeltGrafWidget::setAutoRedraw(bool on) {
    if (on == autoRedraw_) return;
    autoRedraw_ = on;
    emit autoRedrawChanged();
}

Status XeltGrafWidget::Drawn(const Status& status) { return NamedOverflow(status, control_); }

void XeltGrafWidget::Report(const char* event, const Status& status) {
    if (status.ok()) return;
    emit failed(QString::fromLatin1(event), status.number(), DescriptionOf(status));
}

bool XeltGrafWidget::FitPicture() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    if (picture_.size() == pixels && picture_.devicePixelRatio() == dpr) return false;
    QImage next(pixels, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    // The new area shows the back colour until the control draws; the old
    // picture stays where it was.
    next.fill(canvas_.backColour());
    if (!picture_.isNull() && !next.isNull()) {
        QPainter p(&next);
        p.drawImage(QPointF(0, 0), picture_);
    }
    canvas_.setDevice(nullptr);
    picture_ = std::move(next);
    canvas_.setDevice(&picture_);
    return true;
}

void XeltGrafWidget::Redraw() {
    if (busy_) {
        refitPending_ = true;  // drawn again when the drawing ends
        return;
    }
    FitPicture();
    Report("Resize", Drawn(call([](XeltGraf& c) { return c.Resize(); })));
}

void XeltGrafWidget::RedrawSoon() {
    if (lookRedrawPosted_) return;
    lookRedrawPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            lookRedrawPosted_ = false;
            Redraw();
        },
        Qt::QueuedConnection);
}

void XeltGrafWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
}

void XeltGrafWidget::WaitForModelDrawing() {
    if (!busy_ || !modelJob_) return;
    WaitIdle();
    ReplayHeldMove();  // the pointer's last place first, as it came first
}

void XeltGrafWidget::mousePressEvent(QMouseEvent* event) {
    const std::int16_t button = ButtonCode(event->button());
    if (button != 0) WaitForModelDrawing();
    if (button == 0 || busy_) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton) pressedColumn_ = columnAt(at.toPoint());
    Report("MouseDown", call([&](XeltGraf& c) {
               return c.MouseDown(button, ShiftState(event->modifiers()), static_cast<Single>(at.x()),
                                  static_cast<Single>(at.y()));
           }));
    ShowPendingMenu();
}

void XeltGrafWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressedColumn_ != kNoPress) {
        WaitForModelDrawing();
        const int pressed = std::exchange(pressedColumn_, kNoPress);
        if (!busy_ && columnAt(event->position().toPoint()) == pressed) emit columnClicked(pressed);
    }
    QWidget::mouseReleaseEvent(event);
}

void XeltGrafWidget::mouseMoveEvent(QMouseEvent* event) {
    const HeldMove move{event->position(), event->buttons(), event->modifiers()};
    if (busy_) {
        // The control is the worker's; the next move after it counts. The
        // model's own drawings keep the last one for when they end, so the
        // hover follows a pointer that came to rest meanwhile.
        if (modelJob_) heldMove_ = move;
        return;
    }
    heldMove_.reset();
    HandleMove(move);
}

void XeltGrafWidget::HandleMove(const HeldMove& move) {
    const QPointF at = move.at;
    Report("MouseMove", call([&](XeltGraf& c) {
               return c.MouseMove(ButtonsCode(move.buttons), ShiftState(move.modifiers), static_cast<Single>(at.x()),
                                  static_cast<Single>(at.y()));
           }));
    PointerMoved(at);
    SetHovered(columnAt(at.toPoint()));
}

void XeltGrafWidget::ReplayHeldMove() {
    if (busy_ || !heldMove_) return;
    const HeldMove move = *heldMove_;
    heldMove_.reset();
    HandleMove(move);
}

void XeltGrafWidget::leaveEvent(QEvent* event) {
    heldMove_.reset();
    SetHovered(-1);
    QWidget::leaveEvent(event);
}

void XeltGrafWidget::SetHovered(int index) {
    if (index == hovered_) return;
    hovered_ = index;
    emit columnHovered(index);
}

int XeltGrafWidget::columnAt(const QPoint& at) const {
    if (busy_) return -1;
    const Col_Columnas* columns = control_.Columnas();
    return columns != nullptr ? walk::ColumnIndexAt(*columns, static_cast<Single>(at.x()), static_cast<Single>(at.y())) : -1;
}

void XeltGrafWidget::QueueMenu(const Menu& menu, const QPoint& at) {
    const bool queued = pendingMenu_.has_value();
    pendingMenu_.emplace(menu, at);
    // A request from outside a mouse press is shown from the event loop.
    if (!queued) QMetaObject::invokeMethod(this, [w = QPointer(this)] { if (w) w->ShowPendingMenu(); }, Qt::QueuedConnection);
}

void XeltGrafWidget::ShowPendingMenu() {
    if (!pendingMenu_ || busy_) return;
    const auto [menu, at] = std::move(*pendingMenu_);
    pendingMenu_.reset();
    const QPointer<XeltGrafWidget> self(this);
    const int index = chooser_ ? chooser_(menu, at) : -1;
    if (!self || index < 0) return;  // closed, or the widget went with its window
    // call() brings the properties up to date: the menu sets the chart type
    // without a notification.
    Report("Click", Drawn(call([index](XeltGraf& c) { return c.MNU_Tipo_Click(static_cast<std::int16_t>(index)); })));
}

void XeltGrafWidget::paintEvent(QPaintEvent* event) {
    // A move to a screen of another pixel ratio: the same units, drawn anew
    // at the new ratio.
    if (!busy_ && FitPicture()) Report("Resize", Drawn(call([](XeltGraf& c) { return c.Resize(); })));
    QPainter p(this);
    const QRect r = event->rect();
    // While a drawing runs the picture keeps its size; the rest shows the
    // back colour.
    if (busy_ && picture_.size() != QSize(static_cast<int>(std::ceil(width() * picture_.devicePixelRatio())),
                                          static_cast<int>(std::ceil(height() * picture_.devicePixelRatio()))))
        p.fillRect(r, busyBack_);
    const qreal dpr = picture_.devicePixelRatio();
    p.drawImage(r, picture_, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    PaintFocus(p);
}

void XeltGrafWidget::setAntialiasing(bool on) {
    if (!OnGuiThread()) {
        RunOnGuiThread([this, on] { setAntialiasing(on); });
        return;
    }
    if (on == canvas_.antialiasing()) return;
    if (busy_) {
        // Redrawn on the worker too, once the drawing in progress ends.
        deferred_.push_back([this, on] {
            canvas_.setAntialiasing(on);
            refitPending_ = true;
        });
        return;
    }
    canvas_.setAntialiasing(on);
    Redraw();
}

bool XeltGrafWidget::event(QEvent* event) {
    // The window went to another screen, or its screen changed its ratio:
    // drawn anew at once at the new ratio (paintEvent checks too, for a
    // change that comes without either event).
    const bool ratioMayChange = event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                                || event->type() == QEvent::DevicePixelRatioChange
#endif
        ;
    const bool handled = QWidget::event(event);
    if (ratioMayChange && busy_) refitPending_ = true;
    else if (ratioMayChange && FitPicture()) Report("Resize", Drawn(call([](XeltGraf& c) { return c.Resize(); })));
    return handled;
}

void XeltGrafWidget::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
        // System colours are resolved anew, and drawn with the last data.
        // The worker reads the palette while it draws: applied when it ends.
        if (busy_) {
            paletteDirty_ = true;
        } else {
            canvas_.setPalette(palette());
            if (bridge_ != nullptr) SystemColoursShowAnew();
        }
        RedrawSoon();
        break;
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        RedrawSoon();
        break;
    case QEvent::FontChange:
        ApplyWidgetFont();
        break;
    case QEvent::LocaleChange:
        if (busy_) localeDirty_ = true;
        else separators_ = SystemSeparators();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void XeltGrafWidget::ApplyWidgetFont() {
    if (pushingFont_ || bridge_ == nullptr) return;
    if (!OnGuiThread()) return;
    if (busy_) {
        fontDirty_ = true;  // the surface is the worker's: applied when it ends
        return;
    }
    const FontObject want = FontObjectFrom(QWidget::font());
    if (control_.Font() && *control_.Font() == want) return;
    // Saving and reading back is how the control puts a font on its surface.
    PropertyFile store;
    Remember(call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Font(std::make_shared<FontObject>(want)));
        XG_TRY(c.WriteProperties(store));
        return c.ReadProperties(store);
    }));
}

Status XeltGrafWidget::readProperties(const QString& path) {
    if (!OnGuiThread()) return OffThreadCall("readProperties");
    PropertyFile file;
    XG_TRY(file.load(path));
    // call() signals what reading stored without notifications.
    return call([&](XeltGraf& c) { return c.ReadProperties(file); });
}

Status XeltGrafWidget::writeProperties(const QString& path) {
    if (!OnGuiThread()) return OffThreadCall("writeProperties");
    WaitIdle();
    PropertyFile file;
    XG_TRY(control_.WriteProperties(file));
    return file.save(path);
}

}  // namespace xelt::qt

// ---- Keyboard and accessibility ----

namespace xelt::qt {

void XeltGrafWidget::SetUpKeyboardAndAccessibility() {
    setFocusPolicy(Qt::StrongFocus);
    InstallChartAccessibility();
}

void XeltGrafWidget::ColumnsMayHaveChanged() {
    const std::uint64_t version = control_.Version_Columnas();
    if (version == seenVersion_ && !drawnSinceSeen_) return;
    seenVersion_ = version;
    drawnSinceSeen_ = false;
    const Col_Columnas* columns = control_.Columnas();
    const std::int32_t count = columns != nullptr ? columns->Count() : 0;
    if (currentColumn_ > count) SetCurrent(0);
    if (hovered_ >= count) SetHovered(-1);
    update();
    NotifyChartChanged(*this);
}

void XeltGrafWidget::SetCurrent(std::int32_t position) {
    if (position == currentColumn_) return;
    currentColumn_ = position;
    update();
    emit currentColumnChanged(position - 1);
}

void XeltGrafWidget::setCurrentColumn(int index) {
    if (!OnGuiThread()) {
        RunOnGuiThread([this, index] { setCurrentColumn(index); });
        return;
    }
    WaitIdle();
    const Col_Columnas* columns = control_.Columnas();
    const std::int32_t count = columns != nullptr ? columns->Count() : 0;
    const std::int32_t position = index >= 0 && index < count ? index + 1 : 0;
    SetCurrent(position);
    if (position > 0) NotifyColumnFocused(*this, position);
}

void XeltGrafWidget::MoveToColumn(std::int32_t position) {
    const Col_Columnas* columns = control_.Columnas();
    if (columns == nullptr || position < 1 || position > columns->Count()) return;
    const walk::Point at = walk::DrivePoint(*columns, position);
    const std::int32_t before = control_.Columna_Actual();
    Report("MouseMove", call([&](XeltGraf& c) { return c.MouseMove(0, 0, at.x, at.y); }));
    SetCurrent(position);
    // The tip window watches this widget: the keyboard brought it to rest
    // here. Only a new tip rests anew, as a pointer moving inside one column
    // does not restart it either.
    if (control_.Columna_Actual() == position && before != position) {
        KeyboardRestEvent rest(QPointF(at.x, at.y).toPoint());
        QCoreApplication::sendEvent(this, &rest);
    }
    NotifyColumnFocused(*this, position);
}

void XeltGrafWidget::PointerMoved(QPointF at) {
    // Qt repeats moves at an unchanged point; only a real move takes the
    // current column from the keyboard.
    if (lastPointer_ && *lastPointer_ == at) return;
    lastPointer_ = at;
    SetCurrent(control_.Columna_Actual());
}

void XeltGrafWidget::OpenMenuAtCurrentColumn() {
    const QRectF r = FocusRect();
    menuAt_ = mapToGlobal(r.center().toPoint());
    const QPointF at = r.center();
    Report("MouseDown", call([&](XeltGraf& c) {
               return c.MouseDown(kBotonDerecho, 0, static_cast<Single>(at.x()), static_cast<Single>(at.y()));
           }));
    menuAt_.reset();
    ShowPendingMenu();
}

void XeltGrafWidget::keyPressEvent(QKeyEvent* event) {
    WaitForModelDrawing();
    if (busy_) return QWidget::keyPressEvent(event);
    const std::optional<KeyAction> action = ActionForKey(event->key(), event->modifiers());
    if (!action) return QWidget::keyPressEvent(event);
    switch (action->kind) {
    case KeyAction::Step: {
        const Col_Columnas* columns = control_.Columnas();
        MoveToColumn(walk::Target(action->step, currentColumn_, columns != nullptr ? columns->Count() : 0));
        break;
    }
    case KeyAction::Menu: OpenMenuAtCurrentColumn(); break;
    case KeyAction::HideBalloon: break;  // the tip window sees the key itself and closes
    }
    event->accept();
}

void XeltGrafWidget::contextMenuEvent(QContextMenuEvent* event) {
    // A pointer's request is the right press the control already had.
    if (event->reason() == QContextMenuEvent::Keyboard) WaitForModelDrawing();
    if (event->reason() != QContextMenuEvent::Keyboard || busy_) return event->ignore();
    OpenMenuAtCurrentColumn();
}

void XeltGrafWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Qt announces the chart itself once this handler has run; the current
    // column's cell follows, so that the cell the tree reports focused is
    // the one a reader heard of last (unless a key has moved it meanwhile,
    // which announced its own).
    const std::int32_t at = currentColumn_;
    if (at <= 0) return;
    QMetaObject::invokeMethod(
        this,
        [w = QPointer(this), at] {
            if (w && w->hasFocus() && w->currentColumn_ == at) NotifyColumnFocused(*w, at);
        },
        Qt::QueuedConnection);
}

void XeltGrafWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QRectF XeltGrafWidget::FocusRect() const {
    if (busy_) return busyFocus_;
    if (const Col_Columnas* columns = control_.Columnas();
        columns != nullptr && currentColumn_ >= 1 && currentColumn_ <= columns->Count()) {
        const CColumnas& c = *std::next(columns->begin(), currentColumn_ - 1);
        return QRectF(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2)).normalized();
    }
    const EstadoXeltGraf& s = control_.Estado();
    // Before the first drawing there is no plot: the whole widget then.
    if (s.Limite_Derecho <= s.Eje_X) return QRectF(rect()).adjusted(2, 2, -3, -3);
    return QRectF(QPointF(s.Eje_X, s.Limite_Superior), QPointF(s.Limite_Derecho, s.Linea_Base)).normalized();
}

void XeltGrafWidget::PaintFocus(QPainter& painter) {
    if (!hasFocus()) return;
    // Two pixels wide in the palette's highlight colour, in the two units
    // around the rectangle: a column of zero width or height still shows a
    // frame, and the frame covers none of the column's pixels. (Styles' own
    // focus frames are too faint over a chart, and some show them only
    // after Tab.)
    const QRectF r = FocusRect();
    const auto px = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const QRect inner(QPoint(px(r.left()), px(r.top())), QPoint(px(r.right()), px(r.bottom())));
    const QRect outer = inner.adjusted(-2, -2, 2, 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor c = palette().color(QPalette::Highlight);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 2), c);
    painter.fillRect(QRect(outer.left(), outer.bottom() - 1, outer.width(), 2), c);
    painter.fillRect(QRect(outer.left(), outer.top(), 2, outer.height()), c);
    painter.fillRect(QRect(outer.right() - 1, outer.top(), 2, outer.height()), c);
    painter.restore();
}

}  // namespace xelt::qt
