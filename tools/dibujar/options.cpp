// Option parsing with QCommandLineParser. The help text and the messages are
// written here in Spanish, since Qt's own are English without a translator.
//
//   OptionTable      every option with its help line
//   HelpText         the help of each command
//   ParseCommandLine validation of the values
#include "tools/dibujar/options.h"

#include <algorithm>
#include <cmath>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "qt/canvas.h"
#include "qt/detail/look_table.h"
#include "tools/io/csv_input.h"
#include "tools/io/message_text.h"

namespace xelt::tools {

namespace {

// Turns the command line into a filled Options, or into a text to show with a Help, Version or
// Error result. One table of rows feeds the Qt parser, the help and the Spanish wording of parse
// errors, so a new row reaches all three, but outside the look's rows its value still has to be
// read by hand. ParseCommandLine picks the command first, registers that command's rows, answers
// help and version, then checks values until one fails. The checks report through a text that is
// empty when all is well. Options is filled along the way, so after an Error it may be half set.
// No data is read and no output is opened here; the file system is only asked what a name stands
// for.
struct OptionRow {
    // Written without dashes: a one-letter name gets one dash, a longer one two. The first
    // one-letter and long names lead the help line, and the parser accepts all of them as the same
    // option.
    QStringList names;
    QString valueName;  // empty for a switch
    QString help;       // with an example
    bool draw = true;   // offered by `dibujar`
    bool view = true;   // offered by `ver`
};

// The look's options are the look table's rows (qt/detail/look_table.h),
// between the batch's and the property file's, with -s after -t.
QList<OptionRow> LookOptionRows() {
    QList<OptionRow> out;
    const auto add = [&](const qt::detail::LookOptionName& o, const char* valueName) {
        // A look row may lack its on or its off option, which shows as a null name; such an entry
        // adds nothing to the table.
        if (o.name == nullptr) return;
        QStringList names;
        if (o.letter) names << QString::fromUtf8(o.letter);
        names << QString::fromUtf8(o.name);
        QString help = QString::fromUtf8(o.help);
        // Only the help texts that mention the font limit carry a %1. Calling arg() on the others
        // would make Qt print a warning about a missing placeholder.
        if (help.contains(QLatin1String("%1"))) help = help.arg(qt::PainterCanvas::kMaxFontPoints);
        // The draw and view flags keep their defaults, so every look option is offered by both
        // commands.
        out.push_back({names, valueName ? QString::fromUtf8(valueName) : QString(), help});
    };
    // The on option takes the row's value name, null for a switch; the off option never takes a
    // value.
    for (const qt::detail::LookRow& row : qt::detail::LookRows()) {
        add(row.on, row.valueName);
        add(row.off, nullptr);
        // The size is 1 just after the first named look option, and pushing -s makes it 2, so the
        // row goes in once. This needs the first look row with names to give exactly one option:
        // with both an on and an off name the size would jump to 2 and -s would not be registered.
        if (out.size() == 1)
            out.push_back({{"s", "tamano"}, "ANCHOxALTO",
                           "Tamaño del gráfico en píxeles, de 1 a 10000 cada lado (579x450 si no se da). Ej.: -s 800x600"});
    }
    return out;
}

// The order of the rows is the order of the help. HelpText, ParseErrorText and ParseCommandLine
// all walk this same list, and the names used with parser.isSet() and parser.value() must match a
// name given here.
const QList<OptionRow>& OptionTable() {
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned. The lambda lets the look's rows be spliced into the middle before the list
    // becomes const.
    static const QList<OptionRow> table = [] {
    QList<OptionRow> rows = {
        {{"o", "salida"}, "archivo",
         "Archivo de salida; su extensión .png, .svg o .pdf da el formato. Se escribe entero o no se toca: "
         "un error nunca deja un archivo a medias. \"-\" es la salida estándar; una tubería con nombre o un "
         "dispositivo se escriben en orden, sin reemplazarlos (en PNG si no se da -f). Ej.: -o ventas.png",
         true, false},
        {{"f", "formato"}, "png|svg|pdf",
         "Formato de salida, en lugar del que da la extensión. Ej.: -f svg -o grafico.dibujo", true, false},
        {{"d", "carpeta"}, "carpeta",
         "Dibuja cada archivo de DATOS (varios; de una carpeta, sus *.csv) en CARPETA/<nombre>.<formato>, "
         "con el formato de -f (PNG si no se da), en lugar de -o; la carpeta se crea si no existe. Dos datos del mismo nombre son un error para el "
         "segundo. Ej.: -d graficos ventas/*.csv",
         true, false},
        {{"j", "hilos"}, "N", "Con -d, cuántos gráficos se dibujan a la vez (si no se da, uno por núcleo sin pasar de uno por cada 24 gráficos). Ej.: -j 4",
         true, false},
        {{"tiempos"}, "",
         "Con -d, añade al resumen el tiempo de CPU por gráfico en leer los datos (y entregarlos al control), "
         "dibujar, codificar y escribir. "
         "Ej.: --tiempos",
         true, false},
    };
    rows += LookOptionRows();
    rows += QList<OptionRow>{
        {{"p", "propiedades"}, "archivo",
         "Archivo de propiedades guardado por \"xeltgraf ver\" (botón Guardar): fondo, colores, tipo de gráfico, "
         "media y fuente; no guarda el título. Las opciones de esta línea de órdenes mandan sobre él. En \"ver\" "
         "es también el archivo en que se guarda. Ej.: -p ventas.props.json"},
        {{"estricto"}, "",
         "Hace un error (código 2, sin escribir la salida) de cada aviso de que el gráfico no puede mostrar los "
         "datos: columnas que no caben, valores negativos o todos menores que 1, una media que no se dibuja. Sin "
         "ella los avisos salen por la salida de errores y el gráfico se guarda. Ej.: --estricto",
         true, false},
        {{"escala"}, "N",
         "Dibuja el PNG a N veces su tamaño en píxeles (de 1 a 4; vale 1.5 o 1,5), con la misma disposición, como en "
         "una pantalla de alta densidad: textos y líneas más finos, no la imagen ampliada; hasta 10000 píxeles por "
         "lado. SVG y PDF no cambian. "
         "Ej.: --escala 2",
         true, false},
        {{"sin-suavizado"}, "",
         "Dibuja sin suavizado (el aspecto clásico): textos de un bit y líneas inclinadas y puntos escalonados. "
         "Sin ella, los textos, las líneas inclinadas y los puntos se suavizan; las líneas horizontales y "
         "verticales y los rellenos quedan siempre en sus píxeles. Ej.: --sin-suavizado"},
        {{"media-exacta"}, "",
         "Dibuja la línea de la media y su rótulo exactamente como el control. Sin ella, el rótulo va sobre un "
         "recuadro del color del fondo y la línea punteada lleva huecos de ese color, para que se lean sobre "
         "barras oscuras; sobre el fondo no cambia nada. Ej.: --media-exacta"},
        {{"separador"}, ",|;|tab|espacio",
         "Separador de los campos de DATOS, en lugar del que se deduce de la primera línea; \"espacio\" toma "
         "cada serie de espacios y tabuladores como un separador (columnas alineadas). Ej.: --separador \";\""},
        {{"columnas"}, "NOMBRE,VALOR[,COLOR1,COLOR2]",
         "Columnas de DATOS que dan el nombre, el valor y, si se quiere, los dos colores, por su título en la "
         "cabecera o por su número (la primera es 1); las demás no se leen. Hace falta cuando la cabecera tiene "
         "más columnas que nombre, valor y colores. Ej.: --columnas Date,Close o --columnas 1,5"},
        {{"max-columnas"}, "N",
         QStringLiteral("Cuántas columnas se leen como mucho (%1 si no se da, hasta %2): más es un error, que "
                        "acota la memoria de una entrada sin fin. Ej.: --max-columnas 5000000")
             .arg(kDefaultMaxColumns)
             .arg(kLargestMaxColumns)},
        {{"decimal"}, ".|,",
         "Signo decimal de los valores, en lugar del que va con el separador (coma con «;», punto con «,»). "
         "Ej.: --decimal ,"},
        {{"h", "help", "ayuda"}, "", "Muestra esta ayuda. Ej.: xeltgraf dibujar --help"},
        {{"version"}, "", "Muestra la versión. Ej.: xeltgraf --version"},
    };
    return rows;
    }();
    return table;
}

// Wraps `text` to `width` columns, every line after the first indented by
// `indent` spaces.
QString Wrap(const QString& text, int indent, int width, int firstColumn) {
    // Breaks go only between words, and runs of spaces shrink to one, so text laid out with spaces
    // must not pass through here. With indent 0 and width 10, "uno dos cuatro" reaches column 3,
    // then 7; "cuatro" would end at 14, so it starts a new line and leaves the column at 6.
    QString out;
    int column = firstColumn;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The test against the indent keeps a word that is wider than the whole line from being
        // preceded by an empty line: at the start of a line it is written as it is, over the
        // width. The added 1 is the space before the word.
        if (column > indent && column + 1 + word.size() > width) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            // No space at the start of a line, where the column still equals the indent. A caller
            // therefore passes the indent as firstColumn when the text begins a line's help
            // column.
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += static_cast<int>(word.size());
    }
    return out;
}

// Lays the options out in two columns: the names with their value, and the help from column 30,
// wrapped at 79.
QString OptionLines(Command command) {
    constexpr int kIndent = 30;
    QString out;
    for (const OptionRow& row : OptionTable()) {
        // The same choice of rows as the parser's in ParseCommandLine; the two must agree, or the
        // help would offer an option that is then refused as unknown.
        if (command == Command::Dibujar ? !row.draw : !row.view) continue;
        QStringList shown;
        for (const QString& name : row.names) shown << (name.size() == 1 ? "-" + name : "--" + name);
        QString head = "  " + shown.join(QStringLiteral(", "));
        if (!row.valueName.isEmpty()) head += " <" + row.valueName + ">";
        // A head of up to 28 characters is padded to column 30, which leaves at least two spaces
        // before the help. "  -o, --salida <archivo>" has 24 and stays on the line; "  --separador
        // <,|;|tab|espacio>" has 31, so its help begins on the next line, already indented.
        if (head.size() >= kIndent - 1) {
            out += head + "\n" + QString(kIndent, QLatin1Char(' '));
        } else {
            out += head.leftJustified(kIndent);
        }
        out += Wrap(row.help, kIndent, 79, kIndent) + "\n";
    }
    return out;
}

// Each paragraph is one long line ended by a blank one, since HelpText splits at line breaks and
// wraps each piece itself. The limits are plain text here, unlike those in the --max-columnas row,
// which come from the constants; a change of a limit has to be copied by hand.
const char* const kDataHelp =
    "DATOS es un archivo CSV en UTF-8, o \"-\" para la entrada estándar, con una columna del gráfico por línea: "
    "nombre,valor[,color1,color2]. El valor lleva punto decimal (1234.5), salvo con «;» (vea abajo), y cabe "
    "en un Single, pero el eje de valores del control no pasa de 2147483520 (algo menos cuanto más alto es el "
    "gráfico): un valor mayor es un error que da el límite. Los dos colores "
    "son los del degradado de la barra, de izquierda a derecha, escritos #RRGGBB o como el número de 32 bits del "
    "color (0x00BBGGRR, en decimal o con 0x; 0x80000005 y 0x80000008 son los colores de fondo y de texto de "
    "ventana del sistema); un color que falte o sea negativo se toma de --color-barra1 y --color-barra2. Los "
    "campos pueden ir entre comillas como en CSV. Los colores de las opciones se escriben igual. Las líneas en "
    "blanco y las de solo separadores (;;;) no cuentan.\n\n"
    "Una primera línea cuyo valor no es un número (Mes;Ventas) es una cabecera, y ninguna línea puede tener más "
    "campos que ella. Si la cabecera tiene más columnas que nombre, valor y colores (color1, color2), como la "
    "exportación de una hoja o de la bolsa, --columnas dice cuáles dibujar, por su título o su número: "
    "--columnas Date,Close o --columnas 1,5.\n\n"
    "El separador se deduce de la primera línea: «;» o el tabulador si la dividen en 2 a 4 campos, «,» si es "
    "una línea de datos con comas, si no el que dé más campos, y espacios si ninguno la divide. Con «;», como "
    "exporta una hoja de cálculo en español, el valor lleva coma decimal y punto de miles: Enero;1.234,5. Con "
    "tabulador, coma decimal si el primer valor lleva coma. --separador y --decimal lo fijan. Con «,», un tercer "
    "campo de 1 a 3 cifras (Enero,1234,56) se toma como color pero parece un decimal partido: es un aviso.\n\n"
    "Límites: un campo (el nombre) de hasta 64 KiB y una línea de hasta 1 MiB; un byte nulo (NUL) es un error; "
    "hasta 2000000 columnas (--max-columnas). El archivo de propiedades, hasta 1 MiB, con textos de hasta 64 KiB.";

// Broken and indented by hand, and added to the help without Wrap, which would run the lines
// together and lose the indentation of the codes.
const char* const kExitHelp =
    "Códigos de salida:\n"
    "  0  correcto\n"
    "  1  el control informó de un error (se muestra su descripción)\n"
    "  2  error de uso, de los datos (con archivo y línea), del archivo de propiedades\n"
    "     o del archivo de salida\n";

// With no command it gives the short general help that lists the commands; with one, the usage,
// the data format, that command's options, examples and exit codes, in this order.
QString HelpText(std::optional<Command> command) {
    if (!command) {
        return QStringLiteral(
                   "Uso: xeltgraf <orden> [opciones] [DATOS]\n\n"
                   "Gráficos XeltGraf desde la línea de órdenes.\n\n"
                   "Órdenes:\n"
                   "  dibujar   dibuja el gráfico de unos datos en PNG, SVG o PDF, sin pantalla\n"
                   "  ver       muestra el gráfico en una ventana con su panel de propiedades y lo\n"
                   "            actualiza cuando cambia el archivo de datos\n\n"
                   "Ejemplos:\n"
                   "  xeltgraf dibujar -o ventas.png ventas.csv\n"
                   "  xeltgraf ver -p ventas.props.json ventas.csv\n\n"
                   "Use \"xeltgraf dibujar --help\" o \"xeltgraf ver --help\" para ver sus opciones.\n\n") +
               kExitHelp;
    }
    QString out;
    if (*command == Command::Dibujar) {
        out = QStringLiteral("Uso: xeltgraf dibujar [opciones] -o SALIDA DATOS\n"
                             "     xeltgraf dibujar [opciones] -d CARPETA DATOS...\n\n") +
              Wrap(QStringLiteral("Dibuja el gráfico de las columnas de DATOS y lo guarda en SALIDA como PNG, "
                                  "SVG (vectorial: cada operación de dibujo es un elemento, en su orden y en las "
                                  "coordenadas del control) o PDF. No necesita pantalla. Con -d dibuja muchos "
                                  "gráficos en un solo proceso, varios a la vez: un dato que falla no detiene "
                                  "a los demás, se informa de cada fallo y una línea final dice cuántos se "
                                  "escribieron; el código de salida es el peor de todos."),
                   0, 79, 0);
    } else {
        out = QStringLiteral("Uso: xeltgraf ver [opciones] [DATOS]\n\n") +
              Wrap(QStringLiteral("Muestra el gráfico en una ventana que puede cambiar de tamaño, con el globo "
                                  "del valor al pasar el puntero y el menú del tipo de gráfico con el botón "
                                  "derecho. El panel de propiedades cambia el aspecto; \"Guardar\" lo guarda en "
                                  "el archivo de propiedades. Cuando DATOS cambia en el disco se vuelve a leer y "
                                  "se redibuja (un nombre que pasa a ser una tubería o un dispositivo no se lee). "
                                  "Si la cabecera tiene más de dos columnas, Datos → Columnas… elige las del "
                                  "nombre y el valor."),
                   0, 79, 0);
    }
    out += "\n";
    // The blank lines of kDataHelp are dropped by the split and put back by the line break before
    // each paragraph, so a single break in that text would also become a blank line.
    for (const QString& paragraph : QString::fromUtf8(kDataHelp).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += "\n" + Wrap(paragraph, 0, 79, 0) + "\n";
    out += "\nOpciones:\n" + OptionLines(*command);
    if (*command == Command::Dibujar) {
        out += QStringLiteral(
            "\nEjemplos:\n"
            "  xeltgraf dibujar -o ventas.png examples/ventas.csv\n"
            "  xeltgraf dibujar -t \"Ventas de 2024\" -s 800x600 -l -m -o ventas.svg ventas.csv\n"
            "  cat ventas.csv | xeltgraf dibujar -f pdf -o informe.pdf -\n"
            "  xeltgraf dibujar -o ventas.png ventas_hoja.csv        (Enero;1.234,5)\n"
            "  xeltgraf dibujar --separador tab --decimal , -o ventas.png ventas.tsv\n"
            "  xeltgraf dibujar -p ventas.props.json --color-fondo \"#FFFFFF\" -o ventas.pdf ventas.csv\n"
            "  xeltgraf dibujar -t Ventas -m -d graficos productos/ regiones/norte.csv\n");
    } else {
        out += QStringLiteral(
            "\nEjemplos:\n"
            "  xeltgraf ver examples/ventas.csv\n"
            "  xeltgraf ver -p mi_aspecto.props.json -t \"Ventas en directo\" ventas.csv\n");
    }
    out += QStringLiteral("\n") + kExitHelp;
    return out;
}

// A file whose name starts with a dash ("-datos.csv") is read as options;
// when one of the arguments names such a file, the message says how to
// name it.
QString DashedFileHint(const QStringList& args) {
    // Starts at 1 because the first entry is the program's name. The result is empty when nothing
    // matches, so callers append it to their message without a test.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // After "--" everything is a file name for the parser too, so no later argument can have
        // been misread.
        if (a == QLatin1String("--")) break;
        // A lone "-" is the standard input and is let through. Names with two dashes are not
        // looked at; the hint is for those read as a group of one-letter options. The disk is
        // asked so that a plain mistyped option does not get advice about files.
        if (a.size() > 1 && a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--")) && QFileInfo(a).isFile())
            return QStringLiteral("; %1 se lee como opciones: para el archivo de ese nombre escriba ./%2 o ponga -- "
                                  "delante")
                .arg(Quoted(a), Shown(a));
    }
    return {};
}

QString Dashed(const QString& name) { return name.size() == 1 ? "-" + name : "--" + name; }

// Qt's parse errors are English; this says the same in Spanish.
QString ParseErrorText(const QCommandLineParser& parser, const QStringList& args) {
    // The order of the cases matters: an unknown option is named first, then a missing value, then
    // a value given to a switch. The arguments come here without the program's name.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("opción desconocida: %1").arg(Shown(Dashed(parser.unknownOptionNames().first())));
    // An option that takes a value swallows the next argument, whatever it is, so a value can be
    // missing only when the option comes last.
    const QString last = args.isEmpty() ? QString() : args.last();
    for (const OptionRow& row : OptionTable()) {
        for (const QString& name : row.names) {
            if (!row.valueName.isEmpty() && last == Dashed(name))
                return QStringLiteral("falta el valor de la opción %1").arg(Shown(last));
            // Catches the form with an equals sign, such as --media-exacta=1, on an option that is
            // a switch.
            if (row.valueName.isEmpty())
                for (const QString& arg : args)
                    if (arg.startsWith(Dashed(name) + "="))
                        return QStringLiteral("la opción %1 no lleva valor").arg(Dashed(name));
        }
    }
    // What none of the cases above recognises keeps Qt's own wording, so the user still gets a
    // reason.
    return parser.errorText();
}

// -d, -j and --tiempos; an empty result when they are sound.
QString ParseBatchOptions(const QCommandLineParser& parser, const QStringList& positional, Options& options) {
    // Called for "dibujar" only, since the options it asks about are not registered for "ver".
    if (!parser.isSet("carpeta")) {
        // -j and --tiempos have no meaning for a single drawing; they are refused rather than
        // ignored.
        for (const char* name : {"hilos", "tiempos"})
            if (parser.isSet(name)) return QStringLiteral("la opción --%1 solo vale con -d CARPETA").arg(name);
        return {};
    }
    if (parser.isSet("salida")) return QStringLiteral("las opciones -o y -d se excluyen");
    options.folder = parser.value("carpeta");
    if (options.folder.isEmpty()) return QStringLiteral("opción -d: falta la carpeta de salida");
    if (positional.contains(QStringLiteral("-")))
        return QStringLiteral("con -d los datos son archivos o carpetas, no la entrada estándar (\"-\")");
    // The names are kept as typed, folders included; they are not expanded here.
    options.inputs = positional;
    if (parser.isSet("hilos")) {
        // toInt also fails on an empty text, on trailing letters and on overflow, so ok covers all
        // of these and the range test only sees real numbers. Without -j, threads keeps its
        // initial value.
        bool ok = false;
        const int n = parser.value("hilos").trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 1024)
            return QStringLiteral("opción -j: %1 no es un número de hilos de 1 a 1024").arg(Quoted(parser.value("hilos")));
        options.threads = n;
    }
    options.times = parser.isSet("tiempos");
    return {};
}

// Both texts go into one arg() call, which fills the placeholders in a single pass; with two
// calls, a %1 typed by the user inside the value could be taken for a placeholder.
QString ColourError(const QString& option, const QString& value) {
    return QStringLiteral("opción --%1: el color %2 no es válido: se espera #RRGGBB o un número de 32 bits")
        .arg(option, Quoted(value));
}

// A look row's option into its field; an empty result when it is sound or
// not given.
QString ParseLookOption(const QCommandLineParser& parser, const qt::detail::LookRow& row, Appearance& look) {
    using qt::detail::LookKind;
    const QString name = row.on.name ? QString::fromUtf8(row.on.name) : QString();
    // A switch counts as given by either of its two names. When neither is there the look is not
    // touched, so the field keeps the value it came with.
    if (row.kind == LookKind::None || (!parser.isSet(name) && (row.off.name == nullptr || !parser.isSet(row.off.name))))
        return {};
    const QString value = row.kind == LookKind::Switch ? QString() : parser.value(name);
    // Each kind stores through its own pointer to member in the row, and only after its value has
    // passed, so a refused value leaves the field as it was.
    switch (row.kind) {
    case LookKind::None: break;
    // Text is taken as it is, even empty, so an empty value can be asked for; a font name below
    // may not be blank.
    case LookKind::Text: look.*row.text = value; break;
    case LookKind::Switch: {
        const auto shown = [](const qt::detail::LookOptionName& o) {
            return Dashed(QString::fromUtf8(o.letter ? o.letter : o.name));
        };
        const bool on = parser.isSet(name), off = parser.isSet(row.off.name);
        if (on && off) return QStringLiteral("las opciones %1 y %2 se excluyen").arg(shown(row.on), shown(row.off));
        // Exactly one of the two names is set at this point, so `on` alone decides: the off name
        // by itself stores false.
        look.*row.flag = on;
        break;
    }
    case LookKind::Colour: {
        Colour c = 0;
        if (!ParseColour(value.toStdString(), c)) return ColourError(name, value);
        look.*row.colour = c;
        break;
    }
    case LookKind::FontName:
        if (value.trimmed().isEmpty()) return QStringLiteral("opción --%1: falta el nombre de la fuente").arg(name);
        look.*row.text = value;
        break;
    case LookKind::FontSize: {
        Single points = 0;
        // The size test is written as a negation so that a value that is not a number fails as
        // well: every comparison with NaN is false, and a plain "points <= 0" would let it pass.
        if (ParseSingle(value.toStdString(), points) != ValueParse::Ok || !(points > 0) ||
            points > qt::PainterCanvas::kMaxFontPoints)
            return QStringLiteral("opción --%1: %2 no es un tamaño en puntos de más de 0 y hasta %3")
                .arg(name, Quoted(value))
                .arg(qt::PainterCanvas::kMaxFontPoints);
        look.*row.points = points;
        break;
    }
    }
    return {};
}

}  // namespace

