// The tooltip window class on Qt.
//
// Sections: placement and text helpers; TipWindow (one tip window: its
// settings, the watched tool, the timing and the drawing); TooltipWindows
// (the four platform calls, handles and inspection).
#include "qt/tooltip_windows.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "qt/conversions.h"
#include "qt/detail/tip_timing.h"
#include "qt/detail/window_handles.h"

namespace xelt::qt {
namespace {

// Look of the popup, in pixels.
constexpr int kMargin = 5;       // between the border and the contents
constexpr int kTitleGap = 4;     // between the title row and the body text
constexpr int kIconGap = 5;      // between the icon and the title
constexpr int kRadius = 7;       // corners of the balloon
constexpr int kStemHeight = 12;  // balloon stem, from body to point
constexpr int kStemWidth = 14;   // width of the stem where it meets the body
// Where the tip goes relative to the pointer: below the cursor's image when
// it fits, otherwise just above the hot spot. Never under the hot spot, so
// the popup cannot take the pointer away from its own tool.
constexpr int kBelowCursor = 20;
constexpr int kAboveCursor = 4;
constexpr int kLeftOfPointer = 16;  // balloon: stem point this far from the left edge

QColor FromColourRef(std::uint32_t bits) { return QColorFrom(ColourFromBits(bits)); }

// The platform's prefix rule for tips made without TTS_NOPREFIX.
QString ApplyPrefixRule(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

struct Placement {
    QRect geometry;    // of the whole popup, stem included
    bool stemUp = true;  // balloon: stem on the top edge pointing up
    int stemX = 0;       // balloon: x of the stem's point inside the popup
};

// Near the pointer, inside `screen`. `size` is the whole popup.
Placement Place(QPoint pointer, QSize size, bool balloon, const QRect& screen) {
    Placement p;
    const int w = size.width(), h = size.height();
    int left = balloon ? pointer.x() - kLeftOfPointer : pointer.x();
    int top = pointer.y() + kBelowCursor;
    p.stemUp = true;
    if (top + h > screen.bottom() + 1) {
        top = pointer.y() - kAboveCursor - h;
        p.stemUp = false;
    }
    left = std::max(std::min(left, screen.right() + 1 - w), screen.left());
    top = std::max(std::min(top, screen.bottom() + 1 - h), screen.top());
    p.geometry = QRect(left, top, w, h);
    const int lo = kRadius + kStemWidth / 2, hi = w - kRadius - kStemWidth / 2;
    p.stemX = lo <= hi ? std::clamp(pointer.x() - left, lo, hi) : w / 2;
    return p;
}

}  // namespace

namespace detail {

class TipWindow final : public QWidget {
public:
    TipWindow(std::uint32_t style, const TooltipWindows::Clock& clock)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput),
          balloon_((style & TTS_BALLOON) != 0),
          noPrefix_((style & TTS_NOPREFIX) != 0),
          clock_(clock) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(QToolTip::font());
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    }

    ~TipWindow() override { Unwatch(); }

    bool AddTool(const TOOLINFOA& info) {
        if ((info.uFlags & TTF_IDISHWND) == 0) return false;
        QWidget* tool = WidgetForHandle(static_cast<HWND32>(info.uId));
        if (tool == nullptr) return false;
        Unwatch();
        timing_.PointerLeave(Now());
        hide();
        tool_ = tool;
        toolHwnd_ = info.hwnd;
        toolId_ = info.uId;
        hasTool_ = true;
        rawText_ = QString::fromUtf8(info.lpszText != nullptr ? info.lpszText : "");
        pointerKnown_ = false;
        byKeyboard_ = false;
        if ((info.uFlags & TTF_SUBCLASS) != 0) {
            // The application's filter, not the tool's own: Qt gives a
            // widget without mouse tracking no button-less moves, and those
            // still pass the application's filters.
            qApp->installEventFilter(this);
            destroyed_ = connect(tool, &QObject::destroyed, this, [this] { Feed(&TipTiming::PointerLeave); });
            // A tool added with the pointer already over it starts its rest
            // now; the pointer need not leave and come back first.
            if (tool->underMouse()) Feed(&TipTiming::PointerEnter);
        }
        return true;
    }

    bool UpdateText(const TOOLINFOA& info) {
        if (!hasTool_ || info.hwnd != toolHwnd_ || info.uId != toolId_) return false;
        rawText_ = QString::fromUtf8(info.lpszText != nullptr ? info.lpszText : "");
        Refresh();
        return true;
    }

