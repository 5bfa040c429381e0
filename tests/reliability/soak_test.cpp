// The viewer following a data file that another process rewrites thousands
// of times, while the pointer keeps moving over the chart.
//
// The writer is this same program started in its writer mode: it replaces
// the file by renaming a complete new version over it, in bursts with a
// pause after each (longer than the viewer's gathering of notices), so that
// the viewer reads many of the versions. Every version is different and
// says which it is in its first column.
//
// Checked at every reload: the chart holds exactly the columns of one
// complete version, never an older one than shown before, and the status
// bar says how many; at most one tip window exists at any time. At the end
// the chart shows the last version, and memory has stayed flat: the resident
// size after the first tenth of the rewrites and at the end are printed, and
// outside the sanitizer build their difference must stay small.
//
// XELT_SOAK_REWRITES (default 2000) and XELT_SOAK_BURST (default 20) set the
// number of rewrites and how many come back to back; XELT_SOAK_IN_PLACE=1
// makes the writer truncate and write the file where it is instead, which a
// reader can catch half-written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include "qt/tooltip_windows.h"
#include "tools/dibujar/options.h"
#include "tools/ver/viewer.h"

#if defined(__SANITIZE_ADDRESS__)
#define XELT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XELT_UNDER_ASAN 1
#endif
#endif

namespace {

QString g_self;

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

// Version i: its marker column, then 5 to 24 more.
struct Col {
    std::string name;
    float value;
};
std::vector<Col> Version(int i) {
    std::vector<Col> cols{{"v" + std::to_string(i), static_cast<float>(i % 1000 + 1)}};
    const int n = 5 + i % 20;
    for (int j = 0; j < n; ++j)
        cols.push_back({"c" + std::to_string(j) + "_" + std::to_string(i), static_cast<float>((i * 7 + j) % 500)});
    return cols;
}

std::string Csv(int i) {
    std::string s = "nombre,valor\n";
    for (const Col& c : Version(i)) s += c.name + "," + std::to_string(static_cast<int>(c.value)) + "\n";
    return s;
}

// The writer mode: versions 1..n replace the file, `burst` at a time, each
// renamed over it whole or (`inPlace`) truncated and written where it is.
int Writer(const QString& path, int n, int burst, bool inPlace) {
    for (int i = 1; i <= n; ++i) {
        const std::string csv = Csv(i);
        const auto size = static_cast<qint64>(csv.size());
        if (inPlace) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(csv.data(), size) != size) return 1;
        } else {
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(csv.data(), size) != size || !f.commit()) return 1;
        }
        if (i % burst == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return 0;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Top-level tooltip widgets of any origin, shown or not: what would pile
// up if a tip window were dropped without being deleted.
int TipWidgets() {
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::ToolTip) ++n;
    return n;
}

// Which version the chart holds: its number, or -1 when the columns are
// not exactly one version's.
int ShownVersion(const xelt::XeltGraf& control) {
    const auto& cols = control.Estado().Columnas;
    if (!cols || cols->Count() == 0) return -1;
    const std::string& first = cols->begin()->Nombre;
    if (first.empty() || first[0] != 'v') return -1;
    const int i = std::atoi(first.c_str() + 1);
    const std::vector<Col> want = Version(i);
    if (cols->Count() != static_cast<std::int32_t>(want.size())) return -1;
    std::size_t k = 0;
    for (const xelt::CColumnas& c : *cols) {
        if (c.Nombre != want[k].name || c.Valor != want[k].value) return -1;
        ++k;
    }
    return i;
}

