// XeltGrafItem: the container services, the drawing at the next frame and
// its texture, the pointer, the keyboard and the menu.
//
// Sections: the host; life; drawing and upload; pointer and menu;
// keyboard and focus.
#include "quick/xeltgraf_item.h"

#include <cmath>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

#include "host/events.h"
#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/input_codes.h"
#include "qt/keyboard_walk.h"
#include "qt/locale_separators.h"
#include "qt/model_columns.h"
#include "qt/tip_window_platform.h"
#include "quick/detail/chart_menu.h"
#include "quick/tip_windows.h"
#include "quick/detail/item_accessible.h"

namespace xelt::quick {
namespace {

// pressedColumn_ when no left press is pending.
constexpr int kNoPress = -2;

// The picture as a texture, and the focus frame over it (never in it): two
// pixels wide in the palette's highlight colour, in the two units around
// the current column's rectangle, so that a column of zero width or height
// still shows a frame and the frame covers none of the column's pixels.
class ChartNode final : public QSGNode {
public:
    explicit ChartNode(QQuickWindow& window) : image(window.createImageNode()) {
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Nearest);  // one texel a device pixel
        appendChildNode(image);
        for (QSGRectangleNode*& bar : frame) {
            bar = window.createRectangleNode();
            appendChildNode(bar);
        }
    }

    void SetFrame(const std::optional<QRectF>& around, const QColor& colour) {
        if (!around) {
            for (QSGRectangleNode* bar : frame) bar->setRect(QRectF());
            return;
        }
        const auto px = [](double v) { return std::floor(v + 0.5); };
        const QRectF inner(QPointF(px(around->left()), px(around->top())), QPointF(px(around->right()), px(around->bottom())));
        const QRectF outer = inner.adjusted(-2, -2, 3, 3);
        const QRectF bars[] = {{outer.left(), outer.top(), outer.width(), 2},
                               {outer.left(), outer.bottom() - 2, outer.width(), 2},
                               {outer.left(), outer.top(), 2, outer.height()},
                               {outer.right() - 2, outer.top(), 2, outer.height()}};
        for (int i = 0; i < 4; ++i) {
            frame[i]->setRect(bars[i]);
            frame[i]->setColor(colour);
        }
    }

    QSGImageNode* image;
    QSGRectangleNode* frame[4] = {};
};

}  // namespace

// ---- The host ----

// The container services the control calls back.
class XeltGrafItem::Host final : public Container {
public:
    explicit Host(XeltGrafItem& item) : item_(item) {}

    Status PropertyChanged(std::string_view name) override {
        emit item_.propertyChanged(qt::FromUtf8(name));
        item_.SyncLook();
        return {};
    }

    // The menu opens once the handler that asked for it has returned, so
    // that its choice never re-enters the control.
    Status PopupMenu(const Menu& menu) override {
        if (item_.menu_ == nullptr)
            item_.menu_ = new detail::ChartMenu(item_, [item = &item_](int index) { item->MenuChosen(index); });
        XG_TRY(item_.menu_->Ready());
        item_.QueueMenu(menu, item_.menuAt_.value_or(item_.lastPointer_.value_or(QPointF())));
        return {};
    }

    Status hWnd(std::int32_t& out) override {
        out = item_.handle_;
        return {};
    }

    Status InstanceHandle(std::int32_t& out) override {
        out = qt::kInstanceHandle;
        return {};
    }

    Status NumberSeparators(Separadores& out) override {
        out = item_.separators_;
        return {};
    }

private:
    XeltGrafItem& item_;
};

// ---- Life ----

XeltGrafItem::XeltGrafItem(QQuickItem* parent) : XeltGrafItem(SharedQuickTooltipWindows(), parent) {}

XeltGrafItem::XeltGrafItem(TooltipPlatform& tooltips, QQuickItem* parent)
    : QQuickItem(parent),
      host_(std::make_unique<Host>(*this)),
      tooltips_(tooltips),
      separators_(qt::SystemSeparators()),
      control_(canvas_, *host_, tooltips_) {
    setFlag(ItemHasContents);
    setFlag(ItemAcceptsInputMethod, false);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setActiveFocusOnTab(true);
    setImplicitSize(579, 450);
    // The chart draws smoothed unless asked otherwise, as the widget does.
    setAntialiasing(true);
    connect(this, &QQuickItem::antialiasingChanged, this, [this] {
        canvas_.setAntialiasing(antialiasing());
        resized_ = true;  // redrawn as a size change is
        ScheduleDrawing();
    });
    handle_ = HandleForItem(this);
    canvas_.setPalette(QGuiApplication::palette());
    canvas_.setOnDrawn([this] {
        ++drawings_;
        drawnSinceSeen_ = true;
        textureDue_ = true;
        update();
    });
    initStatus_ = call([](XeltGraf& c) { return c.Initialize(); });
    look_ = qt::LookOf(control_);
    if (!initStatus_.ok()) {
        // Nobody can be connected yet: the failure is emitted from the loop.
        QMetaObject::invokeMethod(this, [this] { Report("Initialize", initStatus_); }, Qt::QueuedConnection);
    }
    modelColumns_ = new qt::ModelColumns([this] { ShowModel(); }, this);
    (void)modelColumns_->setRoles(qt::ModelRoles{"nombre", "valor", "color1", "color2"});
    detail::InstallItemAccessibility();
}

