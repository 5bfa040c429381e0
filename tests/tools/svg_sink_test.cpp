// The SVG record: every drawing call the control makes is one element, in
// the order of the calls, at the coordinates the control passed, written by
// the one canvas through its sink.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tools/dibujar/render.h"
#include "qt/canvas.h"
#include "tools/io/svg_sink.h"

namespace xelt::tools::test {
namespace {

// The canvas of the SVG output, recording into a buffer.
struct SvgRecord {
    // The buffer has to be open before the sink is built on it, and the sink has to exist before
    // the canvas gets its address. The canvas keeps drawing through that pointer, so a record must
    // stay where it was built.
    explicit SvgRecord(QSize size) {
        buffer.open(QIODevice::WriteOnly);
        sink.emplace(buffer, size);
        canvas.setSink(&*sink, size);
    }
    // Call it once, after the last drawing call: finish() completes the document, and the bytes
    // are read only then. Its result is dropped because callers judge the document by parsing it.
    QByteArray document() {
        (void)sink->finish();
        return bytes;
    }
    // Declared first because the buffer is initialised with its address. Destruction runs in
    // reverse, so the bytes outlive the buffer, and the buffer outlives the sink that writes to
    // it.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::optional<SvgSink> sink;
    qt::PainterCanvas canvas;
};

// One logged call, in a form that compares directly with an Element. The length of `at` depends on
// the call: none for Cls, x alone for Print, two values for a box or a PSet, four for a Line.
struct Op {
    QString cls;
    std::vector<Single> at;  // the coordinates as the control passed them
    QString text;
};

// Passes every call on to the SVG output's canvas and logs the drawing
// calls that succeeded.
class LoggingCanvas final : public Canvas {
public:
    explicit LoggingCanvas(Canvas& svg) : svg_(svg) {}
    std::vector<Op> log;

    Status BackColor(Colour c) override { return svg_.BackColor(c); }
    Status ForeColor(Colour c) override { return svg_.ForeColor(c); }
    Status Cls() override { return Logged(svg_.Cls(), {"Cls", {}, {}}); }
    Status ScaleWidth(Single& out) override { return svg_.ScaleWidth(out); }
    Status ScaleHeight(Single& out) override { return svg_.ScaleHeight(out); }
    Status TextWidth(std::string_view t, Single& out) override { return svg_.TextWidth(t, out); }
    Status TextHeight(std::string_view t, Single& out) override { return svg_.TextHeight(t, out); }
    // Print takes no position, so the x it will be logged with has to be remembered here. The y is
    // not kept, since the comparison covers only the x of a text.
    Status CurrentX(Single x) override {
        x_ = x;
        return svg_.CurrentX(x);
    }
    Status CurrentY(Single y) override { return svg_.CurrentY(y); }
    Status Print(std::string_view t) override {
        return Logged(svg_.Print(t), {"Print", {x_}, QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))});
    }
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> c, bool box) override {
        // A box may be given by any two opposite corners, while its element is read back by x and
        // y alone, so the log keeps the smaller of each. Corners (10, 50) and (4, 20) are logged
        // as {4, 20}.
        if (box)
            return Logged(svg_.Line(x1, y1, x2, y2, c, box),
                          {"Line box", {std::min(x1, x2), std::min(y1, y2)}, {}});
        return Logged(svg_.Line(x1, y1, x2, y2, c, box), {"Line", {x1, y1, x2, y2}, {}});
    }
    Status PSet(Single x, Single y, Colour c) override { return Logged(svg_.PSet(x, y, c), {"PSet", {x, y}, {}}); }
    Status DrawWidth(std::int16_t w) override { return svg_.DrawWidth(w); }
    Status DrawStyle(std::int16_t s) override { return svg_.DrawStyle(s); }
    Status FontSize(Single& out) override { return svg_.FontSize(out); }
    Status SetFontSize(Single p) override { return svg_.SetFontSize(p); }
    Status SetFontName(std::string_view n) override { return svg_.SetFontName(n); }
    Status SetFontBold(bool on) override { return svg_.SetFontBold(on); }
    Status SetFontItalic(bool on) override { return svg_.SetFontItalic(on); }
    Status SetFontStrikethru(bool on) override { return svg_.SetFontStrikethru(on); }
    Status SetFontUnderline(bool on) override { return svg_.SetFontUnderline(on); }
    Status Font(FontRef& out) override { return svg_.Font(out); }

private:
    // The forwarded call has already run when its status arrives here as an argument. Skipping
    // failed calls keeps entry i of the log paired with element i of the document.
    Status Logged(Status s, Op op) {
        if (s.ok()) log.push_back(std::move(op));
        return s;
    }
    Canvas& svg_;
    Single x_ = 0;
};

struct Element {
    QString cls;
    std::vector<Single> at;
    QString text;
    QString dashes;
};

