// The tip windows' common part (see the header).
//
// Sections: placement; TipCore's messages, pointer and timing; its look;
// TipTable.
#include "qt/detail/tip_core.h"

#include <algorithm>
#include <climits>

#include <QCursor>
#include <QKeyEvent>
#include <QSinglePointEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include "qt/conversions.h"
#include "qt/detail/window_handles.h"

namespace xelt::qt::detail {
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

// ---- Placement ----

struct Placement {
    QRect geometry;      // of the whole popup, stem included
    bool stemUp = true;  // balloon: stem on the top edge pointing up
    int stemX = 0;       // balloon: x of the stem's point inside the popup
};

// Near the pointer, inside `screen`. `size` is the whole popup.
Placement Place(QPoint pointer, QSize size, bool balloon, const QRect& screen) {
    Placement p;
    const int w = size.width(), h = size.height();
    // The balloon is shifted left so its stem can meet the pointer: with the pointer at x 100,
    // left is 84 and the stem's point ends up at 16.
    int left = balloon ? pointer.x() - kLeftOfPointer : pointer.x();
    int top = pointer.y() + kBelowCursor;
    p.stemUp = true;
    // QRect::bottom() is the last row inside, hence the +1. On a screen of rows 0 to 1079 a popup
    // 40 high fits below a pointer at y 1020 (1040 + 40 = 1080), while at 1021 it flips to top 977
    // and the stem points down.
    if (top + h > screen.bottom() + 1) {
        top = pointer.y() - kAboveCursor - h;
        p.stemUp = false;
    }
    // The left limit is applied last, so a popup wider than the screen keeps its left edge, and
    // the start of its text, in view.
    left = std::max(std::min(left, screen.right() + 1 - w), screen.left());
    top = std::max(std::min(top, screen.bottom() + 1 - h), screen.top());
    p.geometry = QRect(left, top, w, h);
    // The stem must stay clear of the rounded corners: its point lies between 14 and w - 14. A
    // width under 28 leaves no such range, and std::clamp must not be called with crossed bounds,
    // so the middle is taken.
    const int lo = kRadius + kStemWidth / 2, hi = w - kRadius - kStemWidth / 2;
    p.stemX = lo <= hi ? std::clamp(pointer.x() - left, lo, hi) : w / 2;
    return p;
}

}  // namespace

// Compares without regard to ASCII case. Only the argument is folded, so kTooltipsClass has to be
// spelled in lower case. Both strings must end together, which rejects a mere prefix or a longer
// name; null matches nothing.
bool IsTooltipsClass(const char* name) {
    if (name == nullptr) return false;
    const char* want = kTooltipsClass;
    for (; *name != '\0' && *want != '\0'; ++name, ++want) {
        const char a = (*name >= 'A' && *name <= 'Z') ? static_cast<char>(*name - 'A' + 'a') : *name;
        if (a != *want) return false;
    }
    return *name == '\0' && *want == '\0';
}

