// The calling thread's CPU time in nanoseconds: what a piece of work cost
// its thread, whatever the other threads did meanwhile (the widget's
// model drawings, the batch's --tiempos).
#pragma once

#include <time.h>

namespace xelt::qt::detail {

inline long long ThreadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace xelt::qt::detail