XeltGrafItem::~XeltGrafItem() {
    detail::ForgetItemAccessibility(*this);
    control_.Terminate();
    canvas_.setOnDrawn({});
    canvas_.setDevice(nullptr);
}

void XeltGrafItem::componentComplete() {
    QQuickItem::componentComplete();
    // What was declared, drawn at the first frame: a model's rows too.
    if (modelColumns_->model() != nullptr) ShowModel();
    resized_ = true;
    ScheduleDrawing();
}

void XeltGrafItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    switch (change) {
    case ItemSceneChange:
        // The window brings its pixel ratio, and its palette changes.
        if (value.window != nullptr) {
            value.window->installEventFilter(this);
            detail::PlaceItemInTree(*this);
        }
        resized_ = true;
        ScheduleDrawing();
        break;
    case ItemDevicePixelRatioHasChanged:
        // The same units, drawn anew at the new ratio.
        resized_ = true;
        ScheduleDrawing();
        break;
    case ItemVisibleHasChanged:
        detail::NotifyItemChanged(*this);
        break;
    default:
        break;
    }
}

bool XeltGrafItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        PaletteChanged();
    return QQuickItem::eventFilter(watched, event);
}

void XeltGrafItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    resized_ = true;
    ScheduleDrawing();
}

// ---- Drawing and upload ----

void XeltGrafItem::ScheduleDrawing() {
    drawDue_ = true;
    // Before the component is complete its declared values are still
    // coming; componentComplete asks for the first drawing.
    if (isComponentComplete()) polish();
}

void XeltGrafItem::AfterChange(const Before& before) {
    const bool changed = !(qt::LookOf(control_) == before.look) | (control_.Version_Columnas() != before.version);
    SyncLook();
    ColumnsMayHaveChanged();
    if (drawings_ != before.drawings) {
        // What changed is drawn already.
        drawDue_ = false;
        resized_ = false;
        emit pictureChanged();
    } else if (changed) {
        ScheduleDrawing();
    }
}

void XeltGrafItem::updatePolish() {
    if (!drawDue_) return;
    drawDue_ = false;
    const bool resized = FitPicture() | std::exchange(resized_, false);
    if (resized) Report("Resize", Drawn(call([](XeltGraf& c) { return c.Resize(); })));
    else Report("Dibujar", Drawn(call([](XeltGraf& c) { return c.Dibujar(); })));
}

qreal XeltGrafItem::PixelRatio() const {
    return window() != nullptr ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
}

bool XeltGrafItem::FitPicture() {
    const qreal dpr = PixelRatio();
    const QSizeF logical(std::max<qreal>(width(), 0), std::max<qreal>(height(), 0));
    // At a fractional ratio the pixels round up; the layout keeps the
    // item's own size.
    canvas_.setLogicalSize(logical);
    const QSize pixels(static_cast<int>(std::ceil(logical.width() * dpr)), static_cast<int>(std::ceil(logical.height() * dpr)));
    if (picture_.size() == pixels && picture_.devicePixelRatio() == dpr) return false;
    QImage next(pixels, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    // The new area shows the back colour until the control draws.
    next.fill(canvas_.backColour());
    canvas_.setDevice(nullptr);
    picture_ = std::move(next);
    canvas_.setDevice(&picture_);
    textureDue_ = true;
    return true;
}

QSGNode* XeltGrafItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // On the render thread, with the GUI thread waiting: the picture and
    // the control's state hold still.
    if (picture_.isNull() || window() == nullptr) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<ChartNode*>(old);
    if (node == nullptr) node = new ChartNode(*window());
    if (textureDue_ || node->image->texture() == nullptr) {
        node->image->setTexture(window()->createTextureFromImage(picture_));
        textureDue_ = false;
    }
    const qreal dpr = picture_.devicePixelRatio();
    node->image->setRect(QRectF(0, 0, picture_.width() / dpr, picture_.height() / dpr));
    node->SetFrame(hasActiveFocus() ? std::optional<QRectF>(focusRect()) : std::nullopt,
                   QGuiApplication::palette().color(QPalette::Highlight));
    return node;
}

