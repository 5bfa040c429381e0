// The events the host delivers to the control, and no others:
//   Initialize, Terminate, Resize, ReadProperties(store),
//   WriteProperties(store), MouseDown(button, shift, x, y),
//   MouseMove(button, shift, x, y) and Click(index) of the chart-type menu.
// XeltGraf has one handler for each (chart/xeltgraf.h); the host calls it
// and receives the handler's status. There is no repaint event.
#pragma once

#include <cstdint>

namespace xelt {

// Mouse buttons as the events number them.
enum MouseButton : std::int16_t {
    kBotonIzquierdo = 1,
    kBotonDerecho = 2,
    kBotonCentral = 4,
};

}  // namespace xelt
