#include "kest/utils/random/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

using namespace kest;

constexpr double kM = 2147483647.0;

TEST(ReplayableGenerator, ParkMillerSequenceForSeedOne)
{
    SetRandomSeed(1);
    EXPECT_EQ(RandomUnit(), 16807 * (1.0 / kM));
    EXPECT_EQ(RandomUnit(), 282475249 * (1.0 / kM));  // 16807^2, below the modulus
    EXPECT_EQ(RandomUnit(), 1622650073 * (1.0 / kM));
    EXPECT_EQ(RandomUnit(), 984943658 * (1.0 / kM));

    // The minimal standard's published check: the 10000th state from seed 1.
    SetRandomSeed(1);
    double last = 0;
    for (int i = 0; i < 10000; ++i) last = RandomUnit();
    EXPECT_EQ(last, 1043618065 * (1.0 / kM));
}

TEST(ReplayableGenerator, ReseedingReplaysTheSequence)
{
    SetRandomSeed(1234567);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Randomf(-3.0f, 7.0f));
    Random(0, 10);  // the other generator does not disturb the replay
    SetRandomSeed(1234567);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Randomf(-3.0f, 7.0f), first[i]) << i;
}

TEST(RuntimeGenerator, SeedingRepeatsItsDrawsEvenAsTheFirstDraw)
{
    // Seeded before any draw: the first draw does not reseed it with the time.
    SetRuntimeRandomSeed(77);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random(0, 1000000));
    SetRuntimeRandomSeed(77);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(0, 1000000), first[i]) << i;
}

TEST(ReplayableGenerator, SeedsOutsideIntAndFixedPoints)
{
    for (double seed : {0.0, kM}) {  // fixed points: every draw gives 1
        SetRandomSeed(seed);
        EXPECT_EQ(RandomUnit(), 1.0);
        EXPECT_EQ(RandomUnit(), 1.0);
    }
    for (double seed : {-1.0, -2147483648.0, 1e12, -1e15, 5.5e300}) {
        SetRandomSeed(seed);
        for (int i = 0; i < 100; ++i) {
            const double u = RandomUnit();
            ASSERT_GT(u, 0.0) << seed;
            ASSERT_LE(u, 1.0) << seed;
        }
    }
    SetRandomSeed(7.9);  // the integer part counts
    const double a = RandomUnit();
    SetRandomSeed(7);
    EXPECT_EQ(RandomUnit(), a);
}

TEST(Ranges, DrawsStayWithinTheirBounds)
{
    SetRandomSeed(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int r = Random(0, 3);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3);
        sawLow |= r == 0;
        sawHigh |= r == 3;
        const int round = RandomRound(2, 5);
        ASSERT_GE(round, 2);
        ASSERT_LE(round, 5);
        const float f = Randomf(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        const int weighted = RandomWeighted(10, 13, {12, 12, 99}, 3.0f);
        ASSERT_GE(weighted, 10);
        ASSERT_LE(weighted, 13);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random(5, 5), 5);
    EXPECT_EQ(Random(5, 4), 5);  // empty range
    const int wide = Random(INT_MIN, INT_MAX);
    (void)wide;

    // The unit draw 1.0 (state 0 is a fixed point) is the top of every range.
    SetRandomSeed(0);
    EXPECT_EQ(RandomRound(0, 1), 1);
    EXPECT_EQ(Randomf(0.1f, 0.7f), 0.7f);
    EXPECT_EQ(RandomWeighted(3, 6, {}, 1.0f), 6);
}

TEST(Ranges, RandomRoundHalfwayRule)
{
    // RandomRound(0, 1) gives 1 exactly when the unit draw is 0.5 or more.
    SetRandomSeed(99);
    std::vector<double> units;
    for (int i = 0; i < 200; ++i) units.push_back(RandomUnit());
    SetRandomSeed(99);
    for (double u : units) EXPECT_EQ(RandomRound(0, 1), u >= 0.5 ? 1 : 0) << u;
}

TEST(Ranges, WeightedFavoursAndFallsBack)
{
    SetRandomSeed(5);
    int favouredHits = 0;
    for (int i = 0; i < 1000; ++i) favouredHits += RandomWeighted(0, 9, {7}, 100.0f) == 7;
    EXPECT_GT(favouredHits, 800);  // 100 / 109 of the weight

    for (int i = 0; i < 200; ++i) {
        const int r = RandomWeighted(0, 4, {0, 1, 2, 3, 4}, 0.0f);  // no weight left: uniform
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 4);
    }
    EXPECT_EQ(RandomWeighted(8, 2, {}, 1.0f), 8);
}

TEST(Threads, ConcurrentDrawsAreEachTakenOnce)
{
    // Guarded draws from four threads consume exactly the states a single
    // thread would draw, only in another order.
    constexpr int kThreads = 4, kDraws = 5000;
    SetRandomSeed(2024);
    std::vector<std::vector<double>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i) {
                drawn[t].push_back(RandomUnit());
                Random(0, 9);
            }
        });
    }
    for (std::thread& th : threads) th.join();

    std::vector<double> all;
    for (auto& v : drawn) all.insert(all.end(), v.begin(), v.end());
    SetRandomSeed(2024);
    std::vector<double> expected;
    for (int i = 0; i < kThreads * kDraws; ++i) expected.push_back(RandomUnit());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST(FixedSeed, SeedingFromTheTimeTakesTheFixedSeedInstead)
{
    FixRandomSeed(31);
    const int runtimeDraw = Random(0, 1000000);
    SetRandomSeed(5);
    SeedRandomFromTime();
    const double replayableDraw = RandomUnit();
    SetRandomSeed(31);
    EXPECT_EQ(replayableDraw, RandomUnit());
    SetRuntimeRandomSeed(31);
    EXPECT_EQ(runtimeDraw, Random(0, 1000000));
}
