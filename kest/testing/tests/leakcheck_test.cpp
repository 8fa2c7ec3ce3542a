// The leak suppressions hide only the libraries' own start-up and driver
// leaks: a child that leaks one SDL surface of its own is reported by
// LeakSanitizer with tools/lsan.supp in force, and the same child freeing
// its surface is not (SDL's own leaks stay hidden).
#include "kest/testing/program.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KEST_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KEST_HAS_LSAN 1
#endif
#endif

namespace {

const char* const LEAK_REPORT = "ERROR: LeakSanitizer: detected memory leaks";

kest_test::SProgramResult RunChild(kest_test::CProgramRun& run, const std::string& how)
{
    run.SetEnv("SDL_VIDEODRIVER", "dummy");
    run.SetEnv("ASAN_OPTIONS", "detect_leaks=1");
    run.SetEnv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=1");
    return run.Run(KEST_LEAKY_SURFACE_PATH, {how});
}

TEST(LeakCheckTest, OneLeakedSurfaceOfOursIsReportedAndSdlsOwnAreNot)
{
#ifndef KEST_HAS_LSAN
    GTEST_SKIP() << "built without LeakSanitizer (configure with -DKEST_SANITIZE=ON): "
                    "the leak suppressions cannot be checked";
#else
    kest_test::CProgramRun run("kest_leakcheck");
    ASSERT_TRUE(run.Make());

    const kest_test::SProgramResult clean = RunChild(run, "free");
    EXPECT_EQ(clean.exitCode, 0) << clean.errors;
    EXPECT_EQ(clean.errors.find(LEAK_REPORT), std::string::npos)
        << "a leak left unsuppressed in SDL's start-up:\n" << clean.errors;

    const kest_test::SProgramResult leaky = RunChild(run, "leak");
    EXPECT_NE(leaky.exitCode, 0);
    EXPECT_NE(leaky.errors.find(LEAK_REPORT), std::string::npos) << leaky.errors;
    EXPECT_NE(leaky.errors.find("SDL_CreateRGBSurface"), std::string::npos) << leaky.errors;
#endif
}

} // namespace
