// xeltgraf dibujar through the real binary: the bundled example in every
// format, the input and usage errors, the atomic output, standard input.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string_view>

#include <QDir>
#include <QFileInfo>
#include <set>
#include <vector>
#include <algorithm>
#include <iterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "tests/tools/run_tool.h"

namespace xelt::tools::test {
namespace {

// Each test runs the real binary through RunTool and then judges what it left behind: the exit
// code, the standard error and the files. GoogleTest builds a new fixture for each test, so a test
// starts with an empty temporary folder, which is removed with the fixture. Within one test the
// rows of a table share that folder, so a row sees what earlier rows wrote unless the loop
// overwrites or removes it.
class CliTest : public ::testing::Test {
protected:
    // Builds a name and creates nothing, so a name such as Path("no/hay/a.png") can stand for a
    // file in a missing folder. The name must be relative: QTemporaryDir::filePath returns an
    // empty string for an absolute one.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// ---- The bundled example ----

TEST_F(CliTest, PngHasTheRequestedSizeAndTheColumnsColours) {
    struct Row {
        QStringList args;
        QSize size;
        const char* warning;  // the one line on stderr, empty for none
    };
    // The first row gives no size, so it pins the default of 579 x 450. The last uses the long
    // option name and a capital X, which is accepted like the small one. Its twelve slots of 20
    // pixels take 240 of the 300 pixels, and the run still succeeds with a warning.
    const Row rows[] = {
        {{}, {579, 450}, ""},
        {{"-s", "640x480"}, {640, 480}, ""},
        // Twelve names in 20-pixel slots are too small to read.
        {{"--tamano", "300X200"}, {300, 200}, "xeltgraf: aviso: los nombres de las columnas no caben en sus ranuras de 20 píxeles"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const QString out = Path("ventas.png");
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", out} + row.args + QStringList{Example("ventas.csv")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The table marks a quiet run by an empty warning, tested by its first character. For the
        // others the start of the text and the count of line ends are checked together, so that a
        // second message after the expected one fails the test.
        if (*row.warning == '\0')
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        else
            EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(row.warning)) && r.err.count('\n') == 1) << r.err.toStdString();
        const QImage image(out, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), row.size);
        // The columns' own colours, and the control's default bar colours
        // for the columns that have none.
        const int area = row.size.width() * row.size.height();
        // The thresholds grow with the picture, so one rule serves each size. At 579 x 450 the
        // area is 260550, which asks for more than 1302 pixels of each own colour and 13027 dark
        // blue ones; at 300 x 200 it is more than 300 and 3000.
        EXPECT_GT(CountPixels(image, OwnGreen), area / 200);
        EXPECT_GT(CountPixels(image, OwnRed), area / 200);
        EXPECT_GT(CountPixels(image, Navy), area / 20);
    }
}

// --escala N: N times the pixels with the layout of ratio 1. Fills land on
// whole device pixels, so every bar pixel of the plain picture is an N x N
// block of the same colour at a whole N (the text is drawn anew, finer).
TEST_F(CliTest, ScaleGivesMorePixelsOfTheSameLayout) {
    // The reference is drawn without --escala, so the row with scale 1 also shows that giving 1
    // explicitly changes no bar pixel. Both pictures are converted to RGB32 so that pixel values
    // compare directly, whatever format the PNG was stored in.
    const QString plainPath = Path("uno.png");
    ASSERT_EQ(RunTool({"dibujar", "-o", plainPath, Example("ventas.csv")}).exitCode, 0);
    const QImage plain = QImage(plainPath, "PNG").convertToFormat(QImage::Format_RGB32);
    // Selects the pixels to compare by colour. Letters are drawn anew at each scale and cannot
    // match block by block, so whatever is not a bar colour is left out of the comparison.
    const auto bar = [](QRgb p) {
        const QColor c(p);
        return Navy(c) || OwnGreen(c) || OwnRed(c);
    };
    struct Row {
        const char* scale;
        QSize size;
        int whole;  // 0 for a fractional scale
    };
    // A fractional scale is rounded to whole pixels: 579 x 1.5 is 868.5 and gives 869, while 450 x
    // 1.5 is exactly 675. At 3 the size is 1737 x 1350 with no rounding.
    const Row rows[] = {{"1", {579, 450}, 1}, {"2", {1158, 900}, 2}, {"3", {1737, 1350}, 3},
                        {"1.5", {869, 675}, 0}, {"4", {2316, 1800}, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        const QString out = Path("escala.png");
        const ToolRun r = RunTool({"dibujar", "--escala", row.scale, "-o", out, Example("ventas.csv")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image = QImage(out, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), row.size);
        // At 1.5 a plain pixel has no whole block of its own, so only the amount of colour is
        // checked. The area grows by 1.5 x 1.5 = 2.25, and asking for more than twice the dark
        // blue pixels leaves room for edges that are rounded.
        if (row.whole == 0) {
            EXPECT_GT(CountPixels(image, Navy), CountPixels(plain, Navy) * 2);
            continue;
        }
        const int n = row.whole;
        int bars = 0, moved = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb p = plain.pixel(x, y);
                if (!bar(p)) continue;
                ++bars;
                // One index walks the n x n block: d % n is the column and d / n the row. With n =
                // 3 and d = 5 the offset is (2, 1), so the pixel read is (3x + 2, 3y + 1). Each
                // pixel that differs adds one to moved.
                for (int d = 0; d < n * n; ++d) moved += image.pixel(n * x + d % n, n * y + d / n) != p;
            }
        // Without this floor, a picture in which no bar colour was found would compare nothing and
        // pass with moved at 0.
        EXPECT_GT(bars, 10000);
        EXPECT_EQ(moved, 0);
    }
    // SVG and PDF are not scaled.
    const ToolRun svg = RunTool({"dibujar", "--escala", "2", "-o", Path("e.svg"), Example("ventas.csv")});
    // A scale given for a vector format is accepted rather than refused: the run succeeds and the
    // SVG keeps its width of 579.
    ASSERT_EQ(svg.exitCode, 0) << svg.err.toStdString();
    EXPECT_TRUE(ReadFile(Path("e.svg")).contains("width=\"579\""));
}

// Smooth text has grey levels between the ink and the background; the
// classic look (--sin-suavizado) has the two colours only.
TEST_F(CliTest, TextIsSmoothUnlessAskedNot) {
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "classic");
        const QString out = Path("t.png");
        // Pure white and pure black are set explicitly so that the classic look has a known pair
        // of colours, and any value between them can come only from smoothing.
        QStringList args{"dibujar", "-t", "Ventas de 2026", "--color-fondo", "#FFFFFF", "--color-texto", "#000000",
                         "-o", out, Example("ventas.csv")};
        if (!smooth) args << "--sin-suavizado";
        const ToolRun r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image = QImage(out, "PNG").convertToFormat(QImage::Format_RGB32);
        std::set<QRgb> title;
        // Looks at the top 30 rows, where the title is, and collects the distinct colours. The
        // mask drops the alpha byte, which would otherwise make black read as 0xFF000000 and never
        // equal 0x000000.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < image.width(); ++x) title.insert(image.pixel(x, y) & 0xFFFFFF);
        // The smooth case needs more than ten colours, well above ink and background alone. The
        // classic case compares the whole set, so a grey pixel fails it, and so does a missing
        // title, which would leave white only.
        if (smooth)
            EXPECT_GT(title.size(), 10u);
        else
            EXPECT_EQ(title, (std::set<QRgb>{0x000000, 0xFFFFFF}));
    }
}