// Turns "&&" into one '&' and drops a lone one, also at the end of the text: "Save && &Close"
// becomes "Save & Close", and "&&&A" becomes "&A".
QString ApplyPrefixRule(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                // Skips the second '&' of the pair, which would otherwise be read as the start of
                // another prefix.
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// ---- TipCore: messages, pointer and timing ----

TipCore::TipCore(std::uint32_t style, const Clock& clock, TipSurface& surface)
    : balloon_((style & TTS_BALLOON) != 0),
      noPrefix_((style & TTS_NOPREFIX) != 0),
      clock_(clock),
      surface_(surface),
      stemX_(kRadius + kStemWidth / 2) {
    // Fires once per arming; Reschedule arms it again after each event or tick for whatever
    // deadline comes next.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
}

// There is one tool at a time, so a new one replaces the last. The old rest is ended first and the
// action PointerLeave returns is ignored, because the popup is hidden here in any case.
void TipCore::ToolAdded(const TOOLINFOA& info, bool underPointer) {
    timing_.PointerLeave(Now());
    surface_.HidePopup();
    toolHwnd_ = info.hwnd;
    toolId_ = info.uId;
    hasTool_ = true;
    rawText_ = QString::fromUtf8(info.lpszText != nullptr ? info.lpszText : "");
    // Until an event brings a position, Refresh falls back on QCursor::pos().
    pointerKnown_ = false;
    byKeyboard_ = false;
    // A tool added with the pointer already over it starts its rest now;
    // the pointer need not leave and come back first.
    if (underPointer) Feed(&TipTiming::PointerEnter);
    else Reschedule(Now());
}

// A tool is identified by hwnd and uId together; text for another one is refused. The timing is
// not touched, so a visible popup is resized and placed anew while a hidden one stays hidden.
bool TipCore::UpdateText(const TOOLINFOA& info) {
    if (!hasTool_ || info.hwnd != toolHwnd_ || info.uId != toolId_) return false;
    rawText_ = QString::fromUtf8(info.lpszText != nullptr ? info.lpszText : "");
    Refresh();
    return true;
}

void TipCore::SetTitle(std::uintptr_t icon, const char* title) {
    // Icons 1 to 3 are kept; a larger value, such as 4, counts as no icon.
    icon_ = icon <= 3 ? static_cast<int>(icon) : 0;
    title_ = QString::fromUtf8(title != nullptr ? title : "");
    Refresh();
}

void TipCore::SetBackground(std::uint32_t bits) {
    background_ = static_cast<Colour>(bits);
    // A colour changes neither size nor place, so a repaint is enough where text and title need
    // Refresh.
    surface_.RepaintPopup();
}

void TipCore::SetTextColour(std::uint32_t bits) {
    textColour_ = static_cast<Colour>(bits);
    surface_.RepaintPopup();
}

void TipCore::SetDelay(std::uintptr_t kind, std::int32_t ms) {
    if (kind == TTDT_INITIAL) timing_.SetInitial(ms);
    else if (kind == TTDT_AUTOPOP) timing_.SetAutopop(ms);
    else return;
    // The timer may be armed for a deadline worked out from the old delay.
    Reschedule(Now());
}

std::intptr_t TipCore::Message(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only the cases that carry a TOOLINFOA may read through this pointer: for the other messages
    // lParam is a string or a plain number.
    const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_UPDATETIPTEXTA:
        if (info != nullptr) UpdateText(*info);
        return 0;
    case TTM_SETTITLEA:
        SetTitle(wParam, reinterpret_cast<const char*>(lParam));
        return 1;
    case TTM_SETTIPBKCOLOR:
        SetBackground(static_cast<std::uint32_t>(wParam));
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        SetTextColour(static_cast<std::uint32_t>(wParam));
        return 0;
    case TTM_SETDELAYTIME:
        // Only the low 32 bits count, read as signed: 0xFFFFFFFF gives -1 whether or not the
        // caller extended the sign to 64 bits.
        SetDelay(wParam, static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam)));
        return 0;
    default:
        return 0;
    }
}

void TipCore::Enter(QPoint global) {
    // The position is stored before the event is fed, since a Show coming out of it places the
    // popup at once.
    pointer_ = global;
    pointerKnown_ = true;
    Feed(&TipTiming::PointerEnter);
}

void TipCore::Move(QPoint global) {
    // An event at the same point is no movement: it must not restart the rest, nor take a keyboard
    // tip over for the mouse.
    if (pointerKnown_ && global == pointer_) return;
    byKeyboard_ = false;
    pointer_ = global;
    pointerKnown_ = true;
    Feed(&TipTiming::PointerMove);
}

void TipCore::Press() { Feed(&TipTiming::PointerPress); }

void TipCore::Leave() { Feed(&TipTiming::PointerLeave); }

// Runs the keyboard's rest through the pointer's timing as a move to the given point. It skips
// Move's test for an unchanged point, so asking again at the same place still counts.
void TipCore::KeyboardRest(QPoint global) {
    pointer_ = global;
    pointerKnown_ = true;
    byKeyboard_ = true;
    Feed(&TipTiming::PointerMove);
}

void TipCore::Escape() { Feed(&TipTiming::PointerPress); }

void TipCore::FocusOut() {
    // Losing the focus ends only a tip the keyboard asked for; one that belongs to the mouse
    // stays.
    if (byKeyboard_) Feed(&TipTiming::PointerLeave);
}

