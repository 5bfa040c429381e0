// EncodePng: the palette of the picture, its rows as indices (a row equal
// to the one above is copied, not looked up again), then libpng.
#include "tools/png_writer.h"

#include <png.h>
#include <time.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace xelt::tools {
namespace {

constexpr int kColoresPaleta = 256;
// Deflate level 1 keeps the runs of zeros that the "up" filter makes from
// repeated rows as short as level 6 does, in a fraction of the time.
constexpr int kNivelDeflate = 1;

// Colour -> palette index: open addressing over twice as many slots as a
// palette can hold, so a lookup is one or two probes.
class Paleta {
public:
    // The index of `rgb`, adding it when new; -1 once the palette is full.
    int Indice(quint32 rgb) {
        std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
        for (;;) {
            Slot& s = slots_[slot];
            if (s.used && s.rgb == rgb) return s.index;
            if (!s.used) {
                if (colours_.size() == kColoresPaleta) return -1;
                s = {rgb, static_cast<int>(colours_.size()), true};
                colours_.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                                    static_cast<png_byte>(rgb)});
                return s.index;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    const std::vector<png_color>& colours() const { return colours_; }

private:
    static constexpr int kBits = 9;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    struct Slot {
        quint32 rgb = 0;
        int index = 0;
        bool used = false;
    };
    std::array<Slot, kSlots> slots_{};
    std::vector<png_color> colours_;
};

// The picture as palette indices, or false when it has too many colours.
bool Indexar(const QImage& image, Paleta& paleta, std::vector<png_byte>& indices) {
    const int w = image.width(), h = image.height();
    indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const quint32* previous = nullptr;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        png_byte* out = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (previous != nullptr && std::memcmp(row, previous, static_cast<std::size_t>(w) * 4) == 0) {
            std::memcpy(out, out - w, static_cast<std::size_t>(w));
        } else {
            quint32 last = ~0u;
            int index = 0;
            for (int x = 0; x < w; ++x) {
                const quint32 rgb = row[x] & 0xFFFFFFu;
                if (rgb != last) {
                    index = paleta.Indice(rgb);
                    if (index < 0) return false;
                    last = rgb;
                }
                out[x] = static_cast<png_byte>(index);
            }
        }
        previous = row;
    }
    return true;
}

struct Salida {
    QByteArray* out;
    const char* error = nullptr;
};

void Escribir(png_structp png, png_bytep data, png_size_t n) {
    static_cast<Salida*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data),
                                                            static_cast<qsizetype>(n));
}
void Vaciar(png_structp) {}
void Error(png_structp png, png_const_charp message) {
    static_cast<Salida*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}
void Aviso(png_structp, png_const_charp) {}

// Everything that libpng may jump out of lives in the caller, so no C++
// object with a destructor is skipped by the jump.
bool Codificar(png_structp png, png_infop info, const QImage& image, const Paleta* paleta,
               const std::vector<png_byte>& indices) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int w = image.width(), h = image.height();
    if (paleta != nullptr) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, paleta->colours().data(), static_cast<int>(paleta->colours().size()));
    } else {
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, kNivelDeflate);
    png_write_info(png, info);
    if (paleta != nullptr) {
        for (int y = 0; y < h; ++y)
            png_write_row(png, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    } else {
        // 0xAARRGGBB words in memory order B, G, R, A on this side of the
        // byte order; libpng drops the filler and swaps to R, G, B.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
        for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    }
    png_write_end(png, info);
    return true;
}

thread_local long long encodingNanoseconds = 0;

long long ThreadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct EncodingClock {
    long long start = ThreadCpuNow();
    ~EncodingClock() { encodingNanoseconds += ThreadCpuNow() - start; }
};

}  // namespace

long long EncodingCpuNanoseconds() { return encodingNanoseconds; }

bool EncodePng(const QImage& source, QByteArray& out, QString& error) {
    const EncodingClock clock;
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("imagen vacía");
        return false;
    }
    Paleta paleta;
    std::vector<png_byte> indices;
    const bool conPaleta = Indexar(image, paleta, indices);

    Salida salida{&out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &salida, Error, Aviso);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(png, &salida, Escribir, Vaciar);
        ok = Codificar(png, info, image, conPaleta ? &paleta : nullptr, indices);
    }
    if (!ok) error = QString::fromUtf8(salida.error != nullptr ? salida.error : "libpng no se pudo iniciar");
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace xelt::tools
