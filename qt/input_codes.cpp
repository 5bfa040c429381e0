// Qt's input as the control's codes and the chart's key actions.
#include "qt/input_codes.h"

#include "host/events.h"

namespace xelt::qt {

// Translates Qt's mouse buttons, modifiers and keys into the control's numeric codes and the
// chart's key actions. The functions keep no state, so each result depends on the arguments alone.
// Buttons or modifiers without a code add nothing, and a key without an action gives nullopt.
std::int16_t ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return kBotonIzquierdo;
    case Qt::RightButton: return kBotonDerecho;
    case Qt::MiddleButton: return kBotonCentral;
    default: return 0;
    }
}

std::int16_t ButtonsCode(Qt::MouseButtons b) {
    std::int16_t out = 0;
    if (b & Qt::LeftButton) out |= kBotonIzquierdo;
    if (b & Qt::RightButton) out |= kBotonDerecho;
    if (b & Qt::MiddleButton) out |= kBotonCentral;
    return out;
}

// The bits add up: Ctrl+Shift gives 2 | 1 = 3.
std::int16_t ShiftState(Qt::KeyboardModifiers m) {
    std::int16_t out = 0;
    if (m & Qt::ShiftModifier) out |= 1;
    if (m & Qt::ControlModifier) out |= 2;
    if (m & Qt::AltModifier) out |= 4;
    return out;
}

std::optional<KeyAction> ActionForKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keys on the numeric keypad carry KeypadModifier, so it is masked out before the test.
    // Ctrl+Left still fails it and gives nullopt, which leaves the key to the host.
    const bool plain = (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    const auto step = [plain](walk::Step s) -> std::optional<KeyAction> {
        if (!plain) return std::nullopt;
        return KeyAction{KeyAction::Step, s};
    };
    switch (key) {
    case Qt::Key_Left: return step(walk::Step::Previous);
    case Qt::Key_Right: return step(walk::Step::Next);
    case Qt::Key_Home: return step(walk::Step::First);
    case Qt::Key_End: return step(walk::Step::Last);
    case Qt::Key_PageUp: return step(walk::Step::PageBack);
    case Qt::Key_PageDown: return step(walk::Step::PageForward);
    case Qt::Key_Menu: return KeyAction{KeyAction::Menu, {}};
    // F10 needs Shift but tolerates further modifiers; Menu and Escape ignore modifiers
    // altogether.
    case Qt::Key_F10:
        if ((modifiers & Qt::ShiftModifier) != 0) return KeyAction{KeyAction::Menu, {}};
        return std::nullopt;
    case Qt::Key_Escape: return KeyAction{KeyAction::HideBalloon, {}};
    default: return std::nullopt;
    }
}

}  // namespace xelt::qt
