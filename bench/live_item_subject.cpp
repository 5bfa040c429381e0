// The live-data benchmark's subject for the Qt Quick item: a QQuickWindow
// whose scene holds one XeltGraf item (quick/xeltgraf_item.h) with datos =
// the model, as `datos: modelo` in QML. The item reads the rows a change
// names at the next turn and draws them then, the frame already asked
// for; its picture shows what it read last when it tells pictureChanged().
// The frame that synchronises after that takes the picture as its texture,
// and the picture is on the window when that frame is swapped. With the
// threaded render loop the synchronisation and the swap happen on the
// render thread (the GUI thread waits through the synchronisation): the
// generation and the time are taken there and told on the GUI thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include <QMetaObject>
#include <QQuickWindow>

#include "bench/live_subject.h"
#include "qt/conversions.h"
#include "quick/xeltgraf_item.h"

namespace xelt::bench {
namespace {

class ItemSubject final : public LiveSubject {
public:
    void Show(LiveModel& model, QSize size, Shown shown) override {
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(size);
        auto* item = new quick::XeltGrafItem(window_->contentItem());
        item->setSize(size);
        item->setTitulo(qt::FromUtf8(kTitle));
        QObject::connect(item, &quick::XeltGrafItem::pictureChanged, item,
                         [this, &model] { drawn_ = model.readGeneration(); });
        QQuickWindow* w = window_.get();
        QObject::connect(
            w, &QQuickWindow::afterSynchronizing, w, [this] { synced_ = drawn_.load(); }, Qt::DirectConnection);
        QObject::connect(
            w, &QQuickWindow::frameSwapped, w,
            [this, w, &model, shown = std::move(shown)] {
                const qint64 at = model.now();
                const std::int64_t generation = synced_;
                if (generation < 0) return;
                QMetaObject::invokeMethod(
                    w, [shown, generation, at] { shown(static_cast<std::uint64_t>(generation), at); },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        item->setDatos(QVariant::fromValue(static_cast<QObject*>(&model)));
        window_->show();
    }
    QWindow* Window() override { return window_.get(); }

private:
    // The generation of the item's picture, and of the texture the last
    // synchronised frame took; -1 until one of the model.
    std::atomic<std::int64_t> drawn_{-1};
    std::atomic<std::int64_t> synced_{-1};
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace

std::unique_ptr<LiveSubject> MakeItemSubject() { return std::make_unique<ItemSubject>(); }

}  // namespace xelt::bench
