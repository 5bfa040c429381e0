// The model's rows as columns: the signals followed, one call per turn,
// and the reading of names, values and colours.
#include "qt/model_columns.h"

#include <algorithm>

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

// Shared by NumberOf and ColourOfCell to decide whether a cell may be converted numerically.
// QVariant would also turn a Boolean into 0 or 1, so the accepted types are listed one by one and
// a Boolean falls to the default: it is neither a value nor a colour number.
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
    // The given locale has the first say and C is tried only when it rejects the text. Under a
    // German locale "1.500" is therefore 1500, not 1.5, while "1,5" reads as 1.5. A failed parse
    // still writes to `out`, so callers must go by the result.
    out = locale.toDouble(text, &ok);
    if (!ok) out = QLocale::c().toDouble(text, &ok);
    return ok;
}

QString Quoted(const std::string& name) { return QStringLiteral("«%1»").arg(QString::fromStdString(name)); }

// One row's cells as the chart takes them, or none; `place` is asked only
// for a warning, which most rows never have.
template <typename Place>
std::optional<ModelRow> RowOf(const QVariant& nameCell, const QVariant& value, const QVariant& colour1,
                              const QVariant& colour2, const QLocale& locale, const Place& place,
                              QStringList& warnings) {
    ModelRow row;
    row.name = nameCell.toString().toStdString();
    // Built only when a warning needs it: `place` is called inside the lambda, so a row that reads
    // well formats no text.
    const auto where = [&] { return QStringLiteral("%1 (%2)").arg(Quoted(row.name), place()); };
    double number = 0;
    if (!NumberOf(value, locale, number)) {
        // The cell's text picks the message: one with some text is reported as not a number, an
        // invalid or empty one as having no value.
        warnings << (value.isValid() && !value.toString().isEmpty()
                         ? QStringLiteral("%1: el valor «%2» no es un número; la fila no se dibuja")
                               .arg(where(), value.toString())
                         : QStringLiteral("%1: no tiene valor; la fila no se dibuja").arg(where()));
        return std::nullopt;
    }
    // Must come before the cast to Single below, since converting a double outside the float range
    // is undefined in C++.
    if (const std::string_view problem = ValueProblem(number); !problem.empty()) {
        warnings << QStringLiteral("%1: %2; la fila no se dibuja").arg(where(), FromUtf8(problem));
        return std::nullopt;
    }
    row.value = static_cast<Single>(number);
    Colour* colours[] = {&row.colour1, &row.colour2};
    const QVariant* cells[] = {&colour1, &colour2};
    for (int i = 0; i < 2; ++i) {
        // Omitted needs no action, because ModelRow starts both colours at -1. A refused colour
        // costs only a warning, numbered i + 1 to match Color_Barra1 or Color_Barra2, and the row
        // is still drawn.
        if (ColourOfCell(*cells[i], *colours[i]) == CellColour::Refused) {
            warnings << QStringLiteral("%1: «%2» no es un color que el gráfico pueda dibujar; se toma "
                                       "Color_Barra%3")
                            .arg(where(), cells[i]->toString())
                            .arg(i + 1);
            *colours[i] = -1;
        }
    }
    return row;
}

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
        // The range covers a 32-bit colour written either signed or unsigned. The cast below gives
        // both the same bits: -1 and 4294967295 each become 0xFFFFFFFF.
        if (!ok || n < INT32_MIN || n > 0xFFFFFFFFLL) return CellColour::Refused;
        out = ColourFromBits(static_cast<std::uint32_t>(n));
        return CellColour::Taken;
    } else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return CellColour::Omitted;
        // A name Qt does not know gives an invalid QColor, which the common check after this chain
        // refuses.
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

