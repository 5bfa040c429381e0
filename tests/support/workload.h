// The benchmarks' workload W(N): N columns "C1" ... "CN" whose values come
// from a fixed seed and lie in 0 ... 1000, the same in every binary and
// every run, so that the in-process figures, the CSV handed to the command
// line tools and the peers' pictures all show the same data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace xelt::bench {

struct Column {
    std::string name;
    float value = 0;
};

// The sizes every benchmark is run at, and the two picture sizes.
inline constexpr int kColumnCounts[] = {10, 100, 1000, 10000, 32767};
struct PictureSize {
    int width, height;
};
inline constexpr PictureSize kPictureSizes[] = {{579, 450}, {1920, 1080}};
inline constexpr char kTitle[] = "Ventas por columna";

// A 64-bit linear congruential generator (Knuth's MMIX constants): its
// sequence is fixed by the standard arithmetic alone, unlike the
// distributions of <random>, whose results differ between libraries.
inline std::vector<Column> Workload(int n, std::uint64_t seed = 20240607) {
    std::vector<Column> out;
    out.reserve(static_cast<std::size_t>(n));
    std::uint64_t s = seed;
    for (int i = 1; i <= n; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        Column& c = out.emplace_back();
        c.name.assign(1, 'C').append(std::to_string(i));
        c.value = static_cast<float>((s >> 33) % 1001);
    }
    return out;
}

// name,value lines with a header, as `xeltgraf dibujar` and gnuplot read
// them. Returns false when the file cannot be written.
inline bool WriteCsv(const std::vector<Column>& columns, const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return false;
    bool ok = std::fputs("nombre,valor\n", f) >= 0;
    for (const Column& c : columns) ok = ok && std::fprintf(f, "%s,%g\n", c.name.c_str(), c.value) > 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace xelt::bench
