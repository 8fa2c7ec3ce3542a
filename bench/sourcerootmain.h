// The main of benchmarks that read the game's data files as the game does:
// in the source root (KEST_SOURCE_DIR), on processor-side surfaces.
#ifndef BENCH_SOURCEROOTMAIN_H
#define BENCH_SOURCEROOTMAIN_H

#include "kest/testing/bufferpixel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

inline int RunBenchmarksInSourceRoot(int argc, char** argv)
{
    if (chdir(KEST_SOURCE_DIR) != 0) return 1;
    kest_test::CBufferFactory factory;
    kest_test::CFactoryScope scope(&factory);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
