// The Qt tooltip window class: messages -> popup state, pointer events sent
// to a real widget, time from a test clock (no sleeping), and the pictures.
#include "qt/tooltip_windows.h"

#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include "qt/detail/widget_handles.h"
#include "tests/support/fake_container.h"
#include "tooltip/c_tooltip.h"

namespace xelt::qt {
namespace {

// The rectangular tip. TTS_NOPREFIX keeps each '&' of a text; the rows that leave it out test the
// prefix rule.
constexpr std::uint32_t kClassic = TTS_ALWAYSTIP | TTS_NOPREFIX;
// The default style of the helpers below, so a test that names no style runs on a balloon.
constexpr std::uint32_t kBalloon = kClassic | TTS_BALLOON;

// Messages carry addresses in their integer parameter. What p points at has to stay alive until
// SendMessageA returns.
std::intptr_t Ptr(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// A tip class on a hand-driven clock, and one real widget for it to watch. A test makes a tip,
// sends the widget pointer events, moves the clock with Advance and then reads State or the popup
// widget itself.
class TipWindowsTest : public ::testing::Test {
public:  // the close table below reaches the helpers
    void SetUp() override {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        owner.setGeometry(QRect(screen.topLeft() + QPoint(100, 100), QSize(300, 200)));
        owner.show();
        h = HandleForWidget(&owner);
    }

    // Gives a window without a tool and with the delays it was born with. Tests that count on 400
    // and 5000 ms go through TipWithTool instead.
    HWND32 MakeTip(std::uint32_t style = kBalloon, const char* cls = kTooltipsClass) {
        return windows.CreateWindowExA(0, cls, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, 0, 0, 0x1000, nullptr);
    }

    // The record names the owner both as parent and as the tool itself, which is what TTF_IDISHWND
    // says of uId. TTF_SUBCLASS asks the tip to watch the widget's events; without it the tip
    // never opens here. The text is only pointed at, not copied, by this helper.
    TOOLINFOA Tool(const char* text, std::uint32_t flags = TTF_IDISHWND | TTF_SUBCLASS) const {
        TOOLINFOA info;
        info.cbSize = 44;
        info.uFlags = flags;
        info.hwnd = h;
        info.uId = h;
        info.hinst = 0x1000;
        info.lpszText = text;
        return info;
    }

    // A tip as C_Tooltip sets one up: tool, then display time, then 400 ms.
    HWND32 TipWithTool(const char* text, std::uint32_t style = kBalloon, std::int32_t autopop = 5000) {
        const HWND32 tip = MakeTip(style);
        TOOLINFOA info = Tool(text);
        // A refused tool is reported here rather than as a tip that mysteriously stays closed. It
        // is an EXPECT because ASSERT needs a function returning void.
        EXPECT_EQ(windows.SendMessageA(tip, TTM_ADDTOOLA, 0, Ptr(&info)), 1);
        windows.SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, autopop);
        windows.SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
        return tip;
    }

    // sendEvent delivers before it returns, so the tip has already seen the event when the caller
    // advances the clock. The global point has to match the local one, as the placement tests
    // compare the popup with it.
    void Enter(QPoint local = {50, 50}) {
        QEnterEvent e(local, local, owner.mapToGlobal(local));
        QCoreApplication::sendEvent(&owner, &e);
    }
    // No button is held, which makes it a hover move, the kind Qt keeps from widgets without mouse
    // tracking.
    void Move(QPoint local) {
        QMouseEvent e(QEvent::MouseMove, local, owner.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&owner, &e);
    }
    // Uses the right button, so a tip that closed only on the left one would fail.
    void Press(QPoint local = {50, 50}) {
        QMouseEvent e(QEvent::MouseButtonPress, local, owner.mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&owner, &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&owner, &e);
    }
    // The clock jumps in one go and is followed by a single tick, so moments in between are not
    // visited. To pin a limit, a test steps to one millisecond before it and then by one;
    // Advance(0) ticks without moving the clock.
    void Advance(std::int64_t ms) {
        now += ms;
        windows.Tick();
    }

    // A handle with no tip behind it counts as not visible, so tests that care about destruction
    // look at State as well.
    bool Visible(HWND32 tip) const {
        const auto s = windows.State(tip);
        return s && s->visible;
    }

    // The popup as it paints itself, on a transparent image.
    QImage Picture(HWND32 tip) const {
        // The handle must belong to a live tip, since the widget is used without a check.
        QWidget* w = WidgetForHandle(tip);
        QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
        // Pixels the popup leaves alone keep alpha 0; the rounded corners and the space beside the
        // stem are recognised by that.
        img.fill(Qt::transparent);
        // DrawWindowBackground is left out of the flags, or Qt would fill the background first and
        // hide what the popup itself leaves unpainted.
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }

    // Declared before windows, whose clock reads it, so it also outlives windows. Only differences
    // matter to the tests, not the starting value.
    std::int64_t now = 1'000'000;
    TooltipWindows windows{[this] { return now; }};
    // Declared after windows and therefore destroyed before it: a tip still alive at the end of a
    // test sees its tool go first.
    QWidget owner;
    HWND32 h = 0;
};

TEST_F(TipWindowsTest, OnlyTheTooltipClassMakesWindows) {
    struct Row {
        const char* cls;
        bool made;
    };
    // The class name matches in any case but only as a whole: one character short, a trailing
    // space, empty and null are all refused.
    const Row rows[] = {{"tooltips_class32", true}, {"TOOLTIPS_CLASS32", true}, {"Tooltips_Class32", true},
                        {"button", false},          {"tooltips_class3", false}, {"tooltips_class32 ", false},
                        {"", false},                {nullptr, false}};
    // The tips are not destroyed between rows, so the expected count grows by one for each name
    // accepted and must stay put for each name refused.
    std::size_t live = windows.LiveTipWindows();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls != nullptr ? r.cls : "(null)");
        const HWND32 tip = MakeTip(kClassic, r.cls);
        EXPECT_EQ(tip != 0, r.made);
        if (r.made) ++live;
        EXPECT_EQ(windows.LiveTipWindows(), live);
    }
}