void XeltGrafItem::Report(const char* event, const Status& status) {
    if (status.ok()) return;
    emit failed(QString::fromLatin1(event), status.number(), qt::DescriptionOf(status));
}

bool XeltGrafItem::Remember(const Status& status) {
    const bool differs = !(status == lastStatus_);
    lastStatus_ = status;
    if (differs) emit lastErrorChanged();
    return status.ok();
}

QString XeltGrafItem::lastErrorDescription() const { return qt::DescriptionOf(lastStatus_); }

Status XeltGrafItem::Drawn(const Status& status) { return qt::NamedOverflow(status, control_); }

// ---- Pointer and menu ----

void XeltGrafItem::hoverEnterEvent(QHoverEvent* event) { PointerAt(event->position(), 0, event->modifiers()); }

void XeltGrafItem::hoverMoveEvent(QHoverEvent* event) { PointerAt(event->position(), 0, event->modifiers()); }

void XeltGrafItem::mouseMoveEvent(QMouseEvent* event) {
    PointerAt(event->position(), qt::ButtonsCode(event->buttons()), event->modifiers());
}

void XeltGrafItem::hoverLeaveEvent(QHoverEvent* event) {
    SetHovered(-1);
    QQuickItem::hoverLeaveEvent(event);
}

void XeltGrafItem::PointerAt(QPointF at, std::int16_t buttons, Qt::KeyboardModifiers modifiers) {
    // Qt Quick repeats the hover at an unchanged point at every frame: that
    // is no movement, and would take the balloon and the current column
    // from the keyboard.
    const bool moved = !lastPointer_ || *lastPointer_ != at || buttons != lastButtons_;
    if (moved) {
        lastPointer_ = at;
        lastButtons_ = buttons;
        Report("MouseMove", call([&](XeltGraf& c) {
                   return c.MouseMove(buttons, qt::ShiftState(modifiers), static_cast<Single>(at.x()),
                                      static_cast<Single>(at.y()));
               }));
        SetCurrent(control_.Columna_Actual());
    }
    SetHovered(columnAt(at.x(), at.y()));
}

void XeltGrafItem::mousePressEvent(QMouseEvent* event) {
    const std::int16_t button = qt::ButtonCode(event->button());
    if (button == 0) return QQuickItem::mousePressEvent(event);
    forceActiveFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    lastPointer_ = at;
    if (event->button() == Qt::LeftButton) pressedColumn_ = columnAt(at.x(), at.y());
    Report("MouseDown", call([&](XeltGraf& c) {
               return c.MouseDown(button, qt::ShiftState(event->modifiers()), static_cast<Single>(at.x()),
                                  static_cast<Single>(at.y()));
           }));
    ShowPendingMenu();
    event->accept();
}

void XeltGrafItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressedColumn_ != kNoPress) {
        const int pressed = std::exchange(pressedColumn_, kNoPress);
        const QPointF at = event->position();
        if (columnAt(at.x(), at.y()) == pressed) emit columnClicked(pressed);
    }
    event->accept();
}

void XeltGrafItem::SetHovered(int index) {
    if (index == hovered_) return;
    hovered_ = index;
    emit columnHovered(index);
}

int XeltGrafItem::columnAt(qreal x, qreal y) const {
    const Col_Columnas* columns = control_.Columnas();
    return columns != nullptr ? qt::walk::ColumnIndexAt(*columns, static_cast<Single>(x), static_cast<Single>(y)) : -1;
}

void XeltGrafItem::QueueMenu(const Menu& menu, QPointF at) {
    const bool queued = pendingMenu_.has_value();
    pendingMenu_.emplace(menu, at);
    // A request from outside a press is opened from the event loop.
    if (!queued)
        QMetaObject::invokeMethod(this, [item = QPointer(this)] { if (item) item->ShowPendingMenu(); },
                                  Qt::QueuedConnection);
}

void XeltGrafItem::ShowPendingMenu() {
    if (!pendingMenu_ || menu_ == nullptr) return;
    const auto [menu, at] = std::move(*pendingMenu_);
    pendingMenu_.reset();
    menu_->Open(menu, at);
}

void XeltGrafItem::MenuChosen(int index) {
    // call() signals the chart type, which the menu sets without a
    // notification.
    Report("Click", Drawn(call([index](XeltGraf& c) { return c.MNU_Tipo_Click(static_cast<std::int16_t>(index)); })));
}

// ---- Keyboard and focus ----

