// The PNG encoder's files as decoders read them: libpng, libspng (its own
// chunk reading and unfiltering) and Qt must give back the picture pixel for
// pixel, pngcheck must find no fault, and the chunks must be laid out as the
// format orders them. The pictures are drawn charts (both types, smooth and
// classic, at pixel ratios 1 and 2) and pictures made for the encoder's own
// edges (the 256th colour, incompressible pixels, a row wider than the
// compressor's window). Every filter and level is checked the same way.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <png.h>
#include <spng.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chart/xeltgraf.h"
#include "qt/canvas.h"
#include "tools/dibujar/headless_host.h"
#include "tools/io/png_format.h"
#include "tools/io/png_writer.h"

namespace xelt::tools::test {
namespace {

// ---- Decoders ----

// Each gives the picture as RGB32, or a null image with `why`.
QImage FromRgb(const std::vector<std::uint8_t>& rgb, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* p = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
        for (int x = 0; x < w; ++x, p += 3) row[x] = qRgb(p[0], p[1], p[2]);
    }
    return image;
}

QImage WithLibpng(const QByteArray& file, std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.constData(), static_cast<std::size_t>(file.size())) == 0) {
        why = image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        why = image.message;
        png_image_free(&image);
        return {};
    }
    return FromRgb(rgb, static_cast<int>(image.width), static_cast<int>(image.height));
}

QImage WithSpng(const QByteArray& file, std::string& why) {
    spng_ctx* ctx = spng_ctx_new(0);
    std::vector<std::uint8_t> rgb;
    spng_ihdr ihdr{};
    std::size_t size = 0;
    int e = spng_set_png_buffer(ctx, file.constData(), static_cast<std::size_t>(file.size()));
    if (e == 0) e = spng_get_ihdr(ctx, &ihdr);
    if (e == 0) e = spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
    if (e == 0) {
        rgb.resize(size);
        e = spng_decode_image(ctx, rgb.data(), size, SPNG_FMT_RGB8, 0);
    }
    spng_ctx_free(ctx);
    if (e != 0) {
        why = spng_strerror(e);
        return {};
    }
    return FromRgb(rgb, static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
}

QImage WithQt(const QByteArray& file, std::string& why) {
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    if (image.isNull()) why = reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The chunk types in order, or a description of where the file breaks.
std::vector<std::string> Chunks(const QByteArray& file, std::string& why) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    std::vector<std::string> types;
    if (!file.startsWith(QByteArray(kSignature, 8))) {
        why = "no signature";
        return types;
    }
    qsizetype at = 8;
    while (at < file.size()) {
        if (file.size() - at < 12) {
            why = "a chunk cut short";
            return types;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(file.constData() + at);
        const quint32 length = (quint32{p[0]} << 24) | (quint32{p[1]} << 16) | (quint32{p[2]} << 8) | p[3];
        types.emplace_back(file.constData() + at + 4, 4);
        at += 12 + static_cast<qsizetype>(length);
    }
    if (at != file.size()) why = "the last chunk runs past the end";
    return types;
}

// ---- Pictures ----

struct Picture {
    std::string name;
    QImage image;
    bool indexed;  // at most 256 colours: written with a palette
};

QImage Chart(bool bars, bool smooth, double ratio, QSize size = {579, 450}) {
    QImage image(static_cast<int>(size.width() * ratio), static_cast<int>(size.height() * ratio),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    qt::PainterCanvas canvas;
    canvas.setAntialiasing(smooth);
    canvas.setLogicalSize(QSizeF(size));
    canvas.setDevice(&image);
    HeadlessContainer container;
    NoTooltips tips;
    XeltGraf control(canvas, container, tips);
    Status s = control.Initialize();
    if (s.ok()) s = control.Título("Ventas por región");
    if (s.ok()) s = control.Mostrar_Media(kTrue);
    if (s.ok()) s = control.Gráfico_Barras(bars ? kTrue : kFalse);
    for (int i = 1; i <= 40 && s.ok(); ++i)
        s = control.Introducir("Región " + std::to_string(i), static_cast<float>((i * 137) % 1000));
    if (s.ok()) {
        qt::PainterCanvas::Session session(canvas);
        s = control.Dibujar();
    }
    canvas.setDevice(nullptr);
    return s.ok() ? image : QImage();
}

// `colours` colours, each in a run of its own along the rows.
QImage Colours(int colours, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    int i = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x, ++i) {
            const int c = (i / 3) % colours;
            image.setPixel(x, y, qRgb(c & 0xFF, (c * 7) & 0xFF, c >> 8));
        }
    return image;
}

// Columns of `stripes` colours, and every seventh row a dot of a colour of
// its own: most pixels are the one above them, some are not, and some of
// those are new colours.
QImage Stripes(int stripes, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % stripes, 10, 20));
    for (int y = 0; y < size.height(); y += 7) image.setPixel((y * 13) % size.width(), y, qRgb(y, 200, 100));
    return image;
}