// Compares without regard to case, so "PDF" and "pdf" are the same. On failure `out` keeps its
// value, which ParseCommandLine relies on to leave PNG in place for a stream with no known
// extension.
bool ParseFormat(const QString& name, OutputFormat& out) {
    for (const OutputFormat f : {OutputFormat::Png, OutputFormat::Svg, OutputFormat::Pdf}) {
        if (name.compare(FormatName(f), Qt::CaseInsensitive) == 0) {
            out = f;
            return true;
        }
    }
    return false;
}

// ParseFormat reads these same names back, so a new format needs its case here and its entry in
// that function's list.
QString FormatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Png: return QStringLiteral("png");
    case OutputFormat::Svg: return QStringLiteral("svg");
    case OutputFormat::Pdf: return QStringLiteral("pdf");
    }
    // Reached only with a value that is none of the enumerators; it keeps every path returning a
    // name.
    return QStringLiteral("png");
}

// `out` is written only when both sides are sound, so a refused text leaves the earlier size.
bool ParseSize(const QString& text, QSize& out) {
    // At most five digits a side, so the conversions below cannot overflow. Spaces are allowed
    // around the numbers and the separator may be x, X or the multiplication sign. The expression
    // is compiled once and shared by later calls.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX×]\\s*(\\d{1,5})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    // Five digits still allow 0 and anything up to 99999: "800 x 600" passes, while "0x600" and
    // "10001x600" match the pattern and are refused here.
    if (w < 1 || h < 1 || w > 10000 || h > 10000) return false;
    out = QSize(w, h);
    return true;
}

