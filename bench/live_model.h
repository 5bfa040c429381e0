// The live-data benchmark's model: W(N) as a two-column table (name, value)
// whose values change one at a time, and which tells which of its changes
// a reader has seen.
//
// Every change is a generation (1, 2, ...; 0 is W(N) as made) with the time
// its dataChanged was emitted. A read of a value (data() of column 1, on
// the model's thread, as every Qt view and mapper reads) notes the
// generation the model stood at: a subject that reads the model and then
// draws what it read shows that generation, whichever rows it read.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include "tests/support/workload.h"

namespace xelt::bench {

class LiveModel final : public QAbstractTableModel {
public:
    // `clock` is the benchmark's, started before the model is made.
    LiveModel(const std::vector<Column>& columns, const QElapsedTimer& clock) : clock_(clock) {
        names_.reserve(static_cast<qsizetype>(columns.size()));
        values_.reserve(columns.size());
        for (const Column& c : columns) {
            names_ << QString::fromStdString(c.name);
            values_.push_back(c.value);
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(values_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        if (index.column() == 0) return names_[index.row()];
        read_ = static_cast<std::int64_t>(generation_);
        return values_[static_cast<std::size_t>(index.row())];
    }

    // Sets row `row` to `value` and emits dataChanged for that cell; the
    // emission's time is the change's. A value the row has already is made
    // one more (or less), so that every change changes the picture: a
    // subject that finds nothing new to draw would show it only with the
    // next one.
    void Change(int row, double value) {
        double& v = values_[static_cast<std::size_t>(row)];
        v = value != v ? value : value < 1000 ? value + 1 : value - 1;
        ++generation_;
        changedAt_.push_back(clock_.nsecsElapsed());
        const QModelIndex cell = index(row, 1);
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
    }

    std::uint64_t generation() const { return generation_; }
    // The clock's time in nanoseconds; from any thread.
    qint64 now() const { return clock_.nsecsElapsed(); }
    // The generation of the last value read; -1 before any read.
    std::int64_t readGeneration() const { return read_; }
    // When generation g (1-based) was emitted, in the clock's nanoseconds.
    qint64 changedAt(std::uint64_t g) const { return changedAt_[static_cast<std::size_t>(g - 1)]; }

private:
    const QElapsedTimer& clock_;
    QStringList names_;
    std::vector<double> values_;
    std::uint64_t generation_ = 0;
    mutable std::int64_t read_ = -1;
    std::vector<qint64> changedAt_;
};

}  // namespace xelt::bench
