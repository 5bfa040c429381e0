// The viewer's property panel: the properties of _XeltGraf, grouped by
// their categories ("Apariencia", "Fuente"), read and written through the
// control's automation interface (Invoke), never through its C++ members.
//
// Editors: Booleans are check boxes, colours open a colour picker, the font
// a font dialog, the title is a line of text. After every change the chart
// is drawn again so that it shows; a new font reaches the drawing surface
// the way a saved and reloaded window gets it, through a write and a read
// of the properties.
#pragma once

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

signals:
    void failed(const QString& message);

private:
    struct Row {
        const MemberInfo* get = nullptr;
        QTreeWidgetItem* item = nullptr;
    };

    void Build();
    void ShowValue(const Row& row, const Variant& value);
    QTreeWidgetItem* ItemFor(const QString& name) const;
    void PickColour(const Row& row);
    void PickFont(const Row& row);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    qt::XeltGrafWidget& chart_;
    QList<Row> rows_;
    bool filling_ = false;  // itemChanged while the panel itself fills in
};

}  // namespace xelt::tools
