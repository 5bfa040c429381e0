// The raster engine's integer blend arithmetic, for the canvas's writers
// (lines, dots, glyphs) that must give QPainter's very pixels.
#pragma once

#include <QtGlobal>

namespace xelt::qt {

// Each byte of `x` multiplied by a / 255, rounded as the engine rounds it.
inline quint32 EngineByteMul(quint32 x, quint32 a) {
    constexpr quint64 kBytes = 0x00ff00ff00ff00ffULL;
    quint64 t = ((static_cast<quint64>(x) | (static_cast<quint64>(x) << 24)) & kBytes) * a;
    t = ((t + ((t >> 8) & kBytes) + 0x0080008000800080ULL) >> 8) & kBytes;
    return static_cast<quint32>(t) | static_cast<quint32>(t >> 24);
}

}  // namespace xelt::qt
