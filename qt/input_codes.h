// What any Qt host hands the control for Qt's input: the control's button
// codes and shift state for Qt's mouse buttons and modifiers, and what a
// key does to the chart (the keyboard's walk, its menu, the balloon). The
// widget and the Qt Quick item read keys and buttons alike through these.
#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/qnamespace.h>

#include "export.h"
#include "keyboard_walk.h"

namespace xelt::qt {

// The library's instance handle as the hosts give it: any fixed non-zero
// value serves, since it only identifies the library to the tip windows.
inline constexpr std::int32_t kInstanceHandle = 0x00400000;

// kBotonIzquierdo, kBotonDerecho, kBotonCentral (host/events.h); 0 for any
// other button.
XELT_QT_API std::int16_t ButtonCode(Qt::MouseButton button);
// The held buttons, those codes or'ed.
XELT_QT_API std::int16_t ButtonsCode(Qt::MouseButtons buttons);
// Shift 1, Ctrl 2, Alt 4.
XELT_QT_API std::int16_t ShiftState(Qt::KeyboardModifiers modifiers);

// What a key does to the chart:
//   Left / Right, Home / End, Page Up / Page Down (no modifier but the
//   keypad's)                    a step of the keyboard's walk
//   Shift+F10, Menu              the chart-type menu at the current column
//   Escape                       hides the balloon (the tip window sees the
//                                key itself: the host only takes it)
// and nothing for any other key, which the host passes on.
struct XELT_QT_API KeyAction {
    enum Kind { Step, Menu, HideBalloon };
    Kind kind = Step;
    walk::Step step = walk::Step::Next;  // for Step
};
XELT_QT_API std::optional<KeyAction> ActionForKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace xelt::qt
