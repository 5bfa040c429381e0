// The live-data benchmark's subject for the peer: a QChartView whose chart
// has one QBarSeries fed by a QVBarModelMapper from the model (its value
// column is the one bar set, a row a bar), with the same title, the names
// on a QBarCategoryAxis and a QValueAxis of 0 ... 1000 (W(N)'s range, so
// the peer never rescales), no animation, bars in the control's default
// blend as in draw_bench.cpp. The mapper reads a changed cell as
// dataChanged comes, and the series lays its bars out then: a paint that
// starts after the read shows it.
#include <memory>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QVBarModelMapper>
#include <QValueAxis>

#include "bench/live_subject.h"

namespace xelt::bench {
namespace {

class ShownChartView final : public QChartView {
public:
    ShownChartView(QChart* chart, const LiveModel& model, LiveSubject::Shown shown)
        : QChartView(chart), model_(model), shown_(std::move(shown)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const std::int64_t generation = model_.readGeneration();
        QChartView::paintEvent(event);
        if (generation >= 0 && shown_) shown_(static_cast<std::uint64_t>(generation), model_.now());
    }

private:
    const LiveModel& model_;
    LiveSubject::Shown shown_;
};

class QtChartsSubject final : public LiveSubject {
public:
    void Show(LiveModel& model, QSize size, Shown shown) override {
        auto* chart = new QChart;
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setTitle(QString::fromUtf8(kTitle));
        chart->legend()->hide();
        chart->setBackgroundRoundness(0);

        auto* series = new QBarSeries;
        series->setBarWidth(1.0);
        chart->addSeries(series);
        auto* mapper = new QVBarModelMapper(series);
        mapper->setFirstBarSetColumn(1);
        mapper->setLastBarSetColumn(1);
        mapper->setSeries(series);
        mapper->setModel(&model);
        QLinearGradient blend(0, 0, 1, 0);
        blend.setCoordinateMode(QGradient::ObjectBoundingMode);
        blend.setColorAt(0, QColor(0, 0, 0x80));
        blend.setColorAt(1, QColor(0, 0, 0));
        for (QBarSet* set : series->barSets()) {
            set->setBrush(blend);
            set->setPen(QPen(Qt::black));
        }

        auto* names = new QBarCategoryAxis;
        QStringList categories;
        for (int r = 0; r < model.rowCount(); ++r) categories << model.index(r, 0).data().toString();
        names->append(categories);
        auto* values = new QValueAxis;
        values->setRange(0, 1000);
        values->setLabelFormat("%d");
        chart->addAxis(names, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(names);
        series->attachAxis(values);

        view_ = std::make_unique<ShownChartView>(chart, model, std::move(shown));
        view_->resize(size);
        view_->show();
    }
    QWindow* Window() override { return view_->windowHandle(); }

private:
    std::unique_ptr<ShownChartView> view_;
};

}  // namespace

std::unique_ptr<LiveSubject> MakeQtChartsSubject() { return std::make_unique<QtChartsSubject>(); }

}  // namespace xelt::bench
