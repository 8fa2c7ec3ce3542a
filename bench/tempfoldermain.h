// The main of benchmarks whose code writes into the working folder and the
// home (the options store writes its default files there): both are a new
// temporary folder, removed at the end. before runs in it first, after once
// the benchmarks are done.
#ifndef BENCH_TEMPFOLDERMAIN_H
#define BENCH_TEMPFOLDERMAIN_H

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

inline int RunBenchmarksInTempFolder(int argc, char** argv, const std::string& name,
                                     const std::function<void()>& before = std::function<void()>(),
                                     const std::function<void()>& after = std::function<void()>())
{
    std::string folder = "/tmp/" + name + "_XXXXXX";
    if (!mkdtemp(&folder[0]) || chdir(folder.c_str()) != 0) return 1;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    if (before) before();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) after();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

#endif
