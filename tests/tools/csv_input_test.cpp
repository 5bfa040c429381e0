// The data reader in-process: numbers with decimal commas and thousands,
// the separator and decimal mark it settles on, and the progress callback
// of a file read in blocks, including cancelling it.
#include <cmath>
#include <thread>

#include <QTemporaryDir>

#include "tests/tools/run_tool.h"
#include "tools/io/csv_input.h"

namespace xelt::tools::test {
namespace {

// Whole numbers take a shorter path than the rest; each must read exactly
// as the same number written with a fraction does, sign of zero included.
TEST(CsvNumbers, WholeNumbersReadAsTheirDecimalForm) {
    // The long numbers sit where a float must round. Floats are 2 apart from 16777216 (2^24), so
    // 16777217 is a tie that goes down to 16777216 and 16777219 a tie that goes up to 16777220,
    // the even neighbours. From 2^25 they are 4 apart, and -33554435 lands on -33554436. The last
    // two are the midpoint between the largest float and 2^128, and 2^128 itself: there the two
    // forms have to agree on whether the number fits.
    const char* rows[] = {"0", "-0", "7", "-007", "16777216", "16777217", "16777219", "-33554435",
                          "2147483647", "999999999999999", "123456789012345", "9007199254740993",
                          "340282356779733661637539395458142568448", "340282366920938463463374607431768211456"};
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        // The two start out different, so a parse that returned Ok without storing anything would
        // fail the comparison below instead of passing on equal leftovers.
        Single whole = 1, fraction = 2;
        const ValueParse a = ParseSingle(text, whole);
        const ValueParse b = ParseSingle(std::string(text) + ".0", fraction);
        EXPECT_EQ(a, b);
        // A number refused in both forms ends here: what a failed parse leaves in its output is
        // not compared.
        if (a != ValueParse::Ok) continue;
        EXPECT_EQ(whole, fraction);
        // -0 and 0 compare equal, so the check above cannot tell them apart; the sign bit can.
        EXPECT_EQ(std::signbit(whole), std::signbit(fraction));
    }
}

TEST(CsvNumbers, DecimalMarksAndThousandsGroupedByThree) {
    struct Row {
        const char* text;
        // '\0' as the thousands mark turns grouping off, so "1.234" under a decimal comma is then
        // refused rather than read as 1234.
        char decimal, thousands;
        ValueParse result;
        // Compared with no tolerance, so a new Ok row needs a literal that rounds to the very
        // float the parser gives. In the refused rows it is a filler and is not looked at.
        float value;
    };
    // Grouping is optional but, once used, must be complete: "1234,5" and "1.234,5" both give
    // 1234.5, while "1234.567" and "12.34,5" are refused. The point is not accepted after the
    // decimal comma either, as "1,5.0" shows. The long row of zeros is well formed but larger than
    // the largest float, about 3.4e38, hence OutOfRange and not NotANumber.
    const Row rows[] = {
        {"1.234,5", ',', '.', ValueParse::Ok, 1234.5f},
        {"1.234.567", ',', '.', ValueParse::Ok, 1234567.0f},
        {"-1.234,25", ',', '.', ValueParse::Ok, -1234.25f},
        {" +12,5 ", ',', '.', ValueParse::Ok, 12.5f},
        {",5", ',', '.', ValueParse::Ok, 0.5f},
        {"1234,5", ',', '.', ValueParse::Ok, 1234.5f},
        {"1,5e3", ',', '.', ValueParse::Ok, 1500.0f},
        {"1,234.5", '.', ',', ValueParse::Ok, 1234.5f},
        {"1.5", ',', '.', ValueParse::NotANumber, 0},      // not a group of three
        {"12.34,5", ',', '.', ValueParse::NotANumber, 0},
        {"1234.567", ',', '.', ValueParse::NotANumber, 0},  // a leading group of four
        {".123", ',', '.', ValueParse::NotANumber, 0},
        {"1.234.", ',', '.', ValueParse::NotANumber, 0},
        {"1,5.0", ',', '.', ValueParse::NotANumber, 0},
        {"1,5,0", ',', '.', ValueParse::NotANumber, 0},
        {"1.234", ',', '\0', ValueParse::NotANumber, 0},    // no thousands asked for
        {"nan", ',', '.', ValueParse::NotANumber, 0},
        {"1.000.000.000.000.000.000.000.000.000.000.000.000.000", ',', '.', ValueParse::OutOfRange, 0},
        {"10,5", '.', '\0', ValueParse::NotANumber, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Single v = 0;
        EXPECT_EQ(ParseSingle(row.text, row.decimal, row.thousands, v), row.result);
        if (row.result == ValueParse::Ok) {
            EXPECT_EQ(v, row.value);
        }
    }
}

// Builds a format with some items fixed. An item left as an empty optional is settled from the
// data: Given(std::nullopt, '.') on "A;1.5" still finds the semicolon by itself and takes just the
// decimal point from the caller.
CsvFormat Given(std::optional<char> separator, std::optional<char> decimal = {}, std::optional<char> thousands = {}) {
    CsvFormat f;
    f.separator = separator;
    f.decimal = decimal;
    f.thousands = thousands;
    return f;
}

TEST(CsvFormat, SeparatorAndDecimalMarkAreSettledFromTheFirstLineOrGiven) {
    struct Row {
        const char* what;
        QByteArray data;
        CsvFormat format;
        std::vector<std::pair<std::string, float>> columns;  // empty: an error
        // Compared as a prefix, and any text starts with "", so a row with no columns has to spell
        // out its message or it would accept whatever error came.
        const char* error = "";
    };
    // The decimal mark follows from the separator or from the first value. After "A\t1,5" the
    // comma is the decimal mark, which makes the point a thousands mark, so "2.000" on the next
    // line is 2000 and not 2. In the five-field row, splitting "a;b;c;d;e,1" at the semicolons
    // gives too many fields, so the comma wins and the semicolons stay in the name. The byte order
    // mark is a literal of its own because the A after it would otherwise be read as one more hex
    // digit.
    const Row rows[] = {
        {"commas", "Enero,10.5\nFebrero,2\n", {}, {{"Enero", 10.5f}, {"Febrero", 2}}},
        {"semicolons", "Enero;1.234,5\n", {}, {{"Enero", 1234.5f}}},
        {"semicolon header", "nombre;valor\nVentas, norte;1,5\n", {}, {{"Ventas, norte", 1.5f}}},
        {"a comma header wins over a ; in it", "nombre;x,valor\nA;b,2\n", {}, {{"A;b", 2}}},
        {"tab, first value with a comma", "A\t1,5\nB\t2.000\n", {}, {{"A", 1.5f}, {"B", 2000}}},
        {"tab, first value with a point", "A\t1.5\nB\t2\n", {}, {{"A", 1.5f}, {"B", 2}}},
        {"tab after a header", "nombre\tvalor\nA\t1,5\n", {}, {{"A", 1.5f}}},
        {"blank lines before the first", "\n  \r\n\nA;1,5\n", {}, {{"A", 1.5f}}},
        {"byte order mark", "\xEF\xBB\xBF" "A;1,5\n", {}, {{"A", 1.5f}}},
        {"a ; in a quoted name", "\"A;B\",1.5\n", {}, {{"A;B", 1.5f}}},
        {"five fields by ; is not ;", "a;b;c;d;e,1\n", {}, {{"a;b;c;d;e", 1}}},
        {"given separator", "A;B,1.5\n", Given(','), {{"A;B", 1.5f}}},
        {"given decimal", "A;1.5\n", Given(std::nullopt, '.'), {{"A", 1.5f}}},
        {"given thousands", "A,\"1,234.5\"\n", Given(std::nullopt, std::nullopt, ','), {{"A", 1234.5f}}},
        {"a decimal point under ;", "A;1.5\n", {}, {}, "datos.csv:1: el valor «1.5» no es un número (se escribe con coma"},
        {"more fields than the header", "nombre,valor\nA,1.234,5\n", {}, {}, "datos.csv:2: 3 campos, y la cabecera tiene 2: si"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<InputColumn> out;
        // The view borrows the bytes of row.data without copying them; the table outlives the
        // call, so they stay valid throughout.
        const Status s = ParseColumns(std::string_view(row.data.constData(), static_cast<std::size_t>(row.data.size())),
                                      QStringLiteral("datos.csv"), out, row.format);
        if (row.columns.empty()) {
            ASSERT_FALSE(s.ok());
            EXPECT_TRUE(s.description().starts_with(row.error)) << s.description();
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.description();
        // Has to stop the test on a mismatch, since the loop below runs to out.size() and indexes
        // row.columns with the same i.
        ASSERT_EQ(out.size(), row.columns.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].name, row.columns[i].first);
            EXPECT_EQ(out[i].value, row.columns[i].second);
        }
    }
}

// Headers of any titles, --columnas by title and by number, and what is
// said when a file needs it; on real-shaped files and small ones.
TEST(CsvColumns, AnyHeaderAndTheChosenColumns) {
    struct Row {
        const char* what;
        QByteArray data;       // or, when `fixture` is set, that file
        // Tested by its first character further down, so a row without a fixture gives "" and
        // never a null pointer; the same holds for columns and error.
        const char* fixture;
        const char* columns;   // --columnas, "" for none
        std::optional<char> separator;
        std::vector<std::pair<std::string, float>> first;  // the first columns read; empty: an error
        // Compared in rows that succeed; error rows leave it at 0 whatever was read before the
        // failure.
        std::size_t count = 0;
        const char* error = "";  // the start of the message, after "datos.csv:"
    };
    const Row rows[] = {
        {"a header of any titles", "Mes;Ventas\nEnero;1.234,5\n", "", "", {}, {{"Enero", 1234.5f}}, 1},
        {"the same with commas", "Mes,Ventas\nEnero,10\n", "", "", {}, {{"Enero", 10}}, 1},
        {"colour columns after a header", "Mes,Ventas,Color1\nEnero,10,#FF0000\n", "", "", {}, {{"Enero", 10}}, 1},
        {"a later line of words is no header", "Enero,10\nMes,Ventas\n", "", "", {}, {}, 0, "2: el valor «Ventas» no es"},
        {"a first value like a number is no header", "Enero,10,5\n", "", "", {}, {{"Enero", 10}}, 1},
        {"a first value of a broken number is no header", "Enero,\"10,5\"\n", "", "", {}, {}, 0, "1: el valor «10,5»"},
        {"a wide header without --columnas", "", "acciones.csv", "", {}, {}, 0,
         "1: la cabecera tiene 7 columnas («Date», «Open», «High», «Low», «Close», «Adj Close», «Volume»): diga "
         "cuáles son el nombre y el valor con --columnas NOMBRE,VALOR, por su título o su número, p. ej. --columnas "
         "Date,Open"},
        {"a third column of numbers needs --columnas", "Mes,Ventas,Gastos\nEnero,10,5\n", "", "", {}, {}, 0,
         "1: la cabecera tiene 3 columnas («Mes», «Ventas», «Gastos»)"},
        {"by titles", "", "acciones.csv", "Date,Close", {}, {{"2024-01-02", 185.639999f}, {"2024-01-03", 184.25f}}, 5},
        {"by titles in another case", "", "acciones.csv", "date,adj close", {}, {{"2024-01-02", 185.403412f}}, 5},
        {"by numbers", "", "acciones.csv", "1,7", {}, {{"2024-01-02", 82488700}}, 5},
        {"an unknown title", "", "acciones.csv", "Date,Cierre", {}, {}, 0,
         "1: la cabecera no tiene ninguna columna «Cierre» (opción --columnas); sus columnas son «Date», «Open», "
         "«High», «Low», «Close», «Adj Close», «Volume»"},
        // Not a header, since its ninth field is no title: a row short of its value.
        {"a number past the fields", "", "acciones.csv", "1,9", {}, {}, 0, "1: falta el valor (columna 9: la línea tiene 7 campos)"},
        {"a colour number past the header", "", "acciones.csv", "Date,Close,9", {}, {}, 0,
         "1: --columnas pide la columna 9, y la cabecera tiene 7"},
        {"colours by title", "Mes;Ventas;Tono\nEnero;10;#00FF00\n", "", "Mes,Ventas,Tono", {}, {{"Enero", 10}}, 1},
        {"a title row and empty rows of a sheet", "", "hoja_titulo.csv", "Mes,Ventas", {},
         {{"Enero", 1234.5f}, {"Febrero", 2001}, {"Marzo", 987.75f}}, 3},
        {"the sheet by numbers", "", "hoja_titulo.csv", "1,3", {}, {{"Enero", 980.25f}}, 3},
        {"the sheet without --columnas", "", "hoja_titulo.csv", "", {}, {}, 0, "3: la cabecera tiene 3 columnas"},
        {"a title row over data is the row without a value", "Ventas;\nEnero;10\n", "", "", {}, {}, 0, "1: falta el valor"},
        {"Debian's release table", "", "versiones.csv", "series,version", {}, {{"buzz", 1.1f}, {"rex", 1.2f}}, 0,
         "10: falta el valor (columna 1, «version»)"},
        {"aligned columns with a header", "", "espacios.dat", "", ' ', {{"enero", 120.5f}, {"febrero", 80}}, 3},
        {"aligned columns without a header", "", "alineado.dat", "", {}, {{"enero", 120.5f}}, 3},
        {"aligned columns not detected under a header", "", "espacios.dat", "", {}, {}, 0,
         "1: falta el valor: se espera nombre,valor[,color1,color2]; si los campos van separados por espacios, use "
         "--separador espacio"},
        // A sheet's export: a name over two lines in the first row, and
        // the empty columns a sheet leaves after its last.
        {"a quoted line break in the first row", "\"Ene\nro\";\"1.234,5\"\n\"Feb\"\"x\";5\n", "", "", {},
         {{"Ene\nro", 1234.5f}, {"Feb\"x", 5}}, 2},
        {"a quoted line break in the header", "\"Mes\ndel año\";Ventas\nEnero;10\n", "", "", {}, {{"Enero", 10}}, 1},
        {"empty columns after the header's last", "Mes;Ventas;;\r\nEnero;5;;\r\n\r\nFebrero;6;;\r\n", "", "", {},
         {{"Enero", 5}, {"Febrero", 6}}, 2},
        {"empty columns after a colour column", "Mes,Ventas,Color1,,,\nEnero,10,#FF0000,,,\n", "", "", {}, {{"Enero", 10}}, 1},
        {"empty columns after data without a header", "Enero;5;;;;;\nFebrero;6;;;;;\n", "", "", {},
         {{"Enero", 5}, {"Febrero", 6}}, 2},
        {"--columnas may name an empty column after the last", "Mes;Ventas;;\nEnero;5;;\n", "", "1,2,3", {}, {{"Enero", 5}}, 1},
        {"a value in a column the header leaves empty", "Mes;Ventas;;\nEnero;5;;7\n", "", "", {}, {}, 0,
         "2: 4 campos, y la cabecera tiene 2"},
        // Excel's first line that names the separator.
        {"Excel's sep= line, commas", "sep=,\nEnero,5\nFebrero,6\n", "", "", {}, {{"Enero", 5}, {"Febrero", 6}}, 2},
        {"Excel's sep= line over a header", "sep=;\r\nMes;Ventas\r\nEnero;1.234,5\r\n", "", "", {}, {{"Enero", 1234.5f}}, 1},
        {"Excel's sep= line, a tab", "sep=\t\nEnero\t5\n", "", "", {}, {{"Enero", 5}}, 1},
        {"a line after sep= keeps its number", "sep=,\nMes,Ventas\nEnero,x\n", "", "", {}, {}, 0, "3: el valor «x» no es un número"},
        {"a quoted field with spaces among aligned columns", "\"Ventas  norte\"   10\nsur 5\n", "", "", ' ',
         {{"Ventas  norte", 10}, {"sur", 5}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray data = row.data;
        if (*row.fixture) data = ReadFile(Fixture(row.fixture));
        // An empty fixture would otherwise show up as a puzzling parse result. Being an ASSERT, it
        // ends the whole test, and the rows after this one do not run.
        ASSERT_FALSE(data.isEmpty());
        CsvFormat format;
        format.separator = row.separator;
        // With "" the format keeps its default columns, which is the case of a user who did not
        // give the option; an empty text is not passed through ParseColumnChoice.
        if (*row.columns) {
            ColumnChoice choice;
            QString why;
            ASSERT_TRUE(ParseColumnChoice(QString::fromUtf8(row.columns), choice, why)) << why.toStdString();
            format.columns = choice;
        }
        // Filled by the sink as the reading goes on, so it keeps the columns handed over before an
        // error.
        std::vector<InputColumn> partial;
        const Status s = ParseColumns(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), "datos.csv",
                                      [&](InputColumn& c) {
                                          // A copy, not a reference or a move: the reader goes on
                                          // using the same record for later rows.
                                          partial.push_back(c);
                                          return Status{};
                                      },
                                      format);
        // Here the message decides which outcome is expected, not the list of columns as in the
        // format test, because a row may have both columns and an error.
        if (*row.error) {
            ASSERT_FALSE(s.ok());
            EXPECT_TRUE(s.description().starts_with(std::string("datos.csv:") + row.error)) << s.description();
        } else {
            ASSERT_TRUE(s.ok()) << s.description();
            EXPECT_EQ(partial.size(), row.count);
        }
        // Guards the indexing below, and in error rows demands that the columns listed were
        // delivered before the failure.
        ASSERT_GE(partial.size(), row.first.size());
        for (std::size_t i = 0; i < row.first.size(); ++i) {
            EXPECT_EQ(partial[i].name, row.first[i].first);
            EXPECT_EQ(partial[i].value, row.first[i].second);
        }
    }
}

TEST(CsvColumns, TheOptionsTextIsReadOrRefused) {
    struct Row {
        const char* text;
        const char* written;  // as ColumnChoiceText gives it back; "" when refused
    };
    // A choice takes from two to four items, so "Date" and "1,2,3,4,5" are refused, as is an empty
    // item. Spaces around an item are dropped: " 1 , 5 " comes back as "1,5". Numbers count from
    // 1, which is why "0,2" is refused. Titles and numbers may be mixed.
    const Row rows[] = {
        {"Date,Close", "Date,Close"}, {" 1 , 5 ", "1,5"},       {"Mes,Ventas,3,Tono", "Mes,Ventas,3,Tono"},
        {"Adj Close,2", "Adj Close,2"}, {"Date", ""},           {"1,2,3,4,5", ""},
        {"1,,2", ""},                   {"0,2", ""},            {"1,-2", "1,-2"},  // "-2" is a title, not a number
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ColumnChoice c;
        QString why;
        const bool ok = ParseColumnChoice(QString::fromUtf8(row.text), c, why);
        EXPECT_EQ(ok, *row.written != '\0') << why.toStdString();
        // Writing the choice back checks what was stored without looking into ColumnChoice: items
        // must keep their order and whether they were a title or a number.
        if (ok) EXPECT_EQ(ColumnChoiceText(c), QString::fromUtf8(row.written));
        else EXPECT_FALSE(why.isEmpty());
    }
}

// At most format.maxColumns columns: one more is an error on its line.
TEST(CsvColumns, PastTheLimitOfColumnsIsAnErrorNamingTheOption) {
    std::string data;
    for (int i = 0; i < 1001; ++i) data += "c" + std::to_string(i) + ",1\n";
    CsvFormat format;
    format.maxColumns = 1000;
    std::size_t seen = 0;
    // The comma operator counts the call and then returns an empty Status, which tells the reader
    // to go on.
    const Status s = ParseColumns(data, "datos.csv", [&](InputColumn&) { return ++seen, Status{}; }, format);
    // The column past the limit must not reach the sink: the error comes instead of call 1001.
    EXPECT_EQ(seen, 1000u);
    EXPECT_EQ(s.description(), "datos.csv:1001: hay más de 1000 columnas, el límite (un gráfico muestra como mucho "
                               "unas 10000); agrupe los datos, o suba el límite con --max-columnas N");
    // The limit is inclusive: the same 1001 lines pass once it equals their number.
    format.maxColumns = 1001;
    EXPECT_TRUE(ParseColumns(data, "datos.csv", [](InputColumn&) { return Status{}; }, format).ok());
}

// The streamed reader hands over one record object again and again: what a
// row leaves out (its colours) must never come from the row before it, and
// a sink's failure ends the reading there, as its result.
TEST(CsvStream, EachColumnIsWholeAndASinkCanStopTheReading) {
    const std::string data = "A,1,#FF0000,#00FF00\nB,2\nC,3,,#0000FF\n\nD,4,#010203\n";
    struct Seen {
        std::string name;
        Single value;
        Colour colour1, colour2;
        int line;
    };
    // Colours are stored with red in the lowest byte, the reverse of the text: #FF0000 becomes
    // 0x0000FF and #010203 becomes 0x030201. A colour that the row does not give is -1, which
    // differs from black, 0.
    const std::vector<Seen> expected = {{"A", 1, 0x0000FF, 0x00FF00, 1},
                                        {"B", 2, -1, -1, 2},
                                        {"C", 3, -1, 0xFF0000, 3},
                                        {"D", 4, 0x030201, -1, 5}};
    std::vector<Seen> seen;
    const Status s = ParseColumns(data, "datos.csv", [&](InputColumn& c) {
        seen.push_back({c.name, c.value, c.colour1, c.colour2, c.line});
        return Status{};
    });
    ASSERT_TRUE(s.ok()) << s.description();
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].value, expected[i].value);
        EXPECT_EQ(seen[i].colour1, expected[i].colour1);
        EXPECT_EQ(seen[i].colour2, expected[i].colour2);
        EXPECT_EQ(seen[i].line, expected[i].line);
    }

