// PNG encoding of the chart's pictures, one choice against another: the
// tool's encoder, the one before it (libpng with zlib's deflate), libpng at
// other zlib levels, strategies and filters, our scan lines and chunks
// around libdeflate's and ISA-L's deflate at their levels and with each
// filter, and Qt's own writer. The pictures are W(100), bars and lines, at
// 579 x 450 and 1920 x 1080, smooth and classic. Every benchmark checks that
// its file decodes to the picture it encoded.
//
// Names: png/<choice>/<chart>/<width>x<height>/<smoothing|clasico>, with the
// file's size in the `bytes` counter; bench/run.sh makes the encoder table.
//
// Sections: the pictures; the choices; the encoders; registration.
#include <array>
#include <csetjmp>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>

#include "bench/headless_chart.h"
#include "tests/support/workload.h"
#include "tools/io/png_format.h"
#include "tools/io/png_writer.h"

namespace xelt::bench {
namespace {

namespace png = tools::png;

// ---- The pictures ----

constexpr int kPngColumns = 100;

// Drawn once each, on first use (the application exists by then).
const QImage& Picture(PictureSize t, bool bars, bool smoothing) {
    static std::map<std::tuple<int, bool, bool>, QImage> pictures;
    const auto key = std::make_tuple(t.width, bars, smoothing);
    auto it = pictures.find(key);
    if (it == pictures.end()) {
        Status s;
        HeadlessChart g(t, bars, Workload(kPngColumns), s);
        g.chartCanvas.setAntialiasing(smoothing);
        if (s.ok()) s = g.Dibujar();
        g.chartCanvas.setDevice(nullptr);
        it = pictures.emplace(key, s.ok() ? g.chartImage : QImage()).first;
    }
    return it->second;
}

// ---- The choices ----

enum class Engine { Herramienta, Libpng, Libdeflate, Isal, Qt };

struct Choice {
    const char* name;
    Engine engine;
    png::Filter filter = png::Filter::Up;
    int level = 1;
    int strategy = -1;                  // zlib's through libpng; -1 leaves libpng's choice
    bool palette = true;                   // indexed when the colours allow
};

using F = png::Filter;
const Choice kChoices[] = {
    {"xelt", Engine::Herramienta},
    // The encoder before: libpng, "up", zlib level 1, palette when it fits.
    {"antes", Engine::Libpng, F::Up, 1},
    {"libpng_up_z1_rle", Engine::Libpng, F::Up, 1, Z_RLE},
    {"libpng_up_z1_filtered", Engine::Libpng, F::Up, 1, Z_FILTERED},
    {"libpng_up_z2", Engine::Libpng, F::Up, 2},
    {"libpng_up_z3", Engine::Libpng, F::Up, 3},
    {"libpng_up_z6", Engine::Libpng, F::Up, 6},
    {"libpng_ninguno_z1", Engine::Libpng, F::None, 1},
    {"libpng_sub_z1", Engine::Libpng, F::Sub, 1},
    {"libpng_paeth_z1", Engine::Libpng, F::Paeth, 1},
    {"libpng_adaptativo_z1", Engine::Libpng, F::Adaptive, 1},
    {"libdeflate_up_1", Engine::Libdeflate, F::Up, 1},
    {"libdeflate_up_2", Engine::Libdeflate, F::Up, 2},
    {"libdeflate_up_4", Engine::Libdeflate, F::Up, 4},
    {"libdeflate_up_6", Engine::Libdeflate, F::Up, 6},
    {"libdeflate_paeth_2", Engine::Libdeflate, F::Paeth, 2},
    {"libdeflate_adaptativo_2", Engine::Libdeflate, F::Adaptive, 2},
    {"isal_up_0", Engine::Isal, F::Up, 0},
    {"isal_up_1", Engine::Isal, F::Up, 1},
    {"isal_up_2", Engine::Isal, F::Up, 2},
    {"isal_up_3", Engine::Isal, F::Up, 3},
    {"isal_ninguno_1", Engine::Isal, F::None, 1},
    {"isal_sub_1", Engine::Isal, F::Sub, 1},
    {"isal_media_1", Engine::Isal, F::Average, 1},
    {"isal_paeth_1", Engine::Isal, F::Paeth, 1},
    {"isal_adaptativo_1", Engine::Isal, F::Adaptive, 1},
    {"isal_up_1_rgb", Engine::Isal, F::Up, 1, -1, false},
    {"qt", Engine::Qt},
};

// ---- The encoders ----

// libpng as the tool used it before, at the choice's filter, level and
// strategy.
struct Output {
    QByteArray* out;
};

void Write(png_structp p, png_bytep data, png_size_t n) {
    static_cast<Output*>(png_get_io_ptr(p))->out->append(reinterpret_cast<const char*>(data),
                                                          static_cast<qsizetype>(n));
}
void Flush(png_structp) {}
void Error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

int LibpngFilters(F f) {
    switch (f) {
    case F::None: return PNG_FILTER_NONE;
    case F::Sub: return PNG_FILTER_SUB;
    case F::Up: return PNG_FILTER_UP;
    case F::Average: return PNG_FILTER_AVG;
    case F::Paeth: return PNG_FILTER_PAETH;
    case F::Adaptive: return PNG_ALL_FILTERS;
    }
    return PNG_FILTER_UP;
}

// Everything that libpng may jump out of lives in the caller.
bool EncodeLibpng(png_structp p, png_infop info, const QImage& image, const Choice& e,
                     const png::Palette* palette, const std::vector<png_color>& colours) {
    if (setjmp(png_jmpbuf(p))) return false;
    const auto w = static_cast<png_uint_32>(image.width()), h = static_cast<png_uint_32>(image.height());
    png_set_IHDR(p, info, w, h, 8, palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) png_set_PLTE(p, info, colours.data(), static_cast<int>(colours.size()));
    png_set_filter(p, PNG_FILTER_TYPE_BASE, LibpngFilters(e.filter));
    png_set_compression_level(p, e.level);
    if (e.strategy >= 0) png_set_compression_strategy(p, e.strategy);
    png_write_info(p, info);
    if (palette != nullptr) {
        for (png_uint_32 y = 0; y < h; ++y)
            png_write_row(p, palette->indices.data() + static_cast<std::size_t>(y) * w);
    } else {
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            png_set_bgr(p);
            png_set_filler(p, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(p, 0, PNG_FILLER_BEFORE);
        }
        for (png_uint_32 y = 0; y < h; ++y)
            png_write_row(p, const_cast<png_bytep>(image.constScanLine(static_cast<int>(y))));
    }
    png_write_end(p, info);
    return true;
}

bool Libpng(const QImage& image, const Choice& e, QByteArray& out) {
    png::Palette palette;
    const bool indexed = e.palette && png::IndexColours(image, palette);
    std::vector<png_color> colours;
    for (const std::uint32_t c : palette.colours)
        colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    Output output{&out};
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, Error, nullptr);
    png_infop info = p != nullptr ? png_create_info_struct(p) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(p, &output, Write, Flush);
        ok = EncodeLibpng(p, info, image, e, indexed ? &palette : nullptr, colours);
    }
    png_destroy_write_struct(&p, &info);
    return ok;
}

