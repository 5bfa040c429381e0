// The live-data benchmark's subjects: one entry each. A new kind of chart
// (another host of the control, another peer) is one more Make function in
// a file of its own and one more entry here.
#include "bench/live_subject.h"

namespace xelt::bench {

std::unique_ptr<LiveSubject> MakeWidgetSubject();
#ifdef XELT_BENCH_QUICK
std::unique_ptr<LiveSubject> MakeItemSubject();
#endif
#ifdef XELT_BENCH_QTCHARTS
std::unique_ptr<LiveSubject> MakeQtChartsSubject();
#endif

std::vector<LiveSubjectEntry> LiveSubjects() {
    return {
        {"xelt", "XeltGrafWidget, its model property", MakeWidgetSubject},
#ifdef XELT_BENCH_QUICK
        {"item", "the Qt Quick item XeltGraf in a QQuickWindow, datos = the model", MakeItemSubject},
#endif
#ifdef XELT_BENCH_QTCHARTS
        {"qtcharts", "QChartView, a QBarSeries fed by a QVBarModelMapper", MakeQtChartsSubject},
#endif
    };
}

}  // namespace xelt::bench
