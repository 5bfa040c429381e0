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

#include "bench/grafico.h"
#include "tests/support/workload.h"
#include "tools/io/png_format.h"
#include "tools/io/png_writer.h"

namespace xelt::bench {
namespace {

namespace png = tools::png;

// ---- The pictures ----

constexpr int kColumnasPng = 100;

// Drawn once each, on first use (the application exists by then).
const QImage& Dibujo(PictureSize t, bool barras, bool smoothing) {
    static std::map<std::tuple<int, bool, bool>, QImage> dibujos;
    const auto clave = std::make_tuple(t.width, barras, smoothing);
    auto it = dibujos.find(clave);
    if (it == dibujos.end()) {
        Status s;
        Grafico g(t, barras, Workload(kColumnasPng), s);
        g.chartCanvas.setAntialiasing(smoothing);
        if (s.ok()) s = g.Dibujar();
        g.chartCanvas.setDevice(nullptr);
        it = dibujos.emplace(clave, s.ok() ? g.chartImage : QImage()).first;
    }
    return it->second;
}

// ---- The choices ----

enum class Motor { Herramienta, Libpng, Libdeflate, Isal, Qt };

struct Eleccion {
    const char* name;
    Motor motor;
    png::Filter filtro = png::Filter::Up;
    int nivel = 1;
    int estrategia = -1;                  // zlib's through libpng; -1 leaves libpng's choice
    bool paleta = true;                   // indexed when the colours allow
};

using F = png::Filter;
const Eleccion kElecciones[] = {
    {"xelt", Motor::Herramienta},
    // The encoder before: libpng, "up", zlib level 1, palette when it fits.
    {"antes", Motor::Libpng, F::Up, 1},
    {"libpng_up_z1_rle", Motor::Libpng, F::Up, 1, Z_RLE},
    {"libpng_up_z1_filtered", Motor::Libpng, F::Up, 1, Z_FILTERED},
    {"libpng_up_z2", Motor::Libpng, F::Up, 2},
    {"libpng_up_z3", Motor::Libpng, F::Up, 3},
    {"libpng_up_z6", Motor::Libpng, F::Up, 6},
    {"libpng_ninguno_z1", Motor::Libpng, F::None, 1},
    {"libpng_sub_z1", Motor::Libpng, F::Sub, 1},
    {"libpng_paeth_z1", Motor::Libpng, F::Paeth, 1},
    {"libpng_adaptativo_z1", Motor::Libpng, F::Adaptive, 1},
    {"libdeflate_up_1", Motor::Libdeflate, F::Up, 1},
    {"libdeflate_up_2", Motor::Libdeflate, F::Up, 2},
    {"libdeflate_up_4", Motor::Libdeflate, F::Up, 4},
    {"libdeflate_up_6", Motor::Libdeflate, F::Up, 6},
    {"libdeflate_paeth_2", Motor::Libdeflate, F::Paeth, 2},
    {"libdeflate_adaptativo_2", Motor::Libdeflate, F::Adaptive, 2},
    {"isal_up_0", Motor::Isal, F::Up, 0},
    {"isal_up_1", Motor::Isal, F::Up, 1},
    {"isal_up_2", Motor::Isal, F::Up, 2},
    {"isal_up_3", Motor::Isal, F::Up, 3},
    {"isal_ninguno_1", Motor::Isal, F::None, 1},
    {"isal_sub_1", Motor::Isal, F::Sub, 1},
    {"isal_media_1", Motor::Isal, F::Average, 1},
    {"isal_paeth_1", Motor::Isal, F::Paeth, 1},
    {"isal_adaptativo_1", Motor::Isal, F::Adaptive, 1},
    {"isal_up_1_rgb", Motor::Isal, F::Up, 1, -1, false},
    {"qt", Motor::Qt},
};

// ---- The encoders ----

// libpng as the tool used it before, at the choice's filter, level and
// strategy.
struct Salida {
    QByteArray* out;
};

void Escribir(png_structp p, png_bytep data, png_size_t n) {
    static_cast<Salida*>(png_get_io_ptr(p))->out->append(reinterpret_cast<const char*>(data),
                                                          static_cast<qsizetype>(n));
}
void Vaciar(png_structp) {}
void Error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

int FiltrosLibpng(F f) {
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
bool CodificarLibpng(png_structp p, png_infop info, const QImage& image, const Eleccion& e,
                     const png::Palette* paleta, const std::vector<png_color>& colores) {
    if (setjmp(png_jmpbuf(p))) return false;
    const auto w = static_cast<png_uint_32>(image.width()), h = static_cast<png_uint_32>(image.height());
    png_set_IHDR(p, info, w, h, 8, paleta != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paleta != nullptr) png_set_PLTE(p, info, colores.data(), static_cast<int>(colores.size()));
    png_set_filter(p, PNG_FILTER_TYPE_BASE, FiltrosLibpng(e.filtro));
    png_set_compression_level(p, e.nivel);
    if (e.estrategia >= 0) png_set_compression_strategy(p, e.estrategia);
    png_write_info(p, info);
    if (paleta != nullptr) {
        for (png_uint_32 y = 0; y < h; ++y)
            png_write_row(p, paleta->indices.data() + static_cast<std::size_t>(y) * w);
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

bool Libpng(const QImage& image, const Eleccion& e, QByteArray& out) {
    png::Palette paleta;
    const bool indexada = e.paleta && png::IndexColours(image, paleta);
    std::vector<png_color> colores;
    for (const std::uint32_t c : paleta.colours)
        colores.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    Salida salida{&out};
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &salida, Error, nullptr);
    png_infop info = p != nullptr ? png_create_info_struct(p) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(p, &salida, Escribir, Vaciar);
        ok = CodificarLibpng(p, info, image, e, indexada ? &paleta : nullptr, colores);
    }
    png_destroy_write_struct(&p, &info);
    return ok;
}

// Our scan lines and chunks around libdeflate, which compresses the whole
// stream at once. One compressor a level, kept as an encoder would keep it.
bool Libdeflate(const QImage& image, const Eleccion& e, QByteArray& out) {
    static std::array<libdeflate_compressor*, 13> compresores{};
    libdeflate_compressor*& c = compresores.at(static_cast<std::size_t>(e.nivel));
    if (c == nullptr) c = libdeflate_alloc_compressor(e.nivel);
    if (c == nullptr) return false;
    png::Palette paleta;
    const bool indexada = e.paleta && png::IndexColours(image, paleta);
    png::ScanLines lineas(image, indexada ? &paleta : nullptr, e.filtro);
    std::vector<std::uint8_t> crudo(static_cast<std::size_t>(lineas.count()) * lineas.lineBytes());
    lineas.Next(lineas.count(), crudo.data());
    std::vector<std::uint8_t> z(libdeflate_zlib_compress_bound(c, crudo.size()));
    const std::size_t n = libdeflate_zlib_compress(c, crudo.data(), crudo.size(), z.data(), z.size());
    if (n == 0) return false;
    png::AppendHead(out, image.width(), image.height(), indexada ? &paleta : nullptr);
    constexpr std::size_t kTrozo = 256 * 1024;
    for (std::size_t i = 0; i < n; i += kTrozo) png::AppendChunk(out, "IDAT", z.data() + i, std::min(kTrozo, n - i));
    png::AppendEnd(out);
    return true;
}

bool Codificar(const QImage& image, const Eleccion& e, QByteArray& out) {
    QString error;
    switch (e.motor) {
    case Motor::Herramienta: return tools::EncodePng(image, out, error);
    case Motor::Libpng: return Libpng(image, e, out);
    case Motor::Libdeflate: return Libdeflate(image, e, out);
    case Motor::Isal: return png::Encode(image, {e.filtro, e.nivel, e.paleta}, out, error);
    case Motor::Qt: {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return image.save(&buffer, "PNG");
    }
    }
    return false;
}

void CodificarPng(benchmark::State& state, const Eleccion& e, PictureSize t, bool barras, bool smoothing) {
    const QImage& chartImage = Dibujo(t, barras, smoothing);
    if (chartImage.isNull()) {
        state.SkipWithError("el dibujo falló");
        return;
    }
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        if (!Codificar(chartImage, e, bytes)) {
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

[[maybe_unused]] const bool kRegistrados = [] {
    for (const Eleccion& e : kElecciones)
        for (const bool barras : {true, false})
            for (const PictureSize t : kPictureSizes)
                for (const bool smoothing : {true, false}) {
                    const std::string name = std::string("png/") + e.name + "/" + (barras ? "barras" : "lineas") +
                                               "/" + std::to_string(t.width) + "x" + std::to_string(t.height) + "/" +
                                               (smoothing ? "suave" : "clasico");
                    benchmark::RegisterBenchmark(name.c_str(),
                                                 [&e, t, barras, smoothing](benchmark::State& s) {
                                                     CodificarPng(s, e, t, barras, smoothing);
                                                 })
                        ->Unit(benchmark::kMicrosecond);
                }
    return true;
}();

}  // namespace
}  // namespace xelt::bench