// Collects the elements that carry a class, in document order; the root or a tspan without one is
// passed over. `error` is written only when parsing fails, so the caller starts with an empty
// string. Elements read before the failure are still returned.
std::vector<Element> Elements(const QByteArray& svg, QString* error = nullptr) {
    std::vector<Element> out;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (!a.hasAttribute("class")) continue;
        Element e{a.value("class").toString(), {}, {}, a.value("stroke-dasharray").toString()};
        // Read as float so that the values can be compared exactly with the control's. An
        // attribute that is absent reads as 0.
        const auto f = [&](const char* name) { return a.value(QLatin1String(name)).toFloat(); };
        if (e.cls == "Line") e.at = {f("x1"), f("y1"), f("x2"), f("y2")};
        if (e.cls == "Line box") e.at = {f("x"), f("y")};
        if (e.cls == "PSet") e.at = {f("cx"), f("cy")};
        if (e.cls == "Print") {
            e.at = {f("x")};
            // A text of several lines holds child elements, which readElementText would treat as
            // an error by default. The call also moves the reader past the closing tag.
            e.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        out.push_back(std::move(e));
    }
    if (error && xml.hasError()) *error = xml.errorString();
    return out;
}

TEST(SvgSinkTest, EachDrawingCallIsOneElementInOrderAtTheControlsCoordinates) {
    const std::vector<InputColumn> columns = {
        {"Enero", 120.5f, -1, -1, 1}, {"Febrero", 80, 0x0000FF, 0x00FF00, 2}, {"Marzo", 0, -1, -1, 3},
        {"Un nombre muy largo que no cabe", 310.25f, -1, -1, 4}, {"Mayo", 42, -1, -1, 5},
    };
    struct Row {
        const char* what;
        bool bars;
    };
    for (const Row row : {Row{"bars", true}, Row{"lines", false}}) {
        SCOPED_TRACE(row.what);
        Drawing drawing;
        drawing.size = {431, 257};  // not the default, and odd
        // Markup characters and an accented letter: unescaped they would break the parse, wrongly
        // encoded they would fail the text comparison.
        drawing.look.title = QStringLiteral("Título & <prueba>");
        drawing.look.bars = row.bars;
        drawing.look.average = true;
        drawing.data.columns = columns;
        SvgRecord svg(drawing.size);
        LoggingCanvas logging(svg.canvas);
        FailedStep step = FailedStep::None;
        // One run feeds both records: the logger notes each call and hands it to the SVG canvas,
        // so the two can differ only in what the canvas and its sink did.
        ASSERT_TRUE(DrawChart(logging, drawing, nullptr, step).ok());

        QString error;
        const std::vector<Element> elements = Elements(svg.document(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(elements.size(), logging.log.size());
        bool sawDots = false;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(elements[i].cls, logging.log[i].cls);
            EXPECT_EQ(elements[i].at, logging.log[i].at);  // exact: no snapping, no transform
            EXPECT_EQ(elements[i].text, logging.log[i].text);
            sawDots = sawDots || elements[i].dashes == "0 2";
        }
        EXPECT_TRUE(sawDots);  // the average line keeps its dotted style
        // SVG paints in document order, so a clearing that came later would cover what was drawn
        // before it.
        EXPECT_EQ(logging.log.front().cls, "Cls");
    }
}

// The first Cls leaves exactly one element. The failing calls then run one after another on the
// same canvas, and the final count of one shows that none of them left even a partial element.
TEST(SvgSinkTest, AFailingCallRecordsNothing) {
    SvgRecord record({100, 80});
    Canvas& svg = record.canvas;
    ASSERT_TRUE(svg.Cls().ok());
    const Colour noSuchSystemColour = ColourFromBits(0x80000063u);
    const std::pair<const char*, std::function<Status()>> calls[] = {
        {"line in an unknown system colour", [&] { return svg.Line(1, 1, 5, 5, noSuchSystemColour); }},
        {"dot in an unknown system colour", [&] { return svg.PSet(3, 3, noSuchSystemColour); }},
        {"line at NaN", [&] { return svg.Line(std::nanf(""), 1, 5, 5); }},
        {"clearing to an unknown system colour", [&] {
             // Either of the two steps may report the failure; the row only needs the pair to
             // fail.
             XG_TRY(svg.BackColor(noSuchSystemColour));
             return svg.Cls();
         }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(call().ok());
    }
    const std::vector<Element> elements = Elements(record.document());
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].cls, "Cls");
}

// Records the size of every write it is given.
class WriteLog final : public QIODevice {
public:
    // Opens itself, so it can be handed over at once. QIODevice does not buffer writes, so each
    // entry in `writes` is one write as the caller made it.
    WriteLog() { open(QIODevice::WriteOnly); }
    std::vector<qint64> writes;
    QByteArray all;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        writes.push_back(size);
        all.append(data, static_cast<qsizetype>(size));
        return size;
    }
};

