// The tip window's timing state machine (see the header).
#include "qt/detail/tip_timing.h"

namespace xelt::qt {

TipTiming::Action TipTiming::PointerEnter(std::int64_t t) {
    switch (state_) {
    case State::Hidden:
    case State::Done:  // an enter means the pointer was outside meanwhile
    case State::Waiting:
        state_ = State::Waiting;
        since_ = t;
        return Action::None;
    case State::Shown:
        return Action::None;
    }
    return Action::None;
}

TipTiming::Action TipTiming::PointerMove(std::int64_t t) {
    switch (state_) {
    case State::Hidden:
    case State::Waiting:
        state_ = State::Waiting;
        since_ = t;
        return Action::None;
    case State::Shown:  // moving inside the tool keeps the tip and its clock
    case State::Done:
        return Action::None;
    }
    return Action::None;
}

TipTiming::Action TipTiming::PointerLeave(std::int64_t) {
    const bool was_shown = state_ == State::Shown;
    state_ = State::Hidden;
    return was_shown ? Action::Hide : Action::None;
}

TipTiming::Action TipTiming::PointerPress(std::int64_t) {
    if (state_ == State::Hidden) return Action::None;
    const bool was_shown = state_ == State::Shown;
    state_ = State::Done;
    return was_shown ? Action::Hide : Action::None;
}

TipTiming::Action TipTiming::Tick(std::int64_t t) {
    switch (state_) {
    case State::Waiting:
        if (t - since_ < initial_) return Action::None;
        if (autopop_ == 0) {
            state_ = State::Done;
            return Action::None;
        }
        // The display time counts from the tick that shows the tip, so a
        // late tick still gives the full time on screen.
        state_ = State::Shown;
        since_ = t;
        return Action::Show;
    case State::Shown:
        if (t - since_ < autopop_) return Action::None;
        state_ = State::Done;
        return Action::Hide;
    case State::Hidden:
    case State::Done:
        return Action::None;
    }
    return Action::None;
}

std::optional<std::int64_t> TipTiming::NextTick() const {
    switch (state_) {
    case State::Waiting: return since_ + initial_;
    case State::Shown: return since_ + autopop_;
    case State::Hidden:
    case State::Done: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace xelt::qt
