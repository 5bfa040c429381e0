// The viewer's bar of warnings above the chart: the lines the tool prints
// when the picture cannot show the data (tools/dibujar/chart_warnings.h), each with
// its remedy, and a button that closes the bar. It is an alert for screen
// readers: its role is AlertMessage, its name says what it is and its
// description holds the warnings, announced whenever they change while shown.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;

namespace xelt::tools {

class WarningBanner final : public QFrame {
    Q_OBJECT

public:
    explicit WarningBanner(QWidget* parent = nullptr);

    // Shows `warnings`, one a line; an empty list hides the bar. A list
    // like the one the user closed (the same warnings, whatever their
    // figures: a column count that grew, a new window size) stays closed;
    // a new kind of warning opens the bar again.
    void setWarnings(const QStringList& warnings);
    const QStringList& warnings() const { return warnings_; }
    // Opens the bar again with the present warnings (the status bar's button).
    void reopen();
    QString text() const;
    QToolButton* closeButton() const { return close_; }

signals:
    void dismissed();

private:
    // The warnings without their figures: what a closed bar compares.
    static QStringList Kinds(const QStringList& warnings);
    void Announce();

    QLabel* label_ = nullptr;
    QToolButton* close_ = nullptr;
    QStringList warnings_;
    QStringList closedKinds_;  // of the warnings shown when the user closed the bar
};

}  // namespace xelt::tools
