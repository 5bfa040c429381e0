// Helpers the fuzz targets share: variants and singles drawn from the
// fuzzer's bytes, and a check that stops the run when an invariant breaks.
#pragma once

#include XELT_FUZZED_DATA_PROVIDER

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "host/font.h"
#include "host/status.h"
#include "host/types.h"
#include "host/variant.h"

namespace xelt::fuzz {

// An invariant that does not hold is a finding like a crash: the fuzzer
// keeps the input that broke it.
#define XELT_FUZZ_CHECK(cond)                                                          \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

// A status that fails names a code the runtime knows and says what failed.
inline void CheckStatus(const Status& s) {
    if (s.ok()) return;
    XELT_FUZZ_CHECK(s.number() > 0);
    XELT_FUZZ_CHECK(!s.description().empty());
}

// Singles a drawing must survive, then any bit pattern; with `finite`, NaN
// and the infinities become the largest single.
inline Single PickSingle(FuzzedDataProvider& in, bool finite = false) {
    constexpr float kMax = std::numeric_limits<float>::max();
    static const float kSpecial[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.5f, 1e-3f, 99.995f, 1e6f, 2147483520.0f, 2147483648.0f, -2147483648.0f,
        3.4e38f, -3.4e38f, kMax, -kMax, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(), 32767.0f, 32768.0f, -32769.0f,
    };
    Single v = 0;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: v = in.PickValueInArray(kSpecial); break;
    case 1: v = static_cast<Single>(in.ConsumeIntegralInRange(-1000, 1000)); break;
    case 2: v = in.ConsumeFloatingPointInRange(-1e4f, 1e4f); break;
    default: v = in.ConsumeFloatingPoint<float>(); break;
    }
    return finite && !std::isfinite(v) ? kMax : v;
}

// Bytes of any kind: invalid UTF-8, NULs, controls, long runs.
inline std::string PickText(FuzzedDataProvider& in, std::size_t max = 64) {
    return in.ConsumeRandomLengthString(max);
}

inline FontRef PickFont(FuzzedDataProvider& in, bool finite = false) {
    auto f = std::make_shared<FontObject>();
    f->Name = PickText(in, 24);
    f->Size = in.ConsumeBool() ? PickSingle(in, finite) : in.ConsumeFloatingPointInRange(0.0f, 200.0f);
    f->Bold = in.ConsumeBool();
    f->Italic = in.ConsumeBool();
    f->Strikethrough = in.ConsumeBool();
    f->Underline = in.ConsumeBool();
    f->Weight = in.ConsumeIntegral<std::int16_t>();
    f->Charset = in.ConsumeIntegral<std::int16_t>();
    return f;
}

inline Variant PickVariant(FuzzedDataProvider& in, bool finite = false) {
    switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0: return Empty{};
    case 1: return Boolean{in.ConsumeIntegral<std::int16_t>()};
    case 2: return in.ConsumeIntegral<std::int16_t>();
    case 3: return in.ConsumeIntegral<std::int32_t>();
    case 4: return PickSingle(in, finite);
    case 5: {
        const double d = in.ConsumeBool() ? static_cast<double>(PickSingle(in)) : in.ConsumeFloatingPoint<double>();
        return finite && !std::isfinite(d) ? std::numeric_limits<double>::max() : d;
    }
    case 6: return PickText(in);
    case 7: return FontRef{};
    default: return PickFont(in, finite);
    }
}

}  // namespace xelt::fuzz
