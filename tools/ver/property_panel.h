// The viewer's property panel: the properties of _XeltGraf, grouped by
// their categories ("Apariencia", "Fuente"), read and written through the
// control's automation interface (Invoke), never through its C++ members.
//
// Editors: Booleans are check boxes, colours open a colour picker, the font
// a font dialog, the title is a line of text. After every change the chart
// is drawn again so that it shows; a new font reaches the drawing surface
// the way a saved and reloaded window gets it, through a write and a read
// of the properties.
//
// Colours show as a framed swatch of the colour over the chart's
// background, as the chart draws it, so that a colour close to the
// background (black on a dark style's window colour) is seen and flagged.
// Mostrar_Leyenda says that it is only stored: the control has no legend.
#pragma once

#include <QImage>
#include <QString>
#include <QTreeWidget>

#include "host/automation.h"
#include "host/status.h"
#include "host/variant.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::tools {

class PropertyPanel final : public QTreeWidget {
    Q_OBJECT

public:
    explicit PropertyPanel(qt::XeltGrafWidget& chart, QWidget* parent = nullptr);

    // Reads every property again into the editors.
    void refresh();

    // Writes one property by its name (as automation clients spell it) and
    // redraws. The failure of the write or of the redraw is returned and
    // also reported through failed().
    Status setProperty(const QString& name, const Variant& value);
    // The property's value as the panel shows it, "" for an unknown name.
    QString shownValue(const QString& name) const;
    // A colour row's swatch as shown (null for other rows), and whether the
    // colour is flagged as hard to see on the chart's background.
    QImage shownSwatch(const QString& name) const;
    bool hardToSee(const QString& name) const;

signals:
    void failed(const QString& message);
    // A property was written from the panel (by the user or setProperty).
    void edited(const QString& name);

private:
    struct Row {
        const MemberInfo* get = nullptr;
        QTreeWidgetItem* item = nullptr;
        bool on = false;         // a Boolean's value as last shown
        bool hardToSee = false;  // a colour's, next to the background
    };

    void Build();
    void ShowValue(Row& row, const Variant& value, const QColor& background);
    QColor Background() const;
    QTreeWidgetItem* ItemFor(const QString& name) const;
    void PickColour(const Row& row);
    void PickFont(const Row& row);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    qt::XeltGrafWidget& chart_;
    QList<Row> rows_;
    bool filling_ = false;  // itemChanged while the panel itself fills in
};

}  // namespace xelt::tools
