// Bad input through the real xeltgraf binary, one table row per kind: the
// data file (empty, header only, byte order mark, CRLF, wrong field counts,
// values that are no number or leave the single range, NaN and infinity as
// people spell them, names and records past their limits, invalid UTF-8,
// NUL bytes, 100,000 rows, ';' and tab separators with decimal commas), the
// property file (wrong types, unknown keys, truncated JSON, past its limits,
// a font that does not exist), values the control refuses (named as option
// or property), data the chart cannot show (warned about, refused with
// --estricto) and outputs that are the input. Further tables: input without
// end under a memory limit, and `ver` without a display.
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

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/private_fontconfig.h"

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
// `addressSpace`, when not 0, limits the child's memory (RLIMIT_AS);
// `input` becomes its standard input; `variables` ("NAME=value") are set
// on top of the environment.
ToolRun RunIn(const QString& dir, const QStringList& args, rlim_t addressSpace = 0, const QString& input = {},
              const QStringList& variables = {}) {
    QProcess p;
    if (addressSpace != 0)
        p.setChildProcessModifier([addressSpace] {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    if (!input.isEmpty()) p.setStandardInputFile(input);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Runs under memory limits must not spoil the system's font caches.
    env.insert(QStringLiteral("FONTCONFIG_FILE"), xelt::test::PrivateFontconfig());
    for (const QString& v : variables) env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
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

QByteArray Props(const char* properties) {
    return QByteArray(R"({"formato": "XeltGraficos.Propiedades", "version": 1, "propiedades": {)") + properties +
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

// The months over and over, `n` of them: names of real lengths.
QByteArray Months(int n) {
    static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    QByteArray out;
    for (int i = 0; i < n; ++i) out += QByteArray(names[i % 12]) + "," + QByteArray::number(10 + i) + "\n";
    return out;
}

QByteArray Named(const char* prefix, int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += prefix + QByteArray::number(i) + "," + QByteArray::number(i % 97 + 1) + "\n";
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

constexpr char kNotANumberComma[] = " no es un número (se escribe con coma decimal, p. ej. 1.234,5 o 1234,5)\n";

constexpr char kNoData[] =
    "xeltgraf: aviso: no hay datos: ninguna línea con nombre y valor (el archivo está vacío o solo tiene la "
    "cabecera); el gráfico sale sin columnas\n";

QByteArray kCp1252(int line) {
    return "xeltgraf: datos.csv:" + QByteArray::number(line) +
           ": el texto no está en UTF-8; si viene de Windows (Windows-1252), conviértalo a UTF-8 con iconv -f cp1252 "
           "-t utf-8, p. ej. iconv -f cp1252 -t utf-8 datos.csv > datos-utf8.csv\n";
}

QByteArray kNul(int line) {
    return "xeltgraf: datos.csv:" + QByteArray::number(line) +
           ": hay un byte nulo (NUL): el texto no es UTF-8 (¿es un archivo binario o en UTF-16?)\n";
}

QByteArray kFieldLimit(int line, const char* field) {
    return "xeltgraf: datos.csv:" + QByteArray::number(line) + ": " + field +
           " pasa del límite de 65536 bytes (64 KiB)\n";
}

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
        {"empty file", "", {}, 0, kNoData, Picture::Background},
        {"header only", "nombre,valor,color1,color2\n", {}, 0, kNoData, Picture::Background},
        {"a header of any titles only", "Mes;Ventas\n", {}, 0, kNoData, Picture::Background},
        {"blank lines only", "\n  \n\t\r\n\n", {}, 0, kNoData, Picture::Background},
        {"separators only, as a spreadsheet pads", ";;;\n;;;\n", {}, 0, kNoData, Picture::Background},
        {"byte order mark", "\xEF\xBB\xBFnombre,valor\nEnero,10\n", {}, 0, "", Picture::Bars},
        {"byte order mark alone", "\xEF\xBB\xBF", {}, 0, kNoData, Picture::Background},
        {"CRLF lines", "nombre,valor\r\nEnero,10\r\nFebrero,20\r\n", {}, 0, "", Picture::Bars},
        {"CR only lines", "Enero,10\rFebrero,20\r", {}, 0, "", Picture::Bars},
        {"one field", "Enero,10\nFebrero\n", {}, 2,
         "xeltgraf: datos.csv:2: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        {"five fields", "Enero,10,#000000,#FFFFFF,5\n", {}, 2,
         "xeltgraf: datos.csv:1: sobran campos (5): se espera nombre,valor[,color1,color2]; para dibujar dos de "
         "ellos, elíjalos con --columnas NOMBRE,VALOR, p. ej. --columnas 1,2\n",
         Picture::None},
        {"empty value", "Enero,\n", {}, 2,
         "xeltgraf: datos.csv:1: falta el valor: se espera nombre,valor[,color1,color2]\n", Picture::None},
        // A first line whose value is a word is a header; a later one is an
        // error.
        {"not numeric", "Enero,10\nFebrero,diez\n", {}, 2,
         QByteArray("xeltgraf: datos.csv:2: el valor «diez»") + kNotANumber, Picture::None},
        {"decimal comma", "Enero,\"10,5\"\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «10,5» no es un número (se escribe con punto decimal, p. ej. 1234.5); si "
         "los valores llevan coma decimal, use --decimal ,\n",
         Picture::None},
        {"decimal points under ;", "Enero;1234.5\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «1234.5» no es un número (se escribe con coma decimal, p. ej. 1.234,5 o "
         "1234,5); si los valores llevan punto decimal, use --decimal .\n",
         Picture::None},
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
        // A byte that Windows-1252 reads as a letter: the hint of iconv.
        {"invalid UTF-8 byte", "Ene\xFFro,10\n", {}, 2, kCp1252(1), Picture::None},
        {"a Windows-1252 header", "A\xF1o;Ventas\n2024;10\n", {}, 2, kCp1252(1), Picture::None},
        {"a Windows-1252 name after good lines", "Enero;10\nCampa\xF1" "a de oto\xF1o;20\n", {}, 2, kCp1252(2),
         Picture::None},
        {"overlong UTF-8", "Ene\xC0\xAFro,10\n", {}, 2, "xeltgraf: datos.csv:1: el texto no está en UTF-8\n",
         Picture::None},
        {"UTF-8 surrogate", "Ene\xED\xA0\x80ro,10\n", {}, 2, "xeltgraf: datos.csv:1: el texto no está en UTF-8\n",
         Picture::None},
        {"truncated UTF-8 at the end", "Enero,10\nA\xC3", {}, 2, "xeltgraf: datos.csv:2: el texto no está en UTF-8\n",
         Picture::None},
        {"NUL bytes in a name", QByteArray("Ene\0ro,10\nFeb,20\n", 17), {}, 2, kNul(1), Picture::None},
        {"a line of NUL bytes", QByteArray("Enero,10\n\0\0\0\n", 13), {}, 2, kNul(2), Picture::None},
        {"UTF-16 text", QByteArray("\xFF\xFE" "E\0n\0e\0,\0" "1\0\n\0", 14), {}, 2,
         "xeltgraf: datos.csv:1: el texto está en UTF-16, no en UTF-8: conviértalo con iconv -f UTF-16 -t UTF-8, p. ej. "
         "iconv -f UTF-16 -t UTF-8 datos.csv > datos-utf8.csv\n",
         Picture::None},
        // Counted across the reader's 64 KiB blocks.
        {"a NUL after many lines", ManyRows(20000) + QByteArray("x,1\0\n", 6), {}, 2, kNul(20001), Picture::None},
        {"CRLF split between two blocks", Repeated("x", 65533) + ",1\r\nFebrero,x\r\n", {}, 2,
         "xeltgraf: datos.csv:2: el valor «x»" + QByteArray(kNotANumber), Picture::None},
        {"a name at the limit", Repeated("x", 65536) + ",10\nFebrero,20\n", {}, 0,
         "xeltgraf: aviso: los nombres de las columnas no caben en sus ranuras de 267 píxeles y se dibujan a 1 punto "
         "(la fuente es de 9 puntos), demasiado pequeños para leerse; ni a 10000 píxeles de ancho se leen: acorte "
         "los nombres o agrupe los datos en menos columnas\n",
         Picture::Bars},
        {"a name one byte past the limit", "Enero,10\n" + Repeated("x", 65537) + ",10\n", {}, 2,
         kFieldLimit(2, "el nombre"), Picture::None},
        {"a megabyte name", Repeated("x", 1 << 20) + ",10\nFebrero,20\n", {}, 2, kFieldLimit(1, "el nombre"),
         Picture::None},
        {"a quoted name past the limit, line breaks inside", "Enero,1\n\"" + Repeated("x\n", 40000) + "\",10\n", {},
         2, kFieldLimit(2, "el nombre"), Picture::None},
        {"a megabyte value", "Enero," + Repeated("9", 1 << 20) + "\n", {}, 2, kFieldLimit(1, "el valor"), Picture::None},
        {"a long value within the limit", "Enero," + Repeated("9", 60000) + "\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «" + Repeated("9", 80) + "…»" + QByteArray(kOutOfRange),
         Picture::None},
        {"a record past the limit", Repeated(Repeated("x", 60000) + ",", 18) + "\n", {}, 2,
         "xeltgraf: datos.csv:1: el registro pasa del límite de 1048576 bytes (1 MiB)\n", Picture::None},
        {"a million separators", Repeated(",", 1 << 20) + "\n", {}, 2,
         "xeltgraf: datos.csv:1: el registro pasa del límite de 1048576 bytes (1 MiB)\n", Picture::None},

        // ---- Separators and decimal marks ----
        {"semicolons and decimal commas", "nombre;valor\nEnero;1.234,5\nFebrero;\"2.000\"\n", {}, 0, "", Picture::Bars},
        {"semicolons without a header", "Enero;1.234,5\nFebrero;20;#FF0000\n", {}, 0, "", Picture::Bars},
        {"tabs and decimal commas", "Enero\t10,5\nFebrero\t1.020,25\n", {}, 0, "", Picture::Bars},
        {"tabs and decimal points", "nombre\tvalor\nEnero\t10.5\nFebrero\t20\n", {}, 0, "", Picture::Bars},
        {"a decimal comma split by the comma", "nombre,valor\nEnero,1.234,5\n", {}, 2,
         "xeltgraf: datos.csv:2: 3 campos, y la cabecera tiene 2: si el valor lleva coma decimal, separe los campos "
         "con «;» (Enero;1.234,5) o escriba el valor entre comillas con --decimal , (Enero,\"1.234,5\")\n",
         Picture::None},
        {"more fields than the header", "nombre,valor,color1\nEnero,10,#FF0000,#00FF00\n", {}, 2,
         "xeltgraf: datos.csv:2: 4 campos, y la cabecera tiene 3\n", Picture::None},
        {"fewer fields than the header leave colours out", "nombre,valor,color1,color2\nEnero,10\nFebrero,20,,\n",
         {}, 0, "", Picture::Bars},
        {"a header of five fields", "nombre,valor,color1,color2,nota\nEnero,10\n", {}, 2,
         "xeltgraf: datos.csv:1: la cabecera tiene 5 columnas («nombre», «valor», «color1», «color2», «nota»): diga "
         "cuáles son el nombre y el valor con --columnas NOMBRE,VALOR, por su título o su número, p. ej. --columnas "
         "nombre,valor\n",
         Picture::None},
        {"separator rows among the data and at the end", "Mes;Ventas\nEnero;10\n;;\nFebrero;20\n;;\n;;\n", {}, 0, "",
         Picture::Bars},
        {"thousands not grouped by three", "Enero;12.34,5\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «12.34,5»" + QByteArray(kNotANumberComma), Picture::None},
        {"a point after the decimal comma", "Enero;1,5.0\n", {}, 2,
         "xeltgraf: datos.csv:1: el valor «1,5.0»" + QByteArray(kNotANumberComma), Picture::None},
        {"a stray quote names the separator", "Enero;1\nFeb\"rero;2\n", {}, 2,
         "xeltgraf: datos.csv:2: comillas fuera de lugar (un campo entre comillas termina en el separador «;» o el fin "
         "de línea)\n",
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
         kFile + "no es JSON válido: texto sin cerrar (falta la comilla final) (posición 121)\n", Picture::None},
        {"empty property file", kTwoBars, QByteArray(""), 2, kFile + "está vacío\n", Picture::None},
        {"not JSON at all", kTwoBars, QByteArray("formato = XeltGraficos"), 2,
         kFile + "no es JSON válido: valor no válido (posición 1)\n", Picture::None},
        {"unclosed object", kTwoBars, QByteArray("{\"formato\": \"XeltGraficos.Propiedades\", \"version\": 1\n"), 2,
         kFile + "no es JSON válido: un objeto sin cerrar (falta «}») (posición 53)\n", Picture::None},
        {"ends inside a number", kTwoBars, QByteArray(R"({"formato": "XeltGraficos.Propiedades", "version": 1)"), 2,
         kFile + "no es JSON válido: el texto acaba en medio de un número (posición 52)\n", Picture::None},
        {"text after the end", kTwoBars, Props("") + " {}", 2,
         kFile + "no es JSON válido: sobra texto tras el final (posición 73)\n", Picture::None},
        {"a property file past 1 MiB", kTwoBars, Props(("\"Relleno\": {\"tipo\": \"String\", \"valor\": \"" +
                                                         Repeated("x", 1 << 20) + "\"}").constData()),
         2, kFile + "pasa del límite de 1048576 bytes (1 MiB)\n", Picture::None},
        {"a font name past 64 KiB", kTwoBars, Props(Font(Repeated("F", 70000).constData(), "9").constData()), 2,
         kFile + "propiedad «Font»: nombre de la fuente: el texto pasa del límite de 65536 bytes (64 KiB)\n",
         Picture::None},
        {"a string past 64 KiB", kTwoBars,
         Props(("\"Nota\": {\"tipo\": \"String\", \"valor\": \"" + Repeated("x", 70000) + "\"}").constData()), 2,
         kFile + "propiedad «Nota»: el texto pasa del límite de 65536 bytes (64 KiB)\n", Picture::None},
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
                          "-Infinity", "infinity", "1.#INF", "1.#QNAN", "-1.#IND", "∞"})
        rows.push_back({v, QByteArray("Enero,") + v + "\n", {}, 2, NotANumber(v), Picture::None});
    // The typographic minus is a number mistyped: the message says how.
    QByteArray minus = NotANumber("−1");
    minus.chop(1);
    rows.push_back({"−1", "Enero,−1\n", {}, 2, minus + "; escriba el signo menos con el guion del teclado: -1\n",
                    Picture::None});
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

// Input that never ends, or a file far larger than the memory the tool may
// use: the reader stops at the first NUL or at the field or record limit,
// within a quarter of a gigabyte of address space (a run needs well under
// that), and reports a data error instead of running out of memory.
enum class Source { Fifo, StandardInput, SparseFile };

struct EndlessRow {
    const char* what;
    Source source;
    QByteArray head;     // written once, first
    QByteArray pattern;  // then repeated without end (or up to the file's size)
    QByteArray err;      // the whole of standard error, or with `matched` a pattern of it
    bool matched = false;
    QStringList args = {};  // options before the data
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Feeds `fifo` with `head` and then `pattern` until the reader goes away.
class FifoWriter {
public:
    FifoWriter(const QString& fifo, QByteArray head, QByteArray pattern)
        : path_(QFile::encodeName(fifo)), thread_([this, head = std::move(head), pattern = std::move(pattern)] {
              const int fd = ::open(path_.constData(), O_WRONLY);
              if (fd < 0) return;
              bool ok = ::write(fd, head.constData(), static_cast<std::size_t>(head.size())) == head.size();
              // A cap, so that a reader that never stops fails the test
              // rather than hanging it.
              for (qint64 sent = 0; ok && sent < (qint64{4} << 30) && !stop_; sent += pattern.size())
                  ok = ::write(fd, pattern.constData(), static_cast<std::size_t>(pattern.size())) == pattern.size();
              ::close(fd);
              done_ = true;
          }) {}
    ~FifoWriter() {
        stop_ = true;
        // A writer still waiting for a reader is let through; what it writes
        // then is drained, since a writer blocked on a full pipe would never
        // see the stop flag (nor EPIPE, while this end is open).
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
        char sink[64 * 1024];
        while (fd >= 0 && !done_) {
            if (::read(fd, sink, sizeof sink) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
        if (fd >= 0) ::close(fd);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(BadInput, EndlessOrHugeInputEndsInADataErrorWithinBoundedMemory) {
    std::signal(SIGPIPE, SIG_IGN);  // the tool closes the pipe when it stops reading
    const QByteArray zeros(64 * 1024, '\0');
    const QByteArray xs(64 * 1024, 'x');
    const QByteArray kStdNul =
        "xeltgraf: entrada estándar:1: hay un byte nulo (NUL): el texto no es UTF-8 (¿es un archivo binario o en "
        "UTF-16?)\n";
    const EndlessRow rows[] = {
        {"NUL bytes from a pipe", Source::Fifo, "", zeros, kNul(1)},
        {"NUL bytes on standard input", Source::StandardInput, "", zeros, kStdNul},
        {"500 MB of NUL bytes in a file", Source::SparseFile, "", {}, kNul(1)},
        {"NUL bytes after good lines", Source::Fifo, "Enero,10\nFebrero,20\n", zeros, kNul(3)},
        {"a line that never ends", Source::Fifo, "", xs, kFieldLimit(1, "el nombre")},
        {"a name that never ends on standard input", Source::StandardInput, "Enero,10\n", xs,
         "xeltgraf: entrada estándar:2: el nombre pasa del límite de 65536 bytes (64 KiB)\n"},
        {"a quoted name that never ends", Source::Fifo, "nombre;valor\n\"", QByteArray(64 * 1024, '\n'),
         kFieldLimit(2, "el nombre")},
        {"separators that never end", Source::Fifo, "Enero,10\n", QByteArray(64 * 1024, ','),
         "xeltgraf: datos.csv:2: el registro pasa del límite de 1048576 bytes (1 MiB)\n"},
        // Good columns without end stop at the limit of columns, far below
        // the memory limit, as `yes abcdefgh,5 | xeltgraf dibujar -` does.
        {"rows that never end", Source::Fifo, "", Repeated("c,1\n", 16384),
         "xeltgraf: datos.csv:2000001: hay más de 2000000 columnas, el límite (un gráfico muestra como mucho unas "
         "10000); agrupe los datos, o suba el límite con --max-columnas N\n"},
        {"yes of rows on standard input", Source::StandardInput, "", Repeated("abcdefgh,5\n", 6000),
         "xeltgraf: entrada estándar:2000001: hay más de 2000000 columnas, el límite (un gráfico muestra como mucho "
         "unas 10000); agrupe los datos, o suba el límite con --max-columnas N\n"},
        // With the limit raised past the memory: the memory error, no abort.
        {"rows that never end, the limit raised", Source::Fifo, "", Repeated("c,1\n", 16384),
         R"(^xeltgraf: datos\.csv:\d+: no hay memoria para más columnas \(\d+ leídas\)\n$)", true,
         {"--max-columnas", "2147483647"}},
    };
    for (const EndlessRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A sanitizer's shadow memory does not fit under the address-space
        // limit: there the rows run unlimited, and the one that needs the
        // limit to end is left out.
        if (kSanitized && row.matched) continue;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString data = dir.filePath("datos.csv");
        std::optional<FifoWriter> writer;
        if (row.source == Source::SparseFile) {
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(qint64{500} << 20));  // a hole: no disk used
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(data).constData(), 0600), 0) << "mkfifo";
            writer.emplace(data, row.head, row.pattern);
        }
        const bool fromStdin = row.source == Source::StandardInput;
        const ToolRun r =
            RunIn(dir.path(), QStringList{"dibujar", "-o", "salida.png"} + row.args + QStringList{fromStdin ? "-" : "datos.csv"},
                  kSanitized ? 0 : rlim_t{256} << 20, fromStdin ? data : QString());
        writer.reset();
        ASSERT_TRUE(r.finished) << "still running after two minutes";
        ASSERT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exit, 2) << r.err.toStdString();
        if (row.matched)
            EXPECT_TRUE(QRegularExpression(QString::fromUtf8(row.err)).match(QString::fromUtf8(r.err)).hasMatch())
                << r.err.toStdString();
        else
            EXPECT_EQ(r.err.toStdString(), row.err.toStdString());
        EXPECT_FALSE(QFile::exists(dir.filePath("salida.png")));
    }
}

// `ver` without a display it can open says so and points to `dibujar`,
// instead of running with no window or aborting in the platform plugin. The
// display numbers are ones no server listens on in the test's setting.
TEST(BadInput, ViewerWithoutADisplayRefusesAndPointsToDibujar) {
    struct Row {
        const char* what;
        QStringList variables;
        const char* why;
    };
    const Row rows[] = {
        {"no display variables", {}, "no hay DISPLAY ni WAYLAND_DISPLAY"},
        {"an X display that cannot be opened", {"DISPLAY=:987"}, "no se puede abrir la pantalla «:987»"},
        {"xcb asked for, display cannot be opened", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:987"},
         "no se puede abrir la pantalla «:987»"},
        {"xcb asked for, no display", {"QT_QPA_PLATFORM=xcb"}, "no se puede abrir la pantalla"},
        {"a Wayland display that cannot be opened", {"WAYLAND_DISPLAY=xelt-no-existe"},
         "no se puede abrir la pantalla «xelt-no-existe»"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath("datos.csv"), "Enero,10\n");
        const QStringList variables = row.variables + QStringList{"XDG_RUNTIME_DIR=" + dir.path()};
        const ToolRun r = RunIn(dir.path(), {"ver", "datos.csv"}, 0, {}, variables);
        ASSERT_TRUE(r.finished) << "still running after two minutes";
        ASSERT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.err.toStdString(), std::string("xeltgraf: la ventana de «ver» necesita una pantalla, y ") + row.why +
                                           "; para dibujar sin pantalla use «xeltgraf dibujar -o grafico.png DATOS»\n");
        // Its help needs no display.
        const ToolRun help = RunIn(dir.path(), {"ver", "--help"}, 0, {}, variables);
        EXPECT_EQ(help.exit, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith("Uso: xeltgraf ver"));
    }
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
        // The -s offered fits the columns and makes their names readable.
        {"one column off the picture", Months(50), {},
         {{"50 columnas no caben", "con ranuras de 11 píxeles solo se ven 49 y la última queda fuera del dibujo",
           "use -s 1996x450"}}},
        {"two columns off the picture", Months(70), {}, {{"70 columnas no caben", "y las 2 de la derecha quedan fuera"}}},
        {"as many columns as fit, names too small", ManyRows(500), {},
         {{"los nombres de las columnas no caben en sus ranuras de 1 píxel y se dibujan a 1 punto", "use -s 8553x450"}}},
        {"names too long to read at any size", Named("Septiembre ", 400), {},
         {{"no caben en sus ranuras de 1 píxel", "ni a 10000 píxeles de ancho se leen: acorte los nombres"}}},
        {"names shrunk below 5 points", Months(24), {},
         {{"ranuras de 22 píxeles y se dibujan a 2 puntos (la fuente es de 9 puntos)", "use -s 982x450"}}},
        {"names at 5 points are read", Months(12), {}, {}},
        {"one negative value", "Enero,10\nFebrero,-5\n", {}, {{"un valor es negativo («Febrero», -5)", "sume a todos"}}},
        {"several negative values", "a,-1\nb,-2\nc,3\n", {}, {{"2 valores son negativos (el primero, «a», es -1)"}}},
        {"values all below 1", "a,0.5\nb,0.25\n", {}, {{"todos los valores son menores que 1 (el mayor, «a», es 0.5)",
                                                        "multiplique los datos por 10 "}}},
        // A factor that lifts the largest value to 1 at least.
        {"values in thousandths", "a,0.002\nb,0.001\n", {}, {{"(el mayor, «a», es 0.002)", "mide 0 píxeles",
                                                              "multiplique los datos por 1000 "}}},
        {"one value below 1", "solo,0.05\n", {}, {{"el único valor, «solo», es 0.05 y es menor que 1", "por 100 "}}},
        {"an average that rounds to 0.00", "a,0.001\nb,0.002\n", {"-m"},
         {{"menores que 1"}, {"línea de la media", "0.0015", "quite -m"}}},
        {"a negative average", "a,-3\nb,1\n", {"-m"}, {{"un valor es negativo"}, {"línea de la media", "-1"}}},
        {"an average that shows", "a,0.01\nb,2\n", {"-m"}, {}},
        {"zeros only", "a,0\nb,0\n", {}, {}},
        {"no data", "nombre,valor\n", {}, {{"no hay datos"}}},
        {"empty input", "", {}, {{"no hay datos"}}},
        // A decimal comma typed into a comma file without a header.
        {"decimals split by the comma", "Enero,1234,56\nFebrero,980,5\nMarzo,1200\n", {},
         {{"línea 1 («Enero»): el tercer campo, 56, se toma como color de la barra", "1234,56 partida por la coma",
           "(y en otra línea más)", "separe los campos con «;» (Enero;1234,56)", "--decimal , (Enero,\"1234,56\")"}}},
        {"a colour after a header is a colour", "nombre,valor,color1\nEnero,1234,56\n", {}, {}},
        {"a colour written #RRGGBB is a colour", "Enero,1234,#000038\n", {}, {}},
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

            // The batch says the same, each line after the input's name, and
            // with --estricto leaves that input's output out.
            QStringList batchArgs = QStringList{"dibujar", "-d", "graficos"} + row.args;
            if (strict) batchArgs << "--estricto";
            const ToolRun batch = RunIn(dir.path(), batchArgs << "datos.csv");
            ASSERT_TRUE(batch.finished && !batch.crashed);
            EXPECT_EQ(batch.exit, refused ? 2 : 0) << batch.err.toStdString();
            QStringList batchLines = QString::fromUtf8(batch.err).split('\n', Qt::SkipEmptyParts);
            ASSERT_FALSE(batchLines.isEmpty());
            batchLines.removeLast();  // the summary
            ASSERT_EQ(batchLines.size(), lines.size()) << batch.err.toStdString();
            const QString prefix = strict ? QStringLiteral("xeltgraf: ") : QStringLiteral("xeltgraf: aviso: ");
            for (qsizetype i = 0; i < lines.size(); ++i)
                EXPECT_EQ(batchLines[i], prefix + "datos.csv: " + lines[i].mid(prefix.size()));
            EXPECT_EQ(QFile::exists(dir.filePath("graficos/datos.png")), !refused);

            // The size a warning offers does show every column, with names
            // as readable as a size can make them: nothing asks for more.
            static const QRegularExpression offered(QStringLiteral("use -s (\\d+x\\d+)"));
            const auto m = offered.match(QString::fromUtf8(r.err));
            if (!strict && m.hasMatch()) {
                const ToolRun again = RunIn(dir.path(), {"dibujar", "-s", m.captured(1), "-o", "salida.png", "datos.csv"});
                EXPECT_EQ(again.exit, 0);
                EXPECT_FALSE(again.err.contains("no caben en los")) << "at -s " << m.captured(1).toStdString();
                EXPECT_FALSE(again.err.contains("use -s")) << "at -s " << m.captured(1).toStdString();
                // Only names no size can make readable may still be told.
                QStringList left = QString::fromUtf8(again.err).split('\n', Qt::SkipEmptyParts);
                left.removeIf([](const QString& l) { return l.contains("ni a 10000 píxeles de ancho se leen"); });
                EXPECT_TRUE(left.isEmpty()) << "at -s " << m.captured(1).toStdString() << ": " << again.err.toStdString();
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

// Whatever a message quotes (a bad field, a column name in a warning, a
// file name), control characters (a NUL, an escape sequence, a C1 CSI) and
// bidirectional overrides never reach the terminal as they are, and a huge
// name gives a short line.
TEST(BadInput, MessagesCarryNoControlCharacters) {
    const QByteArray big(60 * 1024, 'n');
    struct Row {
        const char* what;
        QString file;      // the data file's name in the folder
        QByteArray data;
        QStringList args;  // before the data file; "-o salida.png" unless -d is among them
        int exit;
        QString shows;     // a part of standard error
    };
    const Row rows[] = {
        {"NUL in a value", "datos.csv", QByteArray("Enero,1\0\n", 9), {}, 2, "hay un byte nulo"},
        {"escape sequence in a value", "datos.csv", "Enero,1\nFebrero,\x1B[31mrojo\n", {}, 2, "«\\x1b[31mrojo»"},
        {"escape sequence in a negative column's name", "datos.csv", "\x1B[2Jrojo,-5\nB,3\n", {}, 0,
         "un valor es negativo («\\x1b[2Jrojo», -5)"},
        {"C1 CSI in the largest name of an overflow", "datos.csv", "\xC2\x9B" "2J,3e9\n", {}, 1,
         "el valor mayor, «\\x9b2J», es"},
        {"right-to-left override in a name below 1", "datos.csv", "gnp\xE2\x80\xAE.exe,0.5\n", {}, 0,
         "el único valor, «gnp\\u202e.exe», es 0.5"},
        {"DEL and a bell in a name", "datos.csv", "a\x7F\x07" ",-1\n", {}, 0, "«a\\x7f\\x07»"},
        {"60 KB name in a warning", "datos.csv", big + ",-1\n", {}, 0, "«nnnnnnnnnn"},
        {"escape sequence in a missing file's name", "otro.csv", "A,1\n", {"-o", "salida.png", "\x1B[2J.csv"}, 2,
         "no se puede leer \\x1b[2J.csv"},
        {"escape sequence in a batch input's name", "\x1B]0;titulo\x07.csv", "A,1\nB,x\n", {"-d", "graficos"}, 2,
         "\\x1b]0;titulo\\x07.csv:2: el valor «x»"},
        {"escape sequence in a batch warning's file name", "\x1B[1m.csv", "A,-1\n", {"-d", "graficos"}, 0,
         "aviso: \\x1b[1m.csv: un valor es negativo"},
        {"escape sequence in an option's value", "datos.csv", "A,1\n", {"-o", "salida.png", "-s", "\x1B[2J", "datos.csv"}, 2,
         "opción --tamano: «\\x1b[2J»"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath(row.file), row.data);
        QStringList args{"dibujar"};
        if (row.args.isEmpty()) args << "-o" << "salida.png" << row.file;
        else if (row.args.contains("-d")) args << row.args << row.file;
        else args << row.args;
        const ToolRun r = RunIn(dir.path(), args);
        ASSERT_TRUE(r.finished && !r.crashed);
        EXPECT_EQ(r.exit, row.exit) << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.contains(row.shows)) << r.err.toStdString();
        for (const QChar c : err) {
            const char16_t u = c.unicode();
            EXPECT_FALSE((u < 0x20 && u != '\n') || (u >= 0x7F && u < 0xA0) || (u >= 0x202A && u <= 0x202E) ||
                         (u >= 0x2066 && u <= 0x2069))
                << "U+" << std::hex << static_cast<int>(u);
        }
        for (const QString& line : err.split('\n')) EXPECT_LT(line.size(), 400) << line.left(200).toStdString();
    }
}

}  // namespace
