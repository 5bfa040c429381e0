// XeltGrafItem's datos: a JavaScript array of { nombre, valor, color1,
// color2 } read at once, or a model followed through qt/model_columns.h;
// either way the columns replace the control's and are drawn at the next
// frame.
#include <QAbstractItemModel>
#include <QJSValue>
#include <QLocale>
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
        datos_ = QVariant::fromValue(static_cast<QObject*>(model));
        if (model != modelColumns_->model()) {
            modelColumns_->setModel(model);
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
    ShowRead(read);
}

void XeltGrafItem::ShowModel() { ShowRead(modelColumns_->Read(QLocale())); }

void XeltGrafItem::ShowRead(const qt::ModelRead& read) {
    for (const QString& w : read.warnings) emit warning(w);
    Remember(call([&](XeltGraf& c) -> Status {
        XG_TRY(c.Limpiar());
        for (const qt::ModelRow& row : read.rows) XG_TRY(c.Introducir(row.name, row.value, row.colour1, row.colour2));
        return {};
    }));
}

}  // namespace xelt::quick
