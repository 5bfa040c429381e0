// GlyphWriter: glyph runs written into an image's pixels. Sections: the
// masks kept per thread; taking a mask from drawGlyphRun; placing glyphs
// and the check against drawGlyphRun; then the writer, which blends.
#include "qt/detail/glyph_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "qt/detail/engine_blend.h"

namespace xelt::qt::detail {
namespace {

// ---- The masks kept per thread ----

constexpr int kFractions = 64;   // Qt's glyph positions are in 1/64 pixel
constexpr int kCachedSize = 64;  // pixels; larger glyphs Qt fills as paths
constexpr std::size_t kKeptSets = 32;
constexpr std::size_t kMaxGlyph = 1 << 16;
constexpr std::size_t kKeptMasks = 1 << 16;  // per set, then taken anew

// A glyph's coverage, its box in device pixels from its origin's pixel.
struct Mask {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uchar> coverage;  // row by row
};

// The masks of one font at one antialiasing, pixel ratio and fraction of a
// pixel down: a drawing's baselines all share one, the font's ascent.
struct GlyphSet {
    QRawFont font;
    bool antialiased = true;
    int scale = 1;
    int rise = 0;  // the baselines' 1/64 below a whole pixel
    bool usable = false;
    // Per glyph, per 1/64 of a pixel: one of masks, &kDeclined, or nullptr
    // where not taken yet.
    std::vector<std::unique_ptr<std::array<const Mask*, kFractions>>> byGlyph;
    std::deque<Mask> masks;  // stable: the slots and a run point into it
};

const Mask kDeclined;  // a glyph left to Qt

struct Cache {
    std::vector<std::unique_ptr<GlyphSet>> sets;
    GlyphSet* last = nullptr;
};

Cache& ThreadCache() {
    thread_local Cache cache;
    return cache;
}

// The fonts go before the application does: after it, their engines could
// no longer be released.
void ForgetMainThreadMasks() { ThreadCache() = Cache{}; }

bool Usable(const QRawFont& font, int scale) {
    if (!font.isValid() || font.pixelSize() * scale >= kCachedSize) return false;
    if (qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE")) return false;
    // Colour glyphs are images of their own, not a coverage.
    for (const char* table : {"COLR", "CBDT", "sbix", "SVG "})
        if (!font.fontTable(table).isEmpty()) return false;
    return true;
}

bool Probe(const GlyphSet& set);

GlyphSet& SetFor(const QRawFont& font, bool antialiased, int scale, int rise) {
    static const bool registered = (qAddPostRoutine(ForgetMainThreadMasks), true);
    (void)registered;
    Cache& cache = ThreadCache();
    auto matches = [&](const GlyphSet* s) {
        return s->antialiased == antialiased && s->scale == scale && s->rise == rise && s->font == font;
    };
    if (cache.last != nullptr && matches(cache.last)) return *cache.last;
    for (auto& s : cache.sets)
        if (matches(s.get())) return *(cache.last = s.get());
    if (cache.sets.size() >= kKeptSets) cache.sets.clear();
    auto set = std::make_unique<GlyphSet>();
    set->font = font;
    set->antialiased = antialiased;
    set->scale = scale;
    set->rise = rise;
    set->usable = Usable(font, scale);
    cache.sets.push_back(std::move(set));
    GlyphSet& made = *(cache.last = cache.sets.back().get());
    if (made.usable) made.usable = Probe(made);
    return made;
}

// ---- Taking a mask from drawGlyphRun ----

// Draws the glyph opaque white on transparent pixels with its origin at
// `fraction`/64 right of a whole pixel (and the set's rise below one); the
// alpha is its coverage. False
// where the glyph reaches the image's edge at every margin tried.
bool TakeMask(const GlyphSet& set, quint32 glyph, int fraction, Mask& out) {
    const QRectF box = set.font.boundingRect(glyph);
    const int k = set.scale;
    for (int margin = 4; margin <= 64; margin *= 4) {
        // In logical pixels, so that the origin stays on a whole one.
        const int ox = margin + static_cast<int>(std::ceil(std::max(0.0, -box.left())));
        const int oy = margin + static_cast<int>(std::ceil(std::max(0.0, -box.top())));
        const int w = ox + static_cast<int>(std::ceil(std::max(0.0, box.right()))) + margin + 1;
        const int h = oy + static_cast<int>(std::ceil(std::max(0.0, box.bottom()))) + margin;
        QImage image(w * k, h * k, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return false;
        image.fill(0);
        image.setDevicePixelRatio(k);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, set.antialiased);
            p.setPen(QColor(255, 255, 255));
            QGlyphRun run;
            run.setRawFont(set.font);
            const QPointF origin(0, 0);
            run.setRawData(&glyph, &origin, 1);
            p.drawGlyphRun(QPointF(ox + fraction / double(kFractions), oy + set.rise / double(kFractions)), run);
        }
        int l = image.width(), t = image.height(), r = -1, b = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]) != 0) {
                    l = std::min(l, x), r = std::max(r, x);
                    t = std::min(t, y), b = std::max(b, y);
                }
        }
        out = Mask{};
        if (r < 0) return true;  // a space, or too small to cover anything
        if (l == 0 || t == 0 || r == image.width() - 1 || b == image.height() - 1) continue;
        out.left = l - ox * k;
        out.top = t - oy * k;
        out.width = r - l + 1;
        out.height = b - t + 1;
        out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(t + y)) + l;
            for (int x = 0; x < out.width; ++x)
                out.coverage[static_cast<std::size_t>(y * out.width + x)] = static_cast<uchar>(qAlpha(row[x]));
        }
        return true;
    }
    return false;
}

