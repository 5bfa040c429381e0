// Host objects that number every fallible call across the canvas, the
// container and the property store, and fail the k-th one.
//
// Each wrapper forwards to a real fake (RecordingCanvas, FakeContainer,
// MemoryStore) unless its call is the one chosen to fail; a failing call
// does nothing and returns the chosen status. A hook runs at every call
// before the decision, so a test can take a picture of the whole state at
// the moment call k was made.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/canvas.h"
#include "host/container.h"
#include "host/property_store.h"
#include "host/status.h"

namespace xelt::test {

// The shared numbering of host calls.
struct HostCalls {
    // Next raises this before comparing, so the first call after a Reset is number 1 and a failAt
    // of 0 matches nothing.
    int count = 0;     // calls made since the last Reset
    int failAt = 0;    // 1-based; 0 never fails
    Status failure{ErrorCode::ErrorDelHost};
    // Grows in step with count and is cleared with it, so log[k - 1] names call k.
    std::vector<std::string> log;     // "canvas.Line", "store.R:Font", ...
    std::function<void()> atEachCall;  // runs before the call is decided

    // Clears failAt too, so choose the failing call after Reset, not before. The status in failure
    // and the hook stay as they were, and one setup can serve a run for each k.
    void Reset() {
        count = 0;
        failAt = 0;
        log.clear();
    }

    // Counts and logs first, so inside the hook count is the number of the current call and
    // log.back() its name. failAt is compared after the hook, so a hook can still choose the call
    // it runs in. The test is for equality: with failAt = 3, calls 1 and 2 go through, call 3
    // fails, and call 4 goes through again.
    Status Next(std::string what) {
        ++count;
        log.push_back(std::move(what));
        if (atEachCall) atEachCall();
        return count == failAt ? failure : Status();
    }
};

// Give the same HostCalls to this wrapper, FaultyContainer and FaultyStore to get one numbering
// across all three: ScaleWidth, then hWnd, then a read of Font are calls 1, 2 and 3.
class FaultyCanvas final : public Canvas {
public:
    FaultyCanvas(Canvas& inner, HostCalls& calls) : inner_(inner), calls_(calls) {}