QImage Noise(QSize size, std::uint32_t seed, int rowsRepeated = 1) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (y % rowsRepeated != 0) {
            std::memcpy(row, image.constScanLine(y - 1), static_cast<std::size_t>(size.width()) * 4);
            continue;
        }
        for (int x = 0; x < size.width(); ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = [] {
        QImage single(1, 1, QImage::Format_RGB32);
        single.fill(qRgb(12, 34, 56));
        QImage plain(300, 200, QImage::Format_RGB32);
        plain.fill(qRgb(255, 255, 224));
        std::vector<Picture> p = {
            // Drawn charts: the classic look has few colours, the smooth one
            // (grey levels of text and slanted lines) may have more than 256.
            {"bars, smooth", Chart(true, true, 1), false},
            {"bars, classic", Chart(true, false, 1), true},
            {"lines, smooth", Chart(false, true, 1), false},
            {"lines, classic", Chart(false, false, 1), true},
            {"bars, smooth, ratio 2", Chart(true, true, 2), false},
            {"bars, classic, ratio 2", Chart(true, false, 2), true},
            {"lines, smooth, ratio 2", Chart(false, true, 2), false},
            {"lines, classic, ratio 2", Chart(false, false, 2), true},
            {"bars, classic, 1920 x 1080", Chart(true, false, 1, {1920, 1080}), true},
            {"one pixel", single, true},
            {"one colour", plain, true},
            {"256 colours: the palette's last entry", Colours(256, {97, 41}), true},
            {"257 colours: one too many for a palette", Colours(257, {97, 41}), false},
            // 2.9 MB that do not compress: the stream passes the IDAT
            // chunk's size many times.
            {"noise", Noise({1000, 970}, 1), false},
            // 36,000 bytes a row, past the compressor's 32 KiB window; rows
            // repeat in fours.
            {"rows wider than the window", Noise({12000, 9}, 2, 4), false},
            {"one column", Colours(2, {1, 3000}), true},
            {"stripes with dots: 50 and 9 colours", Stripes(50, {101, 60}), true},
            {"stripes with dots: 250 and 9 colours, too many", Stripes(250, {257, 60}), false},
        };
        // Another format than the encoder's own: converted first.
        p.push_back({"RGB888 source", Chart(false, true, 1).convertToFormat(QImage::Format_RGB888), false});
        return p;
    }();
    return pictures;
}

// ---- Checks ----

// What every decoder and the chunk walk say of `file` against `expected`;
// empty when all is well.
std::string Faults(const QByteArray& file, const QImage& expected, bool indexed) {
    std::string faults;
    const QImage want = expected.convertToFormat(QImage::Format_RGB32);
    struct Decoder {
        const char* name;
        QImage (*decode)(const QByteArray&, std::string&);
    };
    for (const Decoder& d : {Decoder{"libpng", WithLibpng}, Decoder{"libspng", WithSpng}, Decoder{"Qt", WithQt}}) {
        std::string why;
        const QImage got = d.decode(file, why);
        if (got.isNull())
            faults += std::string(d.name) + " cannot read it: " + why + "; ";
        else if (got != want)
            faults += std::string(d.name) + " reads other pixels; ";
    }
    std::string why;
    const std::vector<std::string> chunks = Chunks(file, why);
    if (!why.empty()) faults += why + "; ";
    // IHDR, PLTE for a palette, one or more IDAT in a row, IEND, nothing else.
    std::vector<std::string> layout = {"IHDR"};
    if (indexed) layout.push_back("PLTE");
    std::size_t i = layout.size();
    while (i < chunks.size() && chunks[i] == "IDAT") ++i;
    if (i == layout.size()) faults += "no IDAT; ";
    for (std::size_t k = 0; k < layout.size(); ++k)
        if (k >= chunks.size() || chunks[k] != layout[k]) faults += "expected " + layout[k] + " at chunk " + std::to_string(k) + "; ";
    if (i + 1 != chunks.size() || chunks.back() != "IEND") faults += "the chunks do not end with one IEND after the IDATs; ";
    return faults;
}

