// The escaping, UTF-8 encoding and number formatting of the SVG's text.
#include "tools/io/svg_text.h"

#include <charconv>

namespace xelt::tools::svg {

namespace {

// Turns text, numbers and colours into bytes at a cursor: each writer takes the position to write
// at, adds no terminator and returns the position after its last byte, so calls chain. None checks
// for room, so the caller must reserve it first. NumberMemo sits in front of PutNumber and formats
// only on a miss.
template <class T>
char* PutChars(char* at, T v) {
    const auto [end, ec] = std::to_chars(at, at + kNumberBytes, v);
    if (ec == std::errc()) return end;
    *at = '0';
    return at + 1;
}

// The sequence length follows from the value: U+00E9 is below 0x800 and becomes C3 A9. Surrogates
// must be dealt with before the call.
char* PutUtf8(char* at, char32_t c) {
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

char* PutEscaped(char* at, QStringView text, XmlPlace place) {
    const bool attribute = place == XmlPlace::Attribute;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    Writer w{at};
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'<': w << "&lt;"; break;
            case u'>': w << "&gt;"; break;
            case u'&': w << "&amp;"; break;
            case u'"': w << "&quot;"; break;
            case u'\t': attribute ? w << "&#9;" : w << '\t'; break;
            case u'\n': attribute ? w << "&#10;" : w << '\n'; break;
            case u'\r': w << "&#13;"; break;
            default:
                if (c >= 0x20) w << static_cast<char>(c);
                break;
            }
        } else if (IsHigh(c) && i + 1 < n && IsLow(p[i + 1])) {
            // A pair carries ten bits in each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600, four bytes for two units.
            w.at = PutUtf8(w.at, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{p[i + 1]} - 0xDC00));
            // Skips the low half, which would otherwise be met alone and add a '?'.
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            w << '?';
        } else if (c < 0xFFFE) {
            w.at = PutUtf8(w.at, c);
        }
    }
    return w.at;
}

char* PutNumber(char* at, float v) { return PutChars(at, v); }
char* PutNumber(char* at, double v) { return PutChars(at, v); }
char* PutNumber(char* at, int v) { return PutChars(at, v); }

NumberMemo::NumberMemo() = default;

// Plain overloads let the inline Put in the header reach Fill, whose template body exists only
// here.
char* NumberMemo::Miss(Entry& e, std::uint64_t bits, char* at, float v) { return Fill(e, bits, at, v); }
char* NumberMemo::Miss(Entry& e, std::uint64_t bits, char* at, double v) { return Fill(e, bits, at, v); }

// T stays float or double down to PutNumber, since widening would lengthen the digits: 0.1f is
// "0.1", but as a double 0.10000000149011612.
template <class T>
char* NumberMemo::Fill(Entry& e, std::uint64_t bits, char* at, T v) {
    char digits[kNumberBytes];
    const std::size_t size = static_cast<std::size_t>(PutNumber(digits, v) - digits);
    // A form too long for the entry is still written out, and the entry keeps its old, matching
    // bits and digits.
    if (size <= sizeof e.digits) {
        std::memcpy(e.digits, digits, size);
        e.size = static_cast<std::uint8_t>(size);
        e.bits = bits;
    }
    std::memcpy(at, digits, size);
    return at + size;
}

char* PutColour(char* at, const QColor& colour) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const QRgb rgb = colour.rgb();
    *at++ = '#';
    // From bits 23-20 down, so alpha, above them, is dropped: 0xff1a2b3c gives #1a2b3c.
    for (int shift = 20; shift >= 0; shift -= 4) *at++ = kDigits[(rgb >> shift) & 0xF];
    return at;
}

}  // namespace xelt::tools::svg
