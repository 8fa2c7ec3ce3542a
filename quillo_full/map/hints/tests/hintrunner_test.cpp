// Choosing the map hint and playing its pages on a hand-stepped clock.
#include "quillo_full/map/hints/maphints.h"

#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/spritefakes.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Timeout is off by default, so such a page can leave only on its event.
CMapTutorialPage Page(int event, bool useTimeout = false, int timeout = 0)
{
    CMapTutorialPage page;
    page.myImageFilename = "a.png";
    page.myEventTrigger = event;
    page.myUseTimeout = useTimeout;
    page.myTimeout = timeout;
    return page;
}

// The operator is a plain int so that a test can pass values outside the enum, such as 0 and 3.
CMapHint Hint(const std::string& level, int stars, int op, const std::list<CMapTutorialPage>& pages)
{
    CMapHint hint;
    hint.myLevelFilename = level;
    hint.myStarAmount = stars;
    hint.myOperatorAndOr = op;
    hint.myPages = pages;
    return hint;
}

class HintRunnerTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        // Comes before any runner is built, because a runner copies the application timer in its
        // constructor.
        kest_test::CFakeClock::Install(1000);
    }
    void TearDown() override
    {
        // Pages that left are held for their fade-out: let them go.
        kest_test::CFakeClock::Now() += 10000;
        // The 10000 ms added above exceed the 1500 ms release delay, and the base fixture is still
        // set up at this point.
        kest::RunFakeThreads(0);
        kest_test::CSpriteTest::TearDown();
    }

    // Frames of 16 ms (one 15 ms runner step each) until the runner's
    // elapsed time reaches ms, or a page leaves (which starts it over).
    static void RunTo(CMapHintRunner& runner, unsigned ms)
    {
        // The guard ends the loop if the runner stops gaining time; reaching 20000, the longest
        // run here, takes only 1334 steps.
        for (int guard = 0; runner.GetElapsed() < ms && guard < 100000; ++guard) {
            const unsigned before = runner.GetElapsed();
            kest_test::CFakeClock::Now() += 16;
            runner.Update();
            // A fall means NextPage set the time to zero: the step from 3495 to 3510 ends at 0.
            // Going on would run into the next page's time.
            if (runner.GetElapsed() < before) return;
        }
    }
};

} // namespace

TEST(MapHintsChoiceTest, ConditionsAndTheFirstMatchInFileOrder)
{
    struct SCase
    {
        int op;
        const char* level;
        int stars;
        bool starts;
    };
    // Each row is tried against a hint for level "L" and 20 stars. The last two rows meet both
    // conditions and still fail, because 0 and 3 are no known operators.
    const SCase cases[] = {
        {1, "L", 3, true},  {1, "M", 20, true}, {1, "M", 19, false}, {1, "L", 20, true},
        {2, "L", 20, true}, {2, "L", 3, false}, {2, "M", 20, false}, {0, "L", 20, false},
        {3, "L", 20, false},
    };
    for (const SCase& c : cases) {
        // A fresh object for each row: a failed match keeps the running tutorial, so a shared one
        // would look started after the first row.
        CMapHints hints;
        hints.myHints.push_back(Hint("L", 20, c.op, {Page(1)}));
        hints.ShowHint(c.level, c.stars);
        EXPECT_EQ(hints.myTutorial != nullptr, c.starts) << c.op << " " << c.level << " " << c.stars;
    }

    // Read from the file form; two match, the first one plays.
    kest::CXmlNode* root = kest::XmlReadString(
        "<MapHints><MapHint level_filename=\"L\" star_amount=\"0\" operator_and_or=\"1\">"
        "<TutorialPage image_filename=\"first.xml\" event_trigger=\"event_click_on_boat\"/></MapHint>"
        "<Other/><MapHint level_filename=\"\" star_amount=\"5\" operator_and_or=\"1\">"
        "<TutorialPage image_filename=\"second.xml\" event_trigger=\"event_none\"/></MapHint></MapHints>");
    ASSERT_NE(root, nullptr);
    CMapHints hints;
    kest::XmlNodeToValue(root, hints);
    // The tree can go before the hints are used, since they hold their own strings.
    kest::CXmlNode::FreeNode(root);
    ASSERT_EQ(hints.myHints.size(), 2u);
    // The first hint matches by level and the second by its 5 stars, so only the order decides.
    hints.ShowHint("L", 5);
    ASSERT_NE(hints.myTutorial, nullptr);
    EXPECT_EQ(hints.myTutorial->GetPages().front().myImageFilename, "first.xml");
    // No match: the hint on show stays.
    CMapTutorial* running = hints.myTutorial.get();
    hints.ShowHint("X", 7);
    // The same pointer shows that the runner was neither replaced nor restarted.
    EXPECT_EQ(hints.myTutorial.get(), running);
    hints.HideHint();
    EXPECT_EQ(hints.myTutorial, nullptr);
    // With no tutorial left, this call and the next rely on the null checks in CMapHints.
    hints.Update();
    hints.OnEvent(MAP_EVENT_CLICK_ON_BOAT);
}

