// Untrusted text in messages: what can drive a terminal or disguise a name
// is escaped, invalid UTF-8 is replaced, and a long text is cut.
#include <gtest/gtest.h>

#include <string>

#include "tools/io/message_text.h"

namespace xelt::tools::test {
namespace {

// Runs a table of UTF-8 inputs through Shown and Quoted, comparing each result with one expected
// string. The same expectation serves the byte overload, the QString overload and the quoted form,
// so the three cannot drift apart. The second test covers ShownPath, which cuts out the middle,
// and Printable, which leaves newlines and tabs alone.
TEST(MessageText, ControlsAndBidiOverridesAreEscapedAndLongTextIsCut) {
    struct Row {
        const char* what;
        // A std::string rather than a C string, because one row holds a NUL that must reach the
        // call.
        std::string text;
        QString shown;
    };
    // 61,440 bytes, far past kShownChars; the ellipsis comes on top of the cap, so the result has
    // kShownChars + 1 characters.
    const std::string big(60 * 1024, 'x');
    const Row rows[] = {
        {"plain Spanish", "Año; ventas €", QStringLiteral("Año; ventas €")},
        {"an escape sequence", "\x1b[31mrojo\x1b[0m", QStringLiteral("\\x1b[31mrojo\\x1b[0m")},
        {"C0 controls", std::string("a\tb\nc\rd\0e", 9), QStringLiteral("a\\x09b\\x0ac\\x0dd\\x00e")},
        {"DEL", "a\x7f" "b", QStringLiteral("a\\x7fb")},
        // U+009B is a one-character CSI on terminals that take C1 codes.
        {"C1 controls", "a\xc2\x9b" "2J\xc2\x85", QStringLiteral("a\\x9b2J\\x85")},
        {"right-to-left override", "factura\xe2\x80\xaegnp.exe", QStringLiteral("factura\\u202egnp.exe")},
        {"isolates and marks", "\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8f", QStringLiteral("\\u2066x\\u2069\\u200f")},
        {"line separator", "a\xe2\x80\xa8" "b", QStringLiteral("a\\u2028b")},
        {"invalid UTF-8", "Ene\xffro", QStringLiteral("Ene\uFFFDro")},
        {"a character beyond the BMP is kept", "\xf0\x9f\x93\x88 ventas", QStringLiteral("\U0001F4C8 ventas")},
        {"60 KB name", big, QString(kShownChars, QLatin1Char('x')) + QStringLiteral("…")},
        {"escapes count toward the cap", std::string(100, '\x1b'),
         QStringLiteral("\\x1b").repeated(kShownChars / 4) + QStringLiteral("…")},
        {"cut inside a multibyte character", std::string(kShownChars, 'a') + "ñ", QString(kShownChars, QLatin1Char('a')) + QStringLiteral("…")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Shown(row.text), row.shown);
        // The explicit size carries the embedded NUL across; fromUtf8 has already turned a bad
        // byte into U+FFFD here.
        EXPECT_EQ(Shown(QString::fromUtf8(row.text.data(), static_cast<qsizetype>(row.text.size()))), row.shown);
        EXPECT_EQ(Quoted(row.text), QStringLiteral("«") + row.shown + QStringLiteral("»"));
    }
}

TEST(MessageText, PathsKeepTheirEndAndMessagesKeepTheirLines) {
    // 7 + 300 + 17 = 324 characters, or 330 once the two controls grow to four characters each.
    const QString deep = QStringLiteral("/datos/") + QString(300, QLatin1Char('d')) + QStringLiteral("/ventas\x1b]0;x\a.csv");
    const QString shown = ShownPath(deep);
    // Unlike in Shown, the ellipsis counts within the limit.
    EXPECT_EQ(shown.size(), kShownPathChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/datos/ddd"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/ventas\\x1b]0;x\\x07.csv"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    EXPECT_EQ(ShownPath(QStringLiteral("a/b.csv")), QStringLiteral("a/b.csv"));

    // The last guard keeps the layout of a message and escapes the rest.
    EXPECT_EQ(Printable(QStringLiteral("uno\n\tdos \x1b[2J\u202e\n")), QStringLiteral("uno\n\tdos \\x1b[2J\\u202e\n"));
}

}  // namespace
}  // namespace xelt::tools::test
