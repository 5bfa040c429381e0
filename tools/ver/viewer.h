// `xeltgraf ver`: a window with the chart and its property panel.
//
// The chart widget hosts the control with its hover balloon and right-click
// menu; the panel beside it edits the properties; the status bar shows the
// control's errors and the viewer's own notices. "Guardar" writes the
// properties to the property file given with -p (or one chosen then), so a
// look is kept between runs. The data file is followed by the name the user
// gave, whatever it names from one change to the next (a link, the file
// renamed over it): each change reads the columns again on a worker thread,
// with the progress in the status bar, and redraws once they are in. A
// header wider than two columns lets the user pick them (Datos, Columnas…).
// The picture can be exported, copied and printed; closing with unsaved
// changes to the look asks first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "host/status.h"
#include "qt/xeltgraf_widget.h"
#include "tools/io/csv_input.h"
#include "tools/dibujar/chart_warnings.h"
#include "tools/io/data_loader.h"
#include "tools/dibujar/options.h"
#include "tools/ver/property_panel.h"
#include "tools/dibujar/readable_average.h"
#include "tools/ver/warning_banner.h"

class QAction;
class QPrinter;
class QToolButton;

namespace xelt::tools {

// The answer to "¿Guardar los cambios?".
enum class UnsavedChoice { Save, Discard, Cancel };
// Asks it; replaceable, e.g. by tests. The default is a message box.
using UnsavedPrompt = std::function<UnsavedChoice(QWidget* parent)>;
UnsavedChoice AskToSave(QWidget* parent);

// The viewer's file dialogs and questions, each replaceable, e.g. by tests.
// The defaults are Qt's file dialog and message boxes.
struct ViewerDialogs {
    // A file name to write to, empty when cancelled. `filter` is the name
    // filter chosen, in and out. It must not ask about replacing a file:
    // the viewer asks itself, once it knows the name it will write.
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                          const QStringList& filters, QString& filter)>
        fileToWrite;
    // Whether the existing file `path` may be replaced.
    std::function<bool(QWidget* parent, const QString& path)> replace;
    // The print dialog for `printer`; true when the user printed. `file` is
    // the PDF file to propose (ProposedPrintFile).
    std::function<bool(QWidget* parent, QPrinter& printer, const QString& file)> print;
    // Says why something was not done (also shown in the status bar).
    std::function<void(QWidget* parent, const QString& text)> refuse;
};
ViewerDialogs StandardDialogs();

// An export's file as the user named it, made final: a known extension
// (.png, .svg, .pdf, any case) gives the format, and a name without one
// gets the chosen filter's format and extension. A folder (an existing one,
// or a name ending in "/", also once the extension is added) is refused:
// `error` says so and `path` is empty.
struct ExportTarget {
    QString path;
    OutputFormat format = OutputFormat::Png;
    QString error;
};
ExportTarget DecideExportTarget(const QString& named, OutputFormat chosen);

// The file printing to a PDF file proposes: the data's name with .pdf, in
// the data's folder; without a data file (or reading standard input)
// "grafico.pdf" in the current folder, or in `home` when the current folder
// cannot be written.
QString ProposedPrintFile(const QString& data, const QString& home);

// The warnings of a drawing (ChartWarnings) as the viewer shows them: a
// remedy "use -s WxH" becomes the size the chart, and so the window, would
// need, or the same -s for `xeltgraf dibujar`.
QStringList WarningsForTheWindow(const QStringList& warnings, QSize chart, QSize window);

// Whether the chart's canvas should keep what it measures of texts for a
// drawing of this many columns (it pays only while the names fit in it).
bool KeepTextWidthsFor(std::size_t columns);

// Asks which columns of a header to draw, starting from `current`; nothing
// when cancelled. Replaceable, e.g. by tests; the default is a small dialog
// of two lists (and two for the colours).
using ColumnPrompt =
    std::function<std::optional<ColumnChoice>(QWidget* parent, const QStringList& titles, const ColumnChoice& current)>;
std::optional<ColumnChoice> AskForColumns(QWidget* parent, const QStringList& titles, const ColumnChoice& current);

class Viewer final : public QMainWindow {
    Q_OBJECT

public:
    explicit Viewer(const Options& options, QWidget* parent = nullptr);

    // Loads the property file (one that does not exist yet is only the place
    // to save to), lays the command line over it, reads the data and draws.
    // An unreadable property or data file is returned as a failure; the
    // control's own errors only go to the status bar.
    Status open();

    // Writes the control's properties to the property file; without one,
    // asks for a name.
    Status save();
    // Refuses, before writing anything, a file the viewer uses (the data
    // file, under any name) and a folder.
    Status saveAs(const QString& path);
    // Archivo → Guardar como… and Exportar imagen…: asks for a name through
    // the dialogs, refuses a file in use or a folder before any question,
    // asks before replacing the file that will be written, then writes.
    void chooseSaveAs();
    void chooseExport();
    void setDialogs(ViewerDialogs dialogs) { dialogs_ = std::move(dialogs); }