TEST_F(HintRunnerTest, FixedStepsAndTheEarliestAPageMayLeave)
{
    CMapHintRunner runner(Hint("L", 0, 1, {Page(MAP_EVENT_SELECT_ISLAND), Page(MAP_EVENT_NONE)}));
    // One 15 ms step per update, however long the frame.
    kest_test::CFakeClock::Now() += 100;
    runner.Update();
    EXPECT_EQ(runner.GetElapsed(), 15u);
    kest_test::CFakeClock::Now() += 10;
    // The 85 ms left over from the long frame were dropped; had they been kept, these 10 ms would
    // have made a step.
    runner.Update();
    EXPECT_EQ(runner.GetElapsed(), 15u);

    // An event before the page is shown is ignored.
    runner.OnEvent(MAP_EVENT_SELECT_ISLAND);
    EXPECT_FALSE(runner.IsAdvanceRequested());
    // 1995 is 133 steps and still within the 2000 ms wait; step 134 gives 2010 and loads the page.
    RunTo(runner, 1995);
    EXPECT_TRUE(runner.GetPageSprite().IsNull());
    RunTo(runner, 2010);
    ASSERT_FALSE(runner.GetPageSprite().IsNull());
    EXPECT_EQ(runner.GetPageSprite()->GetAlpha(), 0);
    EXPECT_FALSE(runner.GetPageSprite()->GetUseCamera());

    // The island chosen at 3000: the page leaves at 3510, the first step past 3500.
    RunTo(runner, 3000);
    // The page waits for the island, so the boat must not request an advance.
    runner.OnEvent(MAP_EVENT_CLICK_ON_BOAT);
    EXPECT_FALSE(runner.IsAdvanceRequested());
    runner.OnEvent(MAP_EVENT_SELECT_ISLAND);
    EXPECT_TRUE(runner.IsAdvanceRequested());
    RunTo(runner, 3495);
    EXPECT_EQ(runner.GetPages().size(), 2u);
    RunTo(runner, 3510);
    EXPECT_EQ(runner.GetPages().size(), 1u);
    // The time restarts as the page leaves, which is also what makes RunTo stop here.
    EXPECT_EQ(runner.GetElapsed(), 0u);
    EXPECT_TRUE(runner.GetPageSprite().IsNull());

    // The next page waits 2000 ms again, and without event or timeout it stays.
    RunTo(runner, 2010);
    EXPECT_FALSE(runner.GetPageSprite().IsNull());
    // Far past both limits, yet nothing has called NextPage: no event was sent and the page's
    // timeout is off.
    RunTo(runner, 20000);
    EXPECT_EQ(runner.GetPages().size(), 1u);
    EXPECT_FALSE(runner.IsFinished());
}

TEST_F(HintRunnerTest, ATimeoutPageLeavesAfterItsShortestStay)
{
    // The 1000 ms are already over when the page appears at 2010. That same step calls NextPage,
    // which only notes the request, and the page goes at 3510.
    CMapHintRunner runner(Hint("L", 0, 1, {Page(MAP_EVENT_NONE, true, 1000)}));
    RunTo(runner, 2010);
    EXPECT_FALSE(runner.GetPageSprite().IsNull());
    RunTo(runner, 3495);
    EXPECT_EQ(runner.GetPages().size(), 1u);
    RunTo(runner, 3510);
    EXPECT_TRUE(runner.IsFinished());
    EXPECT_TRUE(runner.GetPageSprite().IsNull());
    // Finished runners stay quiet.
    RunTo(runner, 3000);
    EXPECT_TRUE(runner.IsFinished());
}

TEST(MapHintsChoiceTest, TheShippedHintsReadAndTheirPagesExist)
{
    CMapHints hints;
    // The path is relative, so the test has to run from the directory that holds data.
    ASSERT_TRUE(kest::XmlFileToValue(hints, MAP_HINTS_FILE, "MapHints"));
    ASSERT_FALSE(hints.myHints.empty());
    for (const CMapHint& hint : hints.myHints) {
        // With another operator, Matches returns false for every level and star count, and the
        // hint could not play.
        EXPECT_TRUE(hint.myOperatorAndOr == CMapHint::EITHER || hint.myOperatorAndOr == CMapHint::BOTH);
        ASSERT_FALSE(hint.myPages.empty());
        for (const CMapTutorialPage& page : hint.myPages) {
            // A missing or misspelt event name leaves -1, which fails here.
            EXPECT_GE(page.myEventTrigger, MAP_EVENT_NONE) << page.myImageFilename;
            EXPECT_TRUE(std::filesystem::is_regular_file(page.myImageFilename)) << page.myImageFilename;
        }
    }
}