    // The sink fails at its second call, on B. The added line "E,x" has a value that is no number,
    // so a reader that carried on would call the sink again or end with another error than the
    // sink's own.
    int calls = 0;
    const Status stopped = ParseColumns(data + "E,x\n", "datos.csv", [&](InputColumn&) {
        return ++calls == 2 ? Status(ErrorCode::MemoriaInsuficiente) : Status{};
    });
    EXPECT_EQ(stopped.code(), ErrorCode::MemoriaInsuficiente);
    EXPECT_EQ(calls, 2);
}

TEST(CsvRead, ProgressFollowsTheBlocksAndCanCancel) {
    // Removes the directory and the file when it goes out of scope, so it is declared before the
    // reads and outlives both threads, which are joined below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray data;
    // Lines run from "c0;0,5" to "c29999;29999,5", 427780 bytes together. The file has to be
    // larger than one block of the reader, or there would be a single progress call and nothing to
    // compare.
    for (int i = 0; i < 30000; ++i) data += "c" + QByteArray::number(i) + ";" + QByteArray::number(i) + ",5\n";
    const QString path = dir.filePath("datos.csv");
    WriteFile(path, data);

    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    std::vector<InputColumn> out;
    const Status s = ReadColumns(path, out, {}, [&](std::int64_t done, std::int64_t total) {
        // Returning true lets the reading continue; the calls are kept and checked once it is
        // over.
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(s.ok()) << s.description();
    ASSERT_EQ(out.size(), 30000u);
    EXPECT_EQ(out.back().value, 29999.5f);
    // Without at least two calls the loop below would never compare one position with the one
    // before. It also makes calls.back() valid.
    ASSERT_GE(calls.size(), 2u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, data.size());
        if (i > 0) {
            // Strictly greater: a call that repeats the same position counts as a failure, not
            // just one that goes back.
            EXPECT_GT(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, data.size());

    // Stopped after the first block: an error, and nothing read.
    std::vector<InputColumn> cancelled(1);
    // A marker put in beforehand: a cancelled read must leave the caller's vector as it was,
    // neither emptied nor partly filled.
    cancelled[0].name = "antes";
    const Status stopped = ReadColumns(path, cancelled, {}, [](std::int64_t, std::int64_t) { return false; });
    EXPECT_EQ(stopped.code(), ErrorCode::ErrorDeArchivo);
    EXPECT_EQ(stopped.description(), path.toStdString() + ": lectura cancelada");
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].name, "antes");

    // Readers on two threads at once, each with its own format, each read
    // the file their own way.
    std::vector<InputColumn> a, b;
    // One result and one vector for each thread, so the two share nothing they write; the path is
    // shared but just read.
    Status sa, sb;
    // The default format finds the decimal comma by itself. If the two readings shared any format
    // state, the decimal point of the other thread could make this one refuse "0,5".
    std::thread ta([&] { sa = ReadColumns(path, a); });
    std::thread tb([&] { sb = ReadColumns(path, b, Given(std::nullopt, '.')); });
    // Both joins come before any check: they make the results visible to this thread, and
    // destroying a std::thread that is still joinable would end the program.
    ta.join();
    tb.join();
    EXPECT_TRUE(sa.ok()) << sa.description();
    EXPECT_EQ(a.size(), 30000u);
    EXPECT_FALSE(sb.ok());  // "0,5" with a decimal point
    // Searched for inside the message, not at its start, because the path of the temporary file
    // comes first and changes from run to run.
    EXPECT_TRUE(sb.description().find(":1: el valor «0,5»") != std::string::npos) << sb.description();
}

}  // namespace
}  // namespace xelt::tools::test
