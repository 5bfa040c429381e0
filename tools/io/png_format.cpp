// The PNG pieces: the palette, the filtered scan lines, the chunks, and
// Encode, which streams the scan lines through ISA-L's deflate in bands and
// writes its output as IDAT chunks as it comes.
#include "tools/io/png_format.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace xelt::tools::png {
namespace {

constexpr int kPaletteSize = 256;

// Colour -> palette index: open addressing over twice as many slots as a
// palette can hold, so a lookup is one or two probes.
class ColourTable {
public:
    explicit ColourTable(std::vector<std::uint32_t>& colours) : colours_(colours) {}

    // The index of `rgb`, adding it when new; -1 once the palette is full.
    int Index(std::uint32_t rgb) {
        std::size_t slot = (rgb * 2654435761u) >> (32 - kBits);
        for (;;) {
            Slot& s = slots_[slot];
            if (s.used && s.rgb == rgb) return s.index;
            if (!s.used) {
                if (colours_.size() == kPaletteSize) return -1;
                s = {rgb, static_cast<int>(colours_.size()), true};
                colours_.push_back(rgb);
                return s.index;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
    }

private:
    static constexpr int kBits = 9;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    struct Slot {
        std::uint32_t rgb = 0;
        int index = 0;
        bool used = false;
    };
    std::array<Slot, kSlots> slots_{};
    std::vector<std::uint32_t>& colours_;
};

const std::uint32_t* Pixels(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

// The format's predictor, without branches and in 16 bits (the sums lie
// within ±510) so that the loop vectorises.
std::uint8_t Paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto bc = static_cast<std::int16_t>(b - c), ac = static_cast<std::int16_t>(a - c);
    const auto pa = static_cast<std::int16_t>(bc < 0 ? -bc : bc);
    const auto pb = static_cast<std::int16_t>(ac < 0 ? -ac : ac);
    const auto sum = static_cast<std::int16_t>(bc + ac);
    const auto pc = static_cast<std::int16_t>(sum < 0 ? -sum : sum);
    const std::uint8_t nearer = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) != 0 ? a : nearer;
}

// One row `x` under `b` (the row above, zeros for the first) filtered into
// `out`; kBpp is the distance to the byte on the left.
template <int kBpp>
void FilterRow(Filter filter, const std::uint8_t* x, const std::uint8_t* b, std::size_t n, std::uint8_t* out) {
    switch (filter) {
    case Filter::None:
        std::memcpy(out, x, n);
        return;
    case Filter::Sub:
        for (std::size_t i = 0; i < kBpp; ++i) out[i] = x[i];
        for (std::size_t i = kBpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - x[i - kBpp]);
        return;
    case Filter::Up:
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - b[i]);
        return;
    case Filter::Average:
        for (std::size_t i = 0; i < kBpp; ++i) out[i] = static_cast<std::uint8_t>(x[i] - (b[i] >> 1));
        for (std::size_t i = kBpp; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(x[i] - ((x[i - kBpp] + b[i]) >> 1));
        return;
    case Filter::Paeth:
        // With nothing on the left the predictor is the byte above.
        for (std::size_t i = 0; i < kBpp; ++i) out[i] = static_cast<std::uint8_t>(x[i] - b[i]);
        for (std::size_t i = kBpp; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(x[i] - Paeth(x[i - kBpp], b[i], b[i - kBpp]));
        return;
    case Filter::Adaptive:
        break;
    }
}

std::size_t Magnitude(const std::uint8_t* bytes, std::size_t n) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(bytes[i])));
    return sum;
}

