// The pieces of the PNG files that EncodePng writes: the picture's colours
// as a palette, its rows as filtered scan lines, the chunks around the
// compressed stream, and the encoder that joins them with ISA-L's deflate.
// Apart from png_writer.cpp so that the benchmarks can put other filters and
// compressors between the same pieces, and the tests can reach each one.
//
// Every function here takes an image of QImage::Format_RGB32 (its top byte
// is ignored: the chart's pictures have no alpha).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xelt::tools::png {

// The PNG row filters (their numbers are the format's), and Adaptive: per
// row the one whose bytes, read as signed, sum to the least in magnitude.
enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

// The picture's colours in order of appearance and its pixels as indices
// into them, one byte each, row after row.
struct Palette {
    std::vector<std::uint32_t> colours;  // 0xRRGGBB
    std::vector<std::uint8_t> indices;
};

// Fills `palette` and returns true when the picture has at most 256
// colours; false as soon as it finds a 257th (the palette is then partial).
bool IndexColours(const QImage& image, Palette& palette);

// The picture's scan lines as the format stores them before compression: a
// filter byte, then the row as 8-bit RGB, or as palette indices when a
// palette is given (which must outlive this and be the picture's own).
class ScanLines {
public:
    ScanLines(const QImage& image, const Palette* palette, Filter filter);

    int count() const { return height_; }
    // The filter byte and the row's bytes.
    std::size_t lineBytes() const { return rowBytes_ + 1; }

    // Writes the next `lines` scan lines into `out` (lines * lineBytes()
    // bytes): the lines come in order, from the top, over successive calls.
    void Next(int lines, std::uint8_t* out);

private:
    void Line(std::uint8_t* out);
    const std::uint8_t* Row(int y);

    const QImage& image_;
    const Palette* palette_;
    Filter filter_;
    int bpp_;
    int height_;
    std::size_t rowBytes_;
    int y_ = 0;
    // The unfiltered bytes of this row and the one above (RGB only; a
    // palette's rows are read where they are).
    std::vector<std::uint8_t> row_, above_;
    const std::uint8_t* previous_ = nullptr;
    bool repeated_ = false;          // this row's pixels are the row above's
    std::vector<std::uint8_t> trial_;  // the adaptive filter's candidates
};

// The signature, IHDR and, for a palette, PLTE.
void AppendHead(QByteArray& out, int width, int height, const Palette* palette);
// A chunk: its length, type, data and the CRC of type and data.
void AppendChunk(QByteArray& out, const char (&type)[5], const std::uint8_t* data, std::size_t size);
// IEND.
void AppendEnd(QByteArray& out);

struct Settings {
    Filter filter = Filter::Up;
    int level = 1;         // ISA-L's deflate level, 0 to 3
    bool palette = true;   // an indexed picture when the colours allow it
};

// The whole file, appended to `out`; false, with `error`, when the
// compressor refuses (its code is named).
bool Encode(const QImage& image, const Settings& settings, QByteArray& out, QString& error);

}  // namespace xelt::tools::png