    Status BackColor(Colour c) override { return Run("BackColor", [&] { return inner_.BackColor(c); }); }
    Status ForeColor(Colour c) override { return Run("ForeColor", [&] { return inner_.ForeColor(c); }); }
    Status Cls() override { return Run("Cls", [&] { return inner_.Cls(); }); }
    Status ScaleWidth(Single& out) override { return Run("ScaleWidth", [&] { return inner_.ScaleWidth(out); }); }
    Status ScaleHeight(Single& out) override { return Run("ScaleHeight", [&] { return inner_.ScaleHeight(out); }); }
    // When the call is chosen to fail, out keeps whatever the caller had in it, as with the other
    // measuring calls.
    Status TextWidth(std::string_view text, Single& out) override {
        return Run("TextWidth", [&] { return inner_.TextWidth(text, out); });
    }
    Status TextHeight(std::string_view text, Single& out) override {
        return Run("TextHeight", [&] { return inner_.TextHeight(text, out); });
    }
    Status CurrentX(Single x) override { return Run("CurrentX", [&] { return inner_.CurrentX(x); }); }
    Status CurrentY(Single y) override { return Run("CurrentY", [&] { return inner_.CurrentY(y); }); }
    Status Print(std::string_view text) override { return Run("Print", [&] { return inner_.Print(text); }); }
    // The colour goes on as an optional, so the inner canvas can still tell a line without a
    // colour from one that names it. Default arguments follow the static type of the object, so
    // they are needed here for calls made directly on a FaultyCanvas.
    Status Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = std::nullopt,
                bool box = false) override {
        return Run("Line", [&] { return inner_.Line(x1, y1, x2, y2, colour, box); });
    }
    Status PSet(Single x, Single y, Colour colour) override {
        return Run("PSet", [&] { return inner_.PSet(x, y, colour); });
    }
    Status DrawWidth(std::int16_t width) override { return Run("DrawWidth", [&] { return inner_.DrawWidth(width); }); }
    Status DrawStyle(std::int16_t style) override { return Run("DrawStyle", [&] { return inner_.DrawStyle(style); }); }
    Status FontSize(Single& out) override { return Run("FontSize", [&] { return inner_.FontSize(out); }); }
    Status SetFontSize(Single points) override {
        return Run("SetFontSize", [&] { return inner_.SetFontSize(points); });
    }
    Status SetFontName(std::string_view name) override {
        return Run("SetFontName", [&] { return inner_.SetFontName(name); });
    }
    Status SetFontBold(bool on) override { return Run("SetFontBold", [&] { return inner_.SetFontBold(on); }); }
    Status SetFontItalic(bool on) override { return Run("SetFontItalic", [&] { return inner_.SetFontItalic(on); }); }
    Status SetFontStrikethru(bool on) override {
        return Run("SetFontStrikethru", [&] { return inner_.SetFontStrikethru(on); });
    }
    Status SetFontUnderline(bool on) override {
        return Run("SetFontUnderline", [&] { return inner_.SetFontUnderline(on); });
    }
    Status Font(FontRef& out) override { return Run("Font", [&] { return inner_.Font(out); }); }

private:
    // The forwarding lambda runs only after Next has let the call through, so a failed call leaves
    // no trace in the inner canvas, not even in its log. The lambdas capture by reference, which
    // holds because they run before Run returns.
    template <class F>
    Status Run(std::string_view name, F&& forward) {
        XG_TRY(calls_.Next("canvas." + std::string(name)));
        return forward();
    }

    // Neither object is owned; both must outlive the wrapper.
    Canvas& inner_;
    HostCalls& calls_;
};

class FaultyContainer final : public Container {
public:
    FaultyContainer(Container& inner, HostCalls& calls) : inner_(inner), calls_(calls) {}

    // The property name becomes part of the log entry, as in "container.PropertyChanged:Font", so
    // a test can tell which notification was call k.
    Status PropertyChanged(std::string_view name) override {
        XG_TRY(calls_.Next("container.PropertyChanged:" + std::string(name)));
        return inner_.PropertyChanged(name);
    }
    Status PopupMenu(const Menu& menu) override {
        XG_TRY(calls_.Next("container.PopupMenu"));
        return inner_.PopupMenu(menu);
    }
    Status hWnd(std::int32_t& out) override {
        XG_TRY(calls_.Next("container.hWnd"));
        return inner_.hWnd(out);
    }
    Status InstanceHandle(std::int32_t& out) override {
        XG_TRY(calls_.Next("container.InstanceHandle"));
        return inner_.InstanceHandle(out);
    }
    Status NumberSeparators(Separadores& out) override {
        XG_TRY(calls_.Next("container.NumberSeparators"));
        return inner_.NumberSeparators(out);
    }

private:
    Container& inner_;
    HostCalls& calls_;
};

class FaultyStore final : public PropertyStore {
public:
    FaultyStore(PropertyStore& inner, HostCalls& calls) : inner_(inner), calls_(calls) {}

    // A failed read does not hand out the default either: out stays untouched.
    Status ReadProperty(std::string_view key, const Variant& def, Variant& out) override {
        XG_TRY(calls_.Next("store.R:" + std::string(key)));
        return inner_.ReadProperty(key, def, out);
    }
    // A failed write leaves the value already stored under the key in place.
    Status WriteProperty(std::string_view key, const Variant& value) override {
        XG_TRY(calls_.Next("store.W:" + std::string(key)));
        return inner_.WriteProperty(key, value);
    }

private:
    PropertyStore& inner_;
    HostCalls& calls_;
};

}  // namespace xelt::test
