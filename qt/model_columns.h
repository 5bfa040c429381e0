// A QAbstractItemModel read as the chart's columns, for any Qt host of the
// control (a QObject, no QWidget): row r is column r, its name the text of
// the model's nameColumn, its value the number in valueColumn, its two bar
// colours from the optional colour1Column and colour2Column (-1: none). It
// follows the model's changes (dataChanged, rowsInserted, rowsRemoved,
// rowsMoved, modelReset, layoutChanged, columns inserted, removed or moved)
// and those of its own settings, and calls `changed` once at the next turn
// of the event loop however many came; the host then calls Read() and
// shows what it gives, or Update(), which reads again only the rows that
// changed and keeps the rest. With
// roles set (setRoles), a model that names the value role among its
// roleNames() is read by role instead, row r's fields in its column 0, as a
// list model holds them (QML's ListModel); one that does not is read by
// columns.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "../host/types.h"
#include "export.h"

namespace xelt::qt {

// One row as the chart takes it; a colour of -1 is omitted (the control then
// gives the column its Color_Barra1 / Color_Barra2).
struct XELT_QT_API ModelRow {
    std::string name;
    Single value = 0;
    Colour colour1 = -1;
    Colour colour2 = -1;
};

struct XELT_QT_API ModelRead {
    std::vector<ModelRow> rows;
    // One per row or cell left out, in Spanish, naming the row (0-based, as
    // the model counts) and the column's name.
    QStringList warnings;
};

// The names of the roles a list model gives a row's fields by.
struct XELT_QT_API ModelRoles {
    QByteArray name;
    QByteArray value;
    QByteArray colour1;
    QByteArray colour2;

    friend bool operator==(const ModelRoles&, const ModelRoles&) = default;
};

// A colour cell as the chart takes it: a QColor or QBrush, a colour name
// ("#FF8000", "red") or the control's colour number go into `out`; an
// empty cell (invalid, null or blank text) is omitted; anything else, or a
// fully transparent colour, is refused.
enum class CellColour { Omitted, Taken, Refused };
XELT_QT_API CellColour ColourOfCell(const QVariant& cell, Colour& out);

// One row's cells as the chart takes them, wherever they come from (a
// model's row, an element of a list), appended to `out`: the rules of
// ModelColumns::Read below. A warning names the row by its name and by
// `place`, such as "fila 5 del modelo".
XELT_QT_API void ReadRow(const QVariant& name, const QVariant& value, const QVariant& colour1,
                         const QVariant& colour2, const QLocale& locale, const QString& place, ModelRead& out);

class XELT_QT_API ModelColumns final : public QObject {
    Q_OBJECT

public:
    explicit ModelColumns(std::function<void()> changed, QObject* parent = nullptr);

    // The model is not owned; its deletion is taken as nullptr. A model is
    // read on its own thread only: one that lives in another thread than
    // this object is refused (false, and the model stays as it was), and
    // one moved away once bound is read no more until it comes back.
    QAbstractItemModel* model() const { return model_; }
    bool setModel(QAbstractItemModel* model);
    int nameColumn() const { return name_; }
    int valueColumn() const { return value_; }
    int colour1Column() const { return colour1_; }
    int colour2Column() const { return colour2_; }
    // Each returns whether the setting changed (and a read is then due).
    bool setNameColumn(int column) { return Change(name_, column); }
    bool setValueColumn(int column) { return Change(value_, column); }
    bool setColour1Column(int column) { return Change(colour1_, column); }
    bool setColour2Column(int column) { return Change(colour2_, column); }
    const std::optional<ModelRoles>& roles() const { return roles_; }
    bool setRoles(std::optional<ModelRoles> roles);

    // Reads every row of the model's root (none without a model). Values
    // are the display role: a number, or text read as a number in `locale`
    // or else in C. Not a number (text that reads as none, a Boolean, an
    // empty cell), NaN, an infinity or beyond a single's range: the row is
    // left out. Colours: a QColor or QBrush, a colour name ("#FF8000",
    // "red") or the control's colour number; an empty cell is omitted, and
    // one that is none of those or fully transparent is omitted too, with
    // a warning.
    ModelRead Read(const QLocale& locale) const;

    // The rows as Read() takes them, kept between calls: one entry per row
    // of the model, none for a row left out. Only what changed since the
    // last Update() is read again: the rows a dataChanged names, or every
    // row after any other change (rows inserted, removed or moved, a reset
    // or layout change, another model, other columns or roles, another
    // locale). Returns the warnings of the rows it read (or that the model
    // lives in another thread now, its rows kept), so a row that
    // stays left out is not warned of again while other rows change. A
    // dataChanged that cannot change what is read (a child's cells; read by
    // columns, only roles other than the display and edit roles or only
    // other columns) is no change.
    QStringList Update(const QLocale& locale);
    using Rows = std::vector<std::optional<ModelRow>>;
    const Rows& rows() const { return *rows_; }
    // The same rows to hold on another thread: the next Update() leaves
    // them as they are (it changes a copy while they are held).
    std::shared_ptr<const Rows> sharedRows() const { return rows_; }

private:
    bool Change(int& setting, int column);
    void Due();
    // Notes the rows a dataChanged names, when they may read otherwise.
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    // The model lives in another thread than this object.
    bool Elsewhere() const { return model_ && model_->thread() != thread(); }
    void AllDue() {
        allDirty_ = true;
        Due();
    }
    // Where a read finds each field: the roles the model gives them by, or
    // (value role -1) the columns.
    struct Fields {
        int role[4] = {-1, -1, -1, -1};  // name, value, colour 1, colour 2
        friend bool operator==(const Fields&, const Fields&) = default;
    };
    Fields FieldsOf(const QAbstractItemModel& m) const;
    // Row r, or none with its warnings added to `warnings`.
    std::optional<ModelRow> RowAt(const QAbstractItemModel& m, const Fields& f, int r, const QLocale& locale,
                                  QStringList& warnings) const;

    std::function<void()> changed_;
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> connections_;
    int name_ = 0;
    int value_ = 1;
    int colour1_ = -1;
    int colour2_ = -1;
    std::optional<ModelRoles> roles_;
    bool due_ = false;
    // What Update() keeps: the rows, the locale they were read in, and what
    // changed since (every row, or these ranges of rows, first and last).
    std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
    QLocale locale_;
    Fields fields_;
    bool allDirty_ = true;
    std::vector<std::pair<int, int>> dirty_;
};

}  // namespace xelt::qt