    // Reads the data file again on this thread: on success Limpiar, then
    // Introducir for each column, then Dibujar. A file that does not read
    // (or is no longer a file: a FIFO put in its place) leaves the chart as
    // it was and says why in the status bar. A background read still
    // running is dropped.
    Status reloadData();
    // The same read on a worker thread; dataReloaded() tells the outcome.
    // A read already running is superseded.
    void startReload();
    // Whether a background read is running whose result is still wanted.
    bool reading() const { return loader_.busy(); }
    // Whether a change of the data file has been noticed and its read is
    // still to start.
    bool reloadPending() const { return reload_.isActive(); }

    // The titles of the data's header as last read (empty without one), and
    // the columns drawn from it: --columnas, or as last chosen.
    QStringList dataTitles() const;
    // Draws these columns of the data from now on, and reads it again.
    void chooseColumns(const ColumnChoice& choice);
    void setColumnPrompt(ColumnPrompt prompt) { columnPrompt_ = std::move(prompt); }

    // The picture leaving the viewer (tools/ver/export.h); a failure also goes
    // to the status bar. An export onto the data or the property file, or
    // onto a folder, is refused.
    Status exportPicture(const QString& path, OutputFormat format);
    Status copyPicture();
    // Ver → Media legible: the average line kept readable over dark bars
    // (tools/dibujar/readable_average.h), or drawn as the control draws it
    // (--media-exacta). Redraws; the exports follow it.
    Status setReadableAverage(bool on);
    bool readableAverage() const { return options_.drawing.readableAverage; }
    Status printPicture(QPrinter& printer);

    // Whether the look differs from what was last loaded or saved.
    bool hasUnsavedChanges();
    void setUnsavedPrompt(UnsavedPrompt prompt) { prompt_ = std::move(prompt); }

    qt::XeltGrafWidget& chart() { return *chart_; }
    PropertyPanel& panel() { return *panel_; }
    const QString& propertyFile() const { return propertyFile_; }
    QString statusText() const;
    // The warnings of the chart as last drawn: the bar above it and the
    // status bar's button that opens it again.
    WarningBanner& banner() { return *banner_; }
    QString warningsButtonText() const;

signals:
    // After each reading of the data file, with whether it succeeded.
    void dataReloaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    // Reads the drawing's facts again and shows their warnings; waits for
    // a drawing on the chart's worker to end.
    void UpdateWarnings();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Notify(const QString& text);
    void FollowDataFile();
    void Rewatch();
    void OnNotice(bool fileItself);
    void NoteChange();
    void OnDataChanged();
    void OnRead(std::uint64_t read, const Status& status, const std::shared_ptr<const LoadedData>& data,
                const CsvLayout& layout);
    void OnDrawn(const Status& drawn);
    void NoteLayout(const CsvLayout& layout);
    void ChooseColumns();
    Status Apply(const Status& read, const std::shared_ptr<const LoadedData>& data);
    void ChoosePrinter();
    Status SaveAsChosen();
    // Why `path` must not be written, or empty: it is the data file (or,
    // with `lookToo`, the property file), or a folder.
    QString Refusal(const QString& path, bool lookToo) const;
    // The refusal told (after `notDone`, "No se ha guardado") and shown;
    // true when `path` may be written.
    bool MayWrite(const QString& path, bool lookToo, const QString& notDone);
    // Asks before replacing an existing file; true to go on.
    bool MayReplace(const QString& path);
    QByteArray SavedLook();
    void MarkSaved();

    Options options_;
    QString propertyFile_;
    qt::XeltGrafWidget* chart_ = nullptr;
    PropertyPanel* panel_ = nullptr;
    WarningBanner* banner_ = nullptr;
    ReadableAverage* average_ = nullptr;  // the chart's layer, owned by it
    QToolButton* warningsButton_ = nullptr;
    QTimer warningsLater_;  // after a redraw the widget makes on its own (a new size)
    QFileSystemWatcher watcher_;
    DataKind kind_ = DataKind::File;
    // What the data file's name reached when it was last watched: the
    // watch is on that file (a link's target), not on the name.
    struct FileId {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        bool operator==(const FileId&) const = default;
    };
    FileId watched_;
    CsvLayout layout_;  // of the last read
    QAction* columnsAction_ = nullptr;
    ColumnPrompt columnPrompt_ = AskForColumns;
    std::shared_ptr<bool> changedWhileRead_;  // set by the drawing job when the file moved under it
    // What the rows of the last read say for the warnings (chart_warnings.h),
    // and those a drawing job is noting.
    ChartFacts rowFacts_;
    std::shared_ptr<ChartFacts> notedWhileRead_;
    QTimer reload_;  // gathers the several notices of one write
    QElapsedTimer changing_;  // since the first notice not yet read
    QElapsedTimer waiting_;   // since the oldest change the chart does not show yet
    bool readAgain_ = false;  // a change came while a late read was let finish
    DataLoader loader_;
    UnsavedPrompt prompt_ = AskToSave;
    ViewerDialogs dialogs_ = StandardDialogs();
    QByteArray savedLook_;    // the property file's bytes as last loaded or saved
    std::size_t drawingColumns_ = 0;  // of the drawing on the chart's worker
    int notices_ = 0;
    bool sized_ = false;
};

// Shows the window and runs the event loop. Returns the exit code.
int RunVer(const Options& options, QString& message);

}  // namespace xelt::tools