// `text` holds what to show for Help, Version and Error. The order of the steps is part of the
// behaviour: of several mistakes, only the first one met is reported.
ParseResult ParseCommandLine(const QStringList& arguments, Options& options, QString& text) {
    // value() gives an empty string when there is no such argument, so it may be read before the
    // count is checked.
    const QString first = arguments.value(1);
    if (arguments.size() < 2) {
        text = QStringLiteral("falta la orden, \"dibujar\" o \"ver\" (vea xeltgraf --help)");
        return ParseResult::Error;
    }
    // Only as the first argument do these ask for the general help; after a command they go
    // through the parser and give that command's help.
    if (first == "-h" || first == "--help" || first == "--ayuda") {
        text = HelpText(std::nullopt);
        return ParseResult::Help;
    }
    if (first == "--version") {
        text = QStringLiteral("xeltgraf " XELT_VERSION "\n");
        return ParseResult::Version;
    }
    if (first == "dibujar") {
        options.command = Command::Dibujar;
    } else if (first == "ver") {
        options.command = Command::Ver;
    } else {
        text = QStringLiteral("orden desconocida: %1 (se espera \"dibujar\" o \"ver\"; vea xeltgraf --help)").arg(Quoted(first));
        return ParseResult::Error;
    }
    const bool draw = options.command == Command::Dibujar;

    QCommandLineParser parser;
    // "-lm" is read as -l and -m, not as one long name. This is also why a file called
    // "-datos.csv" turns into options and needs DashedFileHint.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Only the chosen command's rows are registered, so "ver -o x.png" fails as an unknown option.
    // Qt warns when asked about an option it was never given, hence the `draw &&` before the tests
    // of options that "ver" lacks.
    for (const OptionRow& row : OptionTable())
        if (draw ? row.draw : row.view)
            parser.addOption(row.valueName.isEmpty() ? QCommandLineOption(row.names, row.help)
                                                      : QCommandLineOption(row.names, row.help, row.valueName));
    QStringList args = arguments;
    // Takes the command word out, or it would be counted as a data file. The program's name stays
    // at index 0, where the parser expects it and skips it.
    args.removeAt(1);
    // parse() reports back to the caller; process() would print Qt's English text and end the
    // program by itself. An error here wins over a --help on the same line.
    if (!parser.parse(args)) {
        text = ParseErrorText(parser, args.mid(1)) + DashedFileHint(args);
        return ParseResult::Error;
    }
    // Asked before the data and output checks, so that "dibujar --help" works with nothing else
    // given. Any name of the row counts, -h and --ayuda too.
    if (parser.isSet("help")) {
        text = HelpText(options.command);
        return ParseResult::Help;
    }
    if (parser.isSet("version")) {
        text = QStringLiteral("xeltgraf " XELT_VERSION "\n");
        return ParseResult::Version;
    }

    const QStringList positional = parser.positionalArguments();
    // More than one data argument is accepted only in this mode. The flag also decides below
    // whether the format may come from an output name.
    const bool many = draw && parser.isSet("carpeta");
    if (positional.size() > 1 && !many) {
        text = QStringLiteral("sobran argumentos: %1 (se espera un solo archivo de datos; -d CARPETA dibuja varios)")
                   .arg(Shown(positional.mid(1).join(QLatin1Char(' '))));
        return ParseResult::Error;
    }
    // "ver" may start with no data file; the path then stays empty, which DataSource takes as no
    // file named. The hint helps when the only file given began with a dash and was read as
    // options.
    if (positional.isEmpty() && draw) {
        text = QStringLiteral("falta el archivo de datos (\"-\" para la entrada estándar)") + DashedFileHint(args);
        return ParseResult::Error;
    }
    // An empty name (a shell's unset variable) names no file; read as none
    // it would draw an empty chart and report success.
    if (std::any_of(positional.begin(), positional.end(), [](const QString& p) { return p.isEmpty(); })) {
        text = QStringLiteral("el nombre del archivo de datos está vacío (\"\"): nombre el archivo, o \"-\" para la "
                              "entrada estándar");
        return ParseResult::Error;
    }
    // With -d this is just the first of the inputs; the full list goes into options.inputs.
    options.drawing.data.path = positional.value(0);
    if (const QString batchError = draw ? ParseBatchOptions(parser, positional, options) : QString();
        !batchError.isEmpty()) {
        text = batchError;
        return ParseResult::Error;
    }

    // Stops at the first row that is refused, with its message already in `text`. When all rows
    // pass, the last assignment leaves `text` empty.
    for (const qt::detail::LookRow& row : qt::detail::LookRows())
        if (text = ParseLookOption(parser, row, options.drawing.look); !text.isEmpty()) return ParseResult::Error;
    if (parser.isSet("tamano")) {
        if (!ParseSize(parser.value("tamano"), options.drawing.size)) {
            text = QStringLiteral("opción --tamano: %1 no es un tamaño ANCHOxALTO de 1 a 10000 píxeles, "
                                  "p. ej. 579x450")
                       .arg(Quoted(parser.value("tamano")));
            return ParseResult::Error;
        }
        // Kept apart from the size itself because 579x450 typed by the user cannot be told from
        // the default by its value.
        options.sizeGiven = true;
    }
    if (parser.isSet("propiedades")) {
        options.drawing.propertyFile = parser.value("propiedades");
        // An empty propertyFile means that there is none, so an empty name would otherwise be
        // dropped without a word.
        if (options.drawing.propertyFile.isEmpty()) {
            text = QStringLiteral("opción -p: el nombre del archivo de propiedades está vacío (\"\")");
            return ParseResult::Error;
        }
    }
    options.strict = draw && parser.isSet("estricto");
    // These two options turn something off, so the fields are the opposite of what was typed; both
    // are registered for either command.
    options.drawing.smooth = !parser.isSet("sin-suavizado");
    options.drawing.readableAverage = !parser.isSet("media-exacta");
    if (draw && parser.isSet("escala")) {
        bool ok = false;
        // A decimal comma too, as the data takes it: "1,5" is 1.5.
        const double n = QString(parser.value("escala").trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // Written as a negated range so that NaN is refused too. Both ends are allowed: 1 and 4
        // pass, 0.5 and 4.1 do not.
        if (!ok || !(n >= 1 && n <= 4)) {
            text = QStringLiteral("opción --escala: %1 no es un número de 1 a 4, p. ej. 2, 1.5 o 1,5")
                       .arg(Quoted(parser.value("escala")));
            return ParseResult::Error;
        }
        options.drawing.scale = n;
    }
    // The members of csv are set only for options that were given and accepted; those left unset
    // are worked out from the data, so a default must not be stored here.
    if (parser.isSet("separador")) {
        char c = 0;
        if (!ParseSeparator(parser.value("separador"), c)) {
            text = QStringLiteral("opción --separador: %1 no es «,», «;», «tab» ni «espacio»").arg(Quoted(parser.value("separador")));
            return ParseResult::Error;
        }
        options.drawing.data.csv.separator = c;
    }
    if (parser.isSet("decimal")) {
        char c = 0;
        if (!ParseDecimal(parser.value("decimal"), c)) {
            text = QStringLiteral("opción --decimal: %1 no es «.» ni «,»").arg(Quoted(parser.value("decimal")));
            return ParseResult::Error;
        }
        options.drawing.data.csv.decimal = c;
    }
    if (parser.isSet("columnas")) {
        ColumnChoice choice;
        QString why;
        // ParseColumnChoice gives its own reason in `why`, which is added after the quoted value.
        if (!ParseColumnChoice(parser.value("columnas"), choice, why)) {
            text = QStringLiteral("opción --columnas: %1: %2").arg(Quoted(parser.value("columnas")), why);
            return ParseResult::Error;
        }
        options.drawing.data.csv.columns = std::move(choice);
    }
    if (parser.isSet("max-columnas")) {
        bool ok = false;
        // Read as 64 bits, and a number too long even for that clears ok, so it cannot wrap round
        // into the accepted range.
        const qlonglong n = parser.value("max-columnas").trimmed().toLongLong(&ok);
        if (!ok || n < 1 || n > kLargestMaxColumns) {
            text = QStringLiteral("opción --max-columnas: %1 no es un número de columnas de 1 a %2")
                       .arg(Quoted(parser.value("max-columnas")))
                       .arg(kLargestMaxColumns);
            return ParseResult::Error;
        }
        options.drawing.data.csv.maxColumns = n;
    }

    if (many) {
        // Every output is named after its input; the format is -f's or PNG.
        if (parser.isSet("formato") && !ParseFormat(parser.value("formato"), options.drawing.format)) {
            text = QStringLiteral("opción --formato: %1 no es png, svg ni pdf").arg(Quoted(parser.value("formato")));
            return ParseResult::Error;
        }
    } else if (draw) {
        // An empty -o, as from an unset shell variable, is treated like a missing one.
        if (!parser.isSet("salida") || parser.value("salida").isEmpty()) {
            text = QStringLiteral("falta el archivo de salida (-o SALIDA)");
            return ParseResult::Error;
        }
        options.output = parser.value("salida");
        // Qt follows links here, so a name such as /dev/stdout sent to a file looks like a plain
        // file. That is why the test below also goes by the /dev/ and /proc/ prefixes. A name that
        // does not exist yet is not a stream unless it is "-".
        const QFileInfo target(options.output);
        // The standard output, a pipe or a device has no extension to go by.
        const bool stream = options.output == QLatin1String("-") ||
                            (target.exists() && !target.isDir() &&
                             (!target.isFile() || options.output.startsWith(QLatin1String("/dev/")) ||
                              options.output.startsWith(QLatin1String("/proc/"))));
        // -f wins over the extension, so "-f svg" with "grafico.dibujo" gives SVG. "ventas.png"
        // has the suffix "png". "-" has none, so ParseFormat fails on it, but as a stream it goes
        // on with the PNG already set; a wrong -f is an error even for a stream.
        const QString format = parser.isSet("formato") ? parser.value("formato") : target.suffix();
        // A stream without a known extension stays PNG.
        if (!ParseFormat(format, options.drawing.format) && (parser.isSet("formato") || !stream)) {
            if (parser.isSet("formato")) {
                text = QStringLiteral("opción --formato: %1 no es png, svg ni pdf").arg(Quoted(parser.value("formato")));
            } else if (options.output.endsWith(QLatin1Char('/')) || target.isDir()) {
                // Told apart from an unknown extension so that the advice fits: for "graficos/"
                // the message suggests the file grafico.png inside that folder.
                text = QStringLiteral("la salida %1 es una carpeta: -o necesita un nombre de archivo, p. ej. %2")
                           .arg(Quoted(ShownPath(options.output), kShownPathChars + 1),
                                ShownPath(QDir(options.output).filePath(QStringLiteral("grafico.png"))));
            } else {
                // Reached by a name without an extension, such as "ventas", or with one that is
                // not a format, such as "ventas.jpg".
                text = QStringLiteral("no se sabe el formato de %1: use la extensión .png, .svg o .pdf, o -f")
                           .arg(Quoted(ShownPath(options.output), kShownPathChars + 1));
            }
            return ParseResult::Error;
        }
    }
    // A scaled PNG keeps to -s's limit of pixels a side.
    if (options.drawing.scale != 1 && options.drawing.format == OutputFormat::Png &&
        (std::ceil(options.drawing.size.width() * options.drawing.scale) > 10000 ||
         std::ceil(options.drawing.size.height() * options.drawing.scale) > 10000)) {
        // This check has to wait until the format is settled, since SVG and PDF ignore the scale.
        // A side of 5000 at scale 2 gives exactly 10000 and passes; at scale 3 it gives 15000 and
        // is refused. At scale 1, ParseSize has already kept the limit.
        text = QStringLiteral("opción --escala: %1x%2 a escala %3 pasa de 10000 píxeles por lado")
                   .arg(options.drawing.size.width())
                   .arg(options.drawing.size.height())
                   .arg(options.drawing.scale);
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

}  // namespace xelt::tools
