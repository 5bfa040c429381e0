// The PDF's metadata through the real binary: the title holds no control
// characters, and under SOURCE_DATE_EPOCH the document is the same bytes
// on every run, in every time zone (reproducible builds of documents).
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/tools/run_tool.h"

namespace xelt::tools::test {
namespace {

// The text of a literal string that follows `key` ("/Title"), with the
// writer's escapes undone and, for UTF-16 (a byte order mark first),
// decoded.
QString InfoString(const QByteArray& pdf, const QByteArray& key) {
    const qsizetype at = pdf.indexOf(key + " (");
    if (at < 0) return QStringLiteral("(missing)");
    QByteArray raw;
    for (qsizetype i = at + key.size() + 2; i < pdf.size() && pdf[i] != ')'; ++i) {
        if (pdf[i] == '\\' && i + 1 < pdf.size()) ++i;
        raw += pdf[i];
    }
    if (!raw.startsWith("\xFE\xFF")) return QString::fromLatin1(raw);
    QString text;
    for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
        text += QChar(static_cast<char16_t>((static_cast<unsigned char>(raw[i]) << 8) | static_cast<unsigned char>(raw[i + 1])));
    return text;
}

class PdfMetadata : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        data_ = dir_.filePath("datos.csv");
        WriteFile(data_, "Enero,10\nFebrero,20\n");
    }
    // The PDF of a run with `variables` set, or its failure on stderr.
    QByteArray Pdf(const QStringList& variables, const QString& title = QStringLiteral("Ventas"), ToolRun* run = nullptr) {
        const QString out = dir_.filePath("grafico.pdf");
        QFile::remove(out);
        const ToolRun r = RunTool({"dibujar", "-t", title, "-o", out, data_}, {}, variables);
        if (run) *run = r;
        return r.exitCode == 0 ? ReadFile(out) : QByteArray();
    }
    QTemporaryDir dir_;
    QString data_;
};

TEST_F(PdfMetadata, SourceDateEpochMakesTheSameBytesInEveryZone) {
    const QByteArray utc = Pdf({"SOURCE_DATE_EPOCH=1700000000"});
    ASSERT_FALSE(utc.isEmpty());
    EXPECT_EQ(InfoString(utc, "/CreationDate").toStdString(), "D:20231114221320Z");
    // A zone an hour east, by its POSIX rule (no zone files needed), where
    // the writer's own clock date would carry +01'00'.
    for (const char* zone : {"TZ=CET-1", "TZ=UTC", "TZ=<-0330>3:30"}) {
        SCOPED_TRACE(zone);
        const QByteArray again = Pdf({"SOURCE_DATE_EPOCH=1700000000", zone});
        EXPECT_TRUE(again == utc) << "the documents differ";
    }
    // Without it the date is the clock's.
    const QByteArray now = Pdf({});
    EXPECT_TRUE(InfoString(now, "/CreationDate").startsWith(QStringLiteral("D:%1").arg(QDate::currentDate().year())))
        << InfoString(now, "/CreationDate").toStdString();
}

TEST_F(PdfMetadata, AMalformedSourceDateEpochIsRefused) {
    for (const char* value : {"mañana", "-5", "1e9", " 5", "5 ", "253402300800"}) {
        SCOPED_TRACE(value);
        ToolRun r;
        EXPECT_TRUE(Pdf({QStringLiteral("SOURCE_DATE_EPOCH=") + QString::fromUtf8(value)}, QStringLiteral("Ventas"), &r)
                        .isEmpty());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("xeltgraf: SOURCE_DATE_EPOCH no es un número de segundos")))
            << r.err.toStdString();
    }
    // The last second a four-digit year holds is good; a PNG has no date.
    EXPECT_EQ(InfoString(Pdf({"SOURCE_DATE_EPOCH=253402300799"}), "/CreationDate").toStdString(), "D:99991231235959Z");
    const ToolRun png =
        RunTool({"dibujar", "-o", dir_.filePath("g.png"), data_}, {}, {QStringLiteral("SOURCE_DATE_EPOCH=x")});
    EXPECT_EQ(png.exitCode, 0) << png.err.toStdString();
}

TEST_F(PdfMetadata, TheTitleHoldsNoControlCharacters) {
    struct Row {
        const char* what;
        const char* title;
        const char* expected;
    };
    for (const Row row : {Row{"an escape sequence and a bell", "Ventas\x1b]0;x\x07 de enero", "Ventas]0;x de enero"},
                          Row{"line breaks and a tab", "Ventas\nde\tenero\r", "Ventas de enero "},
                          Row{"a C1 control", "Ventas\xC2\x9B" "31m", "Ventas31m"},
                          Row{"accents stay", "Año ñandú", "Año ñandú"}}) {
        SCOPED_TRACE(row.what);
        const QString title = InfoString(Pdf({}, QString::fromUtf8(row.title)), "/Title");
        EXPECT_EQ(title.toStdString(), row.expected);
    }
}

}  // namespace
}  // namespace xelt::tools::test
