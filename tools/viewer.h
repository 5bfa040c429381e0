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
#include <QTimer>

#include "host/status.h"
#include "qt/xeltgraf_widget.h"
#include "tools/csv_input.h"
#include "tools/data_loader.h"
#include "tools/options.h"
#include "tools/property_panel.h"

class QAction;
class QPrinter;

namespace xelt::tools {

// The answer to "¿Guardar los cambios?".
enum class UnsavedChoice { Save, Discard, Cancel };
// Asks it; replaceable, e.g. by tests. The default is a message box.
using UnsavedPrompt = std::function<UnsavedChoice(QWidget* parent)>;
UnsavedChoice AskToSave(QWidget* parent);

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
    Status saveAs(const QString& path);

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

    // The picture leaving the viewer (tools/export.h); a failure also goes
    // to the status bar.
    Status exportPicture(const QString& path, OutputFormat format);
    Status copyPicture();
    Status printPicture(QPrinter& printer);

    // Whether the look differs from what was last loaded or saved.
    bool hasUnsavedChanges();
    void setUnsavedPrompt(UnsavedPrompt prompt) { prompt_ = std::move(prompt); }

    qt::XeltGrafWidget& chart() { return *chart_; }
    PropertyPanel& panel() { return *panel_; }
    const QString& propertyFile() const { return propertyFile_; }
    QString statusText() const;

signals:
    // After each reading of the data file, with whether it succeeded.
    void dataReloaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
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
    void ChooseExport();
    void ChoosePrinter();
    QByteArray SavedLook();
    void MarkSaved();

    Options options_;
    QString propertyFile_;
    qt::XeltGrafWidget* chart_ = nullptr;
    PropertyPanel* panel_ = nullptr;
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
    QTimer reload_;  // gathers the several notices of one write
    QElapsedTimer changing_;  // since the first notice not yet read
    QElapsedTimer waiting_;   // since the oldest change the chart does not show yet
    bool readAgain_ = false;  // a change came while a late read was let finish
    DataLoader loader_;
    UnsavedPrompt prompt_ = AskToSave;
    QByteArray savedLook_;    // the property file's bytes as last loaded or saved
    std::size_t drawingColumns_ = 0;  // of the drawing on the chart's worker
    int notices_ = 0;
    bool sized_ = false;
};

// Shows the window and runs the event loop. Returns the exit code.
int RunVer(const Options& options, QString& message);

}  // namespace xelt::tools