void PutBigEndian(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

void AppendBigEndian(QByteArray& out, std::uint32_t v) {
    std::uint8_t b[4];
    PutBigEndian(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// ISA-L's stream and the work area its levels above 0 need, too large for
// the stack.
struct Deflater {
    isal_zstream stream;
    std::unique_ptr<std::uint8_t[]> levelBuffer;
};

std::size_t LevelBufferSize(int level) {
    switch (level) {
    case 1: return ISAL_DEF_LVL1_DEFAULT;
    case 2: return ISAL_DEF_LVL2_DEFAULT;
    case 3: return ISAL_DEF_LVL3_DEFAULT;
    default: return 0;
    }
}

// About this many bytes of scan lines go to the compressor at a time: they
// stay in the cache between the filter and the compressor.
constexpr std::size_t kBandBytes = 64 * 1024;
// What the compressor may read past the end of its input, as zeros.
constexpr std::size_t kReadPast = 64;
// The compressor's output goes out as IDAT chunks of at most this size.
constexpr std::size_t kIdatBytes = 256 * 1024;

}  // namespace

bool IndexColours(const QImage& image, Palette& palette) {
    const int w = image.width(), h = image.height();
    const auto width = static_cast<std::size_t>(w);
    palette.colours.clear();
    palette.indices.resize(width * static_cast<std::size_t>(h));
    ColourTable table(palette.colours);
    constexpr int kBlock = 8;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = Pixels(image, y);
        const std::uint32_t* above = y > 0 ? Pixels(image, y - 1) : nullptr;
        std::uint8_t* out = palette.indices.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* outAbove = out - width;  // read only below the first row
        // A row equal to the one above is copied, not looked up again.
        if (above != nullptr && std::memcmp(row, above, width * 4) == 0) {
            std::memcpy(out, outAbove, width);
            continue;
        }
        // A chart's pixel is mostly the one above it (bars and the
        // background are columns of one colour): eight such pixels at a
        // time take the indices above, and only the others are looked up,
        // each new colour of a run once.
        std::uint32_t last = ~0u;
        int index = 0;
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = std::min(kBlock, w - x0);
            if (above != nullptr && n == kBlock && std::memcmp(row + x0, above + x0, kBlock * 4) == 0) {
                std::memcpy(out + x0, outAbove + x0, kBlock);
                continue;
            }
            for (int x = x0; x < x0 + n; ++x) {
                if (above != nullptr && row[x] == above[x]) {
                    out[x] = outAbove[x];
                    continue;
                }
                const std::uint32_t rgb = row[x] & 0xFFFFFFu;
                if (rgb != last) {
                    index = table.Index(rgb);
                    if (index < 0) return false;
                    last = rgb;
                }
                out[x] = static_cast<std::uint8_t>(index);
            }
        }
    }
    return true;
}

ScanLines::ScanLines(const QImage& image, const Palette* palette, Filter filter)
    : image_(image),
      palette_(palette),
      filter_(filter),
      bpp_(palette != nullptr ? 1 : 3),
      height_(image.height()),
      rowBytes_(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(bpp_)),
      row_(palette != nullptr ? 0 : rowBytes_ + 1),
      above_(rowBytes_ + 1, 0) {
    if (filter == Filter::Adaptive) trial_.resize(5 * rowBytes_);
}

const std::uint8_t* ScanLines::Row(int y) {
    const auto w = static_cast<std::size_t>(image_.width());
    if (palette_ != nullptr) {
        const std::uint8_t* row = palette_->indices.data() + static_cast<std::size_t>(y) * w;
        repeated_ = y > 0 && std::memcmp(row, row - w, w) == 0;
        return row;
    }
    const std::uint32_t* pixels = Pixels(image_, y);
    repeated_ = y > 0 && std::memcmp(pixels, Pixels(image_, y - 1), w * 4) == 0;
    if (repeated_) return previous_;
    // Each pixel is stored as four bytes R, G, B, 0, the next one's R over
    // the 0: one store a pixel instead of three (the row has a spare byte).
    std::uint8_t* rgb = row_.data();
    for (std::size_t x = 0; x < w; ++x) {
        std::uint32_t v = pixels[x];
        if constexpr (std::endian::native == std::endian::little)
            v = __builtin_bswap32(v) >> 8;
        else
            v <<= 8;
        std::memcpy(rgb + 3 * x, &v, 4);
    }
    return rgb;
}

void ScanLines::Line(std::uint8_t* out) {
    const std::uint8_t* x = Row(y_);
    const std::uint8_t* b = previous_ != nullptr ? previous_ : above_.data();  // zeros above the first row
    const std::size_t n = rowBytes_;
    auto filter = [&](Filter f, std::uint8_t* to) {
        if (bpp_ == 1)
            FilterRow<1>(f, x, b, n, to);
        else
            FilterRow<3>(f, x, b, n, to);
    };
    if (filter_ == Filter::Up && repeated_) {
        out[0] = static_cast<std::uint8_t>(Filter::Up);
        std::memset(out + 1, 0, n);
    } else if (filter_ != Filter::Adaptive) {
        out[0] = static_cast<std::uint8_t>(filter_);
        filter(filter_, out + 1);
    } else {
        int best = 0;
        std::size_t least = 0;
        for (int f = 0; f < 5; ++f) {
            std::uint8_t* trial = trial_.data() + static_cast<std::size_t>(f) * n;
            filter(static_cast<Filter>(f), trial);
            const std::size_t m = Magnitude(trial, n);
            if (f == 0 || m < least) {
                best = f;
                least = m;
            }
        }
        out[0] = static_cast<std::uint8_t>(best);
        std::memcpy(out + 1, trial_.data() + static_cast<std::size_t>(best) * n, n);
    }
    if (palette_ != nullptr) {
        previous_ = x;
    } else if (!repeated_) {
        std::swap(row_, above_);
        previous_ = above_.data();
    }
    ++y_;
}