// Our scan lines and chunks around libdeflate, which compresses the whole
// stream at once. One compressor a level, kept as an encoder would keep it.
bool Libdeflate(const QImage& image, const Choice& e, QByteArray& out) {
    static std::array<libdeflate_compressor*, 13> compressors{};
    libdeflate_compressor*& c = compressors.at(static_cast<std::size_t>(e.level));
    if (c == nullptr) c = libdeflate_alloc_compressor(e.level);
    if (c == nullptr) return false;
    png::Palette palette;
    const bool indexed = e.palette && png::IndexColours(image, palette);
    png::ScanLines lines(image, indexed ? &palette : nullptr, e.filter);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(lines.count()) * lines.lineBytes());
    lines.Next(lines.count(), raw.data());
    std::vector<std::uint8_t> z(libdeflate_zlib_compress_bound(c, raw.size()));
    const std::size_t n = libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size());
    if (n == 0) return false;
    png::AppendHead(out, image.width(), image.height(), indexed ? &palette : nullptr);
    constexpr std::size_t kChunk = 256 * 1024;
    for (std::size_t i = 0; i < n; i += kChunk) png::AppendChunk(out, "IDAT", z.data() + i, std::min(kChunk, n - i));
    png::AppendEnd(out);
    return true;
}

bool Encode(const QImage& image, const Choice& e, QByteArray& out) {
    QString error;
    switch (e.engine) {
    case Engine::Herramienta: return tools::EncodePng(image, out, error);
    case Engine::Libpng: return Libpng(image, e, out);
    case Engine::Libdeflate: return Libdeflate(image, e, out);
    case Engine::Isal: return png::Encode(image, {e.filter, e.level, e.palette}, out, error);
    case Engine::Qt: {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return image.save(&buffer, "PNG");
    }
    }
    return false;
}

void EncodePng(benchmark::State& state, const Choice& e, PictureSize t, bool bars, bool smoothing) {
    const QImage& chartImage = Picture(t, bars, smoothing);
    if (chartImage.isNull()) {
        state.SkipWithError("el dibujo falló");
        return;
    }
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        if (!Encode(chartImage, e, bytes)) {
            state.SkipWithError("la codificación falló");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    if (QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32) != chartImage) {
        state.SkipWithError("el archivo no da la imagen");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// ---- Registration ----

[[maybe_unused]] const bool kRegistered = [] {
    for (const Choice& e : kChoices)
        for (const bool bars : {true, false})
            for (const PictureSize t : kPictureSizes)
                for (const bool smoothing : {true, false}) {
                    const std::string name = std::string("png/") + e.name + "/" + (bars ? "barras" : "lineas") +
                                               "/" + std::to_string(t.width) + "x" + std::to_string(t.height) + "/" +
                                               (smoothing ? "suave" : "clasico");
                    benchmark::RegisterBenchmark(name.c_str(),
                                                 [&e, t, bars, smoothing](benchmark::State& s) {
                                                     EncodePng(s, e, t, bars, smoothing);
                                                 })
                        ->Unit(benchmark::kMicrosecond);
                }
    return true;
}();

}  // namespace
}  // namespace xelt::bench
