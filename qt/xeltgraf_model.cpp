// XeltGrafWidget's data from a QAbstractItemModel: the properties, and the
// drawing of the model's rows once per turn of the event loop (the reading
// itself is qt/model_columns.h's): on the GUI thread while drawings take
// less than a quarter of a frame of processor time, on the worker once two
// in a row took longer.
#include <chrono>
#include <optional>

#include <QAbstractItemModel>

#include "qt/detail/thread_cpu.h"
#include "qt/model_columns.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

std::chrono::nanoseconds ThreadTime() { return std::chrono::nanoseconds(detail::ThreadCpuNow()); }

}  // namespace

QAbstractItemModel* XeltGrafWidget::model() const { return modelColumns_->model(); }

void XeltGrafWidget::setModel(QAbstractItemModel* model) {
    QAbstractItemModel* const old = modelColumns_->model();
    if (model == old) return;
    if (!modelColumns_->setModel(model)) {
        emit warning(QStringLiteral("setModel: el modelo vive en otro hilo y solo puede leerse en el suyo; el gráfico "
                                    "sigue con el modelo que tenía"));
        return;
    }
    // Only the model set now tells of its deletion.
    if (old != nullptr) disconnect(old, &QObject::destroyed, this, &XeltGrafWidget::modelChanged);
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
    // beside it; it times itself, on whichever thread it runs, in that
    // thread's processor time: what the drawing costs, not how long others
    // kept the processor from it (a small chart stays on the GUI thread on
    // a loaded machine too).
    auto job = [this, rows = modelColumns_->sharedRows()](XeltGraf& c, PainterCanvas&) -> Status {
        const auto start = ThreadTime();
        const Status drawn = [&]() -> Status {
            XG_TRY(c.Limpiar());
            for (const std::optional<ModelRow>& row : *rows)
                if (row) XG_TRY(c.Introducir(row->name, row->value, row->colour1, row->colour2));
            return c.Dibujar();
        }();
        slowDrawings_ = ThreadTime() - start > kModelDrawingOnGuiThread ? slowDrawings_ + 1 : 0;
        return drawn;
    };
    if (slowDrawings_ < 2) {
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