TEST_F(TipWindowsTest, OpensAfterA400MsRestAndNotBefore) {
    const HWND32 tip = TipWithTool("1.234");
    Enter();
    Advance(399);
    EXPECT_FALSE(Visible(tip));
    Advance(1);
    EXPECT_TRUE(Visible(tip));
    // The state record and the real widget are checked separately, as one could change without the
    // other.
    EXPECT_TRUE(WidgetForHandle(tip)->isVisible());
}

TEST_F(TipWindowsTest, ClosesAfterItsDisplayTimeAndStaysClosedOverTheTool) {
    const HWND32 tip = TipWithTool("1.234", kBalloon, 2000);
    Enter();
    Advance(400);
    ASSERT_TRUE(Visible(tip));
    // The display time runs from the opening: shown at 400 and set to 2000, the tip is still there
    // at 2399 and gone at 2400.
    Advance(1999);
    EXPECT_TRUE(Visible(tip));
    Advance(1);
    EXPECT_FALSE(Visible(tip));
    // A move to a new point would restart a rest, but after closing by time it must not; only the
    // leave and enter below make the tip ready again.
    Move({60, 60});
    Advance(10'000);
    EXPECT_FALSE(Visible(tip));
    Leave();
    Enter();
    Advance(400);
    EXPECT_TRUE(Visible(tip));
}

// The owner has no mouse tracking, as a plain widget: its button-less moves
// must reach the tip all the same.
TEST_F(TipWindowsTest, MovingRestartsTheRestButARepeatedPointDoesNot) {
    ASSERT_FALSE(owner.hasMouseTracking());
    const HWND32 tip = TipWithTool("1.234");
    Enter({50, 50});
    Advance(300);
    Move({50, 50});  // no movement: Qt repeats such events
    // 300 + 100 completes the 400 ms of the enter. Had the repeated point restarted the rest, the
    // tip would be due only at 700.
    Advance(100);
    EXPECT_TRUE(Visible(tip));

    Leave();
    EXPECT_FALSE(Visible(tip));
    Enter({50, 50});
    Advance(300);
    // One pixel is enough to count as movement. The rest starts again at 300, so the tip is still
    // closed at 699 and opens at 700.
    Move({51, 50});
    Advance(399);
    EXPECT_FALSE(Visible(tip));
    Advance(1);
    EXPECT_TRUE(Visible(tip));

    // Moves from outside (a widget holding the mouse gets them) start nothing.
    Leave();
    // The point lies 20 pixels past the right edge, so the event reaches the widget although the
    // pointer is not over it.
    Move({owner.width() + 20, 50});
    Advance(1000);
    EXPECT_FALSE(Visible(tip));
}

// Every way the pointer stops being over the tool closes the tip at once.
TEST_F(TipWindowsTest, ClosesOnLeaveHidePressAndDestroy) {
    // The lambdas capture nothing, so they convert to plain function pointers; the fixture is
    // handed to them as an argument.
    struct Row {
        const char* name;
        void (*close)(TipWindowsTest&);
    };
    const Row rows[] = {
        {"leave", [](TipWindowsTest& t) { t.Leave(); }},
        {"press", [](TipWindowsTest& t) { t.Press(); }},
        {"tool hidden", [](TipWindowsTest& t) { t.owner.hide(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Undoes the hiding done by a row, so the rows do not depend on their order.
        owner.show();
        const HWND32 tip = TipWithTool("1.234");
        Enter();
        Advance(400);
        ASSERT_TRUE(Visible(tip));
        r.close(*this);
        EXPECT_FALSE(Visible(tip));
        // Another full rest passes, to show that the tip was closed for good and not merely hidden
        // until the next tick.
        Advance(400);
        EXPECT_FALSE(Visible(tip));
        EXPECT_TRUE(windows.DestroyWindow(tip));
    }

    // On the heap, because it has to be deleted in the middle of the test while its tip lives on.
    auto* tool = new QWidget;
    tool->show();
    const HWND32 toolHandle = HandleForWidget(tool);
    const HWND32 tip = MakeTip();
    TOOLINFOA info = Tool("x");
    // Tool() fills in the owner's handle, so both fields are redirected to the new widget.
    info.hwnd = info.uId = toolHandle;
    ASSERT_EQ(windows.SendMessageA(tip, TTM_ADDTOOLA, 0, Ptr(&info)), 1);
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), tool->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(tool, &e);
    // This tip comes from MakeTip and was sent no delay, so it opens after the default 500 ms and
    // not after 400.
    Advance(500);
    ASSERT_TRUE(Visible(tip));
    delete tool;
    EXPECT_FALSE(Visible(tip));
    Advance(500);
    EXPECT_FALSE(Visible(tip));
    // The tip window survives its tool: State still answers, with the tool handle cleared to 0.
    EXPECT_EQ(windows.State(tip)->tool, 0);
}

// C_Tooltip makes a new window for each column with the pointer already
// inside; that window must start its rest without waiting for an enter.
TEST_F(TipWindowsTest, AToolAddedUnderThePointerStartsResting) {
    owner.setAttribute(Qt::WA_UnderMouse, true);  // what Qt sets on a real enter
    // No enter is sent in this test. The rest starts when the tool is added, and the 400 ms sent
    // after that still apply to it.
    const HWND32 tip = TipWithTool("1.234");
    Advance(399);
    EXPECT_FALSE(Visible(tip));
    Advance(1);
    EXPECT_TRUE(Visible(tip));
    owner.setAttribute(Qt::WA_UnderMouse, false);
}

TEST_F(TipWindowsTest, ToolsThatCannotBeWatched) {
    struct Row {
        const char* name;
        std::uint32_t flags;
        bool knownTool;
        std::intptr_t added;
    };
    // The first two rows are refused with 0. The third is accepted with 1 but never opens, because
    // no events reach the tip.
    const Row rows[] = {
        {"rectangle tool", TTF_SUBCLASS, true, 0},
        {"unknown window", TTF_IDISHWND | TTF_SUBCLASS, false, 0},
        {"not subclassed: nothing relays events", TTF_IDISHWND, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const HWND32 tip = MakeTip();
        TOOLINFOA info = Tool("x", r.flags);
        // A handle that no widget was given, put in both fields so that neither leads to the
        // owner.
        if (!r.knownTool) info.uId = info.hwnd = 0x7FFF0000;
        EXPECT_EQ(windows.SendMessageA(tip, TTM_ADDTOOLA, 0, Ptr(&info)), r.added);
        Enter();
        // Twice the default delay of 500 ms, so a tip that had started a rest would be open by
        // now.
        Advance(1000);
        EXPECT_FALSE(Visible(tip));
        Leave();
    }
}

TEST_F(TipWindowsTest, TheRecordIsCopiedWhenTheToolIsAdded) {
    char text[] = "primero";
    const HWND32 tip = MakeTip();
    TOOLINFOA info = Tool(text);
    windows.SendMessageA(tip, TTM_ADDTOOLA, 0, Ptr(&info));
    // Both texts have seven characters, so the new one fits the buffer. The tip must still hold
    // the old text, which proves that it kept a copy and not the address.
    std::strcpy(text, "otro!!!");
    // Clearing the record itself shows that the tip does not go back to it either.
    info.lpszText = nullptr;
    EXPECT_EQ(windows.State(tip)->text, "primero");
    EXPECT_EQ(windows.State(tip)->tool, h);
}

TEST_F(TipWindowsTest, NewTextShowsAtOnceAndOnlyForItsTool) {
    const HWND32 tip = TipWithTool("1.234");
    Enter();
    Advance(400);
    // Measured while the tip is shown, so the later comparison is between two sizes of the same
    // open window.
    const int narrow = WidgetForHandle(tip)->width();

    TOOLINFOA other = Tool("ajeno");
    // An update names its tool. This one names a handle the tip does not have, and the text must
    // stay as it was.
    other.uId = other.hwnd = h + 1;
    windows.SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, Ptr(&other));
    EXPECT_EQ(windows.State(tip)->text, "1.234");

    TOOLINFOA mine = Tool("1.234.567.890,25");
    windows.SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, Ptr(&mine));
    EXPECT_EQ(windows.State(tip)->text, "1.234.567.890,25");
    EXPECT_TRUE(Visible(tip));
    // The clock has not moved since the opening, so the popup has to resize on the message itself,
    // not on a later tick.
    EXPECT_GT(WidgetForHandle(tip)->width(), narrow);
}

// Like the platform, a tip with no body text is not shown; text arriving
// while the pointer has rested long enough shows it at once.
TEST_F(TipWindowsTest, NoTextNoTip) {
    // The tool is accepted with a null text. The title sent next does not count as something to
    // show.
    const HWND32 tip = TipWithTool(nullptr);
    windows.SendMessageA(tip, TTM_SETTITLEA, 1, Ptr("Título"));
    Enter();
    Advance(400);
    EXPECT_FALSE(Visible(tip));
    TOOLINFOA info = Tool("12");
    // The rest has already ended with nothing to show. The tip must open on this message, with no
    // further tick, and an empty text must close it the same way.
    windows.SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, Ptr(&info));
    EXPECT_TRUE(Visible(tip));
    info.lpszText = "";
    windows.SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, Ptr(&info));
    EXPECT_FALSE(Visible(tip));
}