bool ModelColumns::setModel(QAbstractItemModel* model) {
    if (model == model_) return true;
    // Its reads and its signals are its thread's; reading it here would race.
    if (model != nullptr && model->thread() != thread()) return false;
    // The old model may live on, so its signals are cut before the new one is bound; otherwise its
    // changes would mark rows of the wrong model as due.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    model_ = model;
    // Set for nullptr as well, although no callback is then scheduled: the kept rows stay until
    // the host calls Update(), which finds a count of 0 and empties them.
    allDirty_ = true;
    if (model != nullptr) {
        const auto all = [this] { AllDue(); };
        // Each connection has this object as its context, so Qt drops it when either side is
        // destroyed. On the model's deletion the QPointer clears itself, and the last handler only
        // discards the handles without asking for a read.
        connections_ << connect(model, &QAbstractItemModel::dataChanged, this, &ModelColumns::DataChanged)
                     << connect(model, &QAbstractItemModel::rowsInserted, this, all)
                     << connect(model, &QAbstractItemModel::rowsRemoved, this, all)
                     << connect(model, &QAbstractItemModel::rowsMoved, this, all)
                     << connect(model, &QAbstractItemModel::modelReset, this, all)
                     << connect(model, &QAbstractItemModel::layoutChanged, this, all)
                     // Cells move under the chart's column numbers.
                     << connect(model, &QAbstractItemModel::columnsInserted, this, all)
                     << connect(model, &QAbstractItemModel::columnsRemoved, this, all)
                     << connect(model, &QAbstractItemModel::columnsMoved, this, all)
                     << connect(model, &QObject::destroyed, this, [this] { connections_.clear(); });
        Due();
    }
    return true;
}

bool ModelColumns::Change(int& setting, int column) {
    if (setting == column) return false;
    setting = column;
    allDirty_ = true;
    if (model_) Due();
    return true;
}

void ModelColumns::Due() {
    if (due_) return;
    due_ = true;
    // Queued so that the host reads after the current burst of signals, not in the middle of a
    // model's change. With `this` as context, the pending call is dropped if the object is deleted
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback runs, so that a change made inside changed_() schedules
            // another turn instead of being lost.
            due_ = false;
            if (model_ && changed_) changed_();
        },
        Qt::QueuedConnection);
}

bool ModelColumns::setRoles(std::optional<ModelRoles> roles) {
    if (roles == roles_) return false;
    roles_ = std::move(roles);
    allDirty_ = true;
    if (model_) Due();
    return true;
}

void ModelColumns::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // Even an index's parent is asked of the model: Update() tells.
    if (Elsewhere()) return AllDue();
    // Only the root's rows are columns of the chart, so changes to the cells of a child are
    // ignored.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()) return;
    // Read by roles, any role of any column may be one read (a list
    // model's role names can come with its first rows).
    if (!roles_) {
        // An empty role list is Qt's way of saying that any role may have changed, so it must not
        // be filtered out.
        if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)) return;
        // A field set to -1 is never within the range, as a valid index has a column of at least
        // 0.
        const auto within = [&](int column) { return column >= topLeft.column() && column <= bottomRight.column(); };
        if (!within(name_) && !within(value_) && !within(colour1_) && !within(colour2_)) return;
    }
    // Ranges are noted only while no full read is pending. Up to 64 are kept, unmerged; the next
    // one turns the read into a full one.
    if (!allDirty_) {
        // Many ranges in one turn are read as cheaply all at once.
        if (dirty_.size() >= 64) allDirty_ = true;
        else dirty_.emplace_back(topLeft.row(), bottomRight.row());
    }
    Due();
}

void ReadRow(const QVariant& nameCell, const QVariant& value, const QVariant& colour1, const QVariant& colour2,
             const QLocale& locale, const QString& place, ModelRead& out) {
    // RowOf adds its warnings to `out` even when it gives no row, so a row left out still leaves
    // its explanation.
    if (std::optional<ModelRow> row =
            RowOf(nameCell, value, colour1, colour2, locale, [&] { return place; }, out.warnings))
        out.rows.push_back(std::move(*row));
}

ModelColumns::Fields ModelColumns::FieldsOf(const QAbstractItemModel& m) const {
    Fields f;
    if (!roles_) return f;
    // By role where the model names the value role, else by column.
    const QHash<int, QByteArray> names = m.roleNames();
    // The order name, value, colour 1, colour 2 is the one of Fields::role and of the cell() calls
    // in RowAt; all three must change together.
    const QByteArray* wanted[] = {&roles_->name, &roles_->value, &roles_->colour1, &roles_->colour2};
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        for (int i = 0; i < 4; ++i)
            if (!wanted[i]->isEmpty() && it.value() == *wanted[i]) f.role[i] = it.key();
    // The value role decides for the whole row. If the model names only the name role, that match
    // is dropped too, so roles and columns are never mixed.
    if (f.role[1] < 0) f = Fields();
    return f;
}