    void SetTitle(std::uintptr_t icon, const char* title) {
        icon_ = icon <= 3 ? static_cast<int>(icon) : 0;
        title_ = QString::fromUtf8(title != nullptr ? title : "");
        Refresh();
    }

    void SetBackground(std::uint32_t bits) {
        background_ = static_cast<Colour>(bits);
        update();
    }
    void SetTextColour(std::uint32_t bits) {
        textColour_ = static_cast<Colour>(bits);
        update();
    }

    void SetDelay(std::uintptr_t kind, std::int32_t ms) {
        if (kind == TTDT_INITIAL) timing_.SetInitial(ms);
        else if (kind == TTDT_AUTOPOP) timing_.SetAutopop(ms);
        else return;
        Reschedule(Now());
    }

    void Tick() {
        const std::int64_t now = Now();
        Apply(timing_.Tick(now));
        Reschedule(now);
    }

    TooltipWindows::TipState Snapshot() const {
        TooltipWindows::TipState s;
        s.visible = isVisible();
        s.balloon = balloon_;
        s.tool = tool_.isNull() ? 0 : static_cast<HWND32>(toolId_);
        s.text = ShownText().toStdString();
        s.title = title_.toStdString();
        s.icon = icon_;
        s.background = background_;
        s.textColour = textColour_;
        return s;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tool_.data() || tool_.isNull()) return false;
        if (event->type() == KeyboardRestEvent::Kind()) {
            Track(static_cast<KeyboardRestEvent*>(event)->at());
            byKeyboard_ = true;
            Feed(&TipTiming::PointerMove);
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Feed(&TipTiming::PointerPress);
            break;
        case QEvent::FocusOut:
            if (byKeyboard_) Feed(&TipTiming::PointerLeave);
            break;
        case QEvent::Enter:
            Track(static_cast<QEnterEvent*>(event)->position().toPoint());
            Feed(&TipTiming::PointerEnter);
            break;
        case QEvent::MouseMove:
            Moved(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverMove:
            Moved(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            Feed(&TipTiming::PointerPress);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            Feed(&TipTiming::PointerLeave);
            break;
        default:
            break;
        }
        return false;  // the tool gets all of its events as before
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, balloon_);
        const QColor bg = background_ ? FromColourRef(static_cast<std::uint32_t>(*background_))
                                      : QToolTip::palette().color(QPalette::ToolTipBase);
        const QColor fg = textColour_ ? FromColourRef(static_cast<std::uint32_t>(*textColour_))
                                      : QToolTip::palette().color(QPalette::ToolTipText);
        if (balloon_) {
            const QPainterPath shape = Outline();
            p.fillPath(shape, bg);
            p.setPen(QPen(fg, 1));
            p.drawPath(shape);
        } else {
            p.fillRect(rect(), bg);
            p.setPen(fg);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(fg);

        const QRect body = BodyRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        int y = body.top();
        if (HasTitleRow()) {
            const Layout l = Measure();
            int x = body.left();
            if (icon_ != 0) {
                p.drawPixmap(x, y + (l.titleRow.height() - IconSize()) / 2, IconPixmap());
                x += IconSize() + kIconGap;
            }
            p.setFont(TitleFont());
            p.drawText(QRect(x, y, body.right() - x + 1, l.titleRow.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, title_);
            y += l.titleRow.height() + kTitleGap;
        }
        // No mnemonic flag: every '&' left in the text is drawn as it is.
        p.setFont(font());
        p.drawText(QRect(body.left(), y, body.width(), body.bottom() - y + 1), Qt::AlignLeft | Qt::AlignTop,
                   ShownText());
    }

private:
    struct Layout {
        QSize titleRow;  // empty without a title row
        QSize text;
    };

    std::int64_t Now() const { return clock_(); }

    QString ShownText() const { return noPrefix_ ? rawText_ : ApplyPrefixRule(rawText_); }
    bool HasTitleRow() const { return !title_.isEmpty() || icon_ != 0; }

    QFont TitleFont() const {
        QFont f = font();
        f.setBold(true);
        return f;
    }
    int IconSize() const { return style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this); }
    QPixmap IconPixmap() const {
        static constexpr QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation,
                                                            QStyle::SP_MessageBoxWarning,
                                                            QStyle::SP_MessageBoxCritical};
        return style()->standardIcon(kIcons[icon_ - 1], nullptr, this).pixmap(IconSize(), IconSize());
    }

