// Pieces of the SVG's text, written at a cursor into a byte buffer that the
// caller has made room in: UTF-16 text escaped for XML and encoded as
// UTF-8, numbers in their shortest exact form, and colours. The SVG sink
// builds every element from these without a QString or an allocation per
// attribute, which would cost more than drawing the element.
#pragma once

#include <cstddef>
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

// #rrggbb, lower case, the colour's red, green and blue.
char* PutColour(char* at, const QColor& colour);

// Writing at a cursor with <<; literals are copied at their known length.
struct Writer {
    char* at;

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
