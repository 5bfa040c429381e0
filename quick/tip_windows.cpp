// The tooltip window class for Qt Quick.
//
// Sections: item handles; TipWindow (one tip window: a frameless
// QRasterWindow, the surface of its TipCore, and the watcher of its tool
// item); QuickTooltipWindows (what makes one).
#include "quick/tip_windows.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>

#include "qt/detail/tip_core.h"
#include "qt/detail/window_handles.h"

namespace xelt::quick {

HWND32 HandleForItem(QQuickItem* item) { return qt::HandleForObject(item); }

namespace {

using qt::detail::TipCore;

constexpr int kIconSize = 16;

// The icon theme's, else a plain disc with its sign: a QGuiApplication has
// no style to draw standard icons.
QPixmap IconOf(int icon, int size, qreal ratio) {
    // The three tables here are indexed by icon - 1 and share one order, so icon must be 1, 2 or
    // 3; a value of 0 would read before their start.
    static const char* const kThemeNames[] = {"dialog-information", "dialog-warning", "dialog-error"};
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(kThemeNames[icon - 1]));
    if (!themed.isNull()) return themed.pixmap(QSize(size, size), ratio);
    // The pixmap is sized in device pixels but painted in logical ones: size 16 at ratio 2 gives
    // 32 x 32 pixels, and the drawing below still uses 0 to 16.
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor kColours[] = {QColor(0x2a, 0x6f, 0xd6), QColor(0xe0, 0xa0, 0x00), QColor(0xd0, 0x20, 0x20)};
    static const char* const kSigns[] = {"i", "!", "\xc3\x97"};
    p.setBrush(kColours[icon - 1]);
    p.setPen(Qt::NoPen);
    // Inset by half a unit, so that at size 16 the disc spans 0.5 to 15.5 and its smoothed edge is
    // not cut off.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    QFont f = QGuiApplication::font();
    f.setBold(true);
    f.setPixelSize(size * 3 / 4);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(kSigns[icon - 1]));
    return out;
}

// Control runs both ways: the event filter and the connections feed core_, which acts on the
// window through the TipSurface overrides.
class TipWindow final : public QRasterWindow, public qt::detail::TipSurface, public qt::detail::TipWindowBase {
public:
    TipWindow(std::uint32_t style, const TipCore::Clock& clock) : core_(style, clock, *this) {
        // The tip takes neither focus nor pointer input; otherwise a balloon under the pointer
        // would take the hover from the item it describes.
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                 Qt::WindowTransparentForInput);
    }

    // The connections' handlers use core_, and QObject would drop them only after core_ is
    // destroyed.
    ~TipWindow() override { Unwatch(); }

    // ---- TipWindowBase ----
    QObject* Object() override { return this; }
    TipCore& Core() override { return core_; }
    bool ToolAlive() const override { return !tool_.isNull(); }

    bool AddTool(const TOOLINFOA& info) override {
        if ((info.uFlags & TTF_IDISHWND) == 0) return false;
        // An unknown handle and an object that is no QQuickItem both end here as null, before the
        // present tool is touched, so a refused call changes nothing.
        auto* tool = qobject_cast<QQuickItem*>(qt::ObjectForHandle(static_cast<HWND32>(info.uId)));
        if (tool == nullptr) return false;
        // One window watches one tool. This must come before tool_ is replaced, since Unwatch
        // finds the old item through it; adding the same item twice would otherwise double its
        // connections.
        Unwatch();
        tool_ = tool;
        const bool watched = (info.uFlags & TTF_SUBCLASS) != 0;
        if (watched) {
            tool->installEventFilter(this);
            // The signal comes from QObject's destructor, when the QQuickItem part is already
            // gone, so the handler uses core_ alone.
            connections_ << connect(tool, &QObject::destroyed, this, [this] { core_.ToolGone(); })
                         << connect(tool, &QQuickItem::visibleChanged, this, [this] {
                                // The signal fires on showing as well as hiding. An item also
                                // counts as invisible when a parent is hidden.
                                if (!tool_.isNull() && !tool_->isVisible()) core_.Leave();
                            });
        }
        // A Wayland compositor places a tip by the window it belongs to.
        if (tool->window() != nullptr) setTransientParent(tool->window());
        // An item already under the pointer sends no new hover enter, so the core is told of it
        // here.
        core_.ToolAdded(info, watched && tool->isUnderMouse());
        return true;
    }

    // ---- TipSurface ----
    void ShowPopup(const QRect& geometry, const QRegion& mask) override {
        setGeometry(geometry);
        setMask(mask);
        if (!isVisible()) show();
    }
    void HidePopup() override { hide(); }
    void RepaintPopup() override { update(); }
    bool PopupVisible() const override { return isVisible(); }
    QRect ScreenArea(QPoint global) const override {
        const QScreen* screen = QGuiApplication::screenAt(global);
        if (screen == nullptr && !tool_.isNull() && tool_->window() != nullptr) screen = tool_->window()->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        // With no screen at all, the area starts at the point itself: (100, 50) gives x from 100
        // to 4099.
        return screen != nullptr ? screen->availableGeometry() : QRect(global, QSize(4000, 4000));
    }
    QFont TipFont() const override { return QGuiApplication::font(); }
    QColor DefaultBackground() const override { return QGuiApplication::palette().color(QPalette::ToolTipBase); }
    QColor DefaultText() const override { return QGuiApplication::palette().color(QPalette::ToolTipText); }
    int IconSize() const override { return kIconSize; }
    QPixmap IconPixmap(int icon, int size) const override { return IconOf(icon, size, devicePixelRatio()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tool_.data() || tool_.isNull()) return false;
        QQuickItem* tool = tool_.data();
        // Items receive hover events where widgets receive Enter and Leave, so the core is told
        // which types to take, and how to map and hit-test the item's points.
        core_.ToolEvent(event, {[tool](QPointF p) { return tool->mapToGlobal(p).toPoint(); },
                                [tool](QPointF p) { return tool->contains(p); }, QEvent::HoverEnter,
                                QEvent::HoverLeave, QEvent::None});
        return false;  // the item gets all of its events as before
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        core_.Paint(p, QRect(QPoint(0, 0), size()));
    }

private:
    void Unwatch() {
        // Does nothing for a tool added without TTF_SUBCLASS, which never had the filter.
        if (!tool_.isNull()) tool_->removeEventFilter(this);
        for (const auto& c : connections_) disconnect(c);
        connections_.clear();
    }

    TipCore core_;
    QPointer<QQuickItem> tool_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace

QuickTooltipWindows::QuickTooltipWindows() : QuickTooltipWindows(&TipWindowPlatform::SteadyMilliseconds) {}

QuickTooltipWindows::QuickTooltipWindows(Clock clock)
    : TipWindowPlatform(std::move(clock), [](std::uint32_t style, const Clock& c) -> qt::detail::TipWindowBase* {
          // Checked at each window's creation, not in the constructor, so this object may exist
          // before the application does.
          if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
          return new TipWindow(style, c);
      }) {}

QuickTooltipWindows& SharedQuickTooltipWindows() {
    static QuickTooltipWindows windows;
    // Post routines run first thing in the application's destructor, while
    // windows can still be deleted; the static itself ends too late for that.
    static const bool closesWithTheApplication = [] {
        // A post routine is a plain function pointer and can capture nothing, so it reaches the
        // instance through this function again.
        qAddPostRoutine([] { SharedQuickTooltipWindows().DestroyAll(); });
        return true;
    }();
    (void)closesWithTheApplication;
    return windows;
}

}  // namespace xelt::quick
