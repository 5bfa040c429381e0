// The tool's CSV data reader on any bytes. A failure names the source and
// the line; a success gives finite singles and names in UTF-8, and the
// columns written back as CSV read the same again. An input whose first
// byte is 0xF8 or above is read with options that byte chooses (a
// separator, spaces among them, and --columnas by number or title) and a
// small limit of columns.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "fuzz/fuzz_support.h"
#include "tools/io/csv_input.h"

namespace {

using xelt::tools::InputColumn;

std::string Written(const std::vector<InputColumn>& columns) {
    std::string out = "nombre,valor,color1,color2\n";
    for (const InputColumn& c : columns) {
        out += '"';
        for (char ch : c.name) {
            if (ch == '"') out += '"';
            out += ch;
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, "\",%.9g,", static_cast<double>(c.value));
        out += buf;
        if (c.colour1 != -1) out += std::to_string(static_cast<std::uint32_t>(c.colour1));
        out += ',';
        if (c.colour2 != -1) out += std::to_string(static_cast<std::uint32_t>(c.colour2));
        out += '\n';
    }
    return out;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const QString source = QStringLiteral("datos.csv");
    xelt::tools::CsvFormat format;
    if (!text.empty() && static_cast<unsigned char>(text.front()) >= 0xF8) {
        const unsigned pick = static_cast<unsigned char>(text.front()) & 7u;
        text.remove_prefix(1);
        constexpr char kSeparators[] = {',', ';', '\t', ' '};
        if (pick & 1u) format.separator = kSeparators[(pick >> 1) & 3u];
        xelt::tools::ColumnChoice choice;
        QString why;
        const char* const kChoices[] = {"2,1", "b,a,3", "1,3,2,4"};
        if (xelt::tools::ParseColumnChoice(QString::fromLatin1(kChoices[pick % 3]), choice, why)) format.columns = choice;
        format.maxColumns = 1 + static_cast<std::int64_t>(pick) * 3;
    }
    std::vector<InputColumn> columns;
    const xelt::Status s = xelt::tools::ParseColumns(text, source, columns, format);
    xelt::fuzz::CheckStatus(s);
    if (!s.ok()) {
        if (s.code() != xelt::ErrorCode::MemoriaInsuficiente)
            XELT_FUZZ_CHECK(s.description().starts_with("datos.csv:"));
        return 0;
    }
    XELT_FUZZ_CHECK(static_cast<std::int64_t>(columns.size()) <= format.maxColumns);
    int line = 0;
    for (const InputColumn& c : columns) {
        XELT_FUZZ_CHECK(std::isfinite(c.value));
        XELT_FUZZ_CHECK(c.line > line);
        line = c.line;
    }

    // Written back with every name quoted, read again: the same columns.
    // (A colour of -1 is written as "not given", which reads as -1 too.)
    const std::string again = Written(columns);
    std::vector<InputColumn> reread;
    const xelt::Status s2 = xelt::tools::ParseColumns(again, source, reread);
    if (!s2.ok()) std::fprintf(stderr, "%.*s\n", static_cast<int>(s2.description().size()), s2.description().data());
    XELT_FUZZ_CHECK(s2.ok());
    XELT_FUZZ_CHECK(reread.size() == columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        XELT_FUZZ_CHECK(reread[i].name == columns[i].name);
        XELT_FUZZ_CHECK(SameBits(reread[i].value, columns[i].value));
        XELT_FUZZ_CHECK(reread[i].colour1 == columns[i].colour1);
        XELT_FUZZ_CHECK(reread[i].colour2 == columns[i].colour2);
    }
    return 0;
}
