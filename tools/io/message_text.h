// Untrusted text in the tool's messages: a column name, a field, a header
// title, a file name, an option's value. Whatever the bytes, what reaches a
// terminal (or the viewer's status bar) cannot drive it or disguise itself,
// and a huge name gives a short line.
//
// Escaped: the C0 controls (an escape sequence starts with ESC), DEL, the
// C1 controls (U+0080 to U+009F, of which U+009B is a one-character CSI),
// the bidirectional embeddings, overrides and isolates (U+202A to U+202E,
// U+2066 to U+2069, the marks U+200E, U+200F, U+061C: U+202E shows
// "csv.exe" as "exe.vsc") and the line and paragraph separators U+2028,
// U+2029. Each is written as \xNN or \uNNNN; invalid UTF-8 shows as U+FFFD.
#pragma once

#include <string_view>

#include <QString>

namespace xelt::tools {

// How many characters of a name or a value a message shows; longer ones
// end in "…".
inline constexpr int kShownChars = 80;
// Paths are longer by nature; past this many characters the middle goes,
// so that the file's own name stays ("/home/ana/…/ventas.csv").
inline constexpr int kShownPathChars = 160;

// `text` (UTF-8, possibly invalid), escaped as above and cut after `cap`
// characters. Only the start of a long text is decoded, however long it is.
QString Shown(std::string_view text, int cap = kShownChars);
QString Shown(const QString& text, int cap = kShownChars);

// Shown between «», as messages quote a name, a value or a title.
QString Quoted(std::string_view text, int cap = kShownChars);
QString Quoted(const QString& text, int cap = kShownChars);

// A path as messages name it: escaped, and past kShownPathChars its middle
// replaced by "…".
QString ShownPath(const QString& path);

// A whole message about to be printed: every control character but the
// line break and the tab escaped, the rest untouched and uncut. The last
// guard for texts that come from elsewhere (Qt's, the property file's).
QString Printable(const QString& message);

}  // namespace xelt::tools
