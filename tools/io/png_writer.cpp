// EncodePng: the picture as RGB32, then the encoder of png_format.h at the
// settings the benchmarks chose, timed on the calling thread's CPU clock.
#include "tools/io/png_writer.h"

#include <new>

#include "tools/io/png_format.h"
#include "qt/detail/thread_cpu.h"

namespace xelt::tools {
namespace {

thread_local long long encodingNanoseconds = 0;

struct EncodingClock {
    long long start = qt::detail::ThreadCpuNow();
    ~EncodingClock() { encodingNanoseconds += qt::detail::ThreadCpuNow() - start; }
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
    try {
        return png::Encode(image, png::Settings{}, out, error);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("no hay memoria para codificar una imagen de %1 × %2 píxeles")
                    .arg(image.width())
                    .arg(image.height());
        return false;
    }
}

}  // namespace xelt::tools
