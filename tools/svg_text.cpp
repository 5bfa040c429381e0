// The escaping, UTF-8 encoding and number formatting of the SVG's text.
#include "tools/svg_text.h"

#include <charconv>

namespace xelt::tools::svg {

namespace {

// std::to_chars ignores the locale, so no decimal comma can reach the SVG. For float and double it
// gives the shortest digits that read back as the same value: 0.1f gives "0.1", not the longer
// digits of its double. If the buffer were too small, a plain 0 would go out.
template <class T>
void AppendChars(std::string& out, T v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec == std::errc())
        out.append(buf, end);
    else
        out += '0';
}

// Expects a whole code point: AppendEscaped joins surrogate pairs first. The lead byte marks the
// length and each later byte carries six bits, so U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        const char b[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, sizeof b);
    } else if (c < 0x10000) {
        const char b[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, sizeof b);
    } else {
        const char b[] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                          static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, sizeof b);
    }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

void AppendEscaped(std::string& out, QStringView text, XmlPlace place) {
    const bool attribute = place == XmlPlace::Attribute;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'<': out += "&lt;"; break;
            case u'>': out += "&gt;"; break;
            case u'&': out += "&amp;"; break;
            case u'"': out += "&quot;"; break;
            case u'\t': attribute ? out += "&#9;" : out += '\t'; break;
            case u'\n': attribute ? out += "&#10;" : out += '\n'; break;
            case u'\r': out += "&#13;"; break;
            default:
                if (c >= 0x20) out += static_cast<char>(c);
                break;
            }
        } else if (IsHigh(c) && i + 1 < n && IsLow(p[i + 1])) {
            // The test of i + 1 < n comes before p[i + 1], since a QStringView need not end in a
            // null. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{p[i + 1]} - 0xDC00));
            // The low half is used up; left in place it would count as a lone surrogate.
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            // Only this unit is replaced, so whatever follows it is still written.
            AppendUtf8(out, 0xFFFD);
        } else if (c < 0xFFFE) {
            AppendUtf8(out, c);
        }
    }
}

void AppendNumber(std::string& out, float v) { AppendChars(out, v); }
void AppendNumber(std::string& out, double v) { AppendChars(out, v); }
void AppendNumber(std::string& out, int v) { AppendChars(out, v); }

void AppendColour(std::string& out, const QColor& colour) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const QRgb rgb = colour.rgb();
    char b[7] = {'#'};
    // The shifts run 20, 16, ... 0, one hex digit each from red to blue; alpha, in the top eight
    // bits, is not reached.
    for (int i = 0; i < 6; ++i) b[1 + i] = kDigits[(rgb >> (20 - 4 * i)) & 0xF];
    out.append(b, sizeof b);
}

}  // namespace xelt::tools::svg
