// XeltGrafWidget's data from a QAbstractItemModel: the properties, and the
// drawing of the model's rows once per turn of the event loop (the reading
// itself is qt/model_columns.h's).
#include <QAbstractItemModel>

#include "qt/model_columns.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {

QAbstractItemModel* XeltGrafWidget::model() const { return modelColumns_->model(); }

void XeltGrafWidget::setModel(QAbstractItemModel* model) {
    if (model == modelColumns_->model()) return;
    modelColumns_->setModel(model);
    if (model != nullptr) {
        // Its deletion is a model of none.
        connect(model, &QObject::destroyed, this, &XeltGrafWidget::modelChanged, Qt::UniqueConnection);
    }
    emit modelChanged();
}

int XeltGrafWidget::nameColumn() const { return modelColumns_->nameColumn(); }
int XeltGrafWidget::valueColumn() const { return modelColumns_->valueColumn(); }
int XeltGrafWidget::colour1Column() const { return modelColumns_->colour1Column(); }
int XeltGrafWidget::colour2Column() const { return modelColumns_->colour2Column(); }

void XeltGrafWidget::setNameColumn(int column) {
    if (modelColumns_->setNameColumn(column)) emit modelColumnsChanged();
}
void XeltGrafWidget::setValueColumn(int column) {
    if (modelColumns_->setValueColumn(column)) emit modelColumnsChanged();
}
void XeltGrafWidget::setColour1Column(int column) {
    if (modelColumns_->setColour1Column(column)) emit modelColumnsChanged();
}
void XeltGrafWidget::setColour2Column(int column) {
    if (modelColumns_->setColour2Column(column)) emit modelColumnsChanged();
}

void XeltGrafWidget::ShowModel() {
    if (busy_) {
        modelDue_ = true;  // the control is the worker's: after it
        return;
    }
    const ModelRead read = modelColumns_->Read(locale());
    for (const QString& w : read.warnings) emit warning(w);
    const Status drawn = call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Limpiar());
        for (const ModelRow& row : read.rows) XG_TRY(c.Introducir(row.name, row.value, row.colour1, row.colour2));
        return c.Dibujar();
    });
    Report("Dibujar", Drawn(drawn));
}

}  // namespace xelt::qt
