// The tooltip window class for Qt Quick.
//
// Sections: item handles; TipWindow (one tip window: a frameless
// QRasterWindow, the surface of its TipCore, and the watcher of its tool
// item); QuickTooltipWindows (the four platform calls over the table).
#include "quick/tip_windows.h"

#include <chrono>

#include <QGuiApplication>
#include <QHoverEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
    static const char* const kThemeNames[] = {"dialog-information", "dialog-warning", "dialog-error"};
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(kThemeNames[icon - 1]));
    if (!themed.isNull()) return themed.pixmap(QSize(size, size), ratio);
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor kColours[] = {QColor(0x2a, 0x6f, 0xd6), QColor(0xe0, 0xa0, 0x00), QColor(0xd0, 0x20, 0x20)};
    static const char* const kSigns[] = {"i", "!", "\xc3\x97"};
    p.setBrush(kColours[icon - 1]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    QFont f = QGuiApplication::font();
    f.setBold(true);
    f.setPixelSize(size * 3 / 4);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(kSigns[icon - 1]));
    return out;
}

class TipWindow final : public QRasterWindow, public qt::detail::TipSurface, public qt::detail::TipWindowBase {
public:
    TipWindow(std::uint32_t style, const TipCore::Clock& clock) : core_(style, clock, *this) {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                 Qt::WindowTransparentForInput);
    }

    ~TipWindow() override { Unwatch(); }

    // ---- TipWindowBase ----
    QObject* Object() override { return this; }
    TipCore& Core() override { return core_; }
    bool ToolAlive() const override { return !tool_.isNull(); }

    bool AddTool(const TOOLINFOA& info) override {
        if ((info.uFlags & TTF_IDISHWND) == 0) return false;
        auto* tool = qobject_cast<QQuickItem*>(qt::ObjectForHandle(static_cast<HWND32>(info.uId)));
        if (tool == nullptr) return false;
        Unwatch();
        tool_ = tool;
        const bool watched = (info.uFlags & TTF_SUBCLASS) != 0;
        if (watched) {
            tool->installEventFilter(this);
            connections_ << connect(tool, &QObject::destroyed, this, [this] { core_.ToolGone(); })
                         << connect(tool, &QQuickItem::visibleChanged, this, [this] {
                                if (!tool_.isNull() && !tool_->isVisible()) core_.Leave();
                            });
        }
        // A Wayland compositor places a tip by the window it belongs to.
        if (tool->window() != nullptr) setTransientParent(tool->window());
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
        if (event->type() == qt::KeyboardRestEvent::Kind()) {
            core_.KeyboardRest(Global(static_cast<qt::KeyboardRestEvent*>(event)->at()));
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) core_.Escape();
            break;
        case QEvent::FocusOut:
            core_.FocusOut();
            break;
        case QEvent::HoverEnter:
            core_.Enter(Global(static_cast<QHoverEvent*>(event)->position()));
            break;
        case QEvent::HoverMove:
            Moved(static_cast<QHoverEvent*>(event)->position());
            break;
        case QEvent::MouseMove:
            Moved(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            core_.Press();
            break;
        case QEvent::HoverLeave:
            core_.Leave();
            break;
        default:
            break;
        }
        return false;  // the item gets all of its events as before
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        core_.Paint(p, QRect(QPoint(0, 0), size()));
    }

private:
    QPoint Global(QPointF local) const { return tool_->mapToGlobal(local).toPoint(); }

    void Moved(QPointF local) {
        // An item that holds the mouse gets moves from outside itself too;
        // those never start or restart a rest.
        if (!tool_->contains(local)) return;
        core_.Move(Global(local));
    }

    void Unwatch() {
        if (!tool_.isNull()) tool_->removeEventFilter(this);
        for (const auto& c : connections_) disconnect(c);
        connections_.clear();
    }

    TipCore core_;
    QPointer<QQuickItem> tool_;
    QList<QMetaObject::Connection> connections_;
};

std::int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

QuickTooltipWindows::QuickTooltipWindows() : QuickTooltipWindows(&SteadyMilliseconds) {}

QuickTooltipWindows::QuickTooltipWindows(Clock clock)
    : table_(std::make_unique<qt::detail::TipTable>(
          std::move(clock), [](std::uint32_t style, const Clock& c) -> qt::detail::TipWindowBase* {
              if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
              return new TipWindow(style, c);
          })) {}

QuickTooltipWindows::~QuickTooltipWindows() {
    // Without the application the windows and the handle table may already
    // be gone; the process is ending, so nothing is touched then.
    if (QCoreApplication::instance() != nullptr) DestroyAll();
}

void QuickTooltipWindows::DestroyAll() { table_->DestroyAll(); }

void QuickTooltipWindows::InitCommonControls() {}  // the class is always available

HWND32 QuickTooltipWindows::CreateWindowExA(std::uint32_t, const char* className, const char*, std::uint32_t style,
                                            std::int32_t, std::int32_t, std::int32_t, std::int32_t, HWND32,
                                            std::int32_t, std::int32_t, void*) {
    return table_->Create(className, style);
}

std::intptr_t QuickTooltipWindows::SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                                std::intptr_t lParam) {
    return table_->Send(hwnd, msg, wParam, lParam);
}

bool QuickTooltipWindows::DestroyWindow(HWND32 hwnd) { return table_->Destroy(hwnd); }

void QuickTooltipWindows::Tick() { table_->Tick(); }

std::optional<qt::TipWindowState> QuickTooltipWindows::State(HWND32 tip) const { return table_->State(tip); }

std::size_t QuickTooltipWindows::LiveTipWindows() const { return table_->Live(); }

QuickTooltipWindows& SharedQuickTooltipWindows() {
    static QuickTooltipWindows windows;
    // Post routines run first thing in the application's destructor, while
    // windows can still be deleted; the static itself ends too late for that.
    static const bool closesWithTheApplication = [] {
        qAddPostRoutine([] { SharedQuickTooltipWindows().DestroyAll(); });
        return true;
    }();
    (void)closesWithTheApplication;
    return windows;
}

}  // namespace xelt::quick