std::optional<ModelRow> ModelColumns::RowAt(const QAbstractItemModel& m, const Fields& f, int r,
                                            const QLocale& locale, QStringList& warnings) const {
    const bool byRole = f.role[1] >= 0;
    const int columns[] = {name_, value_, colour1_, colour2_};
    const auto cell = [&](int field) {
        // A field whose role the model lacks becomes an invalid QVariant: an empty name or an
        // omitted colour. The value role cannot be missing here, since it is what makes byRole
        // true.
        if (byRole) return f.role[field] >= 0 ? m.data(m.index(r, 0), f.role[field]) : QVariant();
        return columns[field] >= 0 ? m.data(m.index(r, columns[field]), Qt::DisplayRole) : QVariant();
    };
    return RowOf(cell(0), cell(1), cell(2), cell(3), locale,
                 [r] { return QStringLiteral("fila %1 del modelo").arg(r); }, warnings);
}

// Works apart from what Update() keeps and clears no pending change. Rows left out are not held as
// gaps: of three rows with the middle one unreadable, this gives two, whereas rows() has three
// entries with the second empty. A position here is thus not always the model's row.
ModelRead ModelColumns::Read(const QLocale& locale) const {
    ModelRead out;
    const QAbstractItemModel* m = model_.data();
    if (m == nullptr || Elsewhere()) return out;
    const int rows = m->rowCount();
    // A negative count would become a huge size when cast, hence the clamp to 0.
    out.rows.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    const Fields f = FieldsOf(*m);
    for (int r = 0; r < rows; ++r)
        if (std::optional<ModelRow> row = RowAt(*m, f, r, locale, out.warnings)) out.rows.push_back(std::move(*row));
    return out;
}

QStringList ModelColumns::Update(const QLocale& locale) {
    QStringList warnings;
    if (Elsewhere()) {
        // Read again whole once it is back.
        allDirty_ = true;
        // The ranges can go because the full read noted above covers them. rows_, locale_ and
        // fields_ are left alone, so the host keeps showing the last rows read.
        dirty_.clear();
        return {QStringLiteral("El modelo vive ahora en otro hilo y solo se lee en el suyo; las columnas quedan como "
                               "estaban")};
    }
    const QAbstractItemModel* m = model_.data();
    const int count = m != nullptr ? std::max(m->rowCount(), 0) : 0;
    const Fields f = m != nullptr ? FieldsOf(*m) : Fields();
    // A count or roles that moved without a signal for them are read whole too.
    if (allDirty_ || locale != locale_ || !(f == fields_) || rows_->size() != static_cast<std::size_t>(count)) {
        // Filled as a new vector and swapped in at the end, so whoever holds sharedRows() keeps
        // the old one unchanged. Without a model the count is 0 and `m` is never dereferenced.
        // Each row gets an entry, even an empty one, which is what lets the size be compared with
        // the row count.
        auto rows = std::make_shared<Rows>();
        rows->reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) rows->push_back(RowAt(*m, f, r, locale, warnings));
        rows_ = std::move(rows);
    } else if (!dirty_.empty()) {
        // The copy happens at most once per call and before the first write, so a holder never
        // sees a row change under it.
        if (rows_.use_count() > 1) rows_ = std::make_shared<Rows>(*rows_);  // held elsewhere
        // Ranges come from the model's signals and are clamped to the rows that exist: 3 to 9 with
        // five rows reads only 3 and 4.
        for (const auto& [first, last] : dirty_)
            for (int r = std::max(first, 0); r <= std::min(last, count - 1); ++r)
                (*rows_)[static_cast<std::size_t>(r)] = RowAt(*m, f, r, locale, warnings);
    }
    // Recorded whichever branch ran, as the next call compares against these to see whether a full
    // read is needed.
    locale_ = locale;
    fields_ = f;
    allDirty_ = false;
    dirty_.clear();
    return warnings;
}

}  // namespace xelt::qt
