/*
 * Checks the rules behind the island view's boxes as plain functions, without building a view.
 * Reach, sprite, arrow and shown type are worked out from level entries, roads and flags alone. A
 * click reports its outcome in an SLevelClick and also changes the ball it is given: once
 * myArrived is set, later clicks with that ball are refused, so the order of clicks within a test
 * matters.
 */
#include "quillo_full/map/islandview/levelboxrules.h"

#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

using namespace quillo;
using quillo_test::MapEntry;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Island 2: its exit boat, two completed levels, an open one, a closed
// node, a level joined to nothing, and a way to the sea.
std::vector<LevelEntry> Island()
{
    return {MapEntry("", 3, 2, true, 100),         MapEntry("data/levels/a.xml", 0, 2, true, 200),
            MapEntry("data/levels/b.xml", 0, 2, true, 300), MapEntry("data/levels/c.xml", 0, 2, false, 400),
            MapEntry("data/levels/d.xml", 2, 2, false, 500), MapEntry("data/levels/e.xml", 0, 2, false, 900),
            MapEntry("", 1, 2, true, 600)};
}
// The pairs are indices into Island(). Entry 6 hangs on level 3 alone, and entry 5 is on no road.
std::vector<Connection> Roads() { return {Connection(0, 1), Connection(1, 2), Connection(2, 3), Connection(2, 4), Connection(3, 6)}; }

class LevelBoxRulesTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        myFactory->images["data/gfx/ui/map_ball.png"] = {56, 70};
        myFactory->images["data/gfx/ui/map_ball_shadow.png"] = {56, 70};
    }
};

} // namespace

TEST(LevelBoxRulesBoxTest, ABoxIsReachableFromACompletedNeighbourThatOpensTheWay)
{
    const std::vector<LevelEntry> levels = Island();
    // Level 1 is reached from level 2, since the boat at 0 opens nothing; 0 and 2 are reached from
    // level 1, and 3 and 4 from level 2. Entry 6 is itself marked completed, but its one
    // neighbour, level 3, is not.
    const bool reachable[] = {true, true, true, true, true, false, false};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(IsReachable(i, levels, Roads()), reachable[i]) << i;
    // Neither the exit boat nor island 1's sea way opens a road.
    std::vector<LevelEntry> one = {MapEntry("", 1, 1, true, 100), MapEntry("data/levels/x.xml", 0, 1, false, 200),
                                   MapEntry("", 3, 1, true, 300)};
    EXPECT_FALSE(IsReachable(1, one, {Connection(0, 1), Connection(2, 1)}));
    // The same entry moved to island 2 does open the road, so it takes type 1 together with island
    // 1 to block it.
    one[0].island_id = 2;
    EXPECT_TRUE(IsReachable(1, one, {Connection(0, 1)}));
    // Index 7 lies past the three entries; such a road opens nothing.
    EXPECT_FALSE(IsReachable(1, one, {Connection(7, 1)}));
}

TEST(LevelBoxRulesBoxTest, TheBoxSpriteAndArrowFollowTypeCompletionAndReach)
{
    // Reach never changes a boat's sprite, but it decides the arrow of type 3. For a level,
    // completion takes the arrow away even when the box is reachable.
    const struct { int type; bool completed, reachable; const char* sprite; bool arrow; } cases[] = {
        {1, true, true, "data/gfx/ui/map_select_seastuff.xml", false},
        {3, true, true, "data/gfx/ui/map_select_seastuff.xml", true},
        {3, true, false, "data/gfx/ui/map_select_seastuff.xml", false},
        {0, true, true, "data/gfx/ui/map_select_empty.xml", false},
        {0, false, true, "data/gfx/ui/map_select_filled.xml", true},
        {0, false, false, "data/gfx/ui/map_select_unreachable.xml", false},
        {2, false, true, "data/gfx/ui/map_select_filled.xml", true},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetLevelBoxSprite(c.type, c.completed, c.reachable), c.sprite) << c.type;
        EXPECT_EQ(HasLevelBoxArrow(c.type, c.completed, c.reachable), c.arrow) << c.type;
    }
    EXPECT_EQ(GetShownType(MapEntry("", 1, 1, true, 0), 1), 3);
    EXPECT_EQ(GetShownType(MapEntry("", 1, 2, true, 0), 2), 1);
    EXPECT_EQ(GetShownType(MapEntry("", 0, 1, true, 0), 1), 0);
}