// A large chart's document goes to the device in bounded pieces as it is
// drawn, never held whole.
TEST(SvgSinkTest, ALargeDrawingReachesTheDeviceInBoundedChunks) {
    std::vector<InputColumn> columns;
    for (int i = 0; i < 20000; ++i)
        columns.push_back({"Columna " + std::to_string(i), static_cast<Single>(i % 97), -1, -1, i + 1});
    Drawing drawing;
    drawing.format = OutputFormat::Svg;
    drawing.size = {1920, 1080};
    drawing.data.columns = columns;
    WriteLog device;
    QString message;
    ASSERT_EQ(RenderTo(drawing, nullptr, device, message), kExitOk) << message.toStdString();
    // This and the bound below work together: a document held whole would arrive in a single write
    // and fail here, while one oversized piece among many would fail the 1,048,576 byte limit.
    ASSERT_GT(device.writes.size(), 10u);
    constexpr qint64 kBound = 1 << 20;  // the writer's chunk, in UTF-8, with its last element
    EXPECT_LE(*std::max_element(device.writes.begin(), device.writes.end()), kBound);
    QString error;
    const std::vector<Element> elements = Elements(device.all, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // With 20,000 columns, a document cut off early would fall short of one element per column.
    EXPECT_GT(elements.size(), columns.size());
}

// What the control prints is what a reader of the SVG gets back, however
// long, less only what XML cannot hold.
TEST(SvgSinkTest, PrintedTextsReadBackAsPrinted) {
    const std::string longText(40000, '"');  // far more, escaped, than the sink holds at once
    struct Row {
        const char* what;
        std::string printed;
        QString readBack;
    };
    // A parser turns a raw carriage return into a newline, so that row passes only if it is
    // written as a character reference. XML 1.0 forbids 0x01 and 0x1f but allows 0x7f, which is
    // why only the last survives. The literal is split before "b" because b is a hex digit and
    // would join the escape.
    const Row rows[] = {
        {"markup", R"(A & B <c> "q" 'x')", R"(A & B <c> "q" 'x')"},
        {"non-ASCII", "Ñandú 日本 😀", QString::fromUtf8("Ñandú 日本 😀")},
        {"tab and carriage return", "a\tb\rc", "a\tb\rc"},
        {"control characters", "a\x01\x1f\x7f" "b", QString::fromUtf8("a\x7f" "b")},
        {"long", longText, QString::fromStdString(longText)},
    };
    SvgRecord record({300, 200});
    Canvas& svg = record.canvas;
    for (const Row& row : rows) ASSERT_TRUE(svg.Print(row.printed).ok()) << row.what;
    // Printed after the table so that element i still belongs to row i; it accounts for the extra
    // one in the count below. Unlike the lone carriage return in the table, CR LF breaks the line.
    ASSERT_TRUE(svg.Print("una & \"otra\"\r\ndos").ok());  // a line each
    // Kept in a variable because it is parsed twice, and the sink should be finished only once.
    const QByteArray document = record.document();
    QString error;
    const std::vector<Element> elements = Elements(document, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(elements.size(), std::size(rows) + 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(elements[i].text, rows[i].readBack);
    }
    QStringList lines;
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("tspan"))
            lines << xml.readElementText();
    // The list covers the whole document, so it also shows that none of the table's texts was
    // split into tspans.
    EXPECT_EQ(lines, QStringList({"una & \"otra\"", "dos"}));
}

// Nothing is drawn, so finishing alone has to produce both the opening and the closing of the
// root, the single element counted.
TEST(SvgSinkTest, ADocumentWithNothingDrawnIsWellFormed) {
    SvgRecord record({10, 10});
    QXmlStreamReader xml(record.document());
    int elements = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(elements, 1);
}

// Takes `allowed` bytes in all, then refuses or cuts writes short.
class Refusing final : public QIODevice {
public:
    Refusing(qint64 allowed, bool shortWrites) : left_(allowed), short_(shortWrites) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The budget spans all writes. With 100 bytes left and 300 offered, the refusing kind returns
    // -1 and keeps its 100, so a smaller write may still succeed later. The short kind takes 100
    // and from then on accepts nothing.
    qint64 writeData(const char*, qint64 size) override {
        if (left_ >= size) {
            left_ -= size;
            return size;
        }
        if (!short_) return -1;
        const qint64 taken = left_;
        left_ = 0;
        return taken;
    }

private:
    qint64 left_;
    bool short_;
};

TEST(SvgSinkTest, AWriteTheDeviceRefusesOrCutsShortIsReported) {
    struct Row {
        const char* what;
        qint64 allowed;
        bool shortWrites;
        bool ok;
    };
    // 100,000 bytes is passed once the 20,000 lines average more than 5 bytes each, so both later
    // failures happen midway through the drawing. The first budget, 1,073,741,824 bytes, is far
    // beyond what they need.
    const Row rows[] = {
        {"all taken", qint64{1} << 30, false, true},
        {"refused at once", 0, false, false},
        {"refused later", 100000, false, false},
        {"cut short", 100000, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Refusing device(row.allowed, row.shortWrites);
        SvgSink sink(device, {100, 100});
        const int pattern[] = {1, 1};
        for (int i = 0; i < 20000; ++i)
            sink.Line({0, 0}, {static_cast<double>(i), 1}, Qt::black, qt::SinkStroke{1, 2, pattern});
        // The drawing calls are not checked, so finish() is the only report. A failure in the
        // middle has to be remembered until then, even if the device would accept a later, smaller
        // write.
        EXPECT_EQ(sink.finish(), row.ok);
    }
}

}  // namespace
}  // namespace xelt::tools::test
