// The SVG's escaping and numbers: what each kind of character becomes, and
// that an XML reader gets back what was written, less what XML cannot hold.
#include <string>
#include <vector>

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tools/io/svg_text.h"

namespace xelt::tools::svg::test {
namespace {

std::string Escaped(const QString& text, XmlPlace place) {
    std::string out(static_cast<std::size_t>(text.size()) * kEscapedUnit, '\0');
    out.resize(static_cast<std::size_t>(PutEscaped(out.data(), text, place) - out.data()));
    return out;
}

// What a reader gets back from `escaped` as an element's content or as an
// attribute's value; empty `error` when the document is well-formed.
QString ReadBack(const std::string& escaped, XmlPlace place, QString& error) {
    const std::string doc = place == XmlPlace::Content ? "<a>" + escaped + "</a>" : "<a v=\"" + escaped + "\"/>";
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    QString value;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        value = place == XmlPlace::Content ? xml.readElementText() : xml.attributes().value("v").toString();
    }
    error = xml.hasError() ? xml.errorString() : QString();
    return value;
}

TEST(SvgTextTest, EachKindOfCharacterIsWrittenSoThatAReaderGetsItBack) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair in UTF-16
    struct Row {
        const char* what;
        QString text;
        std::string content;    // the bytes written as content
        std::string attribute;  // and in an attribute
        QString readBack;       // what a reader gets in both places
    };
    const Row rows[] = {
        {"plain", "Ventas 2024", "Ventas 2024", "Ventas 2024", "Ventas 2024"},
        {"markup", R"(a&b<c>"d"'e)", "a&amp;b&lt;c&gt;&quot;d&quot;'e", "a&amp;b&lt;c&gt;&quot;d&quot;'e",
         R"(a&b<c>"d"'e)"},
        {"entity-like text", "&amp;", "&amp;amp;", "&amp;amp;", "&amp;"},
        {"non-ASCII", QString::fromUtf8("Título ñ €"), "T\xC3\xADtulo \xC3\xB1 \xE2\x82\xAC",
         "T\xC3\xADtulo \xC3\xB1 \xE2\x82\xAC", QString::fromUtf8("Título ñ €")},
        {"beyond the BMP", pair + "x", "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80x", pair + "x"},
        {"tab and line feed", "a\tb\nc", "a\tb\nc", "a&#9;b&#10;c", "a\tb\nc"},
        {"carriage return", "a\rb\r\n", "a&#13;b&#13;\n", "a&#13;b&#13;&#10;", "a\rb\r\n"},
        {"control characters", QString::fromUtf8("a\x01\x0B\x0C\x1F\x7F" "b"), "a\x7F" "b", "a\x7F" "b",
         QString::fromUtf8("a\x7F" "b")},
        {"noncharacters", QString::fromUtf16(u"a\uFFFE\uFFFFb\uFFFD"), "ab\xEF\xBF\xBD", "ab\xEF\xBF\xBD", QString::fromUtf16(u"ab\uFFFD")},
        {"lone surrogates", QString("a") + QChar(0xD800) + "b" + QChar(0xDC00), "a?b?", "a?b?", "a?b?"},
        {"empty", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& [place, bytes] : {std::pair{XmlPlace::Content, row.content},
                                           std::pair{XmlPlace::Attribute, row.attribute}}) {
            SCOPED_TRACE(place == XmlPlace::Content ? "content" : "attribute");
            const std::string written = Escaped(row.text, place);
            EXPECT_EQ(written, bytes);
            QString error;
            EXPECT_EQ(ReadBack(written, place, error), row.readBack);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
}

// Every UTF-16 unit alone, and a text of the worst case for its room: a
// reader always parses the result.
TEST(SvgTextTest, AnyTextMakesAWellFormedDocumentWithinItsRoom) {
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const QString text = QString(QChar(static_cast<char16_t>(unit))) + "x";
        for (const XmlPlace place : {XmlPlace::Content, XmlPlace::Attribute}) {
            QString error;
            (void)ReadBack(Escaped(text, place), place, error);
            ASSERT_TRUE(error.isEmpty()) << "U+" << std::hex << unit << ": " << error.toStdString();
        }
    }
    const QString quotes(1000, QChar('"'));
    EXPECT_EQ(Escaped(quotes, XmlPlace::Content).size(), quotes.size() * kEscapedUnit);
}

TEST(SvgTextTest, NumbersAreTheShortestDigitsOfTheirOwnPrecision) {
    const auto put = [](auto v) {
        char buf[kNumberBytes];
        return std::string(buf, PutNumber(buf, v));
    };
    EXPECT_EQ(put(426.4453125f), "426.4453");  // a single: its own shortest digits
    EXPECT_EQ(put(426.4453125), "426.4453125");
    EXPECT_EQ(put(12.0 * 96 / 72 / 12), "1.3333333333333333");
    EXPECT_EQ(put(-0.5f), "-0.5");
    EXPECT_EQ(put(0.0f), "0");
    EXPECT_EQ(put(-37), "-37");
}

// The remembered digits are always those of the value asked for, whatever
// it shares a slot with.
TEST(SvgTextTest, RememberedNumbersAreTheDigitsOfTheirOwnValue) {
    NumberMemo memo;
    const auto direct = [](auto v) {
        char buf[kNumberBytes];
        return std::string(buf, PutNumber(buf, v));
    };
    const auto remembered = [&](auto v) {
        char buf[kNumberBytes + 32];
        return std::string(buf, memo.Put(buf, v));
    };
    std::vector<double> values = {0.0, -0.0, 1.0, 54.3125, 426.4453125, 1.0 / 3, 1e6, -2.2250738585072014e-308, 1e-45};
    for (int i = 0; i < 3000; ++i) values.push_back(i * 0.015625 - 7.5);  // far more than the slots: they collide
    for (int pass = 0; pass < 2; ++pass) {
        for (const double v : values) {
            SCOPED_TRACE(v);
            ASSERT_EQ(remembered(v), direct(v));
            ASSERT_EQ(remembered(static_cast<float>(v)), direct(static_cast<float>(v)));
        }
    }
}

TEST(SvgTextTest, ColoursAreLowerCaseHex) {
    const std::pair<QColor, const char*> rows[] = {
        {QColor(0x12, 0xAB, 0xEF), "#12abef"}, {QColor(0, 0, 0), "#000000"}, {QColor(255, 255, 255, 10), "#ffffff"},
        {QColor::fromHsv(0, 255, 255), "#ff0000"},
    };
    for (const auto& [colour, hex] : rows) {
        char buf[8];
        EXPECT_EQ(std::string(buf, PutColour(buf, colour)), hex);
    }
}

}  // namespace
}  // namespace xelt::tools::svg::test