void TipCore::ToolGone() { Feed(&TipTiming::PointerLeave); }

// Translates the events of any kind of tool into the calls above. The watch says which types mean
// enter, leave and gone; as these are known only at run time, they are tested before the switch.
void TipCore::ToolEvent(QEvent* event, const ToolWatch& watch) {
    const QEvent::Type type = event->type();
    if (type == KeyboardRestEvent::Kind())
        return KeyboardRest(watch.toGlobal(static_cast<KeyboardRestEvent*>(event)->at()));
    // Enter, hover and mouse events all carry one point.
    const auto at = [event] { return static_cast<QSinglePointEvent*>(event)->position(); };
    if (type == watch.enter) return Enter(watch.toGlobal(at()));
    // QEvent::None in watch.gone means the tool has no such event.
    if (type == watch.leave || (watch.gone != QEvent::None && type == watch.gone)) return Leave();
    switch (type) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Escape();
        break;
    case QEvent::FocusOut:
        FocusOut();
        break;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        // A tool that holds the mouse gets moves from outside itself too;
        // those never start or restart a rest.
        if (const QPointF p = at(); watch.contains(p)) Move(watch.toGlobal(p));
        break;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to count as a press too.
    case QEvent::MouseButtonDblClick:
        Press();
        break;
    default:
        break;
    }
}

void TipCore::Tick() {
    const std::int64_t now = Now();
    Apply(timing_.Tick(now));
    Reschedule(now);
}

void TipCore::Feed(TipTiming::Action (TipTiming::*event)(std::int64_t)) {
    // One reading of the clock serves both the event and the wait computed after it, so the two
    // cannot disagree.
    const std::int64_t now = Now();
    Apply((timing_.*event)(now));
    Reschedule(now);
}

void TipCore::Apply(TipTiming::Action action) {
    // Refresh checks Visible() and the text again, so a Show with empty text still leaves the
    // popup hidden.
    if (action == TipTiming::Action::Show) Refresh();
    else if (action == TipTiming::Action::Hide) surface_.HidePopup();
}

// Brings the popup into line with the present state, and is the one path that shows it. Empty text
// hides it even when there is a title; the timing still counts as visible, so a later UpdateText
// with words can bring it up.
void TipCore::Refresh() {
    if (!timing_.Visible() || ShownText().isEmpty()) {
        surface_.HidePopup();
        return;
    }
    const QPoint pointer = pointerKnown_ ? pointer_ : QCursor::pos();
    const Placement where = Place(pointer, PopupSize(), balloon_, surface_.ScreenArea(pointer));
    // Outline and BodyRect read these two members, so they must be set before the mask is made
    // below and before the next Paint.
    stemUp_ = where.stemUp;
    stemX_ = where.stemX;
    // The mask is in the popup's own coordinates, so it is built from a rectangle at the origin,
    // not at the screen position.
    const QRect local(QPoint(0, 0), where.geometry.size());
    surface_.ShowPopup(where.geometry, balloon_ ? QRegion(Outline(local).toFillPolygon().toPolygon()) : QRegion());
    surface_.RepaintPopup();
}

void TipCore::Reschedule(std::int64_t now) {
    const std::optional<std::int64_t> next = timing_.NextTick();
    if (!next) {
        // With nothing due, a timer left running would tick for a deadline that no longer holds.
        timer_.stop();
        return;
    }
    // A wait beyond the timer's range just ticks early and waits again.
    const std::int64_t wait = std::clamp<std::int64_t>(*next - now, 0, INT_MAX);
    timer_.start(static_cast<int>(wait));
}

TipWindowState TipCore::Snapshot(bool toolAlive) const {
    TipWindowState s;
    // Visibility is asked of the surface, not of the timing, which may count a tip with empty text
    // as visible.
    s.visible = surface_.PopupVisible();
    s.balloon = balloon_;
    s.tool = toolAlive && hasTool_ ? static_cast<HWND32>(toolId_) : 0;
    s.text = ShownText().toStdString();
    s.title = title_.toStdString();
    s.icon = icon_;
    s.background = background_;
    s.textColour = textColour_;
    return s;
}