    Layout Measure() const {
        Layout l;
        constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop;
        const QString text = ShownText();
        if (!text.isEmpty()) l.text = QFontMetrics(font()).boundingRect(QRect(0, 0, 4000, 4000), kFlags, text).size();
        if (HasTitleRow()) {
            const QFontMetrics tm(TitleFont());
            const QSize t = title_.isEmpty() ? QSize(0, tm.height())
                                             : tm.boundingRect(QRect(0, 0, 4000, 4000), kFlags, title_).size();
            const int iconW = icon_ != 0 ? IconSize() + (title_.isEmpty() ? 0 : kIconGap) : 0;
            l.titleRow = QSize(iconW + t.width(), std::max(t.height(), icon_ != 0 ? IconSize() : 0));
        }
        return l;
    }

    QSize PopupSize() const {
        const Layout l = Measure();
        int w = std::max(l.titleRow.width(), l.text.width()) + 2 * kMargin;
        int h = l.text.height() + 2 * kMargin;
        if (HasTitleRow()) h += l.titleRow.height() + kTitleGap;
        if (balloon_) {
            w = std::max(w, 2 * kRadius + kStemWidth + 2);
            h += kStemHeight;
        }
        return QSize(w, h);
    }

    QRect BodyRect() const {
        if (!balloon_) return rect();
        return stemUp_ ? rect().adjusted(0, kStemHeight, 0, 0) : rect().adjusted(0, 0, 0, -kStemHeight);
    }

