// Reading the pixels of a picture in the control's colours.
#pragma once

#include <cmath>

#include <QImage>

#include "host/types.h"

namespace xelt::test {

// The picture's pixel as 0x00BBGGRR.
inline Colour PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return static_cast<Colour>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// The pixel a control coordinate falls in (halves go up).
inline int Px(Single v) { return static_cast<int>(std::floor(static_cast<double>(v) + 0.5)); }

}  // namespace xelt::test
