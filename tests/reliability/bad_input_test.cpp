// Bad input through the real xeltgraf binary, one table row per kind: the
// data file (empty, header only, byte order mark, CRLF, wrong field counts,
// values that are no number or leave the single range, NaN and infinity as
// people spell them, a megabyte name, invalid UTF-8, NUL bytes, 100,000
// rows), the property file (wrong types, unknown keys, truncated JSON, a
// font that does not exist), values the control refuses (named as option or
// property), data the chart cannot show (warned about, refused with
// --estricto) and outputs that are the input.
//
// Each row states the exact outcome: exit code and the whole of standard
// error, and for a success what the picture shows. Every row also checks
// that the process ended by itself (no crash, no hang), and that the output
// file written before the run is replaced by a whole PNG on success and
// byte for byte the same on failure, with nothing else left in the folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <optional>
#include <set>
#include <string>

namespace {

enum class Picture {
    None,        // a failure: no new picture
    Background,  // one colour all over: the control has no columns
    Bars,        // the chart with filled bars
    NoBars,      // axes, labels, names, but no filled bar
};

struct Row {
    const char* what;
    QByteArray data;                 // datos.csv
    std::optional<QByteArray> props;  // aspecto.json, passed with -p
    int exit;
    QByteArray err;                  // standard error, exactly
    Picture picture;
    QStringList args = {};           // options before the data file
};

struct ToolRun {
    bool finished = false;
    bool crashed = false;
    int exit = -1;
    QByteArray out, err;
};

// The binary in `dir`, as a user runs it there: no display, C separators.
ToolRun RunIn(const QString& dir, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(XELTGRAF_BIN), args);
    ToolRun r;
    if (!p.waitForStarted()) return r;
    // A guard against a hang, not a measure: a run takes about a second.
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exit = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Props(const char* propiedades) {
    return QByteArray(R"({"formato": "XeltGraficos.Propiedades", "version": 1, "propiedades": {)") + propiedades +
           "}}";
}

QByteArray Font(const char* name, const char* size) {
    return QByteArray(R"("Font": {"tipo": "Font", "valor": {"Name": ")") + name + R"(", "Size": )" + size +
           R"(, "Bold": false, "Italic": false, "Strikethrough": false, "Underline": false, "Weight": 400, "Charset": 0}})";
}

QByteArray Repeated(const QByteArray& line, int times) {
    QByteArray out;
    out.reserve(line.size() * times);
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

QByteArray ManyRows(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += "c" + QByteArray::number(i) + "," + QByteArray::number(i % 977) + "\n";
    return out;
}

bool IsBarBlue(QRgb p) { return qBlue(p) > 40 && qRed(p) < 30 && qGreen(p) < 30; }

// What the picture shows, by its pixels.
Picture Shown(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    bool uniform = true;
    int blue = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            uniform = uniform && p == first;
            blue += IsBarBlue(p) ? 1 : 0;
        }
    if (uniform) return Picture::Background;
    return blue > 1000 ? Picture::Bars : Picture::NoBars;
}

const char* Name(Picture p) {
    switch (p) {
    case Picture::None: return "none";
    case Picture::Background: return "background only";
    case Picture::Bars: return "bars";
    case Picture::NoBars: return "no bars";
    }
    return "?";
}

constexpr char kNotANumber[] = " no es un número (se escribe con punto decimal, p. ej. 1234.5)\n";
constexpr char kOutOfRange[] = " está fuera del intervalo de un Single (±3.4028235E+38)\n";

QByteArray NotANumber(const char* value) {
    return QByteArray("xeltgraf: datos.csv:1: el valor «") + value + "»" + kNotANumber;
}

std::vector<Row> Rows() {
    const QByteArray kLook = "xeltgraf: aspecto.json: no se puede aplicar el aspecto guardado: ";
    const QByteArray kFile = "xeltgraf: Archivo de propiedades «aspecto.json»: ";
    const QByteArray kTwoBars = "Enero,10\nFebrero,20\n";
    const QByteArray kColourRule =
        "se espera #RRGGBB, un número de 0 a 0x00FFFFFF o un color del sistema de 0x80000000 a 0x8000001E (error 380)\n";
    std::vector<Row> rows = {
        // ---- The data file ----
        {"empty file", "", {}, 0, "", Picture::Background},
        {"header only", "nombre,valor,color1,color2\n", {}, 0, "", Picture::Background},
        {"blank lines only", "\n  \n\t\r\n\n", {}, 0, "", Picture::Background},
        {"byte order mark", "\xEF\xBB\xBFnombre,valor\nEnero,10\n", {}, 0, "", Picture::Bars},
        {"byte order mark alone", "\xEF\xBB\xBF", {}, 0, "", Picture::Background},
        {"CRLF lines", "nombre,valor\r\nEnero,10\r\nFebrero,20\r\n", {}, 0, "", Picture::Bars},
        {"CR only lines", "Enero,10\rFebrero,20\r", {}, 0, "", Picture::Bars},
        {"one field", "Enero,10\nFebrero\n", {}, 2,
         "xeltgraf: datos.csv:2: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"five fields", "Enero,10,#000000,#FFFFFF,5\n", {}, 2,
         "xeltgraf: datos.csv:1: sobran campos (5): se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"empty value", "Enero,\n", {}, 2,
         "xeltgraf: datos.csv:1: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"not numeric", "Enero,diez\n", {}, 2, NotANumber("diez"), Picture::None},
        {"decimal comma", "Enero,\"10,5\"\n", {}, 2, NotANumber("10,5"), Picture::None},
        {"hexadecimal value", "Enero,0x10\n", {}, 2, NotANumber("0x10"), Picture::None},
        {"above the single range", "Enero,3.5e38\n", {}, 2,
         QByteArray("xeltgraf: datos.csv:1: el valor «3.5e38»") + kOutOfRange, Picture::None},
        {"below the single range", "Enero,-1e39\n", {}, 2,
         QByteArray("xeltgraf: datos.csv:1: el valor «-1e39»") + kOutOfRange, Picture::None},
        {"beyond a double", "Enero,1e999\n", {}, 2,
         QByteArray("xeltgraf: datos.csv:1: el valor «1e999»") + kOutOfRange, Picture::None},
        // The largest single reads, then the control's scale overflows: the
        // message names the value and the axis's limit at this height.
        {"largest single", "Enero,3.4028235e38\n", {}, 1,
         "xeltgraf: el control falló: Desbordamiento (error 6): el valor mayor, «Enero», es 3.402823e+38 y pasa del "
         "límite del eje del control, 2147483520 a esta altura; divida los datos entre 1e+30 (y dígalo en el título)\n",
         Picture::None},
        {"just above the axis limit", "Enero,10\nFebrero,2147483648\n", {}, 1,
         "xeltgraf: el control falló: Desbordamiento (error 6): el valor mayor, «Febrero», es 2147483648 y pasa del "
         "límite del eje del control, 2147483520 a esta altura; divida los datos entre 1000 (y dígalo en el título)\n",
         Picture::None},
        {"at the axis limit", "Enero,10\nFebrero,2147483520\n", {}, 0, "", Picture::Bars},
        {"denormal and underflow", "Enero,1e-40\nFebrero,1e-46\nMarzo,10\n", {}, 0, "", Picture::Bars},
        {"invalid UTF-8 byte", "Ene\xFFro,10\n", {}, 2, "xeltgraf: datos.csv:1: el texto no está en UTF-8\n",
         Picture::None},
        {"overlong UTF-8", "Ene\xC0\xAFro,10\n", {}, 2, "xeltgraf: datos.csv:1: el texto no está en UTF-8\n",
         Picture::None},
        {"UTF-8 surrogate", "Ene\xED\xA0\x80ro,10\n", {}, 2, "xeltgraf: datos.csv:1: el texto no está en UTF-8\n",
         Picture::None},
        {"truncated UTF-8 at the end", "Enero,10\nA\xC3", {}, 2,
         "xeltgraf: datos.csv:2: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"NUL bytes in a name", QByteArray("Ene\0ro,10\nFeb,20\n", 17), {}, 0, "", Picture::Bars},
        {"a line of NUL bytes", QByteArray("Enero,10\n\0\0\0\n", 13), {}, 2,
         "xeltgraf: datos.csv:2: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"a megabyte name", Repeated("x", 1 << 20) + ",10\nFebrero,20\n", {}, 0, "", Picture::Bars},
        {"a megabyte value", "Enero," + Repeated("9", 1 << 20) + "\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «9999999999999999999999999999999999999999…»" + QByteArray(kOutOfRange),
         Picture::None},
        // Far more columns than pixels: every slot is 0 wide, no bar fills,
        // and the tool says so.
        {"100,000 rows", ManyRows(100000), {}, 0,
         "xeltgraf: aviso: 100000 columnas no caben en los 526 píxeles de ancho del gráfico: las ranuras miden 0 "
         "píxeles y no se dibuja ninguna columna; ni a 10000 píxeles de ancho caben todas (como mucho 9947 a ese "
         "ancho): agrupe los datos en menos columnas\n",
         Picture::NoBars},
        {"unclosed quote", "Enero,10\n\"Febrero,20\n", {}, 2,
         "xeltgraf: datos.csv:2: comillas sin cerrar al final del archivo\n", Picture::None},

        // ---- The property file ----
        {"property of the wrong declared type", kTwoBars, Props(R"("Color_Fondo": {"tipo": "Long", "valor": "rojo"})"),
         2, kFile + "propiedad «Color_Fondo»: el valor no es de tipo Long\n", Picture::None},
        {"text where a colour goes", kTwoBars, Props(R"("Color_Fondo": {"tipo": "String", "valor": "rojo"})"), 2,
         kLook + "No coinciden los tipos (error 13)\n", Picture::None},
        {"font where a Boolean goes", kTwoBars, Props(("\"Mostrar_Media\": " + Font("DejaVu Sans", "9").mid(8)).constData()),
         2, kLook + "No coinciden los tipos (error 13)\n", Picture::None},
        {"number where the font goes", kTwoBars, Props(R"("Font": {"tipo": "Long", "valor": 5})"), 2,
         kLook + "No coinciden los tipos (error 13)\n", Picture::None},
        {"colour beyond 32 bits", kTwoBars, Props(R"("Color_Fondo": {"tipo": "Double", "valor": 1e12})"), 2,
         kLook + "Desbordamiento (error 6)\n", Picture::None},
        {"unknown type", kTwoBars, Props(R"("Color_Fondo": {"tipo": "Colour", "valor": 5})"), 2,
         kFile + "propiedad «Color_Fondo»: tipo desconocido «Colour»\n", Picture::None},
        {"unknown keys", kTwoBars,
         Props(R"("Desconocida": {"tipo": "Long", "valor": 5}, "Título": {"tipo": "String", "valor": "x"})"), 0, "",
         Picture::Bars},
        {"truncated JSON", kTwoBars, Props(Font("DejaVu Sans", "9").constData()).left(120), 2,
         kFile + "no es JSON válido: cadena de texto no terminada (posición 121)\n", Picture::None},
        {"empty property file", kTwoBars, QByteArray(""), 2, kFile + "no es JSON válido: valor ilegal (posición 0)\n",
         Picture::None},
        {"JSON of another kind", kTwoBars, QByteArray("[1, 2]"), 2,
         kFile + "no es un archivo de propiedades de XeltGráficos\n", Picture::None},
        {"a font that does not exist", kTwoBars, Props(Font("Fuente Que No Existe", "12").constData()), 0, "",
         Picture::Bars},
        // ---- Values the control refuses, named as the user gave them ----
        {"a font of size 0", kTwoBars, Props(Font("DejaVu Sans", "0").constData()), 2,
         "xeltgraf: aspecto.json: propiedad «Font»: el control no acepta el tamaño 0: se espera un tamaño de más de 0 "
         "y hasta 2160 puntos (error 380)\n",
         Picture::None},
        {"a font above the largest size", kTwoBars, Props(Font("DejaVu Sans", "2161").constData()), 2,
         "xeltgraf: aspecto.json: propiedad «Font»: el control no acepta el tamaño 2161: se espera un tamaño de más "
         "de 0 y hasta 2160 puntos (error 380)\n",
         Picture::None},
        {"a system colour past the last in the file", kTwoBars,
         Props(R"("Color_Fondo": {"tipo": "Long", "valor": -2147483495})"), 2,
         "xeltgraf: aspecto.json: propiedad «Color_Fondo»: el control no acepta el color 0x80000099: " + kColourRule,
         Picture::None},
        {"text colour -1 on the command line", kTwoBars, {}, 2,
         "xeltgraf: opción --color-texto: el control no acepta el color -1 (0xFFFFFFFF): " + kColourRule,
         Picture::None, {"--color-texto", "-1"}},
        {"background a system colour past the last", kTwoBars, {}, 2,
         "xeltgraf: opción --color-fondo: el control no acepta el color 0x80000099: " + kColourRule, Picture::None,
         {"--color-fondo", "0x80000099"}},
        // The command line wins over the file, so it is the one named.
        {"both refused, the option is named", kTwoBars,
         Props(R"("Color_Texto": {"tipo": "Long", "valor": -2147483495})"), 2,
         "xeltgraf: opción --color-texto: el control no acepta el color -1 (0xFFFFFFFF): " + kColourRule,
         Picture::None, {"--color-texto", "-1"}},
        {"a font size above the limit on the command line", kTwoBars, {}, 2,
         "xeltgraf: opción --tamano-fuente: «2161» no es un tamaño en puntos de más de 0 y hasta 2160\n",
         Picture::None, {"--tamano-fuente", "2161"}},
    };
    // NaN and infinity as people and other programs spell them.
    for (const char* v : {"nan", "NaN", "NAN", "-nan", "+nan", "nan(1)", "inf", "-inf", "+inf", "INF", "Infinity",
                          "-Infinity", "infinity", "1.#INF", "1.#QNAN", "-1.#IND", "∞", "−1"})
        rows.push_back({v, QByteArray("Enero,") + v + "\n", {}, 2, NotANumber(v), Picture::None});
    return rows;
}

TEST(BadInput, EachRowHasItsExactOutcomeAndLeavesNoPartialFile) {
    const QByteArray previous = "la salida anterior";
    int rowsRun = 0;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath("datos.csv"), row.data);
        Write(dir.filePath("salida.png"), previous);
        QStringList args = QStringList{"dibujar", "-o", "salida.png"} + row.args;
        if (row.props) {
            Write(dir.filePath("aspecto.json"), *row.props);
            args << "-p" << "aspecto.json";
        }
        args << "datos.csv";

        const ToolRun r = RunIn(dir.path(), args);
        ASSERT_TRUE(r.finished) << "still running after two minutes";
        ASSERT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        EXPECT_EQ(r.err.toStdString(), row.err.toStdString());
        EXPECT_EQ(r.out.toStdString(), "");

        const QByteArray written = Read(dir.filePath("salida.png"));
        if (row.picture == Picture::None) {
            EXPECT_EQ(written, previous) << "the previous output changed";
        } else {
            QImage image;
            ASSERT_TRUE(image.loadFromData(written, "PNG")) << "not a whole PNG";
            EXPECT_EQ(image.size(), QSize(579, 450));
            EXPECT_STREQ(Name(Shown(image)), Name(row.picture));
        }
        // Nothing else: no temporary file, no partial output.
        std::set<std::string> files;
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files.insert(f.toStdString());
        std::set<std::string> want{"datos.csv", "salida.png"};
        if (row.props) want.insert("aspecto.json");
        EXPECT_EQ(files, want);
        ++rowsRun;
    }
    RecordProperty("rows", rowsRun);
}

std::set<std::string> FilesIn(const QString& dir) {
    std::set<std::string> files;
    for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) files.insert(f.toStdString());
    return files;
}

// Data the chart cannot show: one warning line each on standard error, in
// Spanish with its remedy, and the picture is written (exit 0); with
// --estricto the same lines are errors, exit 2, and the old output stays.
TEST(BadInput, PicturesThatMisleadAreWarnedAboutAndStrictRefusesThem) {
    struct Row {
        const char* what;
        QByteArray data;
        QStringList args;
        std::vector<QStringList> lines;  // per expected line, texts it holds
    };
    const Row rows[] = {
        {"more columns than pixels", ManyRows(1000), {}, {{"1000 columnas no caben", "quedan fuera del dibujo", "use -s "}}},
        {"slots rounded up run off the picture", ManyRows(300), {}, {{"300 columnas no caben", "ranuras de 2 píxeles", "use -s "}}},
        {"slots of 0 pixels", ManyRows(2000), {}, {{"2000 columnas no caben", "ranuras miden 0 píxeles", "use -s "}}},
        {"as many columns as fit", ManyRows(500), {}, {}},
        {"one negative value", "Enero,10\nFebrero,-5\n", {}, {{"un valor es negativo («Febrero», -5)", "sume a todos"}}},
        {"several negative values", "a,-1\nb,-2\nc,3\n", {}, {{"2 valores son negativos (el primero, «a», es -1)"}}},
        {"values all below 1", "a,0.5\nb,0.25\n", {}, {{"todos los valores son menores que 1 (el mayor, «a», es 0.5)",
                                                        "multiplique los datos"}}},
        {"an average that rounds to 0.00", "a,0.001\nb,0.002\n", {"-m"},
         {{"menores que 1"}, {"línea de la media", "0.0015", "quite -m"}}},
        {"a negative average", "a,-3\nb,1\n", {"-m"}, {{"un valor es negativo"}, {"línea de la media", "-1"}}},
        {"an average that shows", "a,0.01\nb,2\n", {"-m"}, {}},
        {"zeros only", "a,0\nb,0\n", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(strict ? "--estricto" : "warnings");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            Write(dir.filePath("datos.csv"), row.data);
            Write(dir.filePath("salida.png"), "la salida anterior");
            QStringList args = QStringList{"dibujar", "-o", "salida.png"} + row.args;
            if (strict) args << "--estricto";
            const ToolRun r = RunIn(dir.path(), args << "datos.csv");
            ASSERT_TRUE(r.finished && !r.crashed);
            const bool refused = strict && !row.lines.empty();
            EXPECT_EQ(r.exit, refused ? 2 : 0) << r.err.toStdString();
            QStringList lines = QString::fromUtf8(r.err).split('\n');
            ASSERT_EQ(lines.takeLast(), "") << "every line ends";
            ASSERT_EQ(lines.size(), static_cast<qsizetype>(row.lines.size())) << r.err.toStdString();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].startsWith(strict ? "xeltgraf: " : "xeltgraf: aviso: ")) << lines[i].toStdString();
                EXPECT_EQ(strict, !lines[i].startsWith("xeltgraf: aviso: ")) << lines[i].toStdString();
                for (const QString& part : row.lines[static_cast<std::size_t>(i)])
                    EXPECT_TRUE(lines[i].contains(part)) << lines[i].toStdString() << "\nlacks: " << part.toStdString();
            }
            if (refused) {
                EXPECT_EQ(Read(dir.filePath("salida.png")), "la salida anterior");
            } else {
                EXPECT_FALSE(QImage::fromData(Read(dir.filePath("salida.png")), "PNG").isNull());
            }
            EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"datos.csv", "salida.png"}));

            // The size the warning offers does show every column.
            static const QRegularExpression offered(QStringLiteral("use -s (\\d+x\\d+)"));
            const auto m = offered.match(QString::fromUtf8(r.err));
            if (!strict && m.hasMatch()) {
                const ToolRun again = RunIn(dir.path(), {"dibujar", "-s", m.captured(1), "-o", "salida.png", "datos.csv"});
                EXPECT_EQ(again.exit, 0);
                EXPECT_EQ(again.err.toStdString(), "") << "at -s " << m.captured(1).toStdString();
            }
        }
    }
}

