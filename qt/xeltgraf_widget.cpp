// XeltGrafWidget: the container services, the events and the picture.
#include "qt/xeltgraf_widget.h"

#include <cmath>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "host/events.h"
#include "qt/locale_separators.h"
#include "qt/property_file.h"
#include "qt/tooltip_windows.h"
#include "qt/detail/window_handles.h"

namespace xelt::qt {
namespace {

// The library's instance handle: any fixed non-zero value serves, since it
// only identifies the library to the tooltip windows.
constexpr std::int32_t kInstancia = 0x00400000;

std::int16_t Boton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return kBotonIzquierdo;
    case Qt::RightButton: return kBotonDerecho;
    case Qt::MiddleButton: return kBotonCentral;
    default: return 0;
    }
}

std::int16_t Botones(Qt::MouseButtons b) {
    std::int16_t out = 0;
    if (b & Qt::LeftButton) out |= kBotonIzquierdo;
    if (b & Qt::RightButton) out |= kBotonDerecho;
    if (b & Qt::MiddleButton) out |= kBotonCentral;
    return out;
}

// Shift 1, Ctrl 2, Alt 4.
std::int16_t Mayusculas(Qt::KeyboardModifiers m) {
    std::int16_t out = 0;
    if (m & Qt::ShiftModifier) out |= 1;
    if (m & Qt::ControlModifier) out |= 2;
    if (m & Qt::AltModifier) out |= 4;
    return out;
}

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

// The container services the control calls back.
class XeltGrafWidget::Host final : public Container {
public:
    explicit Host(XeltGrafWidget& w) : w_(w) {}

    Status PropertyChanged(std::string_view name) override {
        emit w_.propertyChanged(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        return {};
    }

    // The popup runs once the event handler that asked for it has returned,
    // so that the control is never re-entered from the menu's event loop.
    Status PopupMenu(const Menu& menu) override {
        const bool queued = w_.pendingMenu_.has_value();
        w_.pendingMenu_.emplace(menu, QCursor::pos());
        // A request from outside a mouse press is shown from the event loop.
        if (!queued) QMetaObject::invokeMethod(&w_, [w = QPointer(&w_)] { if (w) w->ShowPendingMenu(); }, Qt::QueuedConnection);
        return {};
    }

    Status hWnd(std::int32_t& out) override {
        out = HandleForWidget(&w_);
        return {};
    }

    Status InstanceHandle(std::int32_t& out) override {
        out = kInstancia;
        return {};
    }

    Status NumberSeparators(Separadores& out) override {
        out = w_.separadores_;
        return {};
    }

private:
    XeltGrafWidget& w_;
};

XeltGrafWidget::XeltGrafWidget(QWidget* parent)
    : QWidget(parent),
      host_(std::make_unique<Host>(*this)),
      chooser_(ShowQMenu),
      separadores_(SeparadoresDelSistema()),
      control_(canvas_, *host_, SharedTooltipWindows()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    canvas_.setPalette(palette());
    canvas_.setOnDrawn([this] { update(); });
    FitPicture();
    initStatus_ = call([](XeltGraf& c) { return c.Initialize(); });
    if (!initStatus_.ok()) {
        // Nobody can be connected yet: the failure is emitted from the loop.
        QMetaObject::invokeMethod(this, [this] { Report("Initialize", initStatus_); }, Qt::QueuedConnection);
    }
}

XeltGrafWidget::~XeltGrafWidget() {
    control_.Terminate();
    canvas_.setOnDrawn({});
    canvas_.setDevice(nullptr);
}

void XeltGrafWidget::Report(const char* event, const Status& status) {
    if (status.ok()) return;
    const std::string_view d = status.description();
    emit failed(QString::fromLatin1(event), status.number(),
                QString::fromUtf8(d.data(), static_cast<qsizetype>(d.size())));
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

void XeltGrafWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPicture();
    Report("Resize", call([](XeltGraf& c) { return c.Resize(); }));
}

void XeltGrafWidget::mousePressEvent(QMouseEvent* event) {
    const std::int16_t button = Boton(event->button());
    if (button == 0) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    Report("MouseDown", call([&](XeltGraf& c) {
               return c.MouseDown(button, Mayusculas(event->modifiers()), static_cast<Single>(at.x()),
                                  static_cast<Single>(at.y()));
           }));
    ShowPendingMenu();
}

void XeltGrafWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    Report("MouseMove", call([&](XeltGraf& c) {
               return c.MouseMove(Botones(event->buttons()), Mayusculas(event->modifiers()),
                                  static_cast<Single>(at.x()), static_cast<Single>(at.y()));
           }));
}

void XeltGrafWidget::ShowPendingMenu() {
    if (!pendingMenu_) return;
    const auto [menu, at] = std::move(*pendingMenu_);
    pendingMenu_.reset();
    const QPointer<XeltGrafWidget> self(this);
    const int index = chooser_ ? chooser_(menu, at) : -1;
    if (!self || index < 0) return;  // closed, or the widget went with its window
    Report("Click", call([index](XeltGraf& c) { return c.MNU_Tipo_Click(static_cast<std::int16_t>(index)); }));
}

void XeltGrafWidget::paintEvent(QPaintEvent* event) {
    // A move to a screen of another pixel ratio: the same units, drawn anew
    // at the new ratio.
    if (FitPicture()) Report("Resize", call([](XeltGraf& c) { return c.Resize(); }));
    QPainter p(this);
    const QRect r = event->rect();
    const qreal dpr = picture_.devicePixelRatio();
    p.drawImage(r, picture_, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

void XeltGrafWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) canvas_.setPalette(palette());
    if (event->type() == QEvent::LocaleChange) separadores_ = SeparadoresDelSistema();
    QWidget::changeEvent(event);
}

Status XeltGrafWidget::readProperties(const QString& path) {
    PropertyFile file;
    XG_TRY(file.load(path));
    return call([&](XeltGraf& c) { return c.ReadProperties(file); });
}

Status XeltGrafWidget::writeProperties(const QString& path) {
    PropertyFile file;
    XG_TRY(control_.WriteProperties(file));
    return file.save(path);
}

}  // namespace xelt::qt