// The mask of a glyph at a fraction, taken the first time; nullptr where
// the glyph is declined.
const Mask* MaskFor(GlyphSet& set, quint32 glyph, int fraction) {
    if (glyph >= kMaxGlyph) return nullptr;
    if (glyph >= set.byGlyph.size()) set.byGlyph.resize(glyph + 1);
    auto& fractions = set.byGlyph[glyph];
    if (!fractions) {
        fractions = std::make_unique<std::array<const Mask*, kFractions>>();
        fractions->fill(nullptr);
    }
    const Mask*& slot = (*fractions)[static_cast<std::size_t>(fraction)];
    if (slot == nullptr) {
        Mask mask;
        if (TakeMask(set, glyph, fraction, mask)) {
            set.masks.push_back(std::move(mask));
            slot = &set.masks.back();
        } else {
            slot = &kDeclined;
        }
    }
    return slot != &kDeclined ? slot : nullptr;
}

// ---- Placing glyphs, and the check against drawGlyphRun ----

// A glyph's place: its mask and its origin's pixel in device pixels.
struct Placed {
    const Mask* mask;
    long long x, y;
};

// A position on Qt's 1/64 grid, split into its pixel and its fraction.
bool OnGrid(double v, long long& pixel, int& fraction) {
    const double units = v * kFractions;
    if (!(std::abs(units) < 1e15)) return false;
    // Whole units survive the round trip; no floor(), a library call here.
    const auto q = static_cast<long long>(units);
    if (static_cast<double>(q) != units) return false;
    pixel = q >> 6;  // floor: an arithmetic shift, as in C++20
    fraction = static_cast<int>(q & (kFractions - 1));
    return true;
}

// A few glyphs of the set, at fractions across, printed by drawGlyphRun and
// by the writer over a coloured image: a platform that blends glyphs
// otherwise (a gamma of its own) gets drawGlyphRun for all of them.
bool Probe(const GlyphSet& set) {
    const QList<quint32> glyphs = set.font.glyphIndexesForString(QStringLiteral("Ag8W"));
    const QList<QPointF> advances = set.font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.push_back(QPointF(std::round(x * kFractions) / kFractions, 0));
        x += advances[i].x() + 17.0 / kFractions;
    }
    const int w = static_cast<int>(std::ceil(x)) + 8;
    const int h = static_cast<int>(std::ceil(set.font.ascent() + set.font.descent())) + 8;
    const QPointF at(4, 4 + std::ceil(set.font.ascent()) + set.rise / double(kFractions));
    const QColor ink(200, 30, 90);
    QImage images[2];
    for (int by = 0; by < 2; ++by) {
        QImage& image = images[by];
        image = QImage(w * set.scale, h * set.scale, QImage::Format_RGB32);
        if (image.isNull()) return false;
        image.setDevicePixelRatio(set.scale);
        image.fill(QColor(90, 200, 40));
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, set.antialiased);
        p.setPen(ink);
        if (by == 0) {
            QGlyphRun run;
            run.setRawFont(set.font);
            run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()));
            p.drawGlyphRun(at, run);
        } else {
            GlyphWriter writer(image);
            if (!writer.Write(set.font, glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()),
                              at, ink.rgba(), set.antialiased))
                return false;
        }
    }
    return images[0] == images[1];
}

}  // namespace