TEST_F(CliTest, BundledLookShapesTheExample) {
    const QString out = Path("ventas.png");
    const ToolRun r = RunTool({"dibujar", "-p", Example("ventas.props.json"), "-o", out, Example("ventas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(out, "PNG");
    ASSERT_FALSE(image.isNull());
    // The mask leaves the colour without its alpha byte. The point is one pixel in from the corner
    // and stands for the background of the whole picture.
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);  // its white background
    // Its teal bars instead of the default dark blue ones.
    EXPECT_EQ(CountPixels(image, Navy), 0);
    // Teal is described by its shape, not by one exact value: no red, and equal green and blue.
    // The lower bound on green is needed because black also has no red and equal green and blue,
    // so text would be counted as bars.
    EXPECT_GT(CountPixels(image, [](const QColor& c) { return c.green() > 60 && c.green() == c.blue() && c.red() == 0; }),
              5000);
}

// One text element of the SVG with the position from its x and y attributes. The test keeps them
// in document order, which is the order of drawing.
struct SvgText {
    QString text;
    double x = 0, y = 0;
};

TEST_F(CliTest, SvgParsesAndHoldsTheTitleAndTheLabelsAsTextInDrawingOrder) {
    const QString out = Path("ventas.svg");
    const ToolRun r = RunTool({"dibujar", "-t", "Ventas de 2024", "-m", "-o", out, Example("ventas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    QXmlStreamReader xml(ReadFile(out));
    QStringList classes;
    QList<SvgText> texts;
    QString viewBox;
    // A single pass gathers the view box, the class values and the texts. Both lists keep the
    // document's order, and the checks below depend on it: first, last and neighbouring entries
    // stand for what is drawn first, last and side by side.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // The attributes are copied before the text is read, because readElementText moves the
        // reader on to the element's end, where the attributes of the start tag are no longer
        // current.
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) viewBox = a.value("viewBox").toString();
        if (a.hasAttribute("class")) classes << a.value("class").toString();
        if (xml.name() == QLatin1String("text"))
            texts.push_back({xml.readElementText(), a.value("x").toDouble(), a.value("y").toDouble()});
    }
    // atEnd is also true after a parse error, so a malformed SVG leaves the loop like a finished
    // one and shows only here. readElementText also raises an error if a text element has a child
    // element, so this requires plain text inside each.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(viewBox, "0 0 579 450");
    ASSERT_FALSE(classes.isEmpty());
    EXPECT_EQ(classes.first(), "Cls");  // the clearing comes first
    // The attribute is compared as a whole: "Line box" is one permitted value, and "box" alone
    // would fail. A new kind of drawing element needs its class added to this list.
    for (const QString& c : classes) EXPECT_TRUE(QStringList({"Cls", "Print", "Line", "Line box", "PSet"}).contains(c)) << c.toStdString();

    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first().text, "Ventas de 2024");
    // The axis labels: whole numbers, "0" among them, drawn after the title
    // and before the names.
    const QRegularExpression number(QStringLiteral("^[0-9][0-9,]*$"));
    int labels = 0;
    qsizetype firstName = -1;
    // Starts at 1 because the title is entry 0. The first text that is not a number fixes
    // firstName, and a number met after that is reported as out of order. A label such as 1,200
    // matches the pattern, while a month or the average's label does not.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (number.match(texts[i].text).hasMatch()) {
            EXPECT_EQ(firstName, -1) << "label after a name: " << texts[i].text.toStdString();
            ++labels;
        } else if (firstName < 0) {
            firstName = i;
        }
    }
    EXPECT_GE(labels, 2);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const SvgText& t) { return t.text == "0"; }));
    // The names in the file's order, each right of the one before.
    const QStringList months = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    // firstName is still -1 if no name was found. This and the next check must be assertions that
    // stop the test, since the loop below indexes twelve entries from firstName without looking at
    // the bounds again.
    ASSERT_GE(firstName, 1);
    ASSERT_GE(texts.size(), firstName + months.size());
    for (qsizetype i = 0; i < months.size(); ++i) {
        EXPECT_EQ(texts[firstName + i].text, months[i]);
        // Enero has no month before it, so the comparison of positions starts with the second
        // name.
        if (i > 0) {
            EXPECT_GT(texts[firstName + i].x, texts[firstName + i - 1].x);
        }
    }
    // The average line's label comes last.
    EXPECT_TRUE(texts.last().text.startsWith("Media: ")) << texts.last().text.toStdString();
}

