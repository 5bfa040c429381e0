// `xeltgraf dibujar -d CARPETA DATOS...`: many charts in one process, drawn
// by several threads at once, each chart on its own image and canvas.
//
// Every input becomes CARPETA/<its name without the extension>.<format>,
// written atomically as a single run writes its file. A folder given as
// input stands for its *.csv files, in name order. A failing input does not
// stop the others; the exit code is the worst of all.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "tools/dibujar/options.h"

namespace xelt::tools {

// One chart of a batch: its data file and its picture, or why it will not
// be drawn (`error` set, with the exit code it counts as).
struct BatchItem {
    QString input;
    QString output;
    QString error;
    int code = kExitOk;
};

// The charts of `inputs`, in order: folders expanded to their *.csv (a
// folder without any is an item in error). The same file named twice is
// drawn once. Two inputs whose outputs would be the same file (a/x.csv and
// b/x.csv) are decided here, before anything is drawn, so that the outcome
// does not depend on the threads: the first named keeps the output, the
// others are errors naming both. An output that is a file the run reads,
// the input itself, another input or `propertyFile` (links and other
// spellings included), is an error naming both too: nothing the run reads
// is ever replaced.
std::vector<BatchItem> PlanBatch(const QStringList& inputs, const QString& folder, OutputFormat format,
                                 const QString& propertyFile = {});

// Makes `path` and the missing folders above it, as mkdir -p does; false
// with `why`, the cause in Spanish ("permiso denegado", "x es un archivo, no
// una carpeta"), naming the part that failed when it is not `path` itself.
bool MakeFolder(const QString& path, QString& why);

// The whole batch: prints each failure, a progress line when standard error
// is a terminal, and the summary line on standard error. Returns the worst
// exit code.
int RunBatch(const Options& options);

}  // namespace xelt::tools