// ---- TipCore: the look ----

QString TipCore::ShownText() const { return noPrefix_ ? rawText_ : ApplyPrefixRule(rawText_); }

QFont TipCore::TitleFont() const {
    QFont f = surface_.TipFont();
    f.setBold(true);
    return f;
}

TipCore::Layout TipCore::Measure() const {
    Layout l;
    // Without a word-wrap flag lines break only at the text's own newlines; the large rectangle is
    // just room to measure in.
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop;
    const QString text = ShownText();
    if (!text.isEmpty())
        l.text = QFontMetrics(surface_.TipFont()).boundingRect(QRect(0, 0, 4000, 4000), kFlags, text).size();
    if (HasTitleRow()) {
        const QFontMetrics tm(TitleFont());
        // A row with an icon and no title still takes the height of a line of text.
        const QSize t = title_.isEmpty() ? QSize(0, tm.height())
                                         : tm.boundingRect(QRect(0, 0, 4000, 4000), kFlags, title_).size();
        const int iconSize = surface_.IconSize();
        // The gap is needed only between two things: a 16 pixel icon takes 21 beside a title and
        // 16 alone.
        const int iconW = icon_ != 0 ? iconSize + (title_.isEmpty() ? 0 : kIconGap) : 0;
        l.titleRow = QSize(iconW + t.width(), std::max(t.height(), icon_ != 0 ? iconSize : 0));
    }
    return l;
}

// Adds up what Paint later lays out, so the two must change together. For a balloon with text 80
// by 15 and a title row 60 by 18, the width is 80 + 10 = 90 and the height 15 + 10 + 18 + 4 + 12 =
// 59.
QSize TipCore::PopupSize() const {
    const Layout l = Measure();
    int w = std::max(l.titleRow.width(), l.text.width()) + 2 * kMargin;
    int h = l.text.height() + 2 * kMargin;
    if (HasTitleRow()) h += l.titleRow.height() + kTitleGap;
    if (balloon_) {
        // At least 30 wide, which leaves Place a range of 14 to 16 for the stem.
        w = std::max(w, 2 * kRadius + kStemWidth + 2);
        h += kStemHeight;
    }
    return QSize(w, h);
}

QRect TipCore::BodyRect(const QRect& rect) const {
    if (!balloon_) return rect;
    return stemUp_ ? rect.adjusted(0, kStemHeight, 0, 0) : rect.adjusted(0, 0, 0, -kStemHeight);
}

