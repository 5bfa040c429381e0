// The tip window's timing fed with tables of timed events.
#include "qt/detail/tip_timing.h"

#include <climits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace xelt::qt {
namespace {

using Action = TipTiming::Action;
using State = TipTiming::State;

// Everything a table row can send to TipTiming. The two delay setters sit beside the pointer
// events and the tick so that a row can change a delay while a rest is already running.
enum class Ev { Enter, Move, Leave, Press, Tick, SetInitial, SetAutopop };

struct Step {
    Ev ev;
    std::int64_t t;  // the event's time; the new delay for SetInitial/SetAutopop
    // Rows name an action only where one is due. The default is compared too, so a row without an
    // action asserts that nothing opens or closes at that time.
    Action expect = Action::None;
};

// One run on a new TipTiming: the two delays are set first, then the steps go in order, and the
// end state is checked after the last one.
struct Case {
    const char* name;
    std::int64_t initial;
    std::int64_t autopop;
    std::vector<Step> steps;
    State end;
    // Empty means that no tick is wanted, as in the rows ending in Hidden or Done; rows ending in
    // Waiting or Shown give the absolute time of the next change.
    std::optional<std::int64_t> next;  // NextTick() after the last step
};

// Turns a row into the matching call and passes its action on. The setters yield no action, so
// they count as None and go through the same comparison as the events.
Action Feed(TipTiming& m, const Step& s) {
    switch (s.ev) {
    case Ev::Enter: return m.PointerEnter(s.t);
    case Ev::Move: return m.PointerMove(s.t);
    case Ev::Leave: return m.PointerLeave(s.t);
    case Ev::Press: return m.PointerPress(s.t);
    case Ev::Tick: return m.Tick(s.t);
    case Ev::SetInitial: m.SetInitial(s.t); return Action::None;
    case Ev::SetAutopop: m.SetAutopop(s.t); return Action::None;
    }
    // Reached only by a value outside the enum; a new Ev needs its own case above, or its rows
    // would silently do nothing.
    return Action::None;
}

const char* Name(Action a) {
    switch (a) {
    case Action::None: return "none";
    case Action::Show: return "show";
    case Action::Hide: return "hide";
    }
    return "?";
}

// Held in 64 bits so that 400 + kMax32 in the table is a 64-bit sum; as a plain int it would
// overflow.
constexpr std::int64_t kMax32 = INT32_MAX;

// Times are absolute. In the first row the enter at 1000 plus 400 gives the opening at 1400, and
// 1400 plus 5000 gives the next tick, 6400. The display time counts from the tick that really
// opened the tip: with a late tick at 9000 it closes at 14000, not at 5400.
const Case kCases[] = {
    {"opens after a 400 ms rest and not before", 400, 5000,
     {{Ev::Enter, 1000}, {Ev::Tick, 1001}, {Ev::Tick, 1399}, {Ev::Tick, 1400, Action::Show}},
     State::Shown, 6400},
    {"a move restarts the rest", 400, 5000,
     {{Ev::Enter, 0}, {Ev::Move, 300}, {Ev::Tick, 400}, {Ev::Tick, 699}, {Ev::Tick, 700, Action::Show}},
     State::Shown, 5700},
    {"closes after the display time; an enter (it was outside) restarts the rest", 400, 5000,
     {{Ev::Enter, 0},
      {Ev::Tick, 400, Action::Show},
      {Ev::Tick, 5399},
      {Ev::Tick, 5400, Action::Hide},
      {Ev::Move, 5900},
      {Ev::Enter, 6000}},
     State::Waiting, 6400},
    {"after closing by time only leave and return opens it again", 400, 5000,
     {{Ev::Enter, 0},
      {Ev::Tick, 400, Action::Show},
      {Ev::Tick, 5400, Action::Hide},
      {Ev::Move, 5500},
      {Ev::Tick, 9000},
      {Ev::Leave, 9100},
      {Ev::Move, 9200},
      {Ev::Tick, 9599},
      {Ev::Tick, 9600, Action::Show}},
     State::Shown, 14600},
    {"moving while shown keeps the tip and its clock", 400, 5000,
     {{Ev::Enter, 0}, {Ev::Tick, 400, Action::Show}, {Ev::Move, 3000}, {Ev::Enter, 3100}, {Ev::Tick, 5400, Action::Hide}},
     State::Done, std::nullopt},
    {"leaving while shown closes at once", 400, 5000,
     {{Ev::Enter, 0}, {Ev::Tick, 400, Action::Show}, {Ev::Leave, 1000, Action::Hide}, {Ev::Tick, 5400}},
     State::Hidden, std::nullopt},
    {"leaving during the rest means it never opens", 400, 5000,
     {{Ev::Enter, 0}, {Ev::Leave, 399}, {Ev::Tick, 400}, {Ev::Tick, 10000}}, State::Hidden, std::nullopt},
    {"leave without a tip is nothing", 400, 5000, {{Ev::Leave, 0}, {Ev::Tick, 1000}}, State::Hidden, std::nullopt},
    {"a move with no enter starts the rest", 400, 5000, {{Ev::Move, 100}, {Ev::Tick, 500, Action::Show}},
     State::Shown, 5500},
    {"a late tick still gives the full display time", 400, 5000,
     {{Ev::Enter, 0}, {Ev::Tick, 9000, Action::Show}, {Ev::Tick, 13999}, {Ev::Tick, 14000, Action::Hide}},
     State::Done, std::nullopt},
    {"delays sent after the rest began apply to it", -1, -1,
     {{Ev::Enter, 0}, {Ev::SetAutopop, 2000}, {Ev::SetInitial, 400}, {Ev::Tick, 400, Action::Show}}, State::Shown,
     2400},
    {"a zero display time never shows the tip", 400, 0,
     {{Ev::Enter, 0}, {Ev::Tick, 399}, {Ev::Tick, 400}, {Ev::Move, 500}, {Ev::Tick, 1000}}, State::Done,
     std::nullopt},
    {"a negative display time is the default 5000", 400, -1,
     {{Ev::Enter, 0}, {Ev::Tick, 400, Action::Show}, {Ev::Tick, 5399}, {Ev::Tick, 5400, Action::Hide}},
     State::Done, std::nullopt},
    {"the most negative display time is the default too", 400, INT32_MIN,
     {{Ev::Enter, 0}, {Ev::Tick, 400, Action::Show}, {Ev::Tick, 5400, Action::Hide}}, State::Done, std::nullopt},
    {"a negative initial delay is the default 500", -5, 5000,
     {{Ev::Enter, 0}, {Ev::Tick, 499}, {Ev::Tick, 500, Action::Show}}, State::Shown, 5500},
    {"a zero initial delay opens at the first tick", 0, 5000, {{Ev::Enter, 7}, {Ev::Tick, 7, Action::Show}},
     State::Shown, 5007},
    {"the largest 32-bit display time is kept whole", 400, kMax32,
     {{Ev::Enter, 0}, {Ev::Tick, 400, Action::Show}, {Ev::Tick, 400 + kMax32 - 1}, {Ev::Tick, 400 + kMax32, Action::Hide}},
     State::Done, std::nullopt},
    {"a press closes the tip until the pointer leaves", 400, 5000,
     {{Ev::Enter, 0},
      {Ev::Tick, 400, Action::Show},
      {Ev::Press, 1000, Action::Hide},
      {Ev::Move, 1100},
      {Ev::Tick, 3000},
      {Ev::Leave, 3100},
      {Ev::Enter, 3200},
      {Ev::Tick, 3600, Action::Show}},
     State::Shown, 8600},
    {"a press during the rest cancels it", 400, 5000, {{Ev::Enter, 0}, {Ev::Press, 100}, {Ev::Tick, 400}},
     State::Done, std::nullopt},
    {"a press outside any rest is nothing", 400, 5000, {{Ev::Press, 0}, {Ev::Move, 10}, {Ev::Tick, 410, Action::Show}},
     State::Shown, 5410},
    {"a tick from before the rest began does nothing", 400, 5000, {{Ev::Enter, 1000}, {Ev::Tick, 0}}, State::Waiting,
     1400},
};

TEST(TipTiming, TimedEvents) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TipTiming m;
        m.SetInitial(c.initial);
        m.SetAutopop(c.autopop);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Action got = Feed(m, c.steps[i]);
            // A failed step does not end the case; the later steps still run, so the message gives
            // the step's index and time.
            EXPECT_EQ(got, c.steps[i].expect) << "step " << i << " at " << c.steps[i].t << ": got " << Name(got)
                                              << ", want " << Name(c.steps[i].expect);
        }
        EXPECT_EQ(m.state(), c.end);
        // Visible() has to agree with the state: true in Shown and false in Waiting, Hidden and
        // Done.
        EXPECT_EQ(m.Visible(), c.end == State::Shown);
        EXPECT_EQ(m.NextTick(), c.next);
    }
}

// NextTick must never be later than the tick that would change something,
// or the Qt timer would open or close the tip late.
TEST(TipTiming, TickingOnlyAtNextTickGivesTheSameTimes) {
    TipTiming m;
    m.SetInitial(400);
    m.SetAutopop(5000);
    m.PointerEnter(100);
    std::vector<std::pair<std::int64_t, Action>> seen;
    // Ends once NextTick() is empty, which happens after the tip has closed by time. The loop
    // relies on every tick at that time moving the state on.
    while (const auto next = m.NextTick()) {
        // One millisecond earlier nothing may happen yet. Together with the recorded action at the
        // time itself, this pins NextTick() from both sides.
        EXPECT_EQ(m.Tick(*next - 1), Action::None);
        seen.emplace_back(*next, m.Tick(*next));
    }
    // 100 + 400 opens, 500 + 5000 closes, and there is no third wake-up.
    const std::vector<std::pair<std::int64_t, Action>> want = {{500, Action::Show}, {5500, Action::Hide}};
    EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace xelt::qt
