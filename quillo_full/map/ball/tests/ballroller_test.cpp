// The ball's route search and its rolling on a hand-stepped clock, with the
// shipped ball pictures on fake surfaces.
#include "quillo_full/map/ball/ballroller.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/spritefakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Levels 0..n-1 along the x axis, 100 px apart; the first `completed` done.
std::vector<LevelEntry> Levels(int n, int completed)
{
    std::vector<LevelEntry> levels(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        levels[static_cast<std::size_t>(i)].id = i;
        levels[static_cast<std::size_t>(i)].GfxPosition = CVector2<int>(100 + 100 * i, 300);
        levels[static_cast<std::size_t>(i)].completed = i < completed;
    }
    return levels;
}

std::vector<Connection> Chain(int n)
{
    std::vector<Connection> connections;
    for (int i = 0; i + 1 < n; ++i) connections.push_back(Connection(i, i + 1));
    return connections;
}

std::list<int> Route(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections, int start,
                     int goal)
{
    CLevelPathFinder finder(levels, connections, goal);
    return finder.FindPath(start);
}

float Distance(const CVector2<float>& a, const CVector2<float>& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class BallRollerTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        myFactory->images["data/gfx/ui/map_ball.png"] = {56, 70};
        myFactory->images["data/gfx/ui/map_ball_shadow.png"] = {56, 70};
    }
    static void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }
    // Frames of 16 ms until the ball arrives or the limit passes.
    static int RollUntilArrived(CBallRoller& ball, int limit = 2000)
    {
        int frames = 0;
        for (; frames < limit && !ball.myArrived; ++frames) {
            Advance(16);
            ball.Update();
        }
        return frames;
    }
};

} // namespace

TEST(LevelPathFinderTest, RoutesThroughCompletedLevels)
{
    // 0-1-2-3, 0..2 completed: the start is left out, the new level entered.
    EXPECT_EQ(Route(Levels(4, 3), Chain(4), 0, 3), (std::list<int>{1, 2, 3}));
    // Next to the start: start and goal; two steps away: middle and goal.
    EXPECT_EQ(Route(Levels(4, 3), Chain(4), 0, 1), (std::list<int>{0, 1}));
    EXPECT_EQ(Route(Levels(4, 3), Chain(4), 0, 2), (std::list<int>{1, 2}));
    // Backwards along the chain as well (connections are undirected).
    EXPECT_EQ(Route(Levels(4, 4), Chain(4), 3, 0), (std::list<int>{2, 1, 0}));
    // A level not completed, with no completed neighbour, is out of reach.
    EXPECT_TRUE(Route(Levels(5, 3), Chain(5), 0, 4).empty());
    // Nor can the ball pass through a level it has not completed.
    std::vector<LevelEntry> gap = Levels(4, 4);
    gap[1].completed = false;
    EXPECT_TRUE(Route(gap, Chain(4), 0, 3).empty());

    // Goal 5, open levels 6 and 4 at the same distance: the earlier wins.
    std::vector<LevelEntry> levels = Levels(7, 7);
    levels[5].completed = false;
    const std::vector<Connection> sixFirst = {Connection(0, 6), Connection(0, 4), Connection(4, 5), Connection(6, 5)};
    const std::vector<Connection> fourFirst = {Connection(0, 4), Connection(0, 6), Connection(4, 5), Connection(6, 5)};
    EXPECT_EQ(Route(levels, sixFirst, 0, 5), (std::list<int>{6, 5}));
    EXPECT_EQ(Route(levels, fourFirst, 0, 5), (std::list<int>{4, 5}));
}

TEST(LevelPathFinderTest, TheSearchIsBoundedOnALargeMap)
{
    // A chain of completed levels: the goal 10,000 picks away is found,
    // one more is beyond the search's bound.
    const int n = 10002;
    const std::vector<LevelEntry> levels = Levels(n, n);
    const std::vector<Connection> chain = Chain(n);
    const std::list<int> found = Route(levels, chain, 0, 10000);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back(), 10000);
    // The parent chain is cut at 1000 levels.
    EXPECT_EQ(found.size(), static_cast<std::size_t>(CLevelPathFinder::MAX_PATH));
    EXPECT_TRUE(Route(levels, chain, 0, 10001).empty());
}