void ScanLines::Next(int lines, std::uint8_t* out) {
    for (int i = 0; i < lines; ++i, out += lineBytes()) Line(out);
}

void AppendChunk(QByteArray& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    AppendBigEndian(out, static_cast<std::uint32_t>(size));
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    // zlib answers a null buffer with its initial value, not the CRC so far.
    if (size > 0) crc = crc32_z(crc, data, size);
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

void AppendHead(QByteArray& out, int width, int height, const Palette* palette) {
    static constexpr std::uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    out.append(reinterpret_cast<const char*>(kSignature), 8);
    std::uint8_t header[13];
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;                          // bits per sample or index
    header[9] = palette != nullptr ? 3 : 2;  // indexed colour, or RGB
    header[10] = 0;                          // deflate
    header[11] = 0;                          // the five filters
    header[12] = 0;                          // not interlaced
    AppendChunk(out, "IHDR", header, sizeof header);
    if (palette == nullptr) return;
    std::vector<std::uint8_t> plte;
    plte.reserve(palette->colours.size() * 3);
    for (const std::uint32_t rgb : palette->colours) {
        plte.push_back(static_cast<std::uint8_t>(rgb >> 16));
        plte.push_back(static_cast<std::uint8_t>(rgb >> 8));
        plte.push_back(static_cast<std::uint8_t>(rgb));
    }
    AppendChunk(out, "PLTE", plte.data(), plte.size());
}

void AppendEnd(QByteArray& out) { AppendChunk(out, "IEND", nullptr, 0); }

bool Encode(const QImage& image, const Settings& settings, QByteArray& out, QString& error) {
    if (image.isNull() || image.format() != QImage::Format_RGB32) {
        error = QStringLiteral("imagen vacía o de otro formato");
        return false;
    }
    if (settings.level < 0 || settings.level > 3) {
        error = QStringLiteral("nivel de compresión %1 fuera de 0 a 3").arg(settings.level);
        return false;
    }
    Palette palette;
    const bool indexed = settings.palette && IndexColours(image, palette);
    ScanLines lines(image, indexed ? &palette : nullptr, settings.filter);
    AppendHead(out, image.width(), image.height(), indexed ? &palette : nullptr);

    auto deflater = std::make_unique<Deflater>();
    isal_zstream& z = deflater->stream;
    isal_deflate_init(&z);
    const std::size_t levelBytes = LevelBufferSize(settings.level);
    // Zeroed, as the input band below, which has kReadPast zeroed bytes
    // beyond what is handed over: the compressor's wide loads read a little
    // past its input, and bytes left as they came (or another allocation's)
    // would make the same picture compress to other (valid) bytes from run
    // to run.
    deflater->levelBuffer = std::make_unique<std::uint8_t[]>(levelBytes);
    z.level = static_cast<std::uint32_t>(settings.level);
    z.level_buf = deflater->levelBuffer.get();
    z.level_buf_size = static_cast<std::uint32_t>(levelBytes);
    z.gzip_flag = IGZIP_ZLIB;

    const int band = static_cast<int>(std::max<std::size_t>(1, kBandBytes / lines.lineBytes()));
    const auto in = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(band) * lines.lineBytes() + kReadPast);
    const auto idat = std::make_unique_for_overwrite<std::uint8_t[]>(kIdatBytes);
    std::size_t held = 0;  // bytes of `idat` filled
    for (int y = 0; y < lines.count(); y += band) {
        const int n = std::min(band, lines.count() - y);
        lines.Next(n, in.get());
        z.next_in = in.get();
        z.avail_in = static_cast<std::uint32_t>(static_cast<std::size_t>(n) * lines.lineBytes());
        z.end_of_stream = y + n == lines.count() ? 1 : 0;
        // Until the band is taken and, after the last, the stream is ended.
        do {
            z.next_out = idat.get() + held;
            z.avail_out = static_cast<std::uint32_t>(kIdatBytes - held);
            if (const int code = isal_deflate(&z); code != COMP_OK) {
                error = QStringLiteral("el compresor falló (código %1)").arg(code);
                return false;
            }
            held = kIdatBytes - z.avail_out;
            if (held == kIdatBytes) {
                AppendChunk(out, "IDAT", idat.get(), held);
                held = 0;
            }
        } while (z.avail_in > 0 || (z.end_of_stream != 0 && z.internal_state.state != ZSTATE_END));
    }
    if (held > 0) AppendChunk(out, "IDAT", idat.get(), held);
    AppendEnd(out);
    return true;
}

}  // namespace xelt::tools::png
