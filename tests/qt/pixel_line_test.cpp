// WritePixelLine and WriteSmoothPixelLine against QPainter itself: every
// short line from the corners, the edges and the middle of small images in
// each 32-bit format they take, thousands of random lines, long ones and
// short ones far out, and the lines they leave to the painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

#include "qt/detail/pixel_line.h"

namespace xelt::qt {
namespace {

constexpr QRgb kBackground = 0xFF203040;
constexpr QRgb kInk = 0xFFC86432;

// The painter as the canvas sets it up for a one-pixel stroke.
void SetUpPainter(QPainter& p, QRgb colour) {
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen{QColor::fromRgba(colour)};
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
}

void PainterLine(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

// The painter as the canvas sets it up for a smooth one-pixel stroke at
// pixel ratio 1.
void SetUpSmoothPainter(QPainter& p, QRgb colour) {
    SetUpPainter(p, colour);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen = p.pen();
    pen.setCosmetic(true);
    p.setPen(pen);
}

// `under`: the pixel the ink's blends are made over beforehand, as the
// writer makes them; the line lies on it and on others.
bool OwnSmoothLine(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, QRgb under) {
    return WriteSmoothPixelLine(reinterpret_cast<quint32*>(image.bits()), image.bytesPerLine() / 4, image.width(),
                                image.height(), x1, y1, x2, y2, SmoothInk(colour, under));
}

bool OwnLine(QImage& image, int x1, int y1, int x2, int y2, QRgb colour) {
    return WritePixelLine(reinterpret_cast<quint32*>(image.bits()), image.bytesPerLine() / 4, image.width(),
                          image.height(), x1, y1, x2, y2, colour);
}

// The first pixel of `area` where the two images differ, described; empty
// when they agree.
std::string Difference(const QImage& painter, const QImage& own, QRect area) {
    area &= painter.rect();
    const auto n = static_cast<std::size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(painter.constScanLine(y)) + area.left();
        const auto* b = reinterpret_cast<const quint32*>(own.constScanLine(y)) + area.left();
        if (std::memcmp(a, b, n) == 0) continue;
        for (int x = 0; x < area.width(); ++x)
            if (a[x] != b[x]) {
                std::ostringstream s;
                s << "first difference at (" << area.left() + x << ", " << y << "): painter " << std::hex << a[x]
                  << ", own " << b[x];
                return s.str();
            }
    }
    return {};
}

std::string Name(QPoint a, QPoint b) {
    std::ostringstream s;
    s << "(" << a.x() << ", " << a.y() << ")-(" << b.x() << ", " << b.y() << ")";
    return s.str();
}

struct ShortLines {
    const char* name;
    bool smooth;
    QImage::Format format;
    int width, height;
    std::vector<QPoint> starts;
};

// Every line from each start to each pixel within 70 in x and y, drawn
// alone on a fresh image, so that the clipping at every edge is seen.
TEST(PixelLineTest, EveryShortLineIsThePainters) {
    constexpr int kReach = 70;
    const std::vector<ShortLines> rows = {
        {"RGB32: corners, edges, next to a corner, middle", false, QImage::Format_RGB32, 151, 143,
         {{0, 0}, {150, 0}, {0, 142}, {150, 142}, {75, 0}, {0, 71}, {150, 71}, {75, 142}, {1, 141}, {75, 71}}},
        {"ARGB32: middle", false, QImage::Format_ARGB32, 151, 143, {{75, 71}}},
        {"ARGB32 premultiplied: middle", false, QImage::Format_ARGB32_Premultiplied, 151, 143, {{75, 71}}},
        {"RGB32: one pixel tall", false, QImage::Format_RGB32, 90, 1, {{0, 0}, {89, 0}}},
        {"RGB32: one pixel wide", false, QImage::Format_RGB32, 1, 90, {{0, 0}, {0, 89}}},
        {"RGB32: 2 x 3", false, QImage::Format_RGB32, 2, 3, {{0, 0}, {1, 0}, {0, 2}, {1, 2}}},
        {"smooth, RGB32: corners, edges, next to a corner, middle", true, QImage::Format_RGB32, 151, 143,
         {{0, 0}, {150, 0}, {0, 142}, {150, 142}, {75, 0}, {0, 71}, {150, 71}, {75, 142}, {1, 141}, {75, 71}}},
        {"smooth, ARGB32 premultiplied: middle", true, QImage::Format_ARGB32_Premultiplied, 151, 143, {{75, 71}}},
        {"smooth, RGB32: one pixel tall", true, QImage::Format_RGB32, 90, 1, {{0, 0}, {89, 0}}},
        {"smooth, RGB32: one pixel wide", true, QImage::Format_RGB32, 1, 90, {{0, 0}, {0, 89}}},
        {"smooth, RGB32: 2 x 3", true, QImage::Format_RGB32, 2, 3, {{0, 0}, {1, 0}, {0, 2}, {1, 2}}},
    };
    for (const ShortLines& row : rows) {
        QImage painted(row.width, row.height, row.format), own(row.width, row.height, row.format);
        int failures = 0;
        for (const QPoint a : row.starts)
            for (int dy = -kReach; dy <= kReach && failures < 5; ++dy)
                for (int dx = -kReach; dx <= kReach && failures < 5; ++dx) {
                    const QPoint b = a + QPoint(dx, dy);
                    if (b == a || !painted.rect().contains(b)) continue;
                    painted.fill(kBackground);
                    own.fill(kBackground);
                    {
                        QPainter p(&painted);
                        row.smooth ? SetUpSmoothPainter(p, kInk) : SetUpPainter(p, kInk);
                        PainterLine(p, a.x(), a.y(), b.x(), b.y());
                    }
                    const bool written = row.smooth ? OwnSmoothLine(own, a.x(), a.y(), b.x(), b.y(), kInk, kInk)
                                                    : OwnLine(own, a.x(), a.y(), b.x(), b.y(), kInk);
                    const std::string difference = Difference(painted, own, painted.rect());
                    if (!written || !difference.empty()) {
                        ++failures;
                        ADD_FAILURE() << row.name << ", line " << Name(a, b) << ": "
                                      << (written ? difference : "refused");
                    }
                }
    }
}

struct LongLines {
    const char* name;
    bool smooth;
    int width, height;
    int count;
    int reach;  // 0: ends anywhere; else the second end within this of the first
};

// Random lines in random colours over one another; each is compared where
// it lies right after it is drawn, and the whole image once at the end,
// which catches a pixel written anywhere else. The short lines far along a
// 70000-pixel image have positions across it that 16.16 cannot hold.
TEST(PixelLineTest, RandomLinesAreThePainters) {
    const std::vector<LongLines> rows = {
        {"4000 x 600", false, 4000, 600, 1500, 0},
        {"600 x 4000", false, 600, 4000, 1500, 0},
        {"2000 x 2000", false, 2000, 2000, 1000, 0},
        {"short lines across 70000 x 3", false, 70000, 3, 500, 2},
        {"short lines across 3 x 70000", false, 3, 70000, 500, 2},
        // Smooth lines blend into what is there: over one another, each
        // must leave exactly the painter's mix.
        {"smooth, 4000 x 600", true, 4000, 600, 1500, 0},
        {"smooth, 600 x 4000", true, 600, 4000, 1500, 0},
        {"smooth, 16384 x 40, the last columns a line may reach", true, 16384, 40, 500, 0},
        {"smooth, short lines across 16384 x 3", true, 16384, 3, 500, 2},
    };
    std::mt19937 random(20240611);
    for (const LongLines& row : rows) {
        QImage painted(row.width, row.height, QImage::Format_RGB32), own(row.width, row.height, QImage::Format_RGB32);
        painted.fill(kBackground);
        own.fill(kBackground);
        QPainter p(&painted);
        const bool wide = row.width >= row.height;
        int failures = 0;
        for (int i = 0; i < row.count && failures < 5; ++i) {
            auto pick = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
            QPoint a(pick(row.width), pick(row.height)), b(pick(row.width), pick(row.height));
            if (row.reach > 0) {
                b = a + QPoint(pick(2 * row.reach + 1) - row.reach, pick(2 * row.reach + 1) - row.reach);
                b = QPoint(std::clamp(b.x(), 0, row.width - 1), std::clamp(b.y(), 0, row.height - 1));
            } else if (i % 3 == 0) {
                // One in three runs the whole length of the image.
                if (wide) {
                    a.setX(0);
                    b.setX(row.width - 1);
                } else {
                    a.setY(0);
                    b.setY(row.height - 1);
                }
            }
            if (a == b) continue;
            const QRgb colour = 0xFF000000u | (random() & 0xFFFFFFu);
            row.smooth ? SetUpSmoothPainter(p, colour) : SetUpPainter(p, colour);
            PainterLine(p, a.x(), a.y(), b.x(), b.y());
            const bool written = row.smooth ? OwnSmoothLine(own, a.x(), a.y(), b.x(), b.y(), colour, kBackground)
                                            : OwnLine(own, a.x(), a.y(), b.x(), b.y(), colour);
            const QRect around = QRect(a, b).normalized().adjusted(-1, -1, 1, 1);
            const std::string difference = Difference(painted, own, around);
            if (!written || !difference.empty()) {
                ++failures;
                ADD_FAILURE() << row.name << ", line " << i << " " << Name(a, b) << ": "
                              << (written ? difference : "refused");
            }
        }
        p.end();
        EXPECT_EQ(Difference(painted, own, painted.rect()), "") << row.name << ", whole image";
    }
}

struct Refused {
    const char* name;
    int x1, y1, x2, y2;
};

// Left to the painter, with the image as it was.
TEST(PixelLineTest, RefusedLinesWriteNothing) {
    constexpr int kW = 10, kH = 8;
    const std::vector<Refused> rows = {
        {"first end left of the image", -1, 3, 5, 4},
        {"second end past the right edge", 2, 3, kW, 4},
        {"first end above", 4, -1, 5, 6},
        {"second end below", 4, 1, 5, kH},
        {"both ends outside, the line crossing the image", -5, -5, kW + 5, kH + 5},
        {"ends at the int limits", INT_MIN, 0, INT_MAX, kH - 1},
        {"a single pixel", 3, 3, 3, 3},
        {"a single pixel in the last column and row", kW - 1, kH - 1, kW - 1, kH - 1},
    };
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(kBackground);
    const QImage before = image.copy();
    for (const Refused& row : rows) {
        EXPECT_FALSE(OwnLine(image, row.x1, row.y1, row.x2, row.y2, kInk)) << row.name;
        EXPECT_FALSE(OwnSmoothLine(image, row.x1, row.y1, row.x2, row.y2, kInk, kBackground)) << row.name << ", smooth";
        EXPECT_EQ(Difference(before, image, image.rect()), "") << row.name;
    }
    // Smooth positions past 2^14 pixels would overflow the painter's own.
    QImage wide(16385, 2, QImage::Format_RGB32);
    wide.fill(kBackground);
    EXPECT_FALSE(OwnSmoothLine(wide, 16384, 0, 16300, 1, kInk, kBackground));
    EXPECT_EQ(wide.pixel(16384, 0), kBackground);

    auto* bits = reinterpret_cast<quint32*>(image.bits());
    EXPECT_FALSE(WritePixelLine(nullptr, kW, kW, kH, 1, 1, 5, 4, kInk)) << "no pixels";
    EXPECT_FALSE(WritePixelLine(bits, kW - 1, kW, kH, 1, 1, 5, 4, kInk)) << "rows shorter than the width";
    EXPECT_FALSE(WritePixelLine(bits, kW, 0, 0, 0, 0, 1, 1, kInk)) << "an empty image";
    EXPECT_EQ(Difference(before, image, image.rect()), "");
}

}  // namespace
}  // namespace xelt::qt
