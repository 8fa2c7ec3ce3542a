/*
 * Checks the sea view's rules as plain functions: the lock states, the messages, the count text
 * and the boat's movement. The first, second and last tests pass their numbers in directly. The
 * count text reads the level list and the solution manager, so that test fills both singletons and
 * deletes them when done.
 */
#include "quillo_full/map/seaview/searules.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

using namespace quillo;

namespace {

// Runs before the tests, so that saved solutions go to a temporary home.
kest_test::CTempHome* const theHome = kest_test::TempHome();

} // namespace

TEST(SeaRulesTest, AnIslandIsOpenFromItsStarAmountAndOpensWithAnimationOnlyOnce)
{
    // The row with amount 0 and no stars must be open and not opening. The row 12, 3, 11 shows
    // that the stars may jump past the amount and still count as just opening it.
    const struct { int stars, lastSeen, amount; bool animate; EIslandLock lock; } cases[] = {
        {10, 10, 10, true, ISLAND_OPEN},    {10, 10, 11, true, ISLAND_LOCKED},
        {10, 9, 10, true, ISLAND_OPENING},  {10, 9, 10, false, ISLAND_OPEN},
        {0, 0, 0, true, ISLAND_OPEN},       {12, 3, 11, true, ISLAND_OPENING},
        {12, 11, 11, true, ISLAND_OPEN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetIslandLock(c.stars, c.lastSeen, c.amount, c.animate), c.lock)
            << c.stars << " " << c.lastSeen << " " << c.amount;
    const std::vector<int> amounts = {0, 2, 4};
    EXPECT_TRUE(HasNewlyUnlockedIsland(2, 1, amounts, false));
    // Amount 2 was already reached at the last seen 2, and 4 is still out of reach with 3 stars.
    EXPECT_FALSE(HasNewlyUnlockedIsland(3, 2, amounts, false));
    EXPECT_FALSE(HasNewlyUnlockedIsland(2, 1, amounts, true));
    // A last seen count of -1 lies below the amount 0, so only the rule about having no stars
    // keeps this false.
    EXPECT_FALSE(HasNewlyUnlockedIsland(0, -1, amounts, false));
}

TEST(SeaRulesTest, ALockedIslandAnswersWithTheMessageForItsStarsInAQuotedLine)
{
    EXPECT_EQ(MakeLockedIslandMessage(10, 11), "Sorry - you have to have 11 stars to visit this island.");
    // The short form needs both numbers above 70, so 60 stars against 80 still get the long one.
    EXPECT_EQ(MakeLockedIslandMessage(60, 80), "Sorry - you have to have 80 stars to visit this island.");
    EXPECT_EQ(MakeLockedIslandMessage(75, 80), "You need 80 stars to enter.");
    EXPECT_EQ(MakeLockedIslandMessage(75, 70), "");
    EXPECT_EQ(MakeLockedIslandMessage(10, 10), "");
    EXPECT_EQ(MakeMessageBoxLine("You need 80 stars to enter."),
              "Game::OpenPopUp( \"popup_messagebox\", \"You need 80 stars to enter.\", \"\", "
              "\"You need more stars to go there.\" )");
    kest_test::CLogCapture log;
    // A comma alone is enough to refuse the text, as is a quote; each refusal logs once, hence the
    // count of 2.
    EXPECT_EQ(MakeMessageBoxLine("a text, with a comma"), "");
    EXPECT_EQ(MakeMessageBoxLine("x\" ); quit("), "");
    EXPECT_EQ(log.Count("a message that cannot be shown"), 2);
}

TEST(SeaRulesTest, TheIslandTextCountsCompletedLevelsAndBonusStarsOverTwiceItsLevels)
{
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    list->myLevels.assign(1, LevelListEntry());
    list->myLevels.push_back(LevelListEntry("data/levels/a.xml", "", true, 2));
    list->myLevels.push_back(LevelListEntry("data/levels/b.xml", "", true, 2));
    list->myLevels.push_back(LevelListEntry("data/levels/c.xml", "", false, 2));
    list->myLevels.push_back(LevelListEntry("data/levels/d.xml", "", true, 3));
    CLevelStats all;
    all.myDrawnObjects = 1;
    all.myHasAwesomeSolution = true;
    all.myPlaybackFile = "p.xml";
    CSolutionManager::Delete();
    CSolutionManager::GetSingletonPtr()->AddSolution("data/levels/a.xml", all);
    // Two completed levels, a and b, plus the bonus star from a's recorded solution make 3; three
    // levels counted twice make 6.
    EXPECT_EQ(MakeIslandCountText(2), "3 / 6");
    EXPECT_EQ(MakeIslandCountText(3), "1 / 2");
    EXPECT_EQ(MakeIslandCountText(7), "0 / 0");
    CSolutionManager::Delete();
    CQuilloLevelList::Delete();
}

TEST(SeaRulesTest, TheBoatSwimsInStepsOfAtMostTwentyAndTheSpriteTrailsAtEighteen)
{
    const std::vector<CVector2<float> > route = {CVector2<float>(5, 0), CVector2<float>(12, 0),
                                                 CVector2<float>(100, 0), CVector2<float>(100, 30)};
    CVector2<float> boat(0, 0), sprite(0, 0), velocity(0, 0);
    int index = 0;
    std::vector<float> xs;
    int steps = 0;
    // Takes seven steps: x goes 20, 40, 60, 80, 100, then y goes 20, 30. The limit of 100 stops a
    // boat that never finishes the route.
    while (index < static_cast<int>(route.size()) && steps < 100) {
        const CVector2<float> before = boat, spriteBefore = sprite;
        StepBoatAlongRoute(route, index, boat);
        StepBoatSprite(boat, sprite, velocity);
        EXPECT_LE((boat - before).Length(), 20.0f + 1e-4f);
        EXPECT_LE((sprite - spriteBefore).Length(), 18.0f + 1e-4f);
        xs.push_back(boat.x);
        ++steps;
    }
    ASSERT_LT(steps, 100);
    // The two close points are passed within the first step, which heads
    // for the far one; the 88-pixel leg takes pieces of 20.
    ASSERT_GE(xs.size(), 5u);
    EXPECT_FLOAT_EQ(xs[0], 20.0f);
    EXPECT_FLOAT_EQ(xs[1], 40.0f);
    EXPECT_NEAR((boat - CVector2<float>(100, 30)).Length(), 0, 1e-3);
    // An empty route moves nothing.
    CVector2<float> still(7, 7);
    int none = 0;
    StepBoatAlongRoute({}, none, still);
    EXPECT_EQ(still, CVector2<float>(7, 7));
}