// The balloon: a rounded body and a stem whose point is at (stemX_, edge).
QPainterPath TipCore::Outline(const QRect& rect) const {
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // stays within the popup.
    const QRectF body = QRectF(BodyRect(rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    const qreal half = kStemWidth / 2.0;
    const qreal x = stemX_ + 0.5;
    QPolygonF stem;
    // The stem's base reaches one pixel into the body, so that united() joins the two shapes and
    // no border line runs between them.
    if (stemUp_) stem << QPointF(x - half, body.top() + 1) << QPointF(x, 0.5) << QPointF(x + half, body.top() + 1);
    else stem << QPointF(x - half, body.bottom() - 1) << QPointF(x, rect.height() - 0.5)
              << QPointF(x + half, body.bottom() - 1);
    QPainterPath stemPath;
    stemPath.addPolygon(stem);
    stemPath.closeSubpath();
    return path.united(stemPath);
}

void TipCore::Paint(QPainter& p, const QRect& rect) const {
    p.setRenderHint(QPainter::Antialiasing, balloon_);
    const QColor bg = background_ ? FromColourRef(static_cast<std::uint32_t>(*background_)) : surface_.DefaultBackground();
    const QColor fg = textColour_ ? FromColourRef(static_cast<std::uint32_t>(*textColour_)) : surface_.DefaultText();
    if (balloon_) {
        const QPainterPath shape = Outline(rect);
        p.fillPath(shape, bg);
        p.setPen(QPen(fg, 1));
        p.drawPath(shape);
    } else {
        p.fillRect(rect, bg);
        p.setPen(fg);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size; without the
        // -1 the right and bottom edges would fall outside.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(fg);

    const QRect body = BodyRect(rect).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    int y = body.top();
    if (HasTitleRow()) {
        // Measured again with the fonts and icon size PopupSize used, so the rows fall where room
        // was made for them.
        const Layout l = Measure();
        int x = body.left();
        if (icon_ != 0) {
            const int size = surface_.IconSize();
            p.drawPixmap(x, y + (l.titleRow.height() - size) / 2, surface_.IconPixmap(icon_, size));
            x += size + kIconGap;
        }
        p.setFont(TitleFont());
        // QRect::right() is the last column inside, so the +1 gives the full remaining width.
        p.drawText(QRect(x, y, body.right() - x + 1, l.titleRow.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        y += l.titleRow.height() + kTitleGap;
    }
    // No mnemonic flag: every '&' left in the text is drawn as it is.
    p.setFont(surface_.TipFont());
    p.drawText(QRect(body.left(), y, body.width(), body.bottom() - y + 1), Qt::AlignLeft | Qt::AlignTop, ShownText());
}

// ---- TipTable ----

TipTable::TipTable(TipCore::Clock clock, Make make) : clock_(std::move(clock)), make_(std::move(make)) {}

TipTable::~TipTable() = default;

HWND32 TipTable::Create(const char* className, std::uint32_t style) {
    if (!IsTooltipsClass(className)) return 0;
    TipWindowBase* tip = make_(style, clock_);
    // No handle is taken when the window could not be made.
    if (tip == nullptr) return 0;
    const HWND32 handle = NewHandle();
    BindHandle(handle, tip->Object());
    // The object pointer tells whether the window still exists; the raw window pointer beside it
    // may be used only after that test.
    tips_.emplace(handle, Entry{tip->Object(), tip});
    return handle;
}

std::intptr_t TipTable::Send(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TipWindowBase* tip = Find(hwnd);
    if (tip == nullptr) return 0;
    // Adding a tool concerns the window itself, so it is handled here; the other messages go to
    // the core.
    if (msg == TTM_ADDTOOLA) {
        const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        return info != nullptr && tip->AddTool(*info) ? 1 : 0;
    }
    return tip->Core().Message(msg, wParam, lParam);
}

bool TipTable::Destroy(HWND32 hwnd) {
    const auto it = tips_.find(hwnd);
    if (it == tips_.end()) return false;
    QObject* object = it->second.object.data();
    // Entry and handle go before the object is deleted, so a lookup made during its destruction no
    // longer finds it. If the window had already gone, the entry is still cleared but the result
    // is false.
    tips_.erase(it);
    ForgetHandle(hwnd);
    if (object == nullptr) return false;
    delete object;
    return true;
}

void TipTable::DestroyAll() {
    // The table is walked while the windows are deleted, so their destruction must not change
    // tips_. Deleting a null pointer does nothing, which covers windows already gone.
    for (auto& [handle, entry] : tips_) {
        ForgetHandle(handle);
        delete entry.object.data();
    }
    tips_.clear();
}

// Lets the caller move every living tip on by the table's clock without waiting for the timers.
void TipTable::Tick() {
    for (auto& [handle, entry] : tips_)
        if (!entry.object.isNull()) entry.window->Core().Tick();
}

std::optional<TipWindowState> TipTable::State(HWND32 tip) const {
    TipWindowBase* w = Find(tip);
    if (w == nullptr) return std::nullopt;
    return w->Core().Snapshot(w->ToolAlive());
}

// Entries outlive windows deleted elsewhere until Destroy or DestroyAll removes them, so the size
// of tips_ would count too many.
std::size_t TipTable::Live() const {
    return static_cast<std::size_t>(
        std::count_if(tips_.begin(), tips_.end(), [](const auto& entry) { return !entry.second.object.isNull(); }));
}

// An unknown handle and one whose window has gone both give null, so callers need a single test.
TipWindowBase* TipTable::Find(HWND32 hwnd) const {
    const auto it = tips_.find(hwnd);
    return it == tips_.end() || it->second.object.isNull() ? nullptr : it->second.window;
}

}  // namespace xelt::qt::detail
