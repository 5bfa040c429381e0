// The four platform calls over the table of tip windows.
#include "qt/tip_window_platform.h"

#include <chrono>

#include <QCoreApplication>

#include "qt/detail/tip_core.h"

namespace xelt::qt {

QEvent::Type KeyboardRestEvent::Kind() {
    // The static registers the event number on the first call and keeps it, so sender and receiver
    // compare the same type; registering on each call would give a new one every time.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

std::int64_t TipWindowPlatform::SteadyMilliseconds() {
    using namespace std::chrono;
    // The cast drops the fraction: 1,999,999 ns counts as 1 ms.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TipWindowPlatform::TipWindowPlatform(Clock clock, MakeTip make)
    : table_(std::make_unique<detail::TipTable>(std::move(clock), std::move(make))) {}

// Defined here because the header only forward-declares TipTable, and unique_ptr needs the whole
// type to delete it.
TipWindowPlatform::~TipWindowPlatform() {
    // Without the application the windows and the handle table may already
    // be gone; the process is ending, so nothing is touched then.
    if (QCoreApplication::instance() != nullptr) DestroyAll();
}

// The shared instance gets this call from the application's post routine, while its windows can
// still be deleted.
void TipWindowPlatform::DestroyAll() { table_->DestroyAll(); }

void TipWindowPlatform::InitCommonControls() {}

// Only the class name and style reach the table; position, size, parent and the rest are ignored.
HWND32 TipWindowPlatform::CreateWindowExA(std::uint32_t, const char* className, const char*, std::uint32_t style,
                                          std::int32_t, std::int32_t, std::int32_t, std::int32_t, HWND32,
                                          std::int32_t, std::int32_t, void*) {
    return table_->Create(className, style);
}

std::intptr_t TipWindowPlatform::SendMessageA(HWND32 hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                              std::intptr_t lParam) {
    return table_->Send(hwnd, msg, wParam, lParam);
}

bool TipWindowPlatform::DestroyWindow(HWND32 hwnd) { return table_->Destroy(hwnd); }

void TipWindowPlatform::Tick() { table_->Tick(); }

// The state is returned by value, so later messages do not change a copy already taken.
std::optional<TipWindowState> TipWindowPlatform::State(HWND32 tip) const { return table_->State(tip); }

std::size_t TipWindowPlatform::LiveTipWindows() const { return table_->Live(); }

}  // namespace xelt::qt
