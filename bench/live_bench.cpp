// Live data: a chart in a window showing W(N) from a model that changes one
// value sixty times a second, for each subject of live_subject.h. Per run
// (subject, N, a few seconds of changes):
//  - latency: for each change, from its dataChanged to the end of the first
//    paint of the window that shows it (the subject says which generation a
//    paint shows); a change superseded before it showed counts until the
//    picture that shows a later one;
//  - the event loop's longest stall: the longest gap between two turns of a
//    1 ms precise timer, from the first change to the last change shown.
// Changes come from a precise timer on the GUI thread, as a model fed by a
// socket or a timer would: one every 1/60 s, later when the loop is busy
// (never two in one turn), so the rate reached is part of the result. The
// first half second of changes is a warm-up outside the figures: the chart
// as an application shows it once its data flows (a subject may settle on
// how it draws in its first few changes).
//
//   live_bench [--sujetos xelt,qtcharts] [--columnas 100,1000,10000]
//              [--segundos 4] [--rondas 1] [--tamano 579x450]
//              [--nombres PREFIJO]
//
// --nombres gives the columns PREFIJO1 ... PREFIJON instead of W(N)'s C1 ...
// CN: "Sitio " makes names that the canvas's text shaper leaves to
// HarfBuzz (an "i" in them), as many real names are.
//
// Prints one tab-separated line per run (header first); bench/run.sh
// (XELT_BENCH_LIVE=1) runs it in rounds on the offscreen platform and
// under Xvfb, and makes the table. Within a round the subjects alternate
// which goes first, so that a change of the machine's load falls on both.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include "bench/live_model.h"
#include "bench/live_subject.h"
#include "tests/support/workload.h"

namespace xelt::bench {
namespace {

constexpr qint64 kMs = 1000000;
constexpr qint64 kPeriod = 1000000000 / 60;  // one change every 1/60 s
constexpr qint64 kFrame = 16 * kMs;          // the targets: within 16 ms
constexpr qint64 kWarmUp = 500 * kMs;

struct Options {
    std::vector<std::string> subjects;
    std::vector<int> columns = {100, 1000, 10000};
    double seconds = 4;
    int rounds = 1;
    QSize size{579, 450};
    std::string names;  // a prefix instead of W(N)'s "C"; empty: W(N)
};

struct Result {
    int changes = 0;
    int shown = 0;  // changes whose picture came before the end
    double median = 0, longest = 0;  // latency, ms
    int late = 0;                    // changes over 16 ms
    double stall = 0;                // the longest gap, ms
    int stalls = 0;                  // gaps over 16 ms
    int paints = 0;
    double setup = 0;  // from Show to the first picture of the model, ms
};

void Run(QElapsedTimer& clock, const std::function<bool()>& until, qint64 limit) {
    const qint64 end = clock.nsecsElapsed() + limit;
    while (!until() && clock.nsecsElapsed() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void Settle(QElapsedTimer& clock, qint64 ns) {
    Run(clock, [] { return false; }, ns);
}

Result RunOne(QElapsedTimer& clock, const LiveSubjectEntry& entry, int n, const Options& o) {
    Result r;
    std::vector<Column> columns = Workload(n);
    if (!o.names.empty())
        for (Column& c : columns) c.name = o.names + c.name.substr(1);
    LiveModel model(columns, clock);
    std::uint64_t shown = 0;  // the newest generation on the window
    std::uint64_t first = 0;  // the first generation measured; 0 while warming up
    bool any = false;
    bool measuring = false;
    std::vector<qint64> latencies;
    const auto onShown = [&](std::uint64_t generation, qint64 at) {
        any = true;
        if (measuring) ++r.paints;
        for (; shown < generation; ++shown)
            if (first != 0 && shown + 1 >= first) latencies.push_back(at - model.changedAt(shown + 1));
    };

    const std::unique_ptr<LiveSubject> subject = entry.make();
    const qint64 made = clock.nsecsElapsed();
    subject->Show(model, o.size, onShown);
    Run(clock, [&] { return any && subject->Window() != nullptr && subject->Window()->isExposed(); }, 120000 * kMs);
    r.setup = static_cast<double>(clock.nsecsElapsed() - made) / kMs;
    if (!any) {
        std::fprintf(stderr, "live_bench: %s no muestra el modelo de %d columnas\n", entry.name.c_str(), n);
        return r;
    }
    Settle(clock, 500 * kMs);  // the first picture's aftermath, outside the figures

    // The probe: the longest gap between two turns of the loop.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    qint64 last = 0, longest = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last;
        longest = std::max(longest, gap);
        if (gap > kFrame) ++r.stalls;
        last = now;
    });

    // The changes: row k·7919 mod N (every row in turn, spread over the
    // chart) to a value in W(N)'s range.
    QTimer changer;
    changer.setTimerType(Qt::PreciseTimer);
    changer.setSingleShot(true);
    const qint64 warm = clock.nsecsElapsed();
    const qint64 start = warm + kWarmUp;
    const qint64 stop = start + static_cast<qint64>(o.seconds * 1e9);
    qint64 next = warm;
    int k = 0;
    const auto schedule = [&] {
        const qint64 now = clock.nsecsElapsed();
        next = std::max(next + kPeriod, now);
        if (next < stop) changer.start(static_cast<int>((next - now + kMs / 2) / kMs));
    };
    QObject::connect(&changer, &QTimer::timeout, [&] {
        ++k;
        model.Change(static_cast<int>((static_cast<long long>(k) * 7919) % n), static_cast<double>((k * 37) % 1001));
        schedule();
    });

    changer.start(0);
    Run(clock, [&] { return clock.nsecsElapsed() >= start; }, kWarmUp + 1000 * kMs);
    const int warmUpChanges = static_cast<int>(model.generation());
    first = model.generation() + 1;
    measuring = true;
    last = clock.nsecsElapsed();
    probe.start();
    Run(clock, [&] { return clock.nsecsElapsed() >= stop && !changer.isActive() && shown == model.generation(); },
        static_cast<qint64>(o.seconds * 1e9) + 10000 * kMs);
    probe.stop();
    changer.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    measuring = false;

    r.changes = static_cast<int>(model.generation()) - warmUpChanges;
    r.shown = static_cast<int>(latencies.size());
    r.stall = static_cast<double>(longest) / kMs;
    if (!latencies.empty()) {
        std::vector<qint64> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t m = sorted.size();
        r.median = static_cast<double>(m % 2 ? sorted[m / 2] : (sorted[m / 2 - 1] + sorted[m / 2]) / 2) / kMs;
        r.longest = static_cast<double>(sorted.back()) / kMs;
        r.late = static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [](qint64 l) { return l > kFrame; }));
    }
    return r;
}

