// When a tip window opens and closes: a small state machine fed with
// pointer events and ticks, each stamped with a time in milliseconds.
// Plain C++ so that tests can walk it through a table of timed events; the
// Qt tip window only feeds it and runs a timer for NextTick().
//
//   Hidden  --enter/move-->  Waiting(t0)  --tick >= t0 + initial-->  Shown(t1)
//   Shown   --tick >= t1 + autopop-->  Done
//   any     --leave-->  Hidden
//
// Waiting restarts its rest on every move. Done is the auto-popped state:
// the tip stays away while the pointer is still over the tool and comes
// back only after the pointer has left and returned. A button press over
// the tool also ends the tip that way, as the platform's tooltips do.
#pragma once

#include <cstdint>
#include <optional>

#include "qt/export.h"

namespace xelt::qt {

class XELT_QT_INTERNAL TipTiming {
public:
    enum class State { Hidden, Waiting, Shown, Done };
    enum class Action { None, Show, Hide };

    // Used for a negative delay, which is how a caller asks for the default.
    static constexpr std::int64_t kDefaultInitial = 500;
    static constexpr std::int64_t kDefaultAutopop = 5000;

    // Delays in ms. Negative means the default above. An initial delay of 0
    // opens the tip at the first tick after the pointer came to rest; an
    // autopop of 0 means the tip would close the moment it opens, so it is
    // never shown at all and the machine goes straight to Done.
    void SetInitial(std::int64_t ms) { initial_ = ms < 0 ? kDefaultInitial : ms; }
    void SetAutopop(std::int64_t ms) { autopop_ = ms < 0 ? kDefaultAutopop : ms; }
    std::int64_t Initial() const { return initial_; }
    std::int64_t Autopop() const { return autopop_; }

    // Each answers what the tip window must do now. A move while Hidden
    // counts as an enter: a tool added with the pointer already inside, or
    // an enter that was not delivered, still starts the rest.
    Action PointerEnter(std::int64_t t);
    Action PointerMove(std::int64_t t);
    Action PointerLeave(std::int64_t t);
    Action PointerPress(std::int64_t t);
    Action Tick(std::int64_t t);

    // When the next Tick has something to do (an absolute time, possibly
    // already past); nullopt while nothing is pending.
    std::optional<std::int64_t> NextTick() const;

    State state() const { return state_; }
    bool Visible() const { return state_ == State::Shown; }

private:
    State state_ = State::Hidden;
    std::int64_t since_ = 0;  // t0 while Waiting, t1 while Shown
    std::int64_t initial_ = kDefaultInitial;
    std::int64_t autopop_ = kDefaultAutopop;
};

}  // namespace xelt::qt
