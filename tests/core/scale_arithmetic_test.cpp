// The pure arithmetic of the scale and the marks, called directly: tables
// of inputs where rounding, truncation and overflow show at once, rather
// than through a whole drawing.
#include <gtest/gtest.h>

#include <cstdint>

#include "chart/detail/marks.h"
#include "chart/detail/scale.h"

namespace xelt {
namespace {

constexpr ErrorCode kOk = ErrorCode::Ninguno;

TEST(EscalaDivisiones, FloorOfTheRoomOverOneDivision) {
    struct Row {
        Single alto, h;
        ErrorCode code;
        std::int16_t expected;
    } const rows[] = {
        {450, 13, kOk, 16},    // 371 / 23 = 16.1
        {300, 15, kOk, 8},     // 215 / 25 = 8.6: the floor, not the nearest
        {290, 15, kOk, 8},     // 205 / 25 = 8.2
        {100, 15, kOk, 1},     // 0.6 floors to 0: at least one
        {50, 15, kOk, 1},      // negative room: at least one
        {40, 0, kOk, 1},       // no room at all
        {1e9f, 0, ErrorCode::Desbordamiento, 0},  // beyond 16 bits
        {450, -10, ErrorCode::DivisionPorCero, 0},
    };
    for (const Row& r : rows) {
        std::int16_t out = 0;
        const Status s = escala::Divisiones(r.alto, r.h, out);
        EXPECT_EQ(s.code(), r.code) << r.alto << " " << r.h;
        if (r.code == kOk) {
            EXPECT_EQ(out, r.expected) << r.alto << " " << r.h;
        }
    }
}

TEST(EscalaIntervalo, RoundedHalfToEvenPlusOneForARemainder) {
    struct Row {
        Single m;
        std::int16_t divisiones;
        ErrorCode code;
        std::int32_t expected;
    } const rows[] = {
        {94, 10, kOk, 10},   {85, 10, kOk, 9},  // 8.5 rounds to 8, remainder 5
        {95, 10, kOk, 11},                       // 9.5 rounds to 10, remainder 5
        {96, 10, kOk, 11},   {100, 10, kOk, 10}, {0, 10, kOk, 1},
        {20.4f, 10, kOk, 2},                     // 20 leaves no remainder
        {25.5f, 1, kOk, 26},                     // 25.5 rounds to 26 both times
        {7, 1, kOk, 7},
        {5, 0, ErrorCode::DivisionPorCero, 0},
        {0, 0, ErrorCode::Desbordamiento, 0},  // 0 / 0, as the runtime has it
        {3e9f, 10, ErrorCode::Desbordamiento, 0},  // m itself leaves 32 bits
    };
    for (const Row& r : rows) {
        std::int32_t out = 0;
        const Status s = escala::Intervalo(r.m, r.divisiones, out);
        EXPECT_EQ(s.code(), r.code) << r.m << " / " << r.divisiones;
        if (r.code == kOk) {
            EXPECT_EQ(out, r.expected) << r.m << " / " << r.divisiones;
        }
    }
}

TEST(EscalaAnchoRanura, SlotWidthRoundedHalfToEven) {
    struct Row {
        Single izquierdo, derecho;
        std::int32_t n;
        ErrorCode code;
        std::int16_t expected;
    } const rows[] = {
        {60, 570, 10, kOk, 51},
        {0, 25, 10, kOk, 2},     // 2.5 to the even 2
        {0, 35, 10, kOk, 4},     // 3.5 to the even 4
        {570, 60, 10, kOk, -51},
        {0, 5, 10000, kOk, 0},
        {0, 100, 0, ErrorCode::DivisionPorCero, 0},
        {0, 1e6f, 1, ErrorCode::Desbordamiento, 0},  // beyond 16 bits
    };
    for (const Row& r : rows) {
        std::int16_t out = 0;
        const Status s = escala::AnchoRanura(r.izquierdo, r.derecho, r.n, out);
        EXPECT_EQ(s.code(), r.code) << r.izquierdo << ".." << r.derecho << " / " << r.n;
        if (r.code == kOk) {
            EXPECT_EQ(out, r.expected) << r.izquierdo << ".." << r.derecho << " / " << r.n;
        }
    }
}

TEST(EscalaLimiteSuperior, TwiceTheMarginPlusThreeHalvesOfTheTextHeight) {
    const struct Row {
        Single h, expected;
    } rows[] = {{0, 20}, {13, 39.5f}, {15, 42.5f}};
    for (const Row& r : rows) {
        Single out = 0;
        ASSERT_TRUE(escala::LimiteSuperior(r.h, out).ok()) << r.h;
        EXPECT_EQ(out, r.expected) << r.h;
    }
    Single out = 0;
    EXPECT_EQ(escala::LimiteSuperior(3e38f, out).code(), ErrorCode::Desbordamiento);
}

TEST(Marcas, ChannelsSplitWithTruncatingDivisionAndPackWithCarry) {
    struct Row {
        Colour c;
        std::int32_t r, g, b;
    } const rows[] = {
        {0x00FF8040, 0x40, 0x80, 0xFF},
        {0x00123456, 0x56, 0x34, 0x12},
        {0, 0, 0, 0},
        // A system colour: the division truncates towards zero.
        {ColourFromBits(0x80000005u), 5, 1, 1},
        {-1, 255, 0, 0},  // -1 / 256 is 0
    };
    for (const Row& r : rows) {
        const marcas::Canales k = marcas::Separar(r.c);
        EXPECT_EQ(k.r, r.r) << std::hex << r.c;
        EXPECT_EQ(k.g, r.g) << std::hex << r.c;
        EXPECT_EQ(k.b, r.b) << std::hex << r.c;
    }
    EXPECT_EQ(marcas::Empaquetar(0x40, 0x80, 0xFF), 0x00FF8040);
    EXPECT_EQ(marcas::Empaquetar(256, 0, 0), 0x100);  // carries into green
    EXPECT_EQ(marcas::Empaquetar(-1, 0, 0), -1);
    EXPECT_EQ(marcas::Empaquetar(0, 0, 256), 0x01000000);
}

}  // namespace
}  // namespace xelt