std::vector<std::string> Split(const char* list) {
    std::vector<std::string> out;
    for (const QString& part : QString::fromUtf8(list).split(',', Qt::SkipEmptyParts)) out.push_back(part.toStdString());
    return out;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr) return false;
        ++i;
        if (a == "--sujetos") {
            o.subjects = Split(v);
        } else if (a == "--columnas") {
            o.columns.clear();
            for (const std::string& c : Split(v)) o.columns.push_back(std::atoi(c.c_str()));
        } else if (a == "--segundos") {
            o.seconds = std::atof(v);
        } else if (a == "--rondas") {
            o.rounds = std::atoi(v);
        } else if (a == "--nombres") {
            o.names = v;
        } else if (a == "--tamano") {
            const QStringList wh = QString::fromUtf8(v).split('x');
            if (wh.size() != 2) return false;
            o.size = QSize(wh[0].toInt(), wh[1].toInt());
        } else {
            return false;
        }
    }
    return o.seconds > 0 && o.rounds > 0 && !o.size.isEmpty() &&
           std::all_of(o.columns.begin(), o.columns.end(), [](int c) { return c > 0; });
}

}  // namespace
}  // namespace xelt::bench

int main(int argc, char** argv) {
    using namespace xelt::bench;
    QApplication app(argc, argv);
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "uso: live_bench [--sujetos a,b] [--columnas 100,1000,10000] [--segundos 4] "
                             "[--rondas 1] [--tamano 579x450] [--nombres PREFIJO]\n");
        return 2;
    }
    std::vector<LiveSubjectEntry> subjects;
    for (LiveSubjectEntry& e : LiveSubjects())
        if (o.subjects.empty() || std::find(o.subjects.begin(), o.subjects.end(), e.name) != o.subjects.end())
            subjects.push_back(std::move(e));
    if (subjects.empty()) {
        std::fprintf(stderr, "live_bench: ningún sujeto de esos en esta compilación\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    const std::string platform = QGuiApplication::platformName().toStdString();
    std::printf("ronda\tsujeto\tplataforma\tN\tcambios\tmostrados\tmediana_ms\tmax_ms\tsobre_16\tparada_max_ms\t"
                "paradas_sobre_16\tpinturas\tsegundos\tpreparar_ms\n");
    for (int round = 1; round <= o.rounds; ++round) {
        for (int n : o.columns) {
            for (std::size_t i = 0; i < subjects.size(); ++i) {
                // Odd rounds ours first, even rounds the others first.
                const LiveSubjectEntry& e = subjects[round % 2 ? i : subjects.size() - 1 - i];
                const Result r = RunOne(clock, e, n, o);
                std::printf("%d\t%s\t%s\t%d\t%d\t%d\t%.2f\t%.2f\t%d\t%.2f\t%d\t%d\t%.1f\t%.0f\n", round, e.name.c_str(),
                            platform.c_str(), n, r.changes, r.shown, r.median, r.longest, r.late, r.stall, r.stalls,
                            r.paints, o.seconds, r.setup);
                std::fflush(stdout);
                Settle(clock, 300 * kMs);  // the subject's deferred deletions
            }
        }
    }
    return 0;
}