TEST_F(TipWindowsTest, TextsArriveUnchanged) {
    struct Row {
        std::uint32_t style;
        const char* sent;
        const char* shown;
    };
    // With the prefix rule a single '&' disappears and a double one becomes one. "A & B" thus
    // keeps both its spaces and turns into "A  B", while "A && B" turns into "A & B".
    const Row rows[] = {
        {kBalloon, "Gráfico", "Gráfico"},
        {kBalloon, "Año", "Año"},
        {kBalloon, "€ 1.234,50", "€ 1.234,50"},
        {kBalloon, "A & B", "A & B"},
        {kClassic, "&&&", "&&&"},
        {kClassic, "Línea\nDos", "Línea\nDos"},
        // Without TTS_NOPREFIX the platform's prefix rule applies.
        {TTS_ALWAYSTIP, "A & B", "A  B"},
        {TTS_ALWAYSTIP, "A && B", "A & B"},
        {TTS_ALWAYSTIP | TTS_BALLOON, "&Año&", "Año"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sent);
        const HWND32 tip = TipWithTool(r.sent, r.style);
        EXPECT_EQ(windows.State(tip)->text, r.shown);
        windows.SendMessageA(tip, TTM_SETTITLEA, 0, Ptr(r.sent));
        EXPECT_EQ(windows.State(tip)->title, r.sent);  // titles never lose '&'
        windows.DestroyWindow(tip);
    }
}

