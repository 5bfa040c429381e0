// The model's rows as columns: the signals followed, one call per turn,
// and the reading of names, values and colours.
#include "qt/model_columns.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QMetaObject>
#include <QVariant>

#include "qt/column_values.h"
#include "qt/conversions.h"
#include "qt/conversions.h"

namespace xelt::qt {
namespace {

bool IsNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The number in a cell; false when it holds none.
bool NumberOf(const QVariant& v, const QLocale& locale, double& out) {
    if (IsNumberType(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() != QMetaType::QString) return false;
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) return false;
    bool ok = false;
    out = locale.toDouble(text, &ok);
    if (!ok) out = QLocale::c().toDouble(text, &ok);
    return ok;
}

QString Quoted(const std::string& name) { return QStringLiteral("«%1»").arg(QString::fromStdString(name)); }

}  // namespace

CellColour ColourOfCell(const QVariant& v, Colour& out) {
    if (!v.isValid() || v.isNull()) return CellColour::Omitted;
    QColor c;
    if (v.typeId() == QMetaType::QColor) {
        c = v.value<QColor>();
    } else if (v.typeId() == QMetaType::QBrush) {
        c = v.value<QBrush>().color();
    } else if (IsNumberType(v)) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > 0xFFFFFFFFLL) return CellColour::Refused;
        out = ColourFromBits(static_cast<std::uint32_t>(n));
        return CellColour::Taken;
    } else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return CellColour::Omitted;
        c = QColor::fromString(text);
    } else {
        return CellColour::Refused;
    }
    if (!c.isValid()) return CellColour::Refused;
    const std::optional<Colour> plain = PlainColourFrom(c);
    if (!plain) return CellColour::Refused;
    out = *plain;
    return CellColour::Taken;
}

ModelColumns::ModelColumns(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {}

void ModelColumns::setModel(QAbstractItemModel* model) {
    if (model == model_) return;
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    model_ = model;
    if (model != nullptr) {
        const auto due = [this] { Due(); };
        connections_ << connect(model, &QAbstractItemModel::dataChanged, this, due)
                     << connect(model, &QAbstractItemModel::rowsInserted, this, due)
                     << connect(model, &QAbstractItemModel::rowsRemoved, this, due)
                     << connect(model, &QAbstractItemModel::rowsMoved, this, due)
                     << connect(model, &QAbstractItemModel::modelReset, this, due)
                     << connect(model, &QAbstractItemModel::layoutChanged, this, due)
                     << connect(model, &QObject::destroyed, this, [this] { connections_.clear(); });
        Due();
    }
}

bool ModelColumns::Change(int& setting, int column) {
    if (setting == column) return false;
    setting = column;
    if (model_) Due();
    return true;
}

void ModelColumns::Due() {
    if (due_) return;
    due_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            due_ = false;
            if (model_ && changed_) changed_();
        },
        Qt::QueuedConnection);
}

bool ModelColumns::setRoles(std::optional<ModelRoles> roles) {
    if (roles == roles_) return false;
    roles_ = std::move(roles);
    if (model_) Due();
    return true;
}

void ReadRow(const QVariant& nameCell, const QVariant& value, const QVariant& colour1, const QVariant& colour2,
             const QLocale& locale, const QString& place, ModelRead& out) {
    ModelRow row;
    row.name = nameCell.toString().toStdString();
    const QString where = QStringLiteral("%1 (%2)").arg(Quoted(row.name), place);
    double number = 0;
    if (!NumberOf(value, locale, number)) {
        out.warnings << (value.isValid() && !value.toString().isEmpty()
                             ? QStringLiteral("%1: el valor «%2» no es un número; la fila no se dibuja")
                                   .arg(where, value.toString())
                             : QStringLiteral("%1: no tiene valor; la fila no se dibuja").arg(where));
        return;
    }
    if (const std::string_view problem = ValueProblem(number); !problem.empty()) {
        out.warnings << QStringLiteral("%1: %2; la fila no se dibuja").arg(where, FromUtf8(problem));
        return;
    }
    row.value = static_cast<Single>(number);
    Colour* colours[] = {&row.colour1, &row.colour2};
    const QVariant* cells[] = {&colour1, &colour2};
    for (int i = 0; i < 2; ++i) {
        if (ColourOfCell(*cells[i], *colours[i]) == CellColour::Refused) {
            out.warnings << QStringLiteral("%1: «%2» no es un color que el gráfico pueda dibujar; se toma "
                                           "Color_Barra%3")
                                .arg(where, cells[i]->toString())
                                .arg(i + 1);
            *colours[i] = -1;
        }
    }
    out.rows.push_back(std::move(row));
}

ModelRead ModelColumns::Read(const QLocale& locale) const {
    ModelRead out;
    const QAbstractItemModel* m = model_.data();
    if (m == nullptr) return out;
    const int rows = m->rowCount();
    out.rows.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    // By role where the model names the value role, else by column.
    int roleOf[4] = {-1, -1, -1, -1};
    bool byRole = false;
    if (roles_) {
        const QHash<int, QByteArray> names = m->roleNames();
        const QByteArray* wanted[] = {&roles_->name, &roles_->value, &roles_->colour1, &roles_->colour2};
        for (auto it = names.constBegin(); it != names.constEnd(); ++it)
            for (int i = 0; i < 4; ++i)
                if (!wanted[i]->isEmpty() && it.value() == *wanted[i]) roleOf[i] = it.key();
        byRole = roleOf[1] >= 0;
    }
    const auto cell = [&](int row, int field) {
        if (byRole) return roleOf[field] >= 0 ? m->data(m->index(row, 0), roleOf[field]) : QVariant();
        const int column = field == 0 ? name_ : field == 1 ? value_ : field == 2 ? colour1_ : colour2_;
        return column >= 0 ? m->data(m->index(row, column), Qt::DisplayRole) : QVariant();
    };
    for (int r = 0; r < rows; ++r)
        ReadRow(cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), locale, QStringLiteral("fila %1 del modelo").arg(r), out);
    return out;
}

}  // namespace xelt::qt
