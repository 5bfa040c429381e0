// One escaping rule for every message of the tool; see message_text.h.
#include "tools/io/message_text.h"

#include <algorithm>
#include <cstddef>

namespace xelt::tools {

namespace {

// All of these lie below U+10000, so testing one UTF-16 unit is enough and no half of a surrogate
// pair can match.
bool IsBidiOrSeparator(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

void Escape(char16_t c, QString& out) {
    if (c < 0x100)
        out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
}

// `text` escaped; stops once `cap` characters are out and says whether
// anything was left over.
QString EscapedUpTo(const QString& text, int cap, bool& cut) {
    QString out;
    cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested before a character is added, so a text that ends exactly at `cap` is not cut, and
        // an escape begun at 79 of 80 still goes out whole, ending at 85.
        if (out.size() >= cap) {
            cut = true;
            break;
        }
        const char16_t c = text[i].unicode();
        if (IsControl(c) || IsBidiOrSeparator(c)) {
            Escape(c, out);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

QString Shown(const QString& text, int cap) {
    bool cut = false;
    QString out = EscapedUpTo(text, cap, cut);
    if (cut) out += QStringLiteral("…");
    return out;
}

QString Shown(std::string_view text, int cap) {
    // A character takes at most four bytes and shows as at least one.
    const std::size_t wanted = static_cast<std::size_t>(std::max(cap, 0)) * 4 + 4;
    // With a cap of 80 at most 324 bytes are decoded; the loop below moves `end` back so that no
    // character is split.
    std::size_t end = std::min(text.size(), wanted);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    bool cut = false;
    QString out = EscapedUpTo(QString::fromUtf8(text.data(), static_cast<qsizetype>(end)), cap, cut);
    // Undecoded bytes count as cut too: a long run of stray continuation bytes can pull `end` back
    // until the decoded part fits in `cap`.
    if (cut || end < text.size()) out += QStringLiteral("…");
    return out;
}

QString Quoted(std::string_view text, int cap) { return QStringLiteral("«%1»").arg(Shown(text, cap)); }
QString Quoted(const QString& text, int cap) { return QStringLiteral("«%1»").arg(Shown(text, cap)); }

QString ShownPath(const QString& path) {
    bool cut = false;
    // Six times the length leaves room for every unit escaped, up to the 1 << 24 limit; the
    // shortening is done below, on the escaped text.
    const QString whole = EscapedUpTo(path, static_cast<int>(std::min<qsizetype>(path.size() * 6, 1 << 24)), cut);
    if (whole.size() <= kShownPathChars) return whole;
    constexpr int kHead = 60;
    // 160 - 60 - 1 = 99, the one being the "…".
    const int tail = kShownPathChars - kHead - 1;
    qsizetype from = whole.size() - tail;
    // The pair's first half fell in the gap, so its second half goes too; the head's end gets the
    // same care.
    if (from > 0 && QChar::isLowSurrogate(whole[from].unicode())) ++from;
    QString head = whole.left(kHead);
    if (!head.isEmpty() && QChar::isHighSurrogate(head.back().unicode())) head.chop(1);
    return head + QStringLiteral("…") + whole.mid(from);
}

QString Printable(const QString& message) {
    QString out;
    out.reserve(message.size());
    for (const QChar ch : message) {
        const char16_t c = ch.unicode();
        // Line break and tab are controls as well, hence tested first; a carriage return still
        // becomes \x0d. Text already escaped passes unchanged, being plain ASCII by then.
        if (c != u'\n' && c != u'\t' && (IsControl(c) || IsBidiOrSeparator(c)))
            Escape(c, out);
        else
            out += ch;
    }
    return out;
}

}  // namespace xelt::tools
