// XeltGrafWidget and a model of another thread: a model is read where it
// lives, so one that lives in another thread is refused at setModel with a
// warning, and one moved to another thread once bound is read no more
// (its columns stay, with a warning) until it comes back. Not among the
// ThreadSanitizer suites: the model's thread runs a Qt event loop, whose
// wake-ups across threads the detector cannot see in an uninstrumented Qt.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include "chart/xeltgraf.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

using Shown = std::vector<std::pair<std::string, Single>>;

// Two columns, name and value; counts the reads made off its own thread.
class ThreadModel final : public QAbstractTableModel {
public:
    explicit ThreadModel(std::vector<std::pair<QString, double>> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (QThread::currentThread() != thread()) ++offThread;
        if (role != Qt::DisplayRole) return {};
        const auto& [name, value] = rows_[static_cast<std::size_t>(i.row())];
        return i.column() == 0 ? QVariant(name) : QVariant(value);
    }
    // On the model's own thread.
    void Replace(std::vector<std::pair<QString, double>> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    mutable std::atomic<int> offThread{0};

private:
    std::vector<std::pair<QString, double>> rows_;
};

void Turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

Shown Columns(XeltGrafWidget& w) {
    Shown out;
    if (const Col_Columnas* c = w.control().Columnas())
        for (const CColumnas& col : *c) out.emplace_back(col.Nombre, col.Valor);
    return out;
}

class ModelThreadTest : public ::testing::Test {
protected:
    ModelThreadTest() { other.start(); }
    ~ModelThreadTest() override {
        other.quit();
        other.wait();
    }
    // Runs f on the other thread and waits for it.
    template <class F>
    void OnOther(QObject* context, F f) {
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
    }
    XeltGrafWidget w;
    ThreadModel mine{{{"Enero", 120}}};
    QThread other;
};

TEST_F(ModelThreadTest, AModelOfAnotherThreadIsRefusedWithAWarning) {
    w.setModel(&mine);
    Turn();
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    QSignalSpy changed(&w, &XeltGrafWidget::modelChanged);
    auto* theirs = new ThreadModel({{"Ajeno", 5}});
    theirs->moveToThread(&other);
    w.setModel(theirs);
    Turn();
    EXPECT_EQ(w.model(), &mine);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(warned.count(), 1);
    EXPECT_TRUE(warned[0][0].toString().contains("otro hilo")) << warned[0][0].toString().toStdString();
    OnOther(theirs, [theirs] { theirs->Replace({{"Otro", 6}}); });
    Turn();
    EXPECT_EQ(Columns(w), (Shown{{"Enero", 120}}));
    EXPECT_EQ(theirs->offThread.load(), 0);
    // The model's own thread deletes it.
    OnOther(theirs, [theirs] { delete theirs; });
}

TEST_F(ModelThreadTest, AModelMovedAwayOnceBoundIsReadNoMoreUntilItComesBack) {
    w.setModel(&mine);
    Turn();
    ASSERT_EQ(Columns(w), (Shown{{"Enero", 120}}));
    QSignalSpy warned(&w, &XeltGrafWidget::warning);
    mine.moveToThread(&other);
    OnOther(&mine, [this] { mine.Replace({{"Movido", 7}}); });
    Turn();
    EXPECT_EQ(Columns(w), (Shown{{"Enero", 120}}));
    EXPECT_EQ(mine.offThread.load(), 0);
    ASSERT_EQ(warned.count(), 1);
    EXPECT_TRUE(warned[0][0].toString().contains("otro hilo")) << warned[0][0].toString().toStdString();
    // Back on the GUI thread, its next change is read.
    QThread* gui = QThread::currentThread();
    OnOther(&mine, [this, gui] { mine.moveToThread(gui); });
    mine.Replace({{"Vuelto", 8}});
    Turn();
    EXPECT_EQ(Columns(w), (Shown{{"Vuelto", 8}}));
}

}  // namespace
}  // namespace xelt::qt
