// The viewer's background loader with its threads, and no window: what a
// read posts reaches the loader's thread, a newer read supersedes an older
// one, a loader may go while its worker waits, and the viewer's read of a
// small file is drawn on the widget's worker. These run under
// ThreadSanitizer (label tsan); the window's own suites do not, since Qt's
// image and font code reports there (RELIABILITY.md).
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/pump_until.h"
#include "tests/tools/fifo_writer.h"
#include "tests/tools/run_tool.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/io/data_loader.h"
#include "tools/ver/viewer.h"

namespace xelt::tools::test {
namespace {

using DataLoaderTest = ViewerFixture;

// The control's columns; only while its worker does not draw.
std::int32_t Columns(Viewer& v) {
    const auto& columns = v.chart().control().Estado().Columnas;
    return columns ? columns->Count() : -1;
}

QByteArray Rows(int n) {
    QByteArray csv = "nombre,valor\n";
    for (int i = 1; i <= n; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 1000) + "\n";
    return csv;
}

using xelt::test::PumpUntil;

// What one read delivered, and on which thread.
struct Outcome {
    std::vector<int> percents;
    std::optional<Status> status;
    std::shared_ptr<const LoadedData> data;
    bool offThread = false;
};

void Record(DataLoader& loader, Outcome& out) {
    QObject::connect(&loader, &DataLoader::progress, [&out](std::uint64_t, int percent) {
        out.offThread |= QThread::currentThread() != qApp->thread();
        out.percents.push_back(percent);
    });
    QObject::connect(&loader, &DataLoader::finished,
                     [&out](std::uint64_t, const Status& s, const std::shared_ptr<const LoadedData>& d, const CsvLayout&) {
                         out.offThread |= QThread::currentThread() != qApp->thread();
                         out.status = s;
                         out.data = d;
                     });
}

TEST_F(DataLoaderTest, AReadsProgressAndOutcomeReachTheLoadersThread) {
    struct Row {
        const char* what;
        QByteArray bytes;  // empty: no file
        DataKind kind;
        bool ok;
        std::size_t columns;
        const char* says;  // in the error
    };
    const Row rows[] = {
        {"one block", "Enero,10\nFebrero,20\nMarzo,30\n", DataKind::File, true, 3, ""},
        {"several blocks", Rows(20000), DataKind::File, true, 20000, ""},
        {"a row that does not read", "Enero,10\nFebrero,veinte\n", DataKind::File, false, 0, "datos.csv:2:"},
        {"no file", {}, DataKind::File, false, 0, "datos.csv"},
        {"a stream", Rows(500), DataKind::Stream, true, 500, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = Path("datos.csv");
        QFile::remove(path);
        std::optional<Fifo> fifo;
        if (row.kind == DataKind::Stream) {
            fifo.emplace(path);
            if (!fifo->ok()) GTEST_SKIP() << "no FIFO can be made here";
            fifo->feed(row.bytes);
        } else if (!row.bytes.isEmpty()) {
            WriteFile(path, row.bytes);
        }
        DataLoader loader;
        Outcome got;
        Record(loader, got);
        loader.start(path, {}, row.kind);
        EXPECT_TRUE(loader.busy());
        ASSERT_TRUE(PumpUntil([&] { return got.status.has_value(); }, 60000));
        EXPECT_FALSE(got.offThread);
        EXPECT_FALSE(loader.busy());
        ASSERT_FALSE(got.percents.empty());
        EXPECT_EQ(got.percents.front(), 0);
        EXPECT_TRUE(std::is_sorted(got.percents.begin(), got.percents.end()));
        EXPECT_EQ(got.status->ok(), row.ok) << got.status->description();
        if (!row.ok) {
            EXPECT_EQ(got.data, nullptr);
            EXPECT_NE(got.status->description().find(row.says), std::string::npos) << got.status->description();
            continue;
        }
        ASSERT_NE(got.data, nullptr);
        EXPECT_EQ(got.data->columnCount(), row.columns);
        if (row.kind == DataKind::File) {
            EXPECT_EQ(got.percents.back(), 100);
        }
        // What the worker checked is what the GUI thread is handed.
        std::size_t fed = 0;
        bool changed = false;
        EXPECT_TRUE(got.data->feed([&](InputColumn&) { return ++fed, Status{}; }, changed).ok());
        EXPECT_FALSE(changed);
        EXPECT_EQ(fed, row.columns);
    }
}

TEST_F(DataLoaderTest, ANewerReadSupersedesAnOlderOne) {
    Fifo slow(Path("lento.fifo"));
    if (!slow.ok()) GTEST_SKIP() << "no FIFO can be made here";
    WriteFile(Path("nuevo.csv"), "A,1\nB,2\n");
    DataLoader loader;
    std::vector<std::pair<std::uint64_t, std::size_t>> got;
    QObject::connect(&loader, &DataLoader::finished,
                     [&](std::uint64_t read, const Status&, const std::shared_ptr<const LoadedData>& c, const CsvLayout&) {
                         got.emplace_back(read, c->columnCount());
                     });
    bool olderBegan = false;
    QObject::connect(&loader, &DataLoader::progress, [&](std::uint64_t, int) { olderBegan = true; });
    const std::uint64_t older = loader.start(Path("lento.fifo"), {}, DataKind::Stream);
    // Past its start it waits on the FIFO until the test writes to it.
    while (!olderBegan) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const std::uint64_t newer = loader.start(Path("nuevo.csv"), {}, DataKind::File);
    while (got.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    slow.feed(Rows(10));  // the older read ends now, too late
    loader.wait();
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, newer);
    EXPECT_NE(got[0].first, older);
    EXPECT_EQ(got[0].second, 2u);
    EXPECT_FALSE(loader.busy());
}

int Threads() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The worker outlives its loader: what it posts then goes nowhere, and
// nothing of the loader is touched.
TEST_F(DataLoaderTest, ALoaderMayGoWhileItsWorkerWaits) {
    Fifo waiting(Path("espera.fifo"));
    if (!waiting.ok()) GTEST_SKIP() << "no FIFO can be made here";
    // A runtime may start a helper thread of its own at the first thread
    // made (ThreadSanitizer does): one made and joined first keeps it out
    // of the count.
    std::thread([] {}).join();
    const int before = Threads();
    bool began = false, posted = false;
    {
        DataLoader loader;
        QObject::connect(&loader, &DataLoader::progress, [&] { began = true; });
        QObject::connect(&loader, &DataLoader::finished, [&] { posted = true; });
        loader.start(Path("espera.fifo"), {}, DataKind::Stream);
        // Past its start (else it would never read): it waits on the FIFO.
        ASSERT_TRUE(PumpUntil([&] { return began; }, 60000));
    }
    waiting.feed(Rows(10));
    waiting.join();
    // The worker's end is seen as its thread going away.
    ASSERT_TRUE(PumpUntil([&] { return Threads() <= before; }, 60000)) << Threads() << " threads, " << before << " before";
    QCoreApplication::processEvents();
    EXPECT_FALSE(posted);
}

// The viewer's path with a small file and no window: read on the loader's
// worker, handed over on the GUI thread, drawn on the widget's worker.
TEST_F(DataLoaderTest, TheViewersReadIsDrawnOnTheWidgetsWorker) {
    const QString data = Path("datos.csv");
    WriteFile(data, "Enero,10\nFebrero,20\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    for (int n = 3; n <= 5; ++n) {
        SCOPED_TRACE(n);
        QByteArray rows;
        for (int i = 1; i <= n; ++i) rows += "M" + QByteArray::number(i) + "," + QByteArray::number(i * 10) + "\n";
        WriteFile(data, rows);
        reloaded.clear();
        viewer.startReload();
        // The file's watcher may read it too: the last reading counts.
        ASSERT_TRUE(PumpUntil([&] { return !reloaded.isEmpty() && !viewer.chart().busy() && Columns(viewer) == n; }, 60000))
            << Columns(viewer) << " columns; " << viewer.statusText().toStdString();
        EXPECT_TRUE(reloaded.last().at(0).toBool()) << viewer.statusText().toStdString();
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(n));
    }
}

}  // namespace
}  // namespace xelt::tools::test
