// XeltGrafItem's datos: a JavaScript array of { nombre, valor, color1,
// color2 } read at once, or a model followed through qt/model_columns.h;
// either way the columns replace the control's. A model of another thread
// is refused (it is read on its own thread only). An array's are drawn at the
// next frame; a model's change is drawn as it comes, the frame asked for
// first, so that the frame's wait runs during the drawing.
#include <QAbstractItemModel>
#include <QJSValue>
#include <QLocale>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>

#include "qt/model_columns.h"
#include "quick/xeltgraf_item.h"

namespace xelt::quick {
namespace {

// QML hands a JavaScript value over as it is, or already converted.
QVariant Plain(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QJSValue>()) return v.value<QJSValue>().toVariant();
    return v;
}

}  // namespace

void XeltGrafItem::setDatos(const QVariant& given) {
    const QVariant value = Plain(given);
    auto* model = qobject_cast<QAbstractItemModel*>(value.value<QObject*>());
    if (model != nullptr) {
        const bool other = model != modelColumns_->model();
        if (other && !modelColumns_->setModel(model)) {
            emit warning(QStringLiteral("datos: el modelo vive en otro hilo y solo puede leerse en el suyo; las "
                                        "columnas no cambian"));
            return;
        }
        datos_ = QVariant::fromValue(static_cast<QObject*>(model));
        if (other) {
            // Read now as well as at the next turn, so that the first frame
            // shows the model's rows; the second read finds them in.
            if (isComponentComplete()) ShowModel();
            // A model that goes is datos of none; its columns stay.
            connect(model, &QObject::destroyed, this, [this, model] {
                if (datos_.value<QObject*>() != model) return;
                datos_ = QVariant();
                emit datosChanged();
            });
        }
        emit datosChanged();
        return;
    }
    modelColumns_->setModel(nullptr);
    datos_ = given;
    if (value.canConvert<QVariantList>() && value.metaType() != QMetaType::fromType<QString>()) {
        ShowArray(value.toList());
    } else if (value.isValid() && !value.isNull()) {
        emit warning(QStringLiteral("datos: «%1» no es una lista ni un modelo; las columnas no cambian").arg(value.toString()));
    }
    emit datosChanged();
}

void XeltGrafItem::ShowArray(const QVariantList& elements) {
    qt::ModelRead read;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QVariantMap e = Plain(elements[i]).toMap();
        qt::ReadRow(e.value(QStringLiteral("nombre")), e.value(QStringLiteral("valor")), e.value(QStringLiteral("color1")),
                    e.value(QStringLiteral("color2")), QLocale(), QStringLiteral("elemento %1 de datos").arg(i), read);
    }
    qt::ModelColumns::Rows rows(read.rows.begin(), read.rows.end());
    // The same array again warns of nothing: it changes nothing.
    if (Shows(rows)) return;
    for (const QString& w : read.warnings) emit warning(w);
    ShowRows(rows);
}

void XeltGrafItem::ShowModel() {
    // Only the rows a change names are read again; their warnings are new.
    for (const QString& w : modelColumns_->Update(QLocale())) emit warning(w);
    if (Shows(modelColumns_->rows())) return;
    ShowRows(modelColumns_->rows());
    // A window that shows the item draws now, with the frame already asked
    // for (ScheduleDrawing); that frame then only takes the picture in.
    // Before the first frame, or hidden, the drawing waits for the polish.
    if (drawDue_ && isVisible() && window() != nullptr && window()->isVisible() && !picture_.isNull()) updatePolish();
}

bool XeltGrafItem::Shows(const qt::ModelColumns::Rows& rows) const {
    const Col_Columnas* columns = control_.Columnas();
    if (columns == nullptr) return false;
    auto column = columns->begin();
    for (const std::optional<qt::ModelRow>& row : rows) {
        if (!row) continue;  // left out
        if (column == columns->end()) return false;
        // A colour left out is the one the control gives such a column.
        const Colour c1 = row->colour1 < 0 ? control_.Color_Barra1() : row->colour1;
        const Colour c2 = row->colour2 < 0 ? control_.Color_Barra2() : row->colour2;
        const CColumnas& c = *column;
        if (c.Nombre != row->name || c.Valor != row->value || c.Color_Fondo1 != c1 || c.Color_Fondo2 != c2) return false;
        ++column;
    }
    return column == columns->end();
}

void XeltGrafItem::ShowRows(const qt::ModelColumns::Rows& rows) {
    Remember(call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Limpiar());
        for (const std::optional<qt::ModelRow>& row : rows)
            if (row) XG_TRY(c.Introducir(row->name, row->value, row->colour1, row->colour2));
        return {};
    }));
}

}  // namespace xelt::quick