// An output that is the input (or the property file), by whatever name,
// is refused before anything is drawn, and the data stays as it was.
TEST(BadInput, AnOutputThatIsTheInputIsRefused) {
    const QByteArray data = "Enero,10\nFebrero,20\n";
    struct Row {
        const char* what;
        const char* output;
        const char* input;
        const char* prepare;  // "hard" or "soft" makes output a link to datos.csv
        const char* reason;   // in the message
    };
    const Row rows[] = {
        {"the same name", "datos.csv", "datos.csv", "", "es el mismo archivo que los datos"},
        {"another spelling", "./datos.csv", "datos.csv", "", "es el mismo archivo que los datos"},
        {"a hard link", "enlace.csv", "datos.csv", "hard", "es el mismo archivo que los datos"},
        {"a symbolic link", "enlace.csv", "datos.csv", "soft", "es el mismo archivo que los datos"},
        {"the property file", "aspecto.json", "datos.csv", "", "es el mismo archivo que el archivo de propiedades"},
        {"a folder by its slash", "carpeta/", "datos.csv", "", "es una carpeta"},
        {"a folder with -f", "carpeta", "datos.csv", "", "es una carpeta"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath("datos.csv"), data);
        const QByteArray props = Props("");
        Write(dir.filePath("aspecto.json"), props);
        ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
        if (std::string(row.prepare) == "hard") {
            ASSERT_EQ(::link(QFile::encodeName(dir.filePath("datos.csv")).constData(),
                             QFile::encodeName(dir.filePath("enlace.csv")).constData()), 0);
        }
        if (std::string(row.prepare) == "soft") {
            ASSERT_TRUE(QFile::link("datos.csv", dir.filePath("enlace.csv")));
        }
        const ToolRun r =
            RunIn(dir.path(), {"dibujar", "-f", "png", "-p", "aspecto.json", "-o", row.output, row.input});
        ASSERT_TRUE(r.finished && !r.crashed);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.startsWith("xeltgraf: ")) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(row.reason))) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(Read(dir.filePath("datos.csv")), data);
        EXPECT_EQ(Read(dir.filePath("aspecto.json")), props);
    }
    // Another file beside them is written as ever.
    QTemporaryDir dir;
    Write(dir.filePath("datos.csv"), data);
    EXPECT_EQ(RunIn(dir.path(), {"dibujar", "-f", "png", "-o", "otro.csv", "datos.csv"}).exit, 0);
    EXPECT_EQ(Read(dir.filePath("datos.csv")), data);
}

// A message quotes the bad field; control characters in it (a NUL, an
// escape sequence) never reach the terminal as they are.
TEST(BadInput, MessagesCarryNoControlCharacters) {
    for (const QByteArray& data : {QByteArray("Enero,1\0\n", 9), QByteArray("Enero,\x1B[31mrojo\n")}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath("datos.csv"), data);
        const ToolRun r = RunIn(dir.path(), {"dibujar", "-o", "salida.png", "datos.csv"});
        EXPECT_EQ(r.exit, 2);
        for (char c : r.err) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c);
    }
}

}  // namespace
