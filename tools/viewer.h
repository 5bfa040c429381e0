// `xeltgraf ver`: a window with the chart and its property panel.
//
// The chart widget hosts the control with its hover balloon and right-click
// menu; the panel beside it edits the properties; the status bar shows the
// control's errors and the viewer's own notices. "Guardar" writes the
// properties to the property file given with -p (or one chosen then), so a
// look is kept between runs. The data file is followed: each change on disk
// reads the columns again and redraws.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include "host/status.h"
#include "qt/xeltgraf_widget.h"
#include "tools/options.h"
#include "tools/property_panel.h"

namespace xelt::tools {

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

    // Reads the data file again: on success Limpiar, then Introducir for
    // each column, then Dibujar. A file that does not read leaves the chart
    // as it was and says why in the status bar.
    Status reloadData();

    qt::XeltGrafWidget& chart() { return *chart_; }
    PropertyPanel& panel() { return *panel_; }
    const QString& propertyFile() const { return propertyFile_; }
    QString statusText() const;

signals:
    // After each reading of the data file, with whether it succeeded.
    void dataReloaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Notify(const QString& text);
    void FollowDataFile();
    void OnDataChanged();

    Options options_;
    QString propertyFile_;
    qt::XeltGrafWidget* chart_ = nullptr;
    PropertyPanel* panel_ = nullptr;
    QFileSystemWatcher watcher_;
    QTimer reload_;  // gathers the several notices of one write
    bool sized_ = false;
};

// Shows the window and runs the event loop. Returns the exit code.
int RunVer(const Options& options, QString& message);

}  // namespace xelt::tools