    // The balloon: a rounded body and a stem whose point is at (stemX_, edge).
    QPainterPath Outline() const {
        const QRectF body = QRectF(BodyRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(body, kRadius, kRadius);
        const qreal half = kStemWidth / 2.0;
        const qreal x = stemX_ + 0.5;
        QPolygonF stem;
        if (stemUp_) stem << QPointF(x - half, body.top() + 1) << QPointF(x, 0.5) << QPointF(x + half, body.top() + 1);
        else stem << QPointF(x - half, body.bottom() - 1) << QPointF(x, height() - 0.5)
                  << QPointF(x + half, body.bottom() - 1);
        QPainterPath stemPath;
        stemPath.addPolygon(stem);
        stemPath.closeSubpath();
        return path.united(stemPath);
    }

    void Track(QPoint local) {
        if (tool_.isNull()) return;
        pointer_ = tool_->mapToGlobal(local);
        pointerKnown_ = true;
    }

    void Moved(QPoint local) {
        // A widget that holds the mouse gets moves from outside itself too;
        // those never start or restart a rest.
        if (tool_.isNull() || !tool_->rect().contains(local)) return;
        // Qt repeats moves at an unchanged point (after a show, for one);
        // they are not a move of the pointer and must not restart the rest.
        const QPoint global = tool_->mapToGlobal(local);
        if (pointerKnown_ && global == pointer_) return;
        byKeyboard_ = false;
        Track(local);
        Feed(&TipTiming::PointerMove);
    }

    void Feed(TipTiming::Action (TipTiming::*event)(std::int64_t)) {
        const std::int64_t now = Now();
        Apply((timing_.*event)(now));
        Reschedule(now);
    }

    void Apply(TipTiming::Action action) {
        if (action == TipTiming::Action::Show) Refresh();
        else if (action == TipTiming::Action::Hide) hide();
    }

    // Shows, resizes or hides the popup to match the timing and the
    // contents. A tip with no body text is not shown, as on the platform.
    void Refresh() {
        if (!timing_.Visible() || ShownText().isEmpty()) {
            hide();
            return;
        }
        const QPoint pointer = pointerKnown_ ? pointer_ : QCursor::pos();
        const QScreen* screen = QGuiApplication::screenAt(pointer);
        if (screen == nullptr && !tool_.isNull()) screen = tool_->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(pointer, QSize(4000, 4000));
        const Placement where = Place(pointer, PopupSize(), balloon_, area);
        stemUp_ = where.stemUp;
        stemX_ = where.stemX;
        setGeometry(where.geometry);
        if (balloon_) setMask(QRegion(Outline().toFillPolygon().toPolygon()));
        else clearMask();
        if (!isVisible()) show();
        update();
    }

    void Reschedule(std::int64_t now) {
        const std::optional<std::int64_t> next = timing_.NextTick();
        if (!next) {
            timer_.stop();
            return;
        }
        // A wait beyond the timer's range just ticks early and waits again.
        const std::int64_t wait = std::clamp<std::int64_t>(*next - now, 0, INT_MAX);
        timer_.start(static_cast<int>(wait));
    }

    void Unwatch() {
        if (qApp != nullptr) qApp->removeEventFilter(this);
        disconnect(destroyed_);
    }

    bool balloon_;
    bool noPrefix_;
    const TooltipWindows::Clock& clock_;
    TipTiming timing_;
    QTimer timer_;

    QPointer<QWidget> tool_;
    HWND32 toolHwnd_ = 0;
    std::int32_t toolId_ = 0;
    bool hasTool_ = false;
    QMetaObject::Connection destroyed_;
    QPoint pointer_;
    bool pointerKnown_ = false;
    bool byKeyboard_ = false;  // the rest was started by a KeyboardRestEvent

    QString rawText_;
    QString title_;
    int icon_ = 0;
    std::optional<Colour> background_;
    std::optional<Colour> textColour_;
    bool stemUp_ = true;
    int stemX_ = kRadius + kStemWidth / 2;
};

}  // namespace detail

namespace {

std::int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsTooltipsClass(const char* name) {
    if (name == nullptr) return false;
    // Window class names compare without regard to ASCII case.
    const char* want = kTooltipsClass;
    for (; *name != '\0' && *want != '\0'; ++name, ++want) {
        const char a = (*name >= 'A' && *name <= 'Z') ? static_cast<char>(*name - 'A' + 'a') : *name;
        if (a != *want) return false;
    }
    return *name == '\0' && *want == '\0';
}

}  // namespace

QEvent::Type KeyboardRestEvent::Kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TooltipWindows::TooltipWindows() : TooltipWindows(&SteadyMilliseconds) {}

TooltipWindows::TooltipWindows(Clock clock) : clock_(std::move(clock)) {}

TooltipWindows::~TooltipWindows() {
    // Without the application the widgets and the handle table may already
    // be gone; the process is ending, so nothing is touched then.
    if (QCoreApplication::instance() != nullptr) DestroyAll();
}

void TooltipWindows::DestroyAll() {
    for (auto& [handle, tip] : tips_) {
        ForgetHandle(handle);
        delete tip.data();
    }
    tips_.clear();
}

void TooltipWindows::InitCommonControls() {}  // the class is always available

HWND32 TooltipWindows::CreateWindowExA(std::uint32_t, const char* className, const char*, std::uint32_t style,
                                       std::int32_t, std::int32_t, std::int32_t, std::int32_t, HWND32,
                                       std::int32_t, std::int32_t, void*) {
    if (!IsTooltipsClass(className) || QApplication::instance() == nullptr) return 0;
    const HWND32 handle = NewHandle();
    auto* tip = new detail::TipWindow(style, clock_);
    BindHandle(handle, tip);
    tips_.emplace(handle, tip);
    return handle;
}

std::intptr_t TooltipWindows::SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    detail::TipWindow* tip = Find(hwnd);
    if (tip == nullptr) return 0;
    const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_ADDTOOLA:
        return info != nullptr && tip->AddTool(*info) ? 1 : 0;
    case TTM_UPDATETIPTEXTA:
        if (info != nullptr) tip->UpdateText(*info);
        return 0;
    case TTM_SETTITLEA:
        tip->SetTitle(wParam, reinterpret_cast<const char*>(lParam));
        return 1;
    case TTM_SETTIPBKCOLOR:
        tip->SetBackground(static_cast<std::uint32_t>(wParam));
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        tip->SetTextColour(static_cast<std::uint32_t>(wParam));
        return 0;
    case TTM_SETDELAYTIME:
        tip->SetDelay(wParam, static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam)));
        return 0;
    default:
        return 0;
    }
}

bool TooltipWindows::DestroyWindow(HWND32 hwnd) {
    const auto it = tips_.find(hwnd);
    if (it == tips_.end()) return false;
    detail::TipWindow* tip = it->second.data();
    tips_.erase(it);
    ForgetHandle(hwnd);
    if (tip == nullptr) return false;
    tip->hide();
    delete tip;
    return true;
}

void TooltipWindows::Tick() {
    for (auto& [handle, tip] : tips_)
        if (!tip.isNull()) tip->Tick();
}

std::optional<TooltipWindows::TipState> TooltipWindows::State(HWND32 tip) const {
    const detail::TipWindow* w = Find(tip);
    if (w == nullptr) return std::nullopt;
    return w->Snapshot();
}

std::size_t TooltipWindows::LiveTipWindows() const {
    return static_cast<std::size_t>(
        std::count_if(tips_.begin(), tips_.end(), [](const auto& entry) { return !entry.second.isNull(); }));
}

detail::TipWindow* TooltipWindows::Find(HWND32 hwnd) const {
    const auto it = tips_.find(hwnd);
    return it == tips_.end() ? nullptr : it->second.data();
}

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
