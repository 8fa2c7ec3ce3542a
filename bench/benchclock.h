// The monotonic clock in milliseconds, comparable between processes.
#ifndef KEST_BENCH_BENCHCLOCK_H
#define KEST_BENCH_BENCHCLOCK_H

#include <ctime>

namespace kest_bench {

inline double MonotonicMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace kest_bench

#endif
