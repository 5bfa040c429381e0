// What the live-data benchmark measures: a chart in a window of its own
// that shows a LiveModel and follows its changes. Each kind of chart is one
// LiveSubject and one entry of LiveSubjects(); the runner (live_bench.cpp)
// knows nothing else of them.
//
// A subject tells the runner when a picture is on the window: at the end of
// every paint of its window's contents (for a scene, every frame swapped),
// with the model generation that the picture shows (the model's
// readGeneration() as the picture was made, see live_model.h) and the time
// it was on the window (the model's now()); a paint before the subject has
// read the model is not told. It tells on the GUI thread: a subject that
// knows of its frames on another thread takes the time there and tells
// later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <QWindow>

#include "bench/live_model.h"

namespace xelt::bench {

class LiveSubject {
public:
    using Shown = std::function<void(std::uint64_t generation, qint64 at)>;
    virtual ~LiveSubject() = default;
    // Makes the window at `size` (logical pixels), binds `model` (which
    // outlives the subject) and shows it; `shown` is called from then on.
    virtual void Show(LiveModel& model, QSize size, Shown shown) = 0;
    // The shown window, for waiting until it is exposed.
    virtual QWindow* Window() = 0;
};

struct LiveSubjectEntry {
    std::string name;  // as the runner's --sujetos and its output name it
    std::string what;  // one line for the table
    std::function<std::unique_ptr<LiveSubject>()> make;
};

// Every subject this build has, ours first.
std::vector<LiveSubjectEntry> LiveSubjects();

}  // namespace xelt::bench