TEST_F(BallRollerTest, RollsAlongTheRouteAndArrivesNearTheGoal)
{
    CBallRoller ball;
    ASSERT_FALSE(ball.GetBallSprite().IsNull());
    ball.Init(Levels(4, 3), Chain(4), 0);
    EXPECT_EQ(ball.GetPosition(), CVector2<float>(100, 300));

    // No route: false, and nothing changes.
    EXPECT_FALSE(ball.GoTo(5));
    ball.SetLevel(0);
    std::vector<LevelEntry> far = Levels(5, 3);
    CBallRoller blocked;
    blocked.Init(far, Chain(5), 0);
    EXPECT_FALSE(blocked.GoTo(4));
    EXPECT_FALSE(blocked.IsMoving());
    EXPECT_TRUE(blocked.GetRoute().empty());

    ASSERT_TRUE(ball.GoTo(3));
    EXPECT_EQ(ball.GetRoute(), (std::list<int>{1, 2, 3}));
    EXPECT_EQ(ball.GetCurrentLevel(), 0);   // the first leg still names the start
    // A frame of 2 s counts as 0.5 s: from rest nothing moves, then at most
    // half a second of speed.
    ball.Update();
    Advance(2000);
    ball.Update();
    EXPECT_EQ(ball.GetPosition(), CVector2<float>(100, 300));
    EXPECT_FLOAT_EQ(ball.GetSpeedFactor(), 0.5f);
    Advance(2000);
    ball.Update();
    EXPECT_NEAR(Distance(ball.GetPosition(), CVector2<float>(100, 300)), 0.5f * 150 * 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(ball.GetSpeedFactor(), 1.0f);

    RollUntilArrived(ball);
    EXPECT_TRUE(ball.myArrived);
    EXPECT_EQ(ball.GetCurrentLevel(), 3);
    EXPECT_LT(Distance(ball.GetPosition(), CVector2<float>(400, 300)), CBallRoller::ARRIVAL_DISTANCE);
    EXPECT_NE(ball.GetBallSprite()->GetAngle(), 0.0f);
    // Arrived: no more motion.
    const CVector2<float> at = ball.GetPosition();
    Advance(100);
    ball.Update();
    EXPECT_EQ(ball.GetPosition(), at);
}

TEST_F(BallRollerTest, HeldArrivalSettlesAndTheOwnLevelArrivesAtOnce)
{
    CBallRoller ball;
    ball.Init(Levels(4, 4), Chain(4), 1);
    ball.myHoldOnArrival = true;
    EXPECT_TRUE(ball.GoTo(1));
    EXPECT_FALSE(ball.myArrived);
    ball.myHoldOnArrival = false;
    EXPECT_TRUE(ball.GoTo(1));
    EXPECT_TRUE(ball.myArrived);
    EXPECT_FALSE(ball.IsMoving());

    ball.Stop();
    ball.myHoldOnArrival = true;
    ASSERT_TRUE(ball.GoTo(2));
    int frames = 0;
    while (!ball.GetRoute().empty() && frames++ < 2000) {
        Advance(16);
        ball.Update();
    }
    ASSERT_TRUE(ball.GetRoute().empty());
    EXPECT_FALSE(ball.myArrived);
    // Each later step goes on at nine tenths of the speed before.
    for (int i = 0; i < 3; ++i) {
        const float before = ball.GetSpeedFactor();
        Advance(16);
        ball.Update();
        EXPECT_FLOAT_EQ(ball.GetSpeedFactor(), before * 0.9f);
    }
    EXPECT_LT(Distance(ball.GetPosition(), CVector2<float>(300, 300)), CBallRoller::ARRIVAL_DISTANCE);

    ball.Hide();
    EXPECT_EQ(ball.GetBallSprite()->GetX(), -100000);
    EXPECT_EQ(ball.GetLevelPosition(7), CVector2<float>(0, 0));
}