TEST_F(TipWindowsTest, TitleAndIcon) {
    struct Row {
        std::uintptr_t icon;
        const char* title;
        std::int32_t shownIcon;
        bool titleRow;
    };
    // Icons 1 to 3 are kept; 4 and the largest 32-bit value end up as no icon. The row above the
    // text appears when there is a title or a valid icon, so 4 with a title still makes the tip
    // taller.
    const Row rows[] = {
        {0, "", 0, false},        {0, "Año", 0, true},      {1, "Información", 1, true},
        {2, "", 2, true},         {3, "Error", 3, true},    {4, "Grande", 0, true},
        {0xFFFFFFFFu, "", 0, false},
    };
    const HWND32 plain = TipWithTool("1.234");
    Enter();
    Advance(400);
    // The height of a tip with text alone is the yardstick for the rows, which therefore use the
    // same text and style.
    const int plainHeight = WidgetForHandle(plain)->height();
    windows.DestroyWindow(plain);
    Leave();

    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.icon << " " << r.title);
        const HWND32 tip = TipWithTool("1.234");
        // The answer is 1 even for an icon value that is then dropped.
        EXPECT_EQ(windows.SendMessageA(tip, TTM_SETTITLEA, r.icon, Ptr(r.title)), 1);
        Enter();
        Advance(400);
        ASSERT_TRUE(Visible(tip));
        EXPECT_EQ(windows.State(tip)->icon, r.shownIcon);
        EXPECT_EQ(windows.State(tip)->title, r.title);
        EXPECT_EQ(WidgetForHandle(tip)->height() > plainHeight, r.titleRow);
        windows.DestroyWindow(tip);
        Leave();
    }
}