void XeltGrafItem::ColumnsMayHaveChanged() {
    const std::uint64_t version = control_.Version_Columnas();
    if (version == seenVersion_ && !drawnSinceSeen_) return;
    seenVersion_ = version;
    drawnSinceSeen_ = false;
    const Col_Columnas* columns = control_.Columnas();
    const std::int32_t count = columns != nullptr ? columns->Count() : 0;
    if (currentColumn_ > count) SetCurrent(0);
    if (hovered_ >= count) SetHovered(-1);
    update();
    detail::NotifyItemChanged(*this);
}

void XeltGrafItem::SetCurrent(std::int32_t position) {
    if (position == currentColumn_) return;
    currentColumn_ = position;
    update();
    emit currentColumnChanged(position - 1);
}

void XeltGrafItem::setCurrentColumn(int index) {
    const Col_Columnas* columns = control_.Columnas();
    const std::int32_t count = columns != nullptr ? columns->Count() : 0;
    const std::int32_t position = index >= 0 && index < count ? index + 1 : 0;
    SetCurrent(position);
    if (position > 0) detail::NotifyItemColumnFocused(*this, position);
}

void XeltGrafItem::MoveToColumn(std::int32_t position) {
    const Col_Columnas* columns = control_.Columnas();
    if (columns == nullptr || position < 1 || position > columns->Count()) return;
    const qt::walk::Point at = qt::walk::DrivePoint(*columns, position);
    const std::int32_t before = control_.Columna_Actual();
    Report("MouseMove", call([&](XeltGraf& c) { return c.MouseMove(0, 0, at.x, at.y); }));
    SetCurrent(position);
    // The tip window watches this item: the keyboard brought it to rest
    // here. Only a new tip rests anew, as a pointer moving inside one column
    // does not restart it either.
    if (control_.Columna_Actual() == position && before != position) {
        qt::KeyboardRestEvent rest(QPointF(at.x, at.y).toPoint());
        QCoreApplication::sendEvent(this, &rest);
    }
    detail::NotifyItemColumnFocused(*this, position);
}

void XeltGrafItem::OpenMenuAtCurrentColumn() {
    const QRectF r = focusRect();
    menuAt_ = r.center();
    const QPointF at = r.center();
    Report("MouseDown", call([&](XeltGraf& c) {
               return c.MouseDown(kBotonDerecho, 0, static_cast<Single>(at.x()), static_cast<Single>(at.y()));
           }));
    menuAt_.reset();
    ShowPendingMenu();
}

void XeltGrafItem::keyPressEvent(QKeyEvent* event) {
    const std::optional<qt::KeyAction> action = qt::ActionForKey(event->key(), event->modifiers());
    if (!action) return QQuickItem::keyPressEvent(event);
    switch (action->kind) {
    case qt::KeyAction::Step: {
        const Col_Columnas* columns = control_.Columnas();
        MoveToColumn(qt::walk::Target(action->step, currentColumn_, columns != nullptr ? columns->Count() : 0));
        break;
    }
    case qt::KeyAction::Menu: OpenMenuAtCurrentColumn(); break;
    case qt::KeyAction::HideBalloon: break;  // the tip window sees the key itself and closes
    }
    event->accept();
}

void XeltGrafItem::focusInEvent(QFocusEvent* event) {
    QQuickItem::focusInEvent(event);
    update();
    // Qt Quick announces the item itself; the current column's cell
    // follows, so that the cell the tree reports focused is the one a
    // reader heard of last (unless a key has moved it meanwhile, which
    // announced its own).
    const std::int32_t at = currentColumn_;
    if (at <= 0) return;
    QMetaObject::invokeMethod(
        this,
        [item = QPointer(this), at] {
            if (item && item->hasActiveFocus() && item->currentColumn_ == at) detail::NotifyItemColumnFocused(*item, at);
        },
        Qt::QueuedConnection);
}

void XeltGrafItem::focusOutEvent(QFocusEvent* event) {
    QQuickItem::focusOutEvent(event);
    update();
}

QRectF XeltGrafItem::focusRect() const {
    if (const Col_Columnas* columns = control_.Columnas();
        columns != nullptr && currentColumn_ >= 1 && currentColumn_ <= columns->Count()) {
        const CColumnas& c = *std::next(columns->begin(), currentColumn_ - 1);
        return QRectF(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2)).normalized();
    }
    const EstadoXeltGraf& s = control_.Estado();
    // Before the first drawing there is no plot: the whole item then.
    if (s.Limite_Derecho <= s.Eje_X) return QRectF(0, 0, width(), height()).adjusted(2, 2, -3, -3);
    return QRectF(QPointF(s.Eje_X, s.Limite_Superior), QPointF(s.Limite_Derecho, s.Linea_Base)).normalized();
}

}  // namespace xelt::quick
