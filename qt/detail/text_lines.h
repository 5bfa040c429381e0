// The lines of a text as the canvas prints them: split at '\n', a '\r'
// just before a break belonging to it.
#pragma once

#include <vector>

#include <QStringView>

namespace xelt::qt::detail {

// `out` receives the lines, views into `text`; a text without breaks,
// empty included, is one line.
inline void SplitLines(QStringView text, std::vector<QStringView>& out) {
    out.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(u'\n', start);
        QStringView line = text.mid(start, nl < 0 ? -1 : nl - start);
        if (line.endsWith(u'\r')) line.chop(1);
        out.push_back(line);
        if (nl < 0) return;
        start = nl + 1;
    }
}

}  // namespace xelt::qt::detail