TEST_F(TipWindowsTest, ColoursAsSentOrThePlatformsTooltipColours) {
    // The message packs colours as blue, green, red from the high byte down: 0x7B is 123 blue,
    // 0xFD is 253 green and 0xF0 is 240 red.
    const QColor paleYellow(240, 253, 123);  // 0x7BFDF0
    const HWND32 sent = TipWithTool("—", kClassic);
    windows.SendMessageA(sent, TTM_SETTIPBKCOLOR, 0x7BFDF0, 0);
    windows.SendMessageA(sent, TTM_SETTIPTEXTCOLOR, 0x0000FF, 0);
    const HWND32 unsent = TipWithTool("—", kClassic);
    const HWND32 system = TipWithTool("—", kClassic);
    // The value is taken as a plain colour: its low byte gives red 5, the next two give 0 and the
    // top byte is ignored, hence QColor(5, 0, 0) below.
    windows.SendMessageA(system, TTM_SETTIPBKCOLOR, 0x80000005u, 0);  // not translated
    // The three tips share one tool, so a single enter and one rest open them all.
    Enter();
    Advance(400);

    EXPECT_EQ(windows.State(sent)->background, 0x7BFDF0);
    EXPECT_EQ(windows.State(sent)->textColour, 0x0000FF);
    // A colour never sent has to stay distinguishable from black, which is 0; that is why the
    // state holds optionals.
    EXPECT_EQ(windows.State(unsent)->background, std::nullopt);
    EXPECT_EQ(windows.State(unsent)->textColour, std::nullopt);

    // Just inside the border, where no text is drawn.
    EXPECT_EQ(Picture(sent).pixelColor(2, 2), paleYellow);
    EXPECT_EQ(Picture(sent).pixelColor(0, 0), QColor(255, 0, 0));  // border in the text colour
    EXPECT_EQ(Picture(unsent).pixelColor(2, 2), QToolTip::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(Picture(unsent).pixelColor(0, 0), QToolTip::palette().color(QPalette::ToolTipText));
    EXPECT_EQ(Picture(system).pixelColor(2, 2), QColor(5, 0, 0));

    // Black is a colour like any other once sent.
    windows.SendMessageA(unsent, TTM_SETTIPBKCOLOR, 0, 0);
    // Neither a tick nor a new opening comes between the message and the picture, so the colour
    // must take effect at the next paint.
    EXPECT_EQ(Picture(unsent).pixelColor(2, 2), QColor(0, 0, 0));
}

TEST_F(TipWindowsTest, BalloonIsRoundedWithAStemTowardsThePointer) {
    const QPoint local(60, 50);
    // Long enough to make the popup wide, which keeps the probe near the right edge well away from
    // the stem.
    const char* text = "Un texto bastante largo para el globo";
    const HWND32 balloon = TipWithTool(text, kBalloon);
    windows.SendMessageA(balloon, TTM_SETTIPBKCOLOR, 0x7BFDF0, 0);
    const HWND32 classic = TipWithTool(text, kClassic);
    windows.SendMessageA(classic, TTM_SETTIPBKCOLOR, 0x7BFDF0, 0);
    Enter(local);
    Advance(400);
    ASSERT_TRUE(Visible(balloon) && Visible(classic));
    EXPECT_TRUE(windows.State(balloon)->balloon);
    EXPECT_FALSE(windows.State(classic)->balloon);

    const QImage b = Picture(balloon);
    const QImage c = Picture(classic);
    const QRect bg = WidgetForHandle(balloon)->geometry();
    const QPoint pointer = owner.mapToGlobal(local);
    // Stops the test if the popup went above the pointer, as the probes below look for the stem in
    // the top rows.
    ASSERT_GT(bg.top(), pointer.y());  // placed below the pointer: stem on top
    // The pointer's column in the popup's own coordinates, where the stem should point.
    const int stemX = pointer.x() - bg.left();
    const int w = b.width(), ht = b.height();

    EXPECT_EQ(c.pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(c.pixelColor(c.width() - 1, c.height() - 1).alpha(), 255);
    EXPECT_EQ(b.pixelColor(0, ht - 1).alpha(), 0);           // rounded corner
    EXPECT_EQ(b.pixelColor(w - 1, ht - 1).alpha(), 0);
    EXPECT_EQ(b.pixelColor(stemX, 4).alpha(), 255);           // the stem, near its point
    EXPECT_EQ(b.pixelColor(w - 8, 4).alpha(), 0);             // no stem elsewhere on top
    EXPECT_EQ(b.pixelColor(3, ht / 2 + 6), QColor(240, 253, 123));  // body, left of the text
    // The mask shapes the balloon's real window, not just its picture. The classic tip fills its
    // rectangle and needs none.
    EXPECT_FALSE(WidgetForHandle(balloon)->mask().isEmpty());
    EXPECT_TRUE(WidgetForHandle(classic)->mask().isEmpty());
}

// Wherever the pointer is, the tip is on the screen and not under the
// pointer (which would take the pointer off the tool).
TEST_F(TipWindowsTest, PlacedNearThePointerAndKeptOnScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The owner covers the whole available screen, so a local point near its corner is also near
    // the screen's corner.
    owner.setGeometry(screen);
    const QPoint corners[] = {{10, 10},
                              {screen.width() / 2, screen.height() / 2},
                              {screen.width() - 2, screen.height() - 2},
                              {screen.width() - 2, 10},
                              {2, screen.height() - 2}};
    for (const std::uint32_t style : {kBalloon, kClassic}) {
        for (const QPoint local : corners) {
            SCOPED_TRACE(testing::Message() << style << " at " << local.x() << "," << local.y());
            const HWND32 tip = TipWithTool("Gráfico de Líneas: 1.234.567", style);
            Enter(local);
            Advance(400);
            ASSERT_TRUE(Visible(tip));
            // Read after the opening, when the popup has been sized and placed for this pointer
            // position.
            const QRect g = WidgetForHandle(tip)->geometry();
            const QPoint pointer = owner.mapToGlobal(local);
            EXPECT_TRUE(screen.contains(g));
            EXPECT_FALSE(g.contains(pointer));
            // Being on screen and off the pointer would also hold for a tip far away; this keeps
            // its centre within 80 pixels of the pointer vertically.
            EXPECT_LT(std::abs(g.center().y() - pointer.y()), 80);
            // With this tip gone and the pointer outside, the next point starts a new rest from
            // nothing.
            windows.DestroyWindow(tip);
            Leave();
        }
    }
}

TEST_F(TipWindowsTest, ShownWithoutTakingActivation) {
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The check after the opening means something only if the other window really was the active
    // one before it.
    ASSERT_EQ(QApplication::activeWindow(), &other);
    const HWND32 tip = TipWithTool("1.234");
    Enter();
    Advance(400);
    EXPECT_TRUE(Visible(tip));
    EXPECT_EQ(QApplication::activeWindow(), &other);
    QWidget* popup = WidgetForHandle(tip);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(TipWindowsTest, DelayTimes) {
    struct Row {
        std::uintptr_t kind;
        std::intptr_t ms;
        std::int64_t opensAt;
        std::int64_t closesAfter;
    };
    // Each row overrides one delay on a tip already set to 400 and 5000. A negative value brings
    // back the class's default, so an initial delay of -1 opens at 500 and not at 400. The reshow
    // delay changes neither time.
    const Row rows[] = {
        {TTDT_AUTOPOP, 1000, 400, 1000},
        {TTDT_AUTOPOP, -1, 400, 5000},
        {TTDT_AUTOPOP, static_cast<std::intptr_t>(0xFFFFFFFFu), 400, 5000},  // -1 as 32 bits
        {TTDT_INITIAL, 0, 0, 5000},
        {TTDT_INITIAL, 1500, 1500, 5000},
        {TTDT_INITIAL, -1, 500, 5000},
        {1 /* TTDT_RESHOW */, 50, 400, 5000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.ms);
        const HWND32 tip = TipWithTool("1.234");
        windows.SendMessageA(tip, TTM_SETDELAYTIME, r.kind, r.ms);
        Enter();
        // With a zero delay there is no moment before the opening to test, and opensAt - 1 would
        // turn the clock back. The tip still needs a tick to open, which Advance(0) gives.
        if (r.opensAt > 0) {
            Advance(r.opensAt - 1);
            EXPECT_FALSE(Visible(tip));
            Advance(1);
        } else {
            Advance(0);
        }
        EXPECT_TRUE(Visible(tip));
        // Counted from the opening just seen, not from the enter.
        Advance(r.closesAfter - 1);
        EXPECT_TRUE(Visible(tip));
        Advance(1);
        EXPECT_FALSE(Visible(tip));
        windows.DestroyWindow(tip);
        Leave();
    }
}

TEST_F(TipWindowsTest, UnknownWindowsAndMessagesChangeNothing) {
    const HWND32 tip = TipWithTool("1.234");
    TOOLINFOA info = Tool("otro");
    // Null, a negative handle and the handle of an ordinary widget must all be turned away, even
    // though the last one does lead to a live window.
    for (const HWND32 bad : {HWND32{0}, HWND32{-1}, h}) {  // h is a widget, not a tip
        EXPECT_EQ(windows.SendMessageA(bad, TTM_ADDTOOLA, 0, Ptr(&info)), 0);
        EXPECT_EQ(windows.SendMessageA(bad, TTM_SETTITLEA, 1, Ptr("x")), 0);
        EXPECT_FALSE(windows.DestroyWindow(bad));
    }
    EXPECT_EQ(windows.SendMessageA(tip, 0x0400 + 999, 1, 2), 0);
    // A null record is refused, and the tool added earlier stays in place, as the text checked
    // next shows.
    EXPECT_EQ(windows.SendMessageA(tip, TTM_ADDTOOLA, 0, 0), 0);
    EXPECT_EQ(windows.State(tip)->text, "1.234");
    EXPECT_EQ(windows.State(tip)->title, "");
    EXPECT_EQ(windows.LiveTipWindows(), 1u);
}

TEST_F(TipWindowsTest, DestroyWindowClosesAndForgetsTheTip) {
    const HWND32 tip = TipWithTool("1.234");
    Enter();
    Advance(400);
    ASSERT_TRUE(Visible(tip));
    // Goes null by itself when the widget is deleted, so the check below proves that the popup is
    // gone as soon as DestroyWindow returns, not at some later event.
    QPointer<QWidget> popup = WidgetForHandle(tip);
    EXPECT_TRUE(windows.DestroyWindow(tip));
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(WidgetForHandle(tip), nullptr);
    EXPECT_EQ(windows.State(tip), std::nullopt);
    EXPECT_EQ(windows.LiveTipWindows(), 0u);
    // Destroying twice is reported as a failure and does no harm.
    EXPECT_FALSE(windows.DestroyWindow(tip));
    EXPECT_EQ(windows.SendMessageA(tip, TTM_SETTITLEA, 1, Ptr("x")), 0);
    // The tool keeps working without its old tip's filter.
    Leave();
    // There is nothing to compare here; the events and the tick only have to pass without reaching
    // the deleted popup.
    Enter();
    Advance(1000);
}

// The whole road the chart takes: C_Tooltip over this class.
TEST_F(TipWindowsTest, TheChartsTooltipEndToEnd) {
    test::FakeContainer host;
    C_Tooltip tooltip(windows, host);
    // The settings go in before Iniciar, which makes the window, so they have to be remembered and
    // applied to it.
    ASSERT_TRUE(tooltip.Icono(ISinIcono).ok());
    ASSERT_TRUE(tooltip.Estilo(EstiloBalloon).ok());
    ASSERT_TRUE(tooltip.Duracion(5000).ok());
    ASSERT_TRUE(tooltip.ColorFondo(0x7BFDF0).ok());
    ASSERT_TRUE(tooltip.ColorFuente(0).ok());

    owner.setAttribute(Qt::WA_UnderMouse, true);
    // No tip exists yet, so none sees this enter. The windows made later rely on the attribute set
    // above to start their rest.
    Enter();
    Boolean result;
    ASSERT_TRUE(tooltip.Titulo("").ok());
    ASSERT_TRUE(tooltip.Texto("1.234").ok());
    ASSERT_TRUE(tooltip.Iniciar(h, result).ok());
    const HWND32 first = tooltip.VentanaTooltip();
    ASSERT_NE(first, 0);
    // Half of the first window's rest. If the second window inherited it, the tip would open 200
    // ms after its creation instead of 400.
    Advance(200);
    // The pointer reaches another column: a new window, the rest starts over.
    ASSERT_TRUE(tooltip.Texto("Año 2.024").ok());
    ASSERT_TRUE(tooltip.Iniciar(h, result).ok());
    const HWND32 tip = tooltip.VentanaTooltip();
    EXPECT_NE(tip, first);
    // Iniciar has to destroy the earlier window, otherwise one would pile up for each column.
    EXPECT_EQ(windows.LiveTipWindows(), 1u);
    Advance(399);
    EXPECT_FALSE(Visible(tip));
    Advance(1);
    ASSERT_TRUE(Visible(tip));
    const auto s = windows.State(tip);
    EXPECT_TRUE(s->balloon);
    EXPECT_EQ(s->text, "Año 2.024");
    EXPECT_EQ(s->title, "");
    EXPECT_EQ(s->icon, 0);
    EXPECT_EQ(s->background, 0x7BFDF0);
    // The font colour 0 given above means none was chosen, so no colour message is sent and the
    // tip keeps the platform's.
    EXPECT_EQ(s->textColour, std::nullopt);

    // A new text on an open tip changes it in place and does not restart its display time: it
    // still closes 5000 ms after it opened.
    ASSERT_TRUE(tooltip.Texto("€ 5").ok());
    EXPECT_EQ(windows.State(tip)->text, "€ 5");
    Advance(4999);
    EXPECT_TRUE(Visible(tip));
    Advance(1);
    EXPECT_FALSE(Visible(tip));

    tooltip.Terminar();
    EXPECT_EQ(windows.LiveTipWindows(), 0u);
    EXPECT_EQ(WidgetForHandle(tip), nullptr);
    owner.setAttribute(Qt::WA_UnderMouse, false);
}

TEST_F(TipWindowsTest, TerminarClosesAShownTip) {
    test::FakeContainer host;
    C_Tooltip tooltip(windows, host);
    ASSERT_TRUE(tooltip.Texto("1.234").ok());
    Boolean result;
    ASSERT_TRUE(tooltip.Iniciar(h, result).ok());
    // Sent after Iniciar this time, so the rest starts from the event and not from the under-mouse
    // attribute.
    Enter();
    Advance(400);
    const HWND32 tip = tooltip.VentanaTooltip();
    ASSERT_TRUE(Visible(tip));
    QPointer<QWidget> popup = WidgetForHandle(tip);
    tooltip.Terminar();
    // Terminar must delete the popup before it returns, even while it is on screen.
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(windows.LiveTipWindows(), 0u);
}

// The one test on real time: the QTimer must tick the timing by itself.
TEST(TipWindowsRealTimer, OpensAndClosesWithoutExplicitTicks) {
    // Built without a clock function, so it runs on its own time, and no Tick is called in this
    // test.
    TooltipWindows windows;
    QWidget owner;
    owner.show();
    const HWND32 h = HandleForWidget(&owner);
    const HWND32 tip = windows.CreateWindowExA(0, kTooltipsClass, nullptr, kBalloon, CW_USEDEFAULT, CW_USEDEFAULT,
                                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
    TOOLINFOA info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = info.uId = h;
    info.lpszText = "1.234";
    windows.SendMessageA(tip, TTM_ADDTOOLA, 0, Ptr(&info));
    // Very short delays keep the test quick; the long limit in waitFor only matters when something
    // fails.
    windows.SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    windows.SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 20);
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), owner.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&owner, &e);

    // Runs the event loop in slices of up to 5 ms, since the timer can fire only while events are
    // processed. The state is compared once more at the end, so running out of the 10 seconds
    // gives false.
    const auto waitFor = [&](bool visible) {
        QDeadlineTimer deadline(10'000);
        while (windows.State(tip)->visible != visible && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return windows.State(tip)->visible == visible;
    };
    EXPECT_TRUE(waitFor(true));
    // Waits for the opening first: a closed tip is also how the test starts, so this check alone
    // would pass at once.
    EXPECT_TRUE(waitFor(false));
}

}  // namespace
}  // namespace xelt::qt

int main(int argc, char** argv) {
    // Test discovery runs this without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt needs the application object before the first widget and reads the platform choice when
    // it is built, so the variable is set above it. It has to live until the tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