int ColourType(const QByteArray& file) { return file.size() > 25 ? static_cast<unsigned char>(file[25]) : -1; }

TEST(PngWriter, EveryDecoderReadsThePicture) {
    for (const Picture& p : Pictures()) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.image.isNull());
        QByteArray file;
        QString error;
        ASSERT_TRUE(EncodePng(p.image, file, error)) << error.toStdString();
        EXPECT_EQ(Faults(file, p.image, p.indexed), "");
        EXPECT_EQ(ColourType(file), p.indexed ? 3 : 2) << "3 is a palette, 2 RGB";
    }
}

TEST(PngWriter, TheNoiseTakesManyIdatChunks) {
    const auto found = std::find_if(Pictures().begin(), Pictures().end(), [](const Picture& p) { return p.name == "noise"; });
    ASSERT_NE(found, Pictures().end());
    const Picture& noise = *found;
    QByteArray file;
    QString error;
    ASSERT_TRUE(EncodePng(noise.image, file, error));
    std::string why;
    const std::vector<std::string> chunks = Chunks(file, why);
    EXPECT_GT(std::count(chunks.begin(), chunks.end(), "IDAT"), 5) << "the split into chunks is not exercised";
}

TEST(PngWriter, PngcheckFindsNoFault) {
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    if (pngcheck.isEmpty()) GTEST_SKIP() << "pngcheck is not installed (Debian package pngcheck)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Picture& p : Pictures()) {
        SCOPED_TRACE(p.name);
        QByteArray bytes;
        QString error;
        ASSERT_TRUE(EncodePng(p.image, bytes, error));
        QFile file(dir.filePath(QStringLiteral("p.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        QProcess check;
        check.start(pngcheck, {file.fileName()});
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("OK:"))) << said.toStdString();
    }
}

// Every filter at every level, as an indexed picture and as RGB: the picture
// mixes runs, repeated rows and noise from 200 colours, so each filter meets
// every kind of neighbour, at the left edge too.
TEST(PngFormat, EveryFilterAndLevelDecodes) {
    QImage image(131, 67, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool run = y % 5 == 0 || x < 40;
            const unsigned c = run ? static_cast<unsigned>(y / 5) : random() % 200;
            image.setPixel(x, y, qRgb(static_cast<int>(c * 13 % 256), static_cast<int>(c * 101 % 256), static_cast<int>(c)));
        }
    for (int y = 50; y < 60; ++y) std::memcpy(image.scanLine(y), image.constScanLine(49), 131 * 4);
    using png::Filter;
    for (const Filter filter : {Filter::None, Filter::Sub, Filter::Up, Filter::Average, Filter::Paeth, Filter::Adaptive})
        for (int level = 0; level <= 3; ++level)
            for (const bool palette : {true, false}) {
                SCOPED_TRACE("filter " + std::to_string(static_cast<int>(filter)) + ", level " + std::to_string(level) +
                             (palette ? ", palette" : ", RGB"));
                QByteArray file;
                QString error;
                ASSERT_TRUE(png::Encode(image, {filter, level, palette}, file, error)) << error.toStdString();
                EXPECT_EQ(Faults(file, image, palette), "");
                EXPECT_EQ(ColourType(file), palette ? 3 : 2);
            }
}

TEST(PngWriter, RefusesWhatItCannotEncode) {
    struct Case {
        const char* name;
        QImage image;
        png::Settings settings;
        bool direct;  // png::Encode itself rather than EncodePng
    };
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    const Case cases[] = {
        {"a null image", QImage(), {}, false},
        {"a null image, to the encoder itself", QImage(), {}, true},
        {"another format, to the encoder itself", small.convertToFormat(QImage::Format_RGB888), {}, true},
        {"level 4", small, {png::Filter::Up, 4, true}, true},
        {"level -1", small, {png::Filter::Up, -1, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file;
        QString error;
        const bool ok = c.direct ? png::Encode(c.image, c.settings, file, error) : EncodePng(c.image, file, error);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
}  // namespace xelt::tools::test
