// Pieces of the SVG's text, written at a cursor into a byte buffer that the
// caller has made room in: UTF-16 text escaped for XML and encoded as
// UTF-8, numbers in their shortest exact form, and colours. The SVG sink
// builds every element from these without a QString or an allocation per
// attribute, which would cost more than drawing the element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <QColor>
#include <QStringView>

namespace xelt::tools::svg {

enum class XmlPlace { Content, Attribute };

// The most bytes one UTF-16 unit of text can take once escaped ("&quot;").
constexpr std::size_t kEscapedUnit = 6;
// The most bytes a number can take.
constexpr std::size_t kNumberBytes = 32;

// Writes `text` as UTF-8, with &, <, >, " as entities, and returns the end.
// A tab or a line feed stays as it is in content and is a character
// reference in an attribute, where a reader would fold it into a space; a
// carriage return is always a reference, since a reader turns a literal one
// into a line feed. What XML 1.0 cannot hold at all (the other control
// characters below U+0020, U+FFFE, U+FFFF) is left out; a lone surrogate,
// which UTF-8 cannot encode, becomes '?'. Needs kEscapedUnit bytes a unit.
char* PutEscaped(char* at, QStringView text, XmlPlace place);

// The shortest digits that read back as the same value.
char* PutNumber(char* at, float v);
char* PutNumber(char* at, double v);
char* PutNumber(char* at, int v);

// PutNumber for the values a drawing writes again and again (the same
// axis, baseline or column edge), remembered by their bits: formatting the
// shortest digits costs several times a look-up.
class NumberMemo {
public:
    NumberMemo();
    char* Put(char* at, float v) { return Put(floats_, at, v); }
    char* Put(char* at, double v) { return Put(doubles_, at, v); }

private:
    struct Entry {
        std::uint64_t bits = 0;  // zero is "0", so every entry is always true
        std::uint8_t size = 1;
        char digits[24] = {'0'};  // the longest shortest form, a double's
    };
    static constexpr int kBits = 8;
    template <class T>
    static char* Put(Entry (&table)[1 << kBits], char* at, T v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        Entry& e = table[(bits * 0x9E3779B97F4A7C15u) >> (64 - kBits)];
        if (e.bits != bits) return Miss(e, bits, at, v);
        std::memcpy(at, e.digits, sizeof e.digits);  // whole: a fixed-size copy is cheaper
        return at + e.size;
    }
    static char* Miss(Entry& e, std::uint64_t bits, char* at, float v);
    static char* Miss(Entry& e, std::uint64_t bits, char* at, double v);
    template <class T>
    static char* Fill(Entry& e, std::uint64_t bits, char* at, T v);
    Entry floats_[1 << kBits];
    Entry doubles_[1 << kBits];
};

// #rrggbb, lower case, the colour's red, green and blue.
char* PutColour(char* at, const QColor& colour);

// Writing at a cursor with <<; literals are copied at their known length.
struct Writer {
    char* at;
    NumberMemo* numbers = nullptr;

    template <std::size_t N>
    Writer& operator<<(const char (&s)[N]) {
        std::memcpy(at, s, N - 1);
        at += N - 1;
        return *this;
    }
    Writer& operator<<(char c) {
        *at++ = c;
        return *this;
    }
    Writer& operator<<(std::string_view s) {
        std::memcpy(at, s.data(), s.size());
        at += s.size();
        return *this;
    }
};

}  // namespace xelt::tools::svg