TEST(Soak, TheViewerFollowsThousandsOfRewrites) {
    const int rewrites = EnvInt("XELT_SOAK_REWRITES", 2000);
    const int burst = EnvInt("XELT_SOAK_BURST", 20);
    const bool inPlace = EnvInt("XELT_SOAK_IN_PLACE", 0) != 0;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath("datos.csv");
    {
        std::ofstream(data.toStdString()) << Csv(0);
    }

    xelt::tools::Options options;
    options.command = xelt::tools::Command::Ver;
    options.drawing.data.path = data;
    xelt::tools::Viewer viewer(options);
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();
    auto& chart = viewer.chart();
    ASSERT_EQ(ShownVersion(chart.control()), 0);

    int reloads = 0, failedReloads = 0, wrong = 0, backwards = 0, statusWrong = 0;
    int last = 0, maxTips = 0, maxTipWidgets = 0, moves = 0;
    long rssAfterTenth = -1, rssPeak = 0;
    const long rssStart = ResidentKiB();
    QObject::connect(&viewer, &xelt::tools::Viewer::dataReloaded, [&](bool ok) {
        ++reloads;
        if (!ok) {
            ++failedReloads;
            return;
        }
        const int v = ShownVersion(chart.control());
        if (v < 0) {
            ++wrong;
            return;
        }
        if (v < last) ++backwards;
        last = v;
        const QString want = QStringLiteral("Datos leídos de nuevo: %1 columnas").arg(Version(v).size());
        if (viewer.statusText() != want) ++statusWrong;
        const long rss = ResidentKiB();
        rssPeak = std::max(rssPeak, rss);
        if (rssAfterTenth < 0 && v >= rewrites / 10) rssAfterTenth = rss;
    });

    // The pointer: over a column, another, empty space, by turns.
    std::mt19937 rng(7);
    QTimer pointer;
    pointer.setInterval(5);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        const auto& cols = chart.control().Estado().Columnas;
        QPointF at(2, 2);
        if (cols && cols->Count() > 0 && rng() % 4 != 0) {
            auto it = cols->begin();
            std::advance(it, static_cast<long>(rng() % static_cast<unsigned>(cols->Count())));
            at = QPointF((it->X1 + it->X2) / 2, (it->Y1 + it->Y2) / 2);
        }
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
        ++moves;
        maxTips = std::max(maxTips, static_cast<int>(xelt::qt::SharedTooltipWindows().LiveTipWindows()));
        maxTipWidgets = std::max(maxTipWidgets, TipWidgets());
    });
    pointer.start();

    QProcess writer;
    writer.start(g_self, {"--escritor", data, QString::number(rewrites), QString::number(burst),
                          inPlace ? QStringLiteral("en-sitio") : QStringLiteral("renombrando")});
    ASSERT_TRUE(writer.waitForStarted());
    QEventLoop loop;
    QObject::connect(&writer, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    // The last version arrives after the viewer's pause; wait for it (a
    // guard of a minute against a viewer that stopped following).
    QElapsedTimer waited;
    waited.start();
    while (last != rewrites && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pointer.stop();
    const long rssEnd = ResidentKiB();

    std::printf("soak: %d rewrites (%s) in bursts of %d; %d reloads (%d failed), %d pointer moves; "
                "at most %d tip window(s) (%d widget(s)); resident memory %ld KiB at the start, %ld after a tenth, "
                "%ld at the end, %ld at the peak\n",
                rewrites, inPlace ? "in place" : "renamed over", burst, reloads, failedReloads, moves, maxTips, maxTipWidgets, rssStart, rssAfterTenth,
                rssEnd, rssPeak);
    RecordProperty("reloads", reloads);
    RecordProperty("rss_growth_kib", static_cast<int>(rssEnd - rssAfterTenth));

    EXPECT_EQ(last, rewrites) << "the viewer does not show the last version";
    EXPECT_EQ(ShownVersion(chart.control()), rewrites);
    EXPECT_EQ(wrong, 0) << "states that are no complete version";
    EXPECT_EQ(backwards, 0) << "states older than one shown before";
    EXPECT_EQ(failedReloads, 0);
    EXPECT_EQ(statusWrong, 0);
    EXPECT_GT(reloads, rewrites / burst / 2) << "the viewer read too few of the versions";
    EXPECT_LE(maxTips, 1);
    EXPECT_LE(maxTipWidgets, 1);
#if !defined(XELT_UNDER_ASAN)
    // Flat: well under a kilobyte per rewrite after the warm-up.
    EXPECT_LT(rssEnd - rssAfterTenth, 8 * 1024) << "KiB";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--escritor")
        return Writer(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::string(argv[5]) == "en-sitio");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