TEST_F(CliTest, PdfOpensAsOnePageOfTheChartsSize) {
    const QString out = Path("ventas.pdf");
    const ToolRun r = RunTool({"dibujar", "-l", "-o", out, Example("ventas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray pdf = ReadFile(out);
    // The signature is checked before the search for pdfinfo, so a machine without that program
    // still tests that a PDF was written; only the page count and the page size are skipped there.
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QProcess info;
    info.start(pdfinfo, {out});
    // False means that the program did not start or did not end within 30 seconds. The exit code
    // and the output are meaningful only after this has succeeded.
    ASSERT_TRUE(info.waitForFinished(30000));
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The line end in the pattern matters: without it a count of 10 or 12 pages would match as
    // well.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
    // 579 x 450 pixels at 96 dpi are 434.25 x 337.5 points; pdfinfo rounds.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+434(\\.25)? x 33(7\\.5|8) pts"))))
        << text.toStdString();
}

// The dotted average line as another renderer draws the SVG (librsvg):
// dots one pixel long with one-pixel gaps, as in the PNG, not a solid line
// of square caps filling the gaps.
TEST_F(CliTest, SvgAverageLineIsDottedInAnotherRenderer) {
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    // Both pictures get the same look, so a difference comes from the renderer and not from the
    // options. Red on white lets the average line be found by colour, and the limits in the red
    // test tolerate small changes of shade.
    const QStringList look = {"-m", "--color-media", "#FF0000", "--color-fondo", "#FFFFFF"};
    ASSERT_EQ(RunTool(QStringList{"dibujar", "-o", Path("a.svg")} + look + QStringList{Example("ventas.csv")}).exitCode, 0);
    ASSERT_EQ(RunTool(QStringList{"dibujar", "-o", Path("a.png")} + look + QStringList{Example("ventas.csv")}).exitCode, 0);
    QProcess convert;
    // No size is passed to rsvg-convert, so it draws at the SVG's own size. The column numbers of
    // the two pictures can then be compared directly, without scaling.
    convert.start(rsvg, {Path("a.svg"), "-o", Path("rsvg.png")});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();

    // The columns of the row with most red pixels: the average line.
    const auto averageRow = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
        // Keeps the x positions of the fullest row so far. The comparison is strict, so of two
        // rows with equally many red pixels the upper one stays.
        std::set<int> best;
        for (int y = 0; y < rgb.height(); ++y) {
            std::set<int> row;
            for (int x = 0; x < rgb.width(); ++x)
                if (red(rgb.pixel(x, y))) row.insert(x);
            if (row.size() > best.size()) best = row;
        }
        return best;
    };
    const std::set<int> png = averageRow(QImage(Path("a.png"), "PNG"));
    const std::set<int> other = averageRow(QImage(Path("rsvg.png"), "PNG"));
    // Makes sure that a real line was found in the PNG before it serves as the reference; a few
    // stray red pixels would make the comparisons below meaningless.
    ASSERT_GT(png.size(), 100u);
    // Counts both end columns, hence the + 1. Dots with gaps of equal length fill about half of
    // the span: 200 dots at every second column cover 399 columns, a ratio of 0.501. A solid line
    // has a ratio of 1, so 0.6 separates the two clearly.
    const double span = *other.rbegin() - *other.begin() + 1;
    EXPECT_LT(other.size() / span, 0.6) << "solid in librsvg: " << other.size() << " red pixels over " << span;
    std::vector<int> same;
    // set_intersection needs sorted input, which std::set gives by its order. The result holds the
    // columns that are red in both pictures.
    std::set_intersection(png.begin(), png.end(), other.begin(), other.end(), std::back_inserter(same));
    EXPECT_GE(same.size(), png.size() - 2) << "the dots fall elsewhere than in the PNG";
    // The shared columns alone would not show extra dots in the other picture, so the totals must
    // agree too. A difference of two is allowed, enough for one dot at each end.
    EXPECT_NEAR(static_cast<double>(other.size()), static_cast<double>(png.size()), 2);
}

TEST_F(CliTest, FormatOptionWinsOverTheExtension) {
    // The extension is deliberately one that names no format. Without -f such a name is refused,
    // so a file with SVG content proves that the option decided.
    const QString out = Path("grafico.dibujo");
    const ToolRun r = RunTool({"dibujar", "-f", "svg", "-o", out, Example("ventas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(ReadFile(out).contains("<svg"));
}

// ---- Errors ----

struct BadRun {
    // Names the case in the failure trace, since the rows share one loop and one set of checks.
    const char* what;
    QByteArray data;     // written to datos.csv
    QStringList args;    // after the data file
    int exitCode;
    // Each string must occur somewhere in the message, in any order. The rows name the parts that
    // matter, such as place, value and advice, and leave the wording between them free.
    QStringList expect;  // in the standard error
};

TEST_F(CliTest, BadInputIsReportedWithFileLineAndExitCode) {
    const BadRun rows[] = {
        {"not a number", "Enero,10\nFebrero,diez\n", {}, 2, {"datos.csv:2:", "«diez» no es un número"}},
        {"decimal comma", "Enero,\"10,5\"\n", {}, 2, {"datos.csv:1:", "no es un número"}},
        {"bad colour", "Enero,10,#12G456\n", {}, 2, {"datos.csv:1:", "el color «#12G456» no es válido"}},
        {"short colour", "Enero,10,,#12345\n", {}, 2, {"datos.csv:1:", "«#12345»"}},
        {"colour beyond 32 bits", "Enero,10,4294967296\n", {}, 2, {"datos.csv:1:", "no es válido"}},
        {"above the single range", "Enero,10\n\nMarzo,1e39\n", {}, 2, {"datos.csv:3:", "fuera del intervalo"}},
        {"below the single range", "Enero,-3.5e38\n", {}, 2, {"datos.csv:1:", "fuera del intervalo"}},
        {"no value", "Enero\n", {}, 2, {"datos.csv:1:", "falta el valor"}},
        {"no value after blank lines", "Enero,1\n   \n\t\nFebrero,\n", {}, 2, {"datos.csv:4:", "falta el valor"}},
        {"empty value", "Enero,  \n", {}, 2, {"datos.csv:1:", "falta el valor"}},
        {"extra field", "Enero,1,#000000,#FFFFFF,5\n", {}, 2, {"datos.csv:1:", "sobran campos"}},
        {"line after a quoted line break", "\"Ene\nro\",1\nFebrero,x\n", {}, 2, {"datos.csv:3:"}},
        {"unclosed quote", "Enero,1\n\"Febrero,2\n", {}, 2, {"datos.csv:2:", "comillas sin cerrar"}},
        {"stray quote", "Enero,1\nFeb\"rero,2\n", {}, 2, {"datos.csv:2:", "comillas"}},
        {"not UTF-8", "Enero,1\nEne\xffro,1\n", {}, 2, {"datos.csv:2:", "UTF-8"}},
        {"header only on the first line", "Enero,1\nnombre,valor\n", {}, 2, {"datos.csv:2:", "«valor»"}},
        {"nan", "Enero,nan\n", {}, 2, {"datos.csv:1:", "no es un número"}},
        // A spreadsheet's first row is data, not a header, when its value is
        // a number in a form the sheet shows or one of its error cells.
        {"first value negative in parentheses", "Enero;(123)\nFebrero;5\n", {}, 2,
         {"datos.csv:1:", "«(123)» no es un número", "-123"}},
        {"first value with a currency sign", "Enero;€5\nFebrero;5\n", {}, 2,
         {"datos.csv:1:", "«€5» no es un número", "sin el signo de la moneda: 5"}},
        {"a currency sign after, spaced", "Mes;Ventas\nEnero;1.234,56 €\n", {}, 2,
         {"datos.csv:2:", "sin el signo de la moneda: 1.234,56"}},
        {"first value an error cell", "Enero;#N/A\nFebrero;5\n", {}, 2,
         {"datos.csv:1:", "«#N/A» no es un número", "celda de error"}},
        {"first value a Spanish error cell", "Enero;#¡DIV/0!\nFebrero;5\n", {}, 2,
         {"datos.csv:1:", "«#¡DIV/0!»", "celda de error"}},
        {"first value a LibreOffice error", "Enero;Err:502\nFebrero;5\n", {}, 2, {"datos.csv:1:", "celda de error"}},
        {"error cell after a header", "Mes;Ventas\nEnero;#¡VALOR!\n", {}, 2, {"datos.csv:2:", "celda de error"}},
        {"trailing minus", "Enero;5-\n", {}, 2, {"datos.csv:1:", "«5-»", "-5"}},
        {"percentage", "Enero;12,5%\n", {}, 2, {"datos.csv:1:", "«12,5%»", "sin el signo %"}},
        {"thousands by spaces", "Enero;1 234,5\n", {}, 2, {"datos.csv:1:", "quite los espacios: 1234,5"}},
        {"thousands by no-break spaces", "Enero;1\xC2\xA0" "234\xE2\x80\xAF" "567,5\n", {}, 2,
         {"datos.csv:1:", "quite los espacios: 1234567,5"}},
        {"a typographic minus", "Enero;\xE2\x88\x92" "5\n", {}, 2, {"datos.csv:1:", "signo menos", "-5"}},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "E\0n\0;\0" "1\0\n\0", 12), {}, 2,
         {"datos.csv:1:", "UTF-16", "iconv -f UTF-16 -t UTF-8"}},
        {"UTF-16 BE", QByteArray("\xFE\xFF" "\0E\0n\0;\0" "1\0\n", 12), {}, 2,
         {"datos.csv:1:", "UTF-16", "iconv -f UTF-16 -t UTF-8"}},
        {"axis overflow in the control", "Enero,3e9\n", {}, 1, {"el control falló", "Desbordamiento"}},
        {"unknown option", "Enero,1\n", {"--colour", "1"}, 2, {"opción desconocida: --colour"}},
        {"missing option value", "Enero,1\n", {"-t"}, 2, {"falta el valor de la opción -t"}},
        {"bad size", "Enero,1\n", {"-s", "0x450"}, 2, {"--tamano", "«0x450»"}},
        {"scale above 4", "Enero,1\n", {"--escala", "5"}, 2, {"--escala", "«5»"}},
        {"scale below 1", "Enero,1\n", {"--escala", "0.5"}, 2, {"--escala", "«0.5»"}},
        {"scaled beyond 10000 pixels", "Enero,1\n", {"-s", "3000x2000", "--escala", "4"}, 2, {"--escala", "10000"}},
        {"bad colour option", "Enero,1\n", {"--color-fondo", "rojo"}, 2, {"--color-fondo", "«rojo»"}},
        {"bad font size", "Enero,1\n", {"--tamano-fuente", "0"}, 2, {"--tamano-fuente"}},
        {"both chart types", "Enero,1\n", {"-b", "-l"}, 2, {"se excluyen"}},
        {"unknown format", "Enero,1\n", {"-f", "gif"}, 2, {"--formato", "«gif»"}},
        {"unknown separator", "Enero,1\n", {"--separador", "|"}, 2, {"--separador", "«|»"}},
        {"unknown decimal mark", "Enero,1\n", {"--decimal", ";"}, 2, {"--decimal", "«;»"}},
        {"separator given wins over the file", "Enero,1\n", {"--separador", ";"}, 2, {"datos.csv:1:", "falta el valor"}},
        {"decimal given wins over the separator", "Enero;1,5\n", {"--decimal", "."}, 2,
         {"datos.csv:1:", "«1,5» no es un número", "punto decimal"}},
    };
    for (const BadRun& row : rows) {
        SCOPED_TRACE(row.what);
        const QString data = Path("datos.csv");
        const QString out = Path("salida.png");
        WriteFile(data, row.data);
        // The row's options come after the data file. The row with a lone -t depends on this: it
        // is the last argument, so no other argument can be taken as its value.
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", out, data} + row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.toStdString();
        for (const QString& e : row.expect) EXPECT_TRUE(r.err.contains(e)) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("xeltgraf: ")) << r.err.toStdString();
        // The rows share the output name and none of them may create it. The check therefore holds
        // for the row itself, but after one row has wrongly written the file the later rows fail
        // here too.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(CliTest, FilesThatCannotBeUsedAreNamed) {
    const QString data = Path("datos.csv");
    // A valid data file, so that in the rows that use it the error can come only from the name or
    // the property file under test.
    WriteFile(data, "Enero,1\n");
    // Exists but does not parse, while nada.json is never created. The two rows that use them keep
    // apart a property file that is broken and one that is missing.
    WriteFile(Path("roto.json"), "{ no es json");
    struct Row {
        const char* what;
        QStringList args;
        QStringList expect;
    };
    // Here args is the whole command after dibujar, unlike in the table above, because the output
    // and the data name are themselves what some rows leave out or spoil.
    const Row rows[] = {
        {"missing data file", {"-o", Path("a.png"), Path("no_existe.csv")}, {"no se puede leer", "no_existe.csv"}},
        {"data file is a folder", {"-o", Path("a.png"), dir_.path()}, {"no se puede leer", "es una carpeta, no un archivo"}},
        {"data file in a missing folder", {"-o", Path("a.png"), Path("no/hay/datos.csv")},
         {"no se puede leer", "la carpeta " + Path("no/hay") + " no existe"}},
        {"data named as a missing folder", {"-o", Path("a.png"), Path("nada/")}, {"nada/: la carpeta no existe"}},
        {"output in a missing folder", {"-o", Path("no/hay/a.png"), data}, {"no se puede escribir", "a.png", "la carpeta no existe"}},
        {"output that is a folder", {"-o", dir_.path() + "/", data}, {"es una carpeta"}},
        {"output that is a folder, with -f", {"-f", "svg", "-o", dir_.path(), data}, {"es una carpeta"}},
        {"output with no known extension", {"-o", Path("a.jpg"), data}, {"a.jpg", ".png, .svg o .pdf"}},
        {"missing output", {data}, {"falta el archivo de salida"}},
        {"missing data", {"-o", Path("a.png")}, {"falta el archivo de datos"}},
        {"broken property file", {"-p", Path("roto.json"), "-o", Path("a.png"), data}, {"roto.json"}},
        {"missing property file", {"-p", Path("nada.json"), "-o", Path("a.png"), data}, {"nada.json"}},
        // An empty name, as a shell's unset variable leaves it, names no file.
        {"empty data name", {"-o", Path("a.png"), ""}, {"el nombre del archivo de datos está vacío"}},
        {"empty data name among a batch's", {"-d", Path("lote"), data, ""}, {"el nombre del archivo de datos está vacío"}},
        {"empty property file name", {"-p", "", "-o", Path("a.png"), data}, {"opción -p", "está vacío"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun r = RunTool(QStringList{"dibujar"} + row.args);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        for (const QString& e : row.expect) EXPECT_TRUE(r.err.contains(e)) << r.err.toStdString();
        // Spanish throughout: no English reason of Qt's or the C library's.
        static const QRegularExpression english(
            QStringLiteral("No such|not writable|Unknown error|denied|[Dd]irectory|No space|unterminated|illegal"));
        EXPECT_FALSE(r.err.contains(english)) << r.err.toStdString();
    }
}

TEST_F(CliTest, AFailedRunLeavesTheOldFileWholeAndNoLeftovers) {
    struct Row {
        const char* what;
        QByteArray data;
        // The extension chooses the format, as no -f is given, so the rows cover the three ways of
        // writing a picture.
        const char* output;
        int exitCode;
    };
    // In the first row the data cannot be read, so the exit code is 2. In the others 3e9 is a
    // number that the reader accepts and the control fails on, so the failure comes later and
    // exits with 1.
    const Row rows[] = {
        {"input error, png", "Enero,1\nFebrero,x\n", "salida.png", 2},
        {"control failure, png", "Enero,1\nFebrero,3e9\n", "salida.png", 1},
        {"control failure, svg", "Enero,3e9\n", "salida.svg", 1},
        {"control failure, pdf", "Enero,3e9\n", "salida.pdf", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString out = Path(row.output);
        // The old content is plain text, not a picture, so comparing it afterwards shows both a
        // replaced file and one that was cut short or partly overwritten.
        WriteFile(out, "el dibujo anterior");
        WriteFile(Path("datos.csv"), row.data);
        const ToolRun r = RunTool({"dibujar", "-o", out, Path("datos.csv")});
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.toStdString();
        EXPECT_EQ(ReadFile(out), "el dibujo anterior");
        // The two files are datos.csv and the old output. Hidden entries are listed too, so that a
        // temporary file whose name starts with a dot is counted as a leftover.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        // The next row may use another extension. If salida.png stayed behind, the row for
        // salida.svg would find three files and fail the count.
        QFile::remove(out);
    }
    // A run that succeeds replaces the old file.
    const QString out = Path("salida.png");
    // Text that is no PNG is put there first, so an image that loads afterwards can only be the
    // new drawing.
    WriteFile(out, "el dibujo anterior");
    WriteFile(Path("datos.csv"), "Enero,1\n");
    ASSERT_EQ(RunTool({"dibujar", "-o", out, Path("datos.csv")}).exitCode, 0);
    EXPECT_FALSE(QImage(out, "PNG").isNull());
}

// The data goes into the control as it is read: an error in its last row
// must still leave nothing written, name that row, and come before any
// failure of the look or of the control met earlier.
TEST_F(CliTest, AnErrorInTheLastOfManyRowsWritesNothingAndIsTheOneReported) {
    QByteArray many;
    // The values repeat from 0 to 96, small enough not to overflow the axis. In the rows made from
    // this data alone, the bad last line is then the one thing wrong with it.
    for (int i = 0; i < 30000; ++i) many += "c" + QByteArray::number(i) + "," + QByteArray::number(i % 97) + "\n";
    const QByteArray lastBad = many + "Final,x\n";
    WriteFile(Path("roto.json"), "{ no es json");
    // Unlike roto.json this is well-formed JSON, so it gets past the parser and fails only when
    // the colour "rojo" reaches the control. The two files cover two different moments at which a
    // look can fail.
    WriteFile(Path("rechazado.json"), R"({"formato": "XeltGraficos.Propiedades", "version": 1, "propiedades": {)"
                                      R"("Color_Fondo": {"tipo": "String", "valor": "rojo"}}})");
    struct Row {
        const char* what;
        QByteArray data;
        const char* output;
        QStringList args;
    };
    // The last three rows add a second failure that is met before the bad line is reached. 3e9
    // alone ends with exit code 1 in the tests above; here the input error must win and give 2.
    const Row rows[] = {
        {"png", lastBad, "salida.png", {}},
        {"svg", lastBad, "salida.svg", {}},
        {"pdf", lastBad, "salida.pdf", {}},
        {"after the control overflowed", "Enorme,3e9\n" + lastBad, "salida.png", {}},
        {"with a property file that does not load", lastBad, "salida.png", {"-p", Path("roto.json")}},
        {"with a look the control refuses", lastBad, "salida.png", {"-p", Path("rechazado.json")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString out = Path(row.output);
        WriteFile(out, "el dibujo anterior");
        WriteFile(Path("datos.csv"), row.data);
        // Each record ends with a line break and none contains a quoted one, so the number of line
        // ends is the number of the last line: 30001 for the plain rows and 30002 for the one that
        // starts with Enorme.
        const int badLine = static_cast<int>(row.data.count('\n'));
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", out} + row.args + QStringList{Path("datos.csv")});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        // The whole standard error is compared, not a part of it. An additional message about the
        // look or the control, before or after this one, fails the test.
        EXPECT_EQ(r.err, QStringLiteral("xeltgraf: %1:%2: el valor «x» no es un número (se escribe con punto decimal, "
                                        "p. ej. 1234.5)\n")
                             .arg(Path("datos.csv"))
                             .arg(badLine));
        EXPECT_EQ(ReadFile(out), "el dibujo anterior");
        const QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.size(), 4) << left.join(' ').toStdString();  // the data, two looks, the old output
        QFile::remove(out);
    }
}

// ---- Standard input and the header ----

TEST_F(CliTest, StandardInputDrawsAsTheFileDoes) {
    const QByteArray data = ReadFile(Example("ventas.csv"));
    ASSERT_FALSE(data.isEmpty());
    ASSERT_EQ(RunTool({"dibujar", "-o", Path("archivo.png"), Example("ventas.csv")}).exitCode, 0);
    // The name "-" stands for standard input, and the second argument of RunTool is what the
    // program reads there. The picture must equal the one drawn from the file with the same bytes.
    const ToolRun r = RunTool({"dibujar", "-o", Path("entrada.png"), "-"}, data);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(Path("entrada.png")), QImage(Path("archivo.png")));

    // An input error is still located by line, with "entrada estándar" in the place of the file
    // name.
    const ToolRun bad = RunTool({"dibujar", "-o", Path("mal.png"), "-"}, "Enero,1\nFebrero,x\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("entrada estándar:2:")) << bad.err.toStdString();
}

TEST_F(CliTest, HeaderLineIsSkippedAndQuotesAndByteOrderMarkAreRead) {
    // The same columns written three ways draw the same picture.
    const QByteArray plain = "Enero,10\n\"Feb, rero\",20,#FF0000\nMarzo,5.5,,255\n";
    // The first variant adds a header. The second adds a byte order mark, spaces, capitals in the
    // header and CRLF line ends; it replaces them in a copy, since replace works in place. The
    // third has no header, a blank line between records, and colours written as numbers, where
    // 255, 0xFF and #FF0000 mean the same red.
    const QByteArray variants[] = {
        "nombre,valor,color1,color2\n" + plain,
        "\xEF\xBB\xBF" "Nombre , VALOR , Color1 , Color2\r\n" + QByteArray(plain).replace("\n", "\r\n"),
        // #RRGGBB red is 0x000000FF as the control's number.
        "\"Enero\",\"10\"\n\"Feb, rero\",\"20\",\"255\"\n\n  Marzo , 5.5 , , 0xFF\n",
    };
    WriteFile(Path("plain.csv"), plain);
    ASSERT_EQ(RunTool({"dibujar", "-o", Path("plain.png"), Path("plain.csv")}).exitCode, 0);
    const QImage expected(Path("plain.png"));
    // Two null images compare equal, so the reference must be a real picture before the variants
    // are held against it.
    ASSERT_FALSE(expected.isNull());
    for (const QByteArray& v : variants) {
        SCOPED_TRACE(v.toStdString());
        WriteFile(Path("v.csv"), v);
        const ToolRun r = RunTool({"dibujar", "-o", Path("v.png"), Path("v.csv")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QImage(Path("v.png")), expected);
    }
}

// The same columns as a Spanish spreadsheet writes them (';' and decimal
// commas), with tabs, and with the options, draw the same picture.
TEST_F(CliTest, SeparatorsAndDecimalMarksAreDetectedOrGiven) {
    struct Row {
        const char* what;
        QByteArray data;
        QStringList args;
    };
    // The reference uses commas and decimal points. The last record leaves its third field empty
    // and has a colour in the fourth, so a reader that merges neighbouring separators would put
    // the colour in the wrong field and change the picture.
    const QByteArray plain = "Enero,1234.5\nFebrero,20\nMarzo,5.5,,255\n";
    // In the forms with a decimal comma the point groups thousands, so 1.234,5 is 1234.5. When the
    // comma is both separator and decimal mark, the values have to be quoted. The row with \\t
    // passes two characters, a backslash and a t, as a shell would hand them over.
    const Row rows[] = {
        {"semicolons, header", "nombre;valor;color1;color2\nEnero;1.234,5\nFebrero;20\nMarzo;5,5;;255\n", {}},
        {"semicolons, no header", "Enero;1234,5\nFebrero;20\nMarzo;5,5;;255\n", {}},
        {"semicolons, quoted with spaces", "\"Enero\" ; \" 1.234,5 \"\r\nFebrero;20\r\nMarzo;5,5;;255\r\n", {}},
        {"tabs, decimal comma", "Enero\t1.234,5\nFebrero\t20\nMarzo\t5,5\t\t255\n", {}},
        {"tabs, decimal point", "nombre\tvalor\tcolor1\tcolor2\nEnero\t1234.5\nFebrero\t20\nMarzo\t5.5\t\t255\n", {}},
        {"semicolons with --decimal .", "Enero;1234.5\nFebrero;20\nMarzo;5.5;;255\n", {"--decimal", "."}},
        {"commas with --decimal ,", "Enero,\"1.234,5\"\nFebrero,20\nMarzo,\"5,5\",,255\n", {"--decimal", ","}},
        {"--separador tab", "Enero\t1234.5\nFebrero\t20\nMarzo\t5.5\t\t255\n", {"--separador", "tab"}},
        {"--separador \\t as typed", "Enero\t1234,5\nFebrero\t20\nMarzo\t5,5\t\t255\n",
         {"--separador", "\\t", "--decimal", ","}},
        {"--separador ; on standard input", "Enero;1234,5\nFebrero;20\nMarzo;5,5;;255\n", {"--separador", ";"}},
    };
    WriteFile(Path("plain.csv"), plain);
    ASSERT_EQ(RunTool({"dibujar", "-o", Path("plain.png"), Path("plain.csv")}).exitCode, 0);
    const QImage expected(Path("plain.png"));
    ASSERT_FALSE(expected.isNull());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's label decides how the data is passed: one that contains "standard input" is
        // fed through "-". Rewording such a label would silently turn the row into an ordinary
        // file test.
        const bool fromStdin = QString::fromLatin1(row.what).contains("standard input");
        WriteFile(Path("v.csv"), row.data);
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", Path("v.png")} + row.args +
                                      QStringList{fromStdin ? "-" : Path("v.csv")},
                                  fromStdin ? row.data : QByteArray());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QImage(Path("v.png")), expected);
    }
}

// ---- Real files ----

// Each real-shaped file draws with one --columnas the picture of the same
// columns written plainly, or says why it cannot; the same in -d.
TEST_F(CliTest, RealShapedFilesDrawWithOneColumnsOptionOrSayWhy) {
    struct Row {
        const char* what;
        const char* fixture;
        QStringList args;
        QByteArray plain;    // the same chart as nombre,valor; empty for an error
        const char* error;   // a part of the message otherwise
    };
    // Columns are chosen by title or by number counted from 1, name first and value second: "1,2"
    // takes the dates and the column after them. The order is the option's, not the file's, as
    // "codename,version" shows, where the value is column 1 of the file.
    const Row rows[] = {
        {"stock export by titles", "acciones.csv", {"--columnas", "Date,Close"},
         "2024-01-02,185.639999\n2024-01-03,184.25\n2024-01-04,181.910004\n2024-01-05,181.179993\n"
         "2024-01-08,185.559998\n", ""},
        {"stock export by numbers", "acciones.csv", {"--columnas", "1,2"},
         "2024-01-02,187.149994\n2024-01-03,184.220001\n2024-01-04,182.149994\n2024-01-05,181.990005\n"
         "2024-01-08,182.089996\n", ""},
        {"stock export without it", "acciones.csv", {}, "", "--columnas NOMBRE,VALOR"},
        {"sheet with a title row", "hoja_titulo.csv", {"--columnas", "Mes,Gastos"},
         "Enero,980.25\nFebrero,1100\nMarzo,450\n", ""},
        {"Debian's releases", "versiones.csv", {"--columnas", "codename,version"}, "",
         "versiones.csv:10: falta el valor (columna 1, «version»)"},
        {"aligned columns", "espacios.dat", {"--separador", "espacio"}, "enero,120.5\nfebrero,80\nmarzo,101.25\n", ""},
        {"aligned columns, not told", "espacios.dat", {}, "", "use --separador espacio"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun r = RunTool(QStringList{"dibujar", "-o", Path("real.png")} + row.args +
                                  QStringList{Fixture(row.fixture)});
        // The same file and options go through -d as well, so the single and the batch way are
        // held to the same result for each row.
        const ToolRun batch = RunTool(QStringList{"dibujar", "-d", Path("lote")} + row.args +
                                      QStringList{Fixture(row.fixture)});
        // A row without a plain form expects an error. Both ways must then exit with 2 and give
        // the same explanation, and there is no picture to compare.
        if (row.plain.isEmpty()) {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(row.error))) << r.err.toStdString();
            EXPECT_EQ(batch.exitCode, 2);
            EXPECT_TRUE(batch.err.contains(QString::fromUtf8(row.error))) << batch.err.toStdString();
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Success alone is not enough: a warning on any of these files would also be a failure.
        EXPECT_EQ(r.err, "");
        WriteFile(Path("plain.csv"), row.plain);
        ASSERT_EQ(RunTool({"dibujar", "-o", Path("plain.png"), Path("plain.csv")}).exitCode, 0);
        const QImage drawn(Path("real.png"));
        EXPECT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn, QImage(Path("plain.png")));
        ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();
        // The batch names its picture after the data file, without the last extension:
        // hoja_titulo.csv gives lote/hoja_titulo.png. The files are compared byte by byte, which
        // is stricter than comparing their pixels.
        const QString base = QFileInfo(QString::fromUtf8(row.fixture)).completeBaseName();
        EXPECT_EQ(ReadFile(Path("lote/" + base + ".png")), ReadFile(Path("real.png")));
    }
}

// The option values that the data side reads too: --escala with a decimal
// comma, a small --max-columnas.
TEST_F(CliTest, ScaleTakesADecimalCommaAndTheColumnLimitIsAnOption) {
    // "1,5" must give the same 869 x 675 pixels as "1.5" does in the scale test.
    const ToolRun comma = RunTool({"dibujar", "--escala", "1,5", "-o", Path("c.png"), Example("ventas.csv")});
    ASSERT_EQ(comma.exitCode, 0) << comma.err.toStdString();
    EXPECT_EQ(QImage(Path("c.png")).size(), QSize(869, 675));

    QByteArray rows = "nombre,valor\n";
    for (int i = 0; i < 31; ++i) rows += "c" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    WriteFile(Path("treinta.csv"), rows);
    struct Row {
        QStringList args;
        int exit;
        const char* err;
    };
    // 30 and 31 test both sides of the limit: 31 records are refused with the one and drawn with
    // the other, so the limit itself is still allowed. The same limit is checked with -d, and 0 is
    // refused as a limit.
    const Row cases[] = {
        {{"--max-columnas", "30", "-o", Path("m.png")}, 2,
         "treinta.csv:32: hay más de 30 columnas, el límite (un gráfico muestra como mucho unas 10000); agrupe los "
         "datos, o suba el límite con --max-columnas N"},
        {{"--max-columnas", "30", "-d", Path("lote")}, 2, "treinta.csv:32: hay más de 30 columnas"},
        {{"--max-columnas", "31", "-s", "2000x450", "-o", Path("m.png")}, 0, ""},
        {{"--max-columnas", "0", "-o", Path("m.png")}, 2, "opción --max-columnas: «0» no es un número de columnas"},
        {{"--columnas", "Date", "-o", Path("m.png")}, 2, "opción --columnas: «Date»: se esperan de 2 a 4 columnas"},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = RunTool(QStringList{"dibujar"} + c.args + QStringList{Path("treinta.csv")});
        EXPECT_EQ(r.exitCode, c.exit) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

// ---- Help ----

// The help and the version are the run's output: written nowhere, they
// are no success. A full device of the test's own (as /dev/full) and a
// closed standard output.
TEST_F(CliTest, HelpThatCannotBeWrittenIsAFailure) {
    // Creating a device node needs privileges, so this may fail without being an error of the
    // program. The result is kept, and the rows that write to the device are left out if it does
    // not exist.
    const bool full = ::mknod(QFile::encodeName(Path("lleno")).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    struct Row {
        const char* what;
        const char* args;
        const char* redirect;
        const char* why;
    };
    const Row rows[] = {
        {"help to a full device", "dibujar --help", "> \"$1\"", "no queda espacio en el dispositivo"},
        {"version to a full device", "--version", "> \"$1\"", "no queda espacio en el dispositivo"},
        {"help with the standard output closed", "--help", ">&-", "está cerrada"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row with the closed output needs no device and runs in either case. The others are
        // passed over with a printed note instead of GTEST_SKIP, which would leave the whole test
        // and lose that row.
        if (!full && std::string_view(row.redirect) != ">&-") {
            std::printf("skipped: %s needs mknod (root) for a full device\n", row.what);
            continue;
        }
        QProcess p;
        // The shell is needed for the redirection. It gets the binary as $0 and the device as $1,
        // quoted, so spaces in a path do no harm, while the options and the redirection are part
        // of the script and are parsed. The first row runs as "$0" dibujar --help > "$1".
        p.start(QStringLiteral("sh"), {"-c", QStringLiteral("\"$0\" %1 %2").arg(row.args, row.redirect), XELTGRAF_BIN,
                                       Path("lleno")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.startsWith("xeltgraf: no se puede escribir la salida estándar: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(row.why)) << err.toStdString();
    }
}

// A data file whose name starts with a dash is read as options (-d and
// its value, here); the message says how to name it.
TEST_F(CliTest, ADataFileNamedWithALeadingDashIsToldHowToBeNamed) {
    WriteFile(Path("-datos.csv"), "Enero,1\n");
    QProcess p;
    // The tool is started in the temporary folder so that the file can be given by its bare name.
    // The full path would start with a slash and would not be taken for options.
    p.setWorkingDirectory(dir_.path());
    p.start(QStringLiteral(XELTGRAF_BIN), {"dibujar", "-o", "a.png", "-datos.csv"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("«-datos.csv» se lee como opciones: para el archivo de ese nombre escriba ./-datos.csv o "
                             "ponga -- delante"))
        << err.toStdString();
    // After "--" the same name is taken as a file. The process object is used again once its first
    // run has ended, and it keeps its working directory, so a.png appears in the temporary folder.
    p.start(QStringLiteral(XELTGRAF_BIN), {"dibujar", "-o", "a.png", "--", "-datos.csv"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(Path("a.png")).isFile());
}

TEST_F(CliTest, HelpDocumentsEveryOptionWithAnExample) {
    const ToolRun r = RunTool({"dibujar", "--help"});
    ASSERT_EQ(r.exitCode, 0);
    // Each option's entry runs from its "  -" line to the next one.
    const QString options = r.out.section(QStringLiteral("Opciones:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    // The lookahead splits before "  -" without consuming it, so each entry keeps its own head,
    // and continuation lines stay with the option they explain.
    const QStringList entries = options.split(QRegularExpression(QStringLiteral("\\n(?=  -)")));
    for (const QString& e : entries) EXPECT_TRUE(e.contains("Ej.:")) << e.toStdString();
    for (const char* option : {"--salida", "--formato", "--titulo", "--tamano", "--barras", "--lineas", "--media",
                               "--sin-media", "--color-fondo", "--color-texto", "--color-barra1", "--color-barra2",
                               "--color-media", "--fuente", "--tamano-fuente", "--propiedades", "--estricto",
                               "--separador", "--decimal", "--escala", "--sin-suavizado", "--help"}) {
        // The long name must be followed by a space, a comma or a line end. Without that, the
        // entry of --tamano-fuente would pass for --tamano and hide a missing one. The short form
        // before it, such as "-t, ", is optional.
        const QRegularExpression head(QStringLiteral("^  (-\\w, )?%1[ ,\\n]").arg(QLatin1String(option)));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const QString& e) { return head.match(e).hasMatch(); }))
            << option;
    }
    EXPECT_TRUE(r.out.contains("Códigos de salida"));
    // The Spanish spreadsheet's way, with an example, and the limits.
    for (const char* text : {"Enero;1.234,5", "64 KiB", "1 MiB"}) EXPECT_TRUE(r.out.contains(text)) << text;

    // Run without arguments, the tool treats it as a usage error: it exits with 2 and points to
    // --help on the standard error, while help that was asked for goes to the standard output and
    // exits with 0.
    const ToolRun none = RunTool({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("--help"));
}

}  // namespace
}  // namespace xelt::tools::test
