// What a tip window of the tooltip class is, whatever kind of window shows
// it and whatever kind of object its tool is: the settings the messages
// give it, the rest of the pointer over the tool as TipTiming times it, the
// popup's look (size, placement, balloon outline, painting) and the table
// of tip windows behind the four platform calls. The widget's tip windows
// (qt/tooltip_windows.cpp) and Qt Quick's (quick/tip_windows.cpp) are a
// surface for it and a watcher of their tool; nothing else differs.
//
// Sections: the surface a core draws on; TipCore; TipTable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>

#include "qt/detail/tip_timing.h"
#include "qt/export.h"
#include "qt/tip_window_platform.h"

class QPainter;

namespace xelt::qt::detail {

// ---- The surface a core draws on ----

// The popup window a core opens and closes: a QWidget popup, a QWindow.
class XELT_QT_INTERNAL TipSurface {
public:
    virtual ~TipSurface() = default;
    // Shows the popup (or moves it) at `geometry`, global coordinates,
    // clipped to `mask` (empty: the whole rectangle).
    virtual void ShowPopup(const QRect& geometry, const QRegion& mask) = 0;
    virtual void HidePopup() = 0;
    virtual void RepaintPopup() = 0;
    virtual bool PopupVisible() const = 0;
    // The available area of the screen that shows `global`.
    virtual QRect ScreenArea(QPoint global) const = 0;
    // The platform's tooltip font and colours, used until messages set them.
    virtual QFont TipFont() const = 0;
    virtual QColor DefaultBackground() const = 0;
    virtual QColor DefaultText() const = 0;
    // The icon of kind 1 to 3 (information, warning, error), `size` pixels.
    virtual int IconSize() const = 0;
    virtual QPixmap IconPixmap(int icon, int size) const = 0;
};

// ---- TipCore ----

// One tip window's state. The owner feeds it its tool's pointer events in
// global coordinates; the core asks the surface to open, move and close.
class XELT_QT_INTERNAL TipCore {
public:
    using Clock = TipWindowPlatform::Clock;

    // `clock` must outlive the core.
    TipCore(std::uint32_t style, const Clock& clock, TipSurface& surface);

    // ---- Messages ----
    // TTM_ADDTOOLA once the owner has found and watched the tool: the
    // record's identity and text are copied, the rest starts over, and with
    // `underPointer` a rest starts at once.
    void ToolAdded(const TOOLINFOA& info, bool underPointer);
    bool UpdateText(const TOOLINFOA& info);
    void SetTitle(std::uintptr_t icon, const char* title);
    void SetBackground(std::uint32_t bits);
    void SetTextColour(std::uint32_t bits);
    void SetDelay(std::uintptr_t kind, std::int32_t ms);
    // Every message but TTM_ADDTOOLA, which the owner handles; as
    // qt/tooltip_windows.h says.
    std::intptr_t Message(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

    // ---- The tool's pointer, in global coordinates ----
    void Enter(QPoint global);
    // A move inside the tool. A repeated point (Qt repeats moves after a
    // show) is no move.
    void Move(QPoint global);
    void Press();
    void Leave();
    // The keyboard brought the tool to rest at `global`.
    void KeyboardRest(QPoint global);
    // Escape ends the tip as a press does; losing the focus ends one the
    // keyboard opened.
    void Escape();
    void FocusOut();
    // The tool went away: the tip closes and names no tool.
    void ToolGone();

    // One event the platform's watch caught on its tool, read as the calls
    // above: the keyboard's rest, Escape, the loss of focus, presses, moves
    // inside the tool, and the pointer coming and going by the event types
    // of the tool's kind (Enter and Leave for a widget, HoverEnter and
    // HoverLeave for an item; `gone` also closes, QEvent::None for none).
    struct ToolWatch {
        std::function<QPoint(QPointF)> toGlobal;
        std::function<bool(QPointF)> contains;
        QEvent::Type enter;
        QEvent::Type leave;
        QEvent::Type gone;
    };
    void ToolEvent(QEvent* event, const ToolWatch& watch);
    void Tick();

    TipWindowState Snapshot(bool toolAlive) const;

    // ---- The look ----
    // The popup's contents at its present size; `rect` is the surface's.
    void Paint(QPainter& painter, const QRect& rect) const;
    QString ShownText() const;

private:
    struct Layout {
        QSize titleRow;  // empty without a title row
        QSize text;
    };

    std::int64_t Now() const { return clock_(); }
    bool HasTitleRow() const { return !title_.isEmpty() || icon_ != 0; }
    QFont TitleFont() const;
    Layout Measure() const;
    QSize PopupSize() const;
    QRect BodyRect(const QRect& rect) const;
    QPainterPath Outline(const QRect& rect) const;
    void Feed(TipTiming::Action (TipTiming::*event)(std::int64_t));
    void Apply(TipTiming::Action action);
    // Shows, resizes or hides the popup to match the timing and the
    // contents. A tip with no body text is not shown, as on the platform.
    void Refresh();
    void Reschedule(std::int64_t now);

    bool balloon_;
    bool noPrefix_;
    const Clock& clock_;
    TipSurface& surface_;
    TipTiming timing_;
    QTimer timer_;

    HWND32 toolHwnd_ = 0;
    std::int32_t toolId_ = 0;
    bool hasTool_ = false;
    QPoint pointer_;
    bool pointerKnown_ = false;
    bool byKeyboard_ = false;  // the rest was started by the keyboard

    QString rawText_;
    QString title_;
    int icon_ = 0;
    std::optional<Colour> background_;
    std::optional<Colour> textColour_;
    bool stemUp_ = true;
    int stemX_;
};

// ---- TipTable ----

// A tip window as the table knows it: its core, its window object (whose
// deletion closes it) and how it watches a tool.
class XELT_QT_INTERNAL TipWindowBase {
public:
    virtual ~TipWindowBase() = default;
    virtual QObject* Object() = 0;
    virtual TipCore& Core() = 0;
    // TTM_ADDTOOLA: finds the record's tool, watches it and tells the core;
    // false for a record without TTF_IDISHWND or an unknown tool.
    virtual bool AddTool(const TOOLINFOA& info) = 0;
    virtual bool ToolAlive() const = 0;
};

// The tip windows behind the four calls, by handle. `make` opens a window
// of a style with the table's clock, or gives nullptr where none can be
// made (no application of the kind the window needs).
class XELT_QT_INTERNAL TipTable {
public:
    using Make = std::function<TipWindowBase*(std::uint32_t style, const TipCore::Clock& clock)>;

    TipTable(TipCore::Clock clock, Make make);
    ~TipTable();
    TipTable(const TipTable&) = delete;
    TipTable& operator=(const TipTable&) = delete;

    HWND32 Create(const char* className, std::uint32_t style);
    std::intptr_t Send(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    bool Destroy(HWND32 hwnd);
    void DestroyAll();
    void Tick();
    std::optional<TipWindowState> State(HWND32 tip) const;
    std::size_t Live() const;

private:
    struct Entry {
        QPointer<QObject> object;
        TipWindowBase* window;  // valid while `object` is
    };
    TipWindowBase* Find(HWND32 hwnd) const;

    TipCore::Clock clock_;
    Make make_;
    std::map<HWND32, Entry> tips_;
};

// Window class names compare without regard to ASCII case.
XELT_QT_INTERNAL bool IsTooltipsClass(const char* name);
// The platform's prefix rule for tips made without TTS_NOPREFIX: a single
// '&' is dropped, "&&" shows one.
XELT_QT_INTERNAL QString ApplyPrefixRule(const QString& text);

}  // namespace xelt::qt::detail
