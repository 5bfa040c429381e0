// The command line of `xeltgraf`: its two commands, their options, the help
// text and the exit codes.
#pragma once

#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/types.h"
#include "tools/dibujar/drawing.h"
#include "tools/io/csv_input.h"

namespace xelt::tools {

// Exit codes, as --help documents them.
enum ExitCode : int {
    kExitOk = 0,
    kExitControlFailed = 1,  // the control reported an error
    kExitInputError = 2,   // usage, input data, property file or output file
};

enum class Command { Dibujar, Ver };

// "png", "svg" or "pdf", any case, as -f and file extensions name them.
bool ParseFormat(const QString& name, OutputFormat& out);

struct Options {
    Command command = Command::Dibujar;
    // -p, -s, --escala, -f, --sin-suavizado, --media-exacta, the look's
    // options, the data file (drawing.data.path: "-" for standard input;
    // may be empty for `ver`) and how it is read: what the renderer takes.
    Drawing drawing;
    bool sizeGiven = false;
    QString output;        // `dibujar` only; "-" for standard output
    bool strict = false;   // --estricto: a warning about the picture is an error
    // Many charts at once (-d): every input, folders expanded, drawn into
    // `folder` with `threads` threads (0: one per core).
    QString folder;
    QStringList inputs;
    int threads = 0;
    bool times = false;    // --tiempos: the CPU time per chart in the summary
};

// The outcome of reading the command line.
enum class ParseResult {
    Run,       // `options` is complete
    Help,      // print `text` to standard output and exit 0
    Version,   // likewise
    Error,     // print `text` to standard error and exit kExitInputError
};

// `arguments` is the whole argv, program name first.
ParseResult ParseCommandLine(const QStringList& arguments, Options& options, QString& text);

// "579x450" (also with 'X' or '×'): both from 1 to 10000.
bool ParseSize(const QString& text, QSize& out);

}  // namespace xelt::tools
