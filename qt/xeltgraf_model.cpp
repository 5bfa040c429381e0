// XeltGrafWidget's data from a QAbstractItemModel: the properties, and the
// drawing of the model's rows once per turn of the event loop (the reading
// itself is qt/model_columns.h's), on the GUI thread while a drawing takes
// less than half a frame, on the worker once one took longer.
#include <chrono>
#include <optional>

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
    for (const QString& w : modelColumns_->Update(locale())) emit warning(w);
    // The job holds the rows it hands over, so that the next read may go on
    // beside it; it times itself, on whichever thread it runs.
    auto job = [this, rows = modelColumns_->sharedRows()](XeltGraf& c, PainterCanvas&) -> Status {
        const auto start = std::chrono::steady_clock::now();
        const Status drawn = [&]() -> Status {
            XG_TRY(c.Limpiar());
            for (const std::optional<ModelRow>& row : *rows)
                if (row) XG_TRY(c.Introducir(row->name, row->value, row->colour1, row->colour2));
            return c.Dibujar();
        }();
        modelDrawing_ = std::chrono::steady_clock::now() - start;
        return drawn;
    };
    if (modelDrawing_ <= kModelDrawingOnGuiThread) {
        Report("Dibujar", Drawn(call([&](XeltGraf& c) { return job(c, canvas_); })));
        return;
    }
    // Too long for the GUI thread: drawn on the worker, as callAsync draws,
    // its status reported when it ends (EndJob). The changes that come
    // meanwhile are drawn together once it has ended.
    modelJob_ = true;
    StartJob(std::move(job), false);
}

}  // namespace xelt::qt
