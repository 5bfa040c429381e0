// The tooltip window class on Qt widgets.
//
// Sections: TipWindow (one tip window: a frameless popup widget, the
// surface of its TipCore, and the watcher of its tool widget);
// TooltipWindows (what makes one).
#include "qt/tooltip_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include "qt/detail/tip_core.h"
#include "qt/detail/widget_handles.h"

namespace xelt::qt {
namespace detail {
namespace {

class TipWindow final : public QWidget, public TipSurface, public TipWindowBase {
public:
    TipWindow(std::uint32_t style, const TipCore::Clock& clock)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput),
          core_(style, clock, *this) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(QToolTip::font());
    }

    ~TipWindow() override { Unwatch(); }

    // ---- TipWindowBase ----
    QObject* Object() override { return this; }
    TipCore& Core() override { return core_; }
    bool ToolAlive() const override { return !tool_.isNull(); }

    bool AddTool(const TOOLINFOA& info) override {
        if ((info.uFlags & TTF_IDISHWND) == 0) return false;
        QWidget* tool = WidgetForHandle(static_cast<HWND32>(info.uId));
        if (tool == nullptr) return false;
        Unwatch();
        tool_ = tool;
        const bool watched = (info.uFlags & TTF_SUBCLASS) != 0;
        if (watched) {
            // The application's filter, not the tool's own: Qt gives a
            // widget without mouse tracking no button-less moves, and those
            // still pass the application's filters.
            qApp->installEventFilter(this);
            destroyed_ = connect(tool, &QObject::destroyed, this, [this] { core_.ToolGone(); });
        }
        core_.ToolAdded(info, watched && tool->underMouse());
        return true;
    }

    // ---- TipSurface ----
    void ShowPopup(const QRect& geometry, const QRegion& mask) override {
        setGeometry(geometry);
        if (mask.isEmpty()) clearMask();
        else setMask(mask);
        if (!isVisible()) show();
    }
    void HidePopup() override { hide(); }
    void RepaintPopup() override { update(); }
    bool PopupVisible() const override { return isVisible(); }
    QRect ScreenArea(QPoint global) const override {
        const QScreen* screen = QGuiApplication::screenAt(global);
        if (screen == nullptr && !tool_.isNull()) screen = tool_->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->availableGeometry() : QRect(global, QSize(4000, 4000));
    }
    QFont TipFont() const override { return font(); }
    QColor DefaultBackground() const override { return QToolTip::palette().color(QPalette::ToolTipBase); }
    QColor DefaultText() const override { return QToolTip::palette().color(QPalette::ToolTipText); }
    int IconSize() const override { return style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this); }
    QPixmap IconPixmap(int icon, int size) const override {
        static constexpr QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation,
                                                            QStyle::SP_MessageBoxWarning,
                                                            QStyle::SP_MessageBoxCritical};
        return style()->standardIcon(kIcons[icon - 1], nullptr, this).pixmap(size, size);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tool_.data() || tool_.isNull()) return false;
        QWidget* tool = tool_.data();
        core_.ToolEvent(event, {[tool](QPointF p) { return tool->mapToGlobal(p.toPoint()); },
                                [tool](QPointF p) { return tool->rect().contains(p.toPoint()); }, QEvent::Enter,
                                QEvent::Leave, QEvent::Hide});
        return false;  // the tool gets all of its events as before
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        core_.Paint(p, rect());
    }

private:
    void Unwatch() {
        if (qApp != nullptr) qApp->removeEventFilter(this);
        disconnect(destroyed_);
    }

    TipCore core_;
    QPointer<QWidget> tool_;
    QMetaObject::Connection destroyed_;
};

}  // namespace
}  // namespace detail

TooltipWindows::TooltipWindows() : TooltipWindows(&TipWindowPlatform::SteadyMilliseconds) {}

TooltipWindows::TooltipWindows(Clock clock)
    : TipWindowPlatform(std::move(clock), [](std::uint32_t style, const Clock& c) -> detail::TipWindowBase* {
          // Popup widgets need the widget application: in a plain
          // QGuiApplication making one would abort the program.
          if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
          return new detail::TipWindow(style, c);
      }) {}

TooltipWindows& SharedTooltipWindows() {
    static TooltipWindows windows;
    // Post routines run first thing in the QApplication's destructor, while
    // widgets can still be deleted; the static itself ends too late for that.
    static const bool closesWithTheApplication = [] {
        qAddPostRoutine([] { SharedTooltipWindows().DestroyAll(); });
        return true;
    }();
    (void)closesWithTheApplication;
    return windows;
}

}  // namespace xelt::qt
