// The headless renderer linked on its own, as `xeltgraf dibujar` runs it
// (a QGuiApplication, offscreen), with neither the widget library nor Qt
// Widgets on its link line: its build fails if the renderer comes to need
// them, and the linkage test reads what it loads.
#include <cstdio>

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "tools/dibujar/batch.h"
#include "tools/dibujar/options.h"
#include "tools/dibujar/render.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    xelt::tools::Options options;
    QString text;
    if (xelt::tools::ParseCommandLine(QGuiApplication::arguments(), options, text) !=
            xelt::tools::ParseResult::Run ||
        options.command != xelt::tools::Command::Dibujar) {
        std::fprintf(stderr, "gui_only_renderer: dibujar ARGS...: %s\n", qPrintable(text));
        return 2;
    }
    if (!options.folder.isEmpty()) return xelt::tools::RunBatch(options);
    QString message;
    QStringList warnings;
    const int code = xelt::tools::RunDibujar(options, message, warnings);
    if (!message.isEmpty()) std::fprintf(stderr, "gui_only_renderer: %s\n", qPrintable(message));
    return code;
}
