// The live-data benchmark's subject for our widget: an XeltGrafWidget bound
// to the model through its model property (nameColumn 0, valueColumn 1).
// Its picture shows what the widget read last when it told pictureChanged();
// the paint that follows puts it on the window.
#include <memory>

#include <QPaintEvent>

#include "bench/live_subject.h"
#include "qt/conversions.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::bench {
namespace {

class ShownWidget final : public qt::XeltGrafWidget {
public:
    using qt::XeltGrafWidget::XeltGrafWidget;
    LiveSubject::Shown shown;
    const LiveModel* model = nullptr;
    std::int64_t generation = -1;  // of the picture; -1 until one of the model

protected:
    void paintEvent(QPaintEvent* event) override {
        qt::XeltGrafWidget::paintEvent(event);
        if (generation >= 0 && shown) shown(static_cast<std::uint64_t>(generation), model->now());
    }
};

class WidgetSubject final : public LiveSubject {
public:
    void Show(LiveModel& model, QSize size, Shown shown) override {
        widget_ = std::make_unique<ShownWidget>();
        widget_->shown = std::move(shown);
        widget_->model = &model;
        widget_->setTitulo(qt::FromUtf8(kTitle));
        QObject::connect(widget_.get(), &qt::XeltGrafWidget::pictureChanged, widget_.get(),
                         [w = widget_.get(), &model] { w->generation = model.readGeneration(); });
        widget_->setModel(&model);
        widget_->resize(size);
        widget_->show();
    }
    QWindow* Window() override { return widget_->windowHandle(); }

private:
    std::unique_ptr<ShownWidget> widget_;
};

}  // namespace

std::unique_ptr<LiveSubject> MakeWidgetSubject() { return std::make_unique<WidgetSubject>(); }

}  // namespace xelt::bench
