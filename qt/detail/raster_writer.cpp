// RasterWriter: fills and one-pixel strokes written into an image's pixels.
#include "qt/detail/raster_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QImage>

#include "qt/detail/engine_blend.h"

namespace xelt::qt::detail {
namespace {

// Up to this many pixels a row is written by a plain loop.
constexpr std::size_t kNarrow = 16;

}  // namespace

bool RasterWriter::Takes(const QImage& image) {
    const QImage::Format f = image.format();
    const double dpr = image.devicePixelRatio();
    return (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
           dpr >= 1 && dpr <= 8 && dpr == std::floor(dpr);
}

RasterWriter::RasterWriter(QImage& image)
    : view_(image),
      blendsAsWritten_(image.format() == QImage::Format_RGB32 ||
                       image.format() == QImage::Format_ARGB32_Premultiplied) {}

void RasterWriter::Flush() {
    if (run_.empty()) return;
    auto* row = reinterpret_cast<quint32*>(view_.bits) + runTop_ * view_.stride + runX_;
    const std::size_t width = run_.size();
    if (width <= 4) {
        // Bars a pixel or two wide, as with many columns: a copy call per
        // row would cost more than its pixels.
        const quint32* from = run_.data();
        for (long long y = runTop_; y < runBottom_; ++y, row += view_.stride)
            for (std::size_t i = 0; i < width; ++i) row[i] = from[i];
    } else {
        for (long long y = runTop_; y < runBottom_; ++y, row += view_.stride) std::copy(run_.begin(), run_.end(), row);
    }
    run_.clear();
}

void RasterWriter::Fill(int l, int t, int w, int h, quint32 value) {
    // In device pixels, clipped to the image: what the raster engine fills
    // for this rectangle at a whole pixel ratio.
    const long long k = view_.scale;
    const long long x0 = std::max<long long>(0, l * k), y0 = std::max<long long>(0, t * k);
    const long long x1 = std::min<long long>(view_.width, (static_cast<long long>(l) + w) * k);
    const long long y1 = std::min<long long>(view_.height, (static_cast<long long>(t) + h) * k);
    if (x0 >= x1 || y0 >= y1) return;
    if (w == 1 && h > 1) {
        const bool extends = !run_.empty() && runTop_ == y0 && runBottom_ == y1 &&
                             runX_ + static_cast<long long>(run_.size()) == x0;
        if (!extends) {
            Flush();
            runX_ = x0;
            runTop_ = y0;
            runBottom_ = y1;
        }
        run_.insert(run_.end(), static_cast<std::size_t>(x1 - x0), value);
        return;
    }
    Flush();
    if (x0 == 0 && y0 == 0 && x1 == view_.width && y1 == view_.height) {
        background_ = value;
        hasBackground_ = true;
    }
    auto* row = reinterpret_cast<quint32*>(view_.bits) + y0 * view_.stride + x0;
    const auto n = static_cast<std::size_t>(x1 - x0);
    if (n <= kNarrow) {
        for (long long y = y0; y < y1; ++y, row += view_.stride) std::fill(row, row + n, value);
        return;
    }
    // The library's copy writes wide rows faster than a loop of stores,
    // whatever the build's optimisation: the first row is filled by copies
    // of itself, the others are copies of it.
    const quint32* first = row;
    std::fill(row, row + kNarrow, value);
    for (std::size_t done = kNarrow; done < n;) {
        const std::size_t c = std::min(done, n - done);
        std::memcpy(row + done, row, c * sizeof(quint32));
        done += c;
    }
    for (long long y = y0 + 1; y < y1; ++y) {
        row += view_.stride;
        std::memcpy(row, first, n * sizeof(quint32));
    }
}

bool RasterWriter::Line(int x1, int y1, int x2, int y2, quint32 value) {
    if (view_.scale != 1) return false;
    Flush();
    return WritePixelLine(reinterpret_cast<quint32*>(view_.bits), view_.stride, view_.width, view_.height, x1, y1, x2, y2, value);
}

bool RasterWriter::SmoothLine(int x1, int y1, int x2, int y2, quint32 value) {
    if (view_.scale != 1 || !blendsAsWritten_) return false;
    Flush();
    // Without a background yet, the ink's own colour stands for it.
    const quint32 under = hasBackground_ ? background_ : value;
    if (!ink_ || ink_->value != value || ink_->background != under) ink_.emplace(value, under);
    return WriteSmoothPixelLine(reinterpret_cast<quint32*>(view_.bits), view_.stride, view_.width, view_.height, x1, y1, x2, y2, *ink_);
}

// Source over, as the engine blends a premultiplied image: an opaque pixel
// replaces, a zero one leaves, any other adds to the pixel under it its
// share of what shows through.
bool RasterWriter::BlendImage(int l, int t, const QImage& image) {
    if (view_.scale != 1 || !blendsAsWritten_ || image.format() != QImage::Format_ARGB32_Premultiplied ||
        image.devicePixelRatio() != 1)
        return false;
    Flush();
    const long long x0 = std::max(0, l), y0 = std::max(0, t);
    const long long x1 = std::min<long long>(view_.width, static_cast<long long>(l) + image.width());
    const long long y1 = std::min<long long>(view_.height, static_cast<long long>(t) + image.height());
    for (long long y = y0; y < y1; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(static_cast<int>(y - t)));
        auto* row = reinterpret_cast<quint32*>(view_.bits) + y * view_.stride;
        for (long long x = x0; x < x1; ++x) {
            const quint32 s = from[x - l];
            if (s >= 0xff000000u)
                row[x] = s;
            else if (s != 0)
                row[x] = s + EngineByteMul(row[x], 255 - (s >> 24));
        }
    }
    return true;
}

}  // namespace xelt::qt::detail
