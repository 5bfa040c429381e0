// xeltgraf: `dibujar` renders a chart from data without any display; `ver`
// shows it in a window with a property panel.
#include <cstdio>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "tools/batch.h"
#include "tools/options.h"
#include "tools/render.h"
#include "tools/viewer.h"

namespace {

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The renderer's output must not depend on a display, nor be mixed with
// the platform's notices; its own messages are the only ones it prints.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) Print(stderr, "xeltgraf: " + message + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    const bool view = argc > 1 && std::strcmp(argv[1], "ver") == 0;
    // `dibujar` always draws offscreen; `ver` only when there is no display
    // to show its window on. An explicit QT_QPA_PLATFORM wins in both.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (!view || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!view) qInstallMessageHandler(QuietHandler);

    // `dibujar` needs no widgets: a GUI application alone starts faster.
    const std::unique_ptr<QCoreApplication> app =
        view ? std::unique_ptr<QCoreApplication>(new QApplication(argc, argv))
             : std::unique_ptr<QCoreApplication>(new QGuiApplication(argc, argv));
    QApplication::setApplicationName(QStringLiteral("xeltgraf"));
    QApplication::setApplicationVersion(QStringLiteral(XELT_VERSION));

    xelt::tools::Options options;
    QString text;
    switch (xelt::tools::ParseCommandLine(QApplication::arguments(), options, text)) {
    case xelt::tools::ParseResult::Help:
    case xelt::tools::ParseResult::Version:
        Print(stdout, text);
        return xelt::tools::kSalidaCorrecta;
    case xelt::tools::ParseResult::Error:
        Print(stderr, "xeltgraf: " + text + "\n");
        return xelt::tools::kErrorDeEntrada;
    case xelt::tools::ParseResult::Run:
        break;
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
    int code = xelt::tools::kSalidaCorrecta;
    if (options.command == xelt::tools::Command::Dibujar) {
        QStringList warnings;
        code = xelt::tools::RunDibujar(options, message, warnings);
        // One line each; with --estricto they are the errors themselves.
        for (const QString& w : warnings)
            Print(stderr, QStringLiteral("xeltgraf: ") + (options.strict ? QString() : QStringLiteral("aviso: ")) + w +
                              "\n");
    } else {
        code = xelt::tools::RunVer(options, message);
    }
    if (code != xelt::tools::kSalidaCorrecta && !message.isEmpty()) Print(stderr, "xeltgraf: " + message + "\n");
    return code;
}
