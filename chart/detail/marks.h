// Colour channels as the marks split and pack them.
#pragma once

#include <cstdint>

#include "host/types.h"

namespace xelt::marcas {

struct Canales {
    std::int32_t r = 0, g = 0, b = 0;
};

// red = c And 255, green = (c \ 256) And 255, blue = (c \ 65536) And 255,
// with \ the signed division that truncates towards zero: 0x80000005 gives
// red 5, green 1, blue 1.
constexpr Canales Separar(Colour c) {
    return {c & 255, (c / 256) & 255, (c / 65536) & 255};
}

// red + 256 * green + 65536 * blue. Channels outside 0..255 carry into the
// next one, as the plain sum does.
constexpr Colour Empaquetar(std::int32_t r, std::int32_t g, std::int32_t b) {
    return static_cast<Colour>(static_cast<std::int64_t>(r) + 256 * static_cast<std::int64_t>(g) +
                               65536 * static_cast<std::int64_t>(b));
}

}  // namespace xelt::marcas