TEST_F(LevelBoxRulesTest, AClickStartsAnOpenLevelAtOnceAndRollsToACompletedOneForItsSolutions)
{
    const std::vector<LevelEntry> levels = Island();
    CBallRoller ball;
    ball.Init(levels, Roads(), 1);

    SLevelClick click = ClickLevel(levels, 3, 0, &ball);
    EXPECT_FALSE(click.cannotAccess);
    EXPECT_EQ(click.action, "data/levels/c.xml");
    EXPECT_TRUE(ball.myArrived) << "the level starts without the ball rolling";
    EXPECT_FALSE(click.openSolutions);

    // A start is under way: every box answers with the message box.
    click = ClickLevel(levels, 2, 0, &ball);
    EXPECT_TRUE(click.cannotAccess);
    EXPECT_TRUE(click.action.empty());

    // Puts the ball back as if no start were under way; otherwise this click on level 2 would be
    // refused like the one before it.
    ball.myArrived = false;
    click = ClickLevel(levels, 2, 0, &ball);
    EXPECT_TRUE(click.openSolutions);
    EXPECT_TRUE(ball.myHoldOnArrival);
    EXPECT_FALSE(ball.myArrived);
    EXPECT_FALSE(ball.GetRoute().empty()) << "it rolls there";

    // A box of type 2 never starts anything.
    CBallRoller fresh;
    fresh.Init(levels, Roads(), 1);
    click = ClickLevel(levels, 4, 2, &fresh);
    EXPECT_TRUE(click.cannotAccess);
    EXPECT_FALSE(fresh.myArrived);
    EXPECT_EQ(MakeCannotAccessLine(), "Game::OpenPopUp( \"popup_messagebox\", \"You cannot get there yet.\", \"\", "
                                      "\"You need more stars to go there.\" )");
}

TEST_F(LevelBoxRulesTest, BoatsLeadToTheSeaAndAnUnreachableLevelStartsOnlyWithTheBallOnIt)
{
    const std::vector<LevelEntry> levels = Island();
    const struct { int index, type; const char* action; } boats[] = {
        {6, 1, "?open_seamap?"}, {0, 3, "?open_seamap_exit?"}};
    for (const auto& b : boats) {
        // Each boat needs its own ball, because the first click leaves myArrived set and the
        // second would be refused. Entry 6 counts as unreachable over these roads, yet its click
        // still leads to the sea.
        CBallRoller ball;
        ball.Init(levels, Roads(), 1);
        const SLevelClick click = ClickLevel(levels, b.index, b.type, &ball);
        EXPECT_EQ(click.action, b.action);
        EXPECT_TRUE(click.parkBoat);
        EXPECT_TRUE(ball.myArrived);
        EXPECT_FALSE(click.openSolutions);
    }

    CBallRoller ball;
    ball.Init(levels, Roads(), 1);
    SLevelClick click = ClickLevel(levels, 5, 0, &ball);
    // The action is filled in although nothing starts, so a non-empty action alone does not mean a
    // start; myArrived tells the two cases apart.
    EXPECT_EQ(click.action, "data/levels/e.xml");
    EXPECT_FALSE(ball.myArrived) << "no route: nothing starts";
    ball.SetLevel(5);
    click = ClickLevel(levels, 5, 0, &ball);
    EXPECT_TRUE(ball.myArrived);

    // Without a ball the rules still answer; an index outside does nothing.
    click = ClickLevel(levels, 3, 0, nullptr);
    EXPECT_EQ(click.action, "data/levels/c.xml");
    click = ClickLevel(levels, 99, 0, nullptr);
    EXPECT_FALSE(click.cannotAccess);
    EXPECT_TRUE(click.action.empty());
}