GlyphWriter::GlyphWriter(QImage& image)
    : view_(image),
      premultiplied_(image.format() != QImage::Format_ARGB32) {}

bool GlyphWriter::PainterAllows(const QPainter& p) {
    const QPen& pen = p.pen();
    return pen.style() == Qt::SolidLine && pen.isSolid() && pen.color().alpha() == 255 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1 && !p.hasClipping() &&
           p.worldTransform().type() == QTransform::TxNone;
}

void GlyphWriter::ForgetMasks() { ThreadCache() = Cache{}; }

bool GlyphWriter::Write(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count,
                        QPointF at, QRgb ink, bool antialiased) {
    if (qAlpha(ink) != 255) return false;
    if (count <= 0) return count == 0;
    if (ink != sharesInk_) {
        inkShares_.fill(0);
        sharesInk_ = ink;
    }
    long long baseline = 0;
    int rise = 0;
    if (!OnGrid(at.y() + positions[0].y(), baseline, rise)) return false;
    GlyphSet& set = SetFor(font, antialiased, view_.scale, rise);
    if (!set.usable) return false;
    // Forgotten before a run points into them, never while.
    if (set.masks.size() >= kKeptMasks) {
        set.byGlyph.clear();
        set.masks.clear();
    }
    // Every glyph is placed before any is written: a declined one leaves
    // the whole run to drawGlyphRun.
    constexpr int kInline = 32;
    std::array<Placed, kInline> inlined;
    std::vector<Placed> many;
    Placed* placed = inlined.data();
    if (count > kInline) {
        many.resize(static_cast<std::size_t>(count));
        placed = many.data();
    }
    const long long k = view_.scale;
    const double firstY = positions[0].y();
    for (int i = 0; i < count; ++i) {
        long long px = 0, py = baseline;
        int fx = 0, fy = rise;
        // A run's glyphs mostly share their baseline.
        if (!OnGrid(at.x() + positions[i].x(), px, fx) ||
            (positions[i].y() != firstY && !OnGrid(at.y() + positions[i].y(), py, fy)) || fy != rise)
            return false;
        const Mask* mask = MaskFor(set, glyphs[i], fx);
        if (mask == nullptr) return false;
        placed[i] = {mask, px * k, py * k};
    }
    if (!premultiplied_) {
        // ARGB32 is blended through its premultiplied form, which only an
        // opaque pixel keeps exactly: any other leaves the run to Qt.
        for (int i = 0; i < count; ++i) {
            const Mask& m = *placed[i].mask;
            for (int y = 0; y < m.height; ++y) {
                const long long dy = placed[i].y + m.top + y;
                if (dy < 0 || dy >= view_.height) continue;
                const auto* row = reinterpret_cast<const quint32*>(view_.bits) + dy * view_.stride;
                for (int x = 0; x < m.width; ++x) {
                    const long long dx = placed[i].x + m.left + x;
                    if (dx >= 0 && dx < view_.width && m.coverage[static_cast<std::size_t>(y * m.width + x)] != 0 &&
                        qAlpha(row[dx]) != 255)
                        return false;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const Mask& m = *placed[i].mask;
        if (m.width == 0) continue;
        // Clipped to the image, as the raster engine clips to the device.
        const long long x0 = placed[i].x + m.left, y0 = placed[i].y + m.top;
        const long long c0 = std::max(0LL, -x0), r0 = std::max(0LL, -y0);
        const long long c1 = std::min<long long>(m.width, view_.width - x0);
        const long long r1 = std::min<long long>(m.height, view_.height - y0);
        for (long long y = r0; y < r1; ++y) {
            auto* row = reinterpret_cast<quint32*>(view_.bits) + (y0 + y) * view_.stride + x0;
            const uchar* cov = m.coverage.data() + y * m.width;
            for (long long x = c0; x < c1; ++x) {
                const quint32 c = cov[x];
                if (c == 0) continue;
                if (c == 255) {
                    row[x] = ink;
                    continue;
                }
                // The ink's share, EngineByteMul(ink, c): never 0, the ink
                // being opaque, so 0 marks a share not worked out yet.
                quint32& share = inkShares_[c];
                if (share == 0) share = EngineByteMul(ink, c);
                row[x] = share + EngineByteMul(row[x], 255 - c);
            }
        }
    }
    return true;
}

}  // namespace xelt::qt::detail
