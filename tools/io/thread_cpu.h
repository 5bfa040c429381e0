// The calling thread's CPU time in nanoseconds, for the batch's --tiempos:
// what a stage cost its thread, whatever the other threads did meanwhile.
#pragma once

#include <time.h>

namespace xelt::tools {

inline long long ThreadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace xelt::tools
