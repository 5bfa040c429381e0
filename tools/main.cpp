// xeltgraf: `dibujar` renders a chart from data without any display; `ver`
// shows it in a window with a property panel.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "tools/dibujar/batch.h"
#include "tools/io/message_text.h"
#include "tools/dibujar/options.h"
#include "tools/io/output_file.h"
#include "tools/dibujar/render.h"
#include "tools/ver/viewer.h"

namespace {

// Every message passes through here: whatever text of elsewhere it holds
// (a key of the property file, a display's name) cannot drive the terminal.
// Whether it was all written and flushed; errno says why not.
bool Print(FILE* stream, const QString& text) {
    const QByteArray bytes = xelt::tools::Printable(text).toUtf8();
    errno = 0;
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
               static_cast<std::size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

// The renderer's output must not depend on a display, nor be mixed with
// the platform's notices; its own messages are the only ones it prints.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) Print(stderr, "xeltgraf: " + message + "\n");
}

// Chooses Qt's platform before the application exists. Qt aborts when no
// platform in its list starts, as with a DISPLAY that cannot be opened, so
// the list always ends in "offscreen"; for `ver` a start that fell back to
// it means there is no display. Returns why there is none, or an empty
// string when the platform list may still find one.
QString ChoosePlatform(bool view, bool& fallback) {
    fallback = false;
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) {
        // An explicit platform wins; only a failure of it falls back.
        if (!chosen.split(';').contains("offscreen")) {
            qputenv("QT_QPA_PLATFORM", chosen + ";offscreen");
            fallback = true;
        }
        return {};
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // `dibujar` always draws offscreen.
    if (!view || (!x11 && !wayland)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return view ? QStringLiteral("no hay DISPLAY ni WAYLAND_DISPLAY") : QString();
    }
    const bool waylandFirst = wayland && (!x11 || qgetenv("XDG_SESSION_TYPE") == "wayland");
    qputenv("QT_QPA_PLATFORM", waylandFirst ? "wayland;xcb;offscreen" : "xcb;offscreen");
    fallback = true;
    return {};
}

// The platform's notices while it starts (a display it could not open, a
// plugin it did not find) are the tool's own message to give.
void StartupHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) Print(stderr, "xeltgraf: " + message + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed descriptor 0-2 would be taken
    // by the next file opened (Qt's own, or the output), and written into.
    xelt::tools::OpenStandardDescriptors();
    // A date fixed for reproducible output is written in UTC, in whatever
    // zone the run is made (the PDF's creation date has the zone's form).
    if (!qEnvironmentVariableIsEmpty("SOURCE_DATE_EPOCH")) qputenv("TZ", "UTC");
    // Past a file size limit (ulimit -f) a write fails with EFBIG, which the
    // output writers report in Spanish; the signal would kill the run first.
    std::signal(SIGXFSZ, SIG_IGN);
    const bool view = argc > 1 && std::strcmp(argv[1], "ver") == 0;
    bool fallback = false;
    QString noDisplay = ChoosePlatform(view, fallback);
    const QtMessageHandler previous = qInstallMessageHandler(view ? StartupHandler : QuietHandler);

    // `dibujar` needs no widgets: a GUI application alone starts faster.
    const std::unique_ptr<QCoreApplication> app =
        view ? std::unique_ptr<QCoreApplication>(new QApplication(argc, argv))
             : std::unique_ptr<QCoreApplication>(new QGuiApplication(argc, argv));
    if (view) {
        qInstallMessageHandler(previous);
        if (fallback && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QString display = qEnvironmentVariable("DISPLAY");
            if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
            noDisplay = display.isEmpty() ? QStringLiteral("no se puede abrir la pantalla")
                                          : QStringLiteral("no se puede abrir la pantalla «%1»").arg(display);
        }
    }
    QApplication::setApplicationName(QStringLiteral("xeltgraf"));
    QApplication::setApplicationVersion(QStringLiteral(XELT_VERSION));

    xelt::tools::Options options;
    QString text;
    switch (xelt::tools::ParseCommandLine(QApplication::arguments(), options, text)) {
    case xelt::tools::ParseResult::Help:
    case xelt::tools::ParseResult::Version: {
        // The help is the run's output: one that was not written (a full
        // disk, a closed descriptor) is no success.
        if (xelt::tools::StandardDescriptorWasClosed(STDOUT_FILENO)) {
            Print(stderr, QStringLiteral("xeltgraf: no se puede escribir la salida estándar: está cerrada\n"));
            return xelt::tools::kExitInputError;
        }
        if (!Print(stdout, text)) {
            const int error = errno;
            Print(stderr, QStringLiteral("xeltgraf: no se puede escribir la salida estándar: %1\n")
                              .arg(xelt::tools::ErrnoText(error)));
            return xelt::tools::kExitInputError;
        }
        return xelt::tools::kExitOk;
    }
    case xelt::tools::ParseResult::Error:
        Print(stderr, "xeltgraf: " + text + "\n");
        return xelt::tools::kExitInputError;
    case xelt::tools::ParseResult::Run:
        break;
    }

    // Without a display the window would never show, and the run never end.
    if (options.command == xelt::tools::Command::Ver && !noDisplay.isEmpty()) {
        Print(stderr, QStringLiteral("xeltgraf: la ventana de «ver» necesita una pantalla, y %1; para dibujar sin "
                                     "pantalla use «xeltgraf dibujar -o grafico.png DATOS»\n")
                          .arg(noDisplay));
        return xelt::tools::kExitInputError;
    }
    // Qt's own texts (its dialogs, any message of its own that reaches the
    // user) in the product's language; the tool's messages are its own.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
    // Many charts at once print their own failures and summary.
    if (options.command == xelt::tools::Command::Dibujar && !options.folder.isEmpty())
        return xelt::tools::RunBatch(options);

    QString message;
    int code = xelt::tools::kExitOk;
    if (options.command == xelt::tools::Command::Dibujar) {
        QStringList warnings;
        try {
            code = xelt::tools::RunDibujar(options, message, warnings);
        } catch (const std::bad_alloc&) {
            // What no step caught itself; the output was left as it was.
            message = QStringLiteral("no hay memoria suficiente para terminar el dibujo");
            code = xelt::tools::kExitInputError;
        }
        // One line each; with --estricto they are the errors themselves.
        for (const QString& w : warnings)
            Print(stderr, QStringLiteral("xeltgraf: ") + (options.strict ? QString() : QStringLiteral("aviso: ")) + w +
                              "\n");
    } else {
        code = xelt::tools::RunVer(options, message);
    }
    if (code != xelt::tools::kExitOk && !message.isEmpty()) Print(stderr, "xeltgraf: " + message + "\n");
    return code;
}
