// Pumps the Qt event loop for up to `ms` milliseconds, or until `done()`
// holds; whether it came. For tests that wait on signals from workers.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace xelt::test {

template <class F>
bool PumpUntil(F&& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace xelt::test
