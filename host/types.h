// Value types shared by every part: colour, Boolean, single.
#pragma once

#include <cstdint>

namespace xelt {

// 0x00BBGGRR, or with the top bit set a system colour index (0x80000005 is
// the window background, 0x80000008 the window text). Held signed, since the
// control tests "negative" on the signed value.
using Colour = std::int32_t;

constexpr Colour ColourFromBits(std::uint32_t bits) { return static_cast<Colour>(bits); }
constexpr std::uint32_t ColourBits(Colour c) { return static_cast<std::uint32_t>(c); }
constexpr bool IsSystemColour(Colour c) { return c < 0; }

constexpr Colour kSysVentana = ColourFromBits(0x80000005u);       // window background
constexpr Colour kSysTextoVentana = ColourFromBits(0x80000008u);  // window text

// 16-bit Boolean: True is -1, False 0. Only -1 exactly counts as True; any
// other value a host stores reads as False.
struct Boolean {
    std::int16_t value = 0;
    constexpr bool IsTrue() const { return value == -1; }
    friend constexpr bool operator==(Boolean, Boolean) = default;
};
constexpr Boolean kTrue{-1};
constexpr Boolean kFalse{0};
constexpr Boolean ToBoolean(bool b) { return b ? kTrue : kFalse; }
// The runtime's Not on a Boolean: the bitwise complement (Not -1 is 0).
constexpr Boolean Not(Boolean b) { return Boolean{static_cast<std::int16_t>(~b.value)}; }

// A 32-bit float; intermediates are computed in double and stored back into
// a Single through StoreSingle (host/arith.h).
using Single = float;

}  // namespace xelt
