// Whether a PNG file is the picture `expected` is: the same bytes, or the
// same pixels. The compressor, run on several threads at once as in a
// batch, now and then finds other (valid) matches for the same picture, so
// one picture is not always the same bytes; a torn or mixed file never
// decodes to the picture.
#pragma once

#include <QByteArray>
#include <QImage>

namespace xelt::test {

inline bool SamePicture(const QByteArray& file, const QByteArray& expected) {
    if (file == expected) return true;
    QImage a, b;
    if (!a.loadFromData(file, "PNG") || !b.loadFromData(expected, "PNG")) return false;
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

}  // namespace xelt::test
