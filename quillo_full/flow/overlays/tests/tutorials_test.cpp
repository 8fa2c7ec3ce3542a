// Tutorial pages on a clock the test steps: when a page shows, how long it
// stays at least, what ends it (the player's action or, once armed, the
// 15 s timeout), and the generic runner's file.
#include "quillo_full/flow/overlays/tutorials.h"

#include "quillo_full/flow/overlays/tests/overlaytest.h"

#include "kest/testing/logcapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using quillo::CTutorialDrawABox;
using quillo::CTutorialGeneric;

class TutorialTest : public quillo_test::COverlayTest
{
protected:
    // Frames of 15 ms until the page clock reads clock.
    static void RunTo(quillo::CTutorialPages& runner, unsigned clock)
    {
        while (runner.GetPageClock() < clock)
        {
            Advance(15);
            runner.Update();
        }
    }
    static void Frame(quillo::CTutorialPages& runner)
    {
        Advance(15);
        runner.Update();
    }
    static bool Shown(const quillo::CTutorialPages& runner) { return runner.GetPageSprite().IsValid(); }
};

TEST_F(TutorialTest, EventNamesAndRunnerTypes)
{
    const char* const names[] = {"event_draw_none",   "event_draw_object", "event_erase_object",
                                 "event_reset_level", "event_access_menu", "event_draw_rope",
                                 "event_draw_pin",    "event_ball_click_left", "event_ball_click_right"};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(quillo::TutorialEventName(i), names[i]);
        EXPECT_EQ(quillo::TutorialEventFromName(names[i]), i);
    }
    EXPECT_EQ(quillo::TutorialEventName(9), "");
    EXPECT_EQ(quillo::TutorialEventName(-1), "");
    EXPECT_EQ(quillo::TutorialEventFromName("event_fly"), 0);
    EXPECT_EQ(quillo::CreateTutorialRunner(0)->GetTutorialType(), 0);
    EXPECT_EQ(quillo::CreateTutorialRunner(1)->GetTutorialType(), 1);
    EXPECT_EQ(quillo::CreateTutorialRunner(2), nullptr);
}

// The clock grows by 15 ms per update whatever the frame took, and not at
// all for a frame under 15 ms; the page shows once it passes 2000, in the
// player's language, transparent at first and in screen coordinates.
TEST_F(TutorialTest, APageShowsAfter2000OfItsClock)
{
    CTutorialDrawABox runner;
    Advance(14);
    runner.Update();
    EXPECT_EQ(runner.GetPageClock(), 0u);
    Advance(1000);
    runner.Update();
    EXPECT_EQ(runner.GetPageClock(), 15u);
    RunTo(runner, 1995);
    EXPECT_FALSE(Shown(runner));
    Frame(runner);
    ASSERT_TRUE(Shown(runner));
    EXPECT_EQ(runner.GetPageClock(), 2010u);
    EXPECT_EQ(runner.GetPageSprite()->GetText(), "Hold the left mouse button and draw a box.");
    EXPECT_EQ(runner.GetPageSprite()->GetAlpha(), 0);
    EXPECT_FALSE(runner.GetPageSprite()->GetUseCamera());
}

// Page 0 ends on a drawn object: one drawn before it shows is lost, one
// drawn at 2500 ends it just after 3500, one drawn at 4000 at once; the
// next page's clock starts from 0.
TEST_F(TutorialTest, DrawingEndsTheFirstPageNoEarlierThan3500)
{
    struct SCase
    {
        unsigned drawnAt;
        bool pending;  // ends at the first update after 3500
    };
    for (const SCase& c : {SCase{2500, true}, SCase{4000, false}})
    {
        SCOPED_TRACE(c.drawnAt);
        CTutorialDrawABox runner;
        RunTo(runner, 1000);
        runner.OnDrawObject(0);
        RunTo(runner, c.drawnAt);
        ASSERT_TRUE(Shown(runner));
        EXPECT_EQ(runner.GetPageIndex(), 0);
        runner.OnEraseObject();  // not this page's action
        runner.OnDrawObject(1);
        EXPECT_EQ(runner.IsFadePending(), c.pending);
        if (c.pending)
        {
            RunTo(runner, 3495);
            EXPECT_TRUE(Shown(runner));
            EXPECT_EQ(runner.GetPageIndex(), 0);
            Frame(runner);
        }
        EXPECT_FALSE(Shown(runner));
        EXPECT_EQ(runner.GetPageIndex(), 1);
        EXPECT_EQ(runner.GetPageClock(), 0u);
        EXPECT_FALSE(runner.IsFinished());
    }
}

// Each page ends only on its own action; the menu page arms the timeouts,
// after which a page also ends at 15000 of its clock. The last page ends
// the tutorial.
TEST_F(TutorialTest, PagesEndOnTheirActionsAndLaterOnTheTimeout)
{
    CTutorialDrawABox runner;
    RunTo(runner, 20000);
    EXPECT_EQ(runner.GetPageIndex(), 0);  // no timeout before the menu page
    runner.OnDrawObject(0);
    RunTo(runner, 3000);
    runner.OnDrawObject(0);
    runner.OnAccessMenu();
    runner.OnResetLevel();
    RunTo(runner, 16000);
    EXPECT_EQ(runner.GetPageIndex(), 1);
    EXPECT_EQ(runner.GetPageSprite()->GetText(), "data/tutorials/text_use_right_click.xml");
    runner.OnEraseObject();
    EXPECT_EQ(runner.GetPageIndex(), 2);
    EXPECT_FALSE(runner.AreTimeoutsArmed());

    RunTo(runner, 4000);
    runner.OnAccessMenu();
    EXPECT_EQ(runner.GetPageIndex(), 3);
    EXPECT_TRUE(runner.AreTimeoutsArmed());
    RunTo(runner, 15000);
    EXPECT_TRUE(Shown(runner));
    Frame(runner);
    EXPECT_FALSE(Shown(runner));
    EXPECT_TRUE(runner.IsFinished());
}

TEST_F(TutorialTest, TheLastPageEndsOnAResetBeforeItsTimeout)
{
    CTutorialDrawABox runner;
    const std::vector<std::function<void()>> actions = {[&] { runner.OnDrawObject(0); },
                                                         [&] { runner.OnEraseObject(); },
                                                         [&] { runner.OnAccessMenu(); }};
    for (const auto& action : actions)
    {
        RunTo(runner, 4000);
        action();
    }
    ASSERT_EQ(runner.GetPageIndex(), 3);
    RunTo(runner, 5000);
    runner.OnResetLevel();
    EXPECT_TRUE(runner.IsFinished());
    EXPECT_FALSE(Shown(runner));
}

class GenericTutorialTest : public TutorialTest
{
protected:
    CTutorialGeneric* Load(const std::string& pages)
    {
        EXPECT_TRUE(kest_test::WriteText(myWork.Path("data/tutorials/t.xml"),
                                         "<AnyRoot>\n" + pages + "<Other />\n</AnyRoot>\n"));
        myRunner.reset(new CTutorialGeneric);
        myRunner->Load("data/tutorials/t.xml");
        return myRunner.get();
    }
    std::unique_ptr<CTutorialGeneric> myRunner;
};

TEST_F(GenericTutorialTest, PagesReadFromTheFile)
{
    CTutorialGeneric& runner = *Load(
        "<TutorialPage image_filename=\"data/tutorials/text_use_esc_to.xml\" event_trigger=\"event_draw_pin\" />\n"
        "<TutorialPage image_filename=\"data/tutorials/text_draw_a_box.xml\" timeout=\"0\" use_timeout=\"1\" />\n"
        "<TutorialPage event_trigger=\"event_dance\" timeout=\"100\" />\n");
    ASSERT_EQ(runner.GetPages().size(), 3u);
    EXPECT_EQ(runner.GetPages()[0].myEventTrigger, quillo::TUTORIAL_EVENT_DRAW_PIN);
    EXPECT_EQ(runner.GetPages()[1].myEventTrigger, quillo::TUTORIAL_EVENT_DRAW_NONE);
    EXPECT_TRUE(runner.GetPages()[1].myUseTimeout);
    EXPECT_EQ(runner.GetPages()[2].myEventTrigger, quillo::TUTORIAL_EVENT_DRAW_NONE);
    EXPECT_EQ(runner.GetPages()[2].myTimeout, 100u);
    EXPECT_FALSE(runner.GetPages()[2].myUseTimeout);

    // A pin ends the first page, a rope does not.
    RunTo(runner, 4000);
    ASSERT_TRUE(Shown(runner));
    runner.OnDrawRope();
    EXPECT_EQ(runner.GetPages().size(), 3u);
    runner.OnDrawPin();
    EXPECT_EQ(runner.GetPages().size(), 2u);

    // Timeout 0: it ends as it appears, at the minimum time.
    RunTo(runner, 2010);
    EXPECT_TRUE(Shown(runner));
    EXPECT_EQ(runner.GetPageSprite()->GetText(), "Hold the left mouse button and draw a box.");
    RunTo(runner, 3495);
    EXPECT_EQ(runner.GetPages().size(), 2u);
    Frame(runner);
    EXPECT_EQ(runner.GetPages().size(), 1u);

    // No event and no timeout: it stays.
    RunTo(runner, 60000);
    EXPECT_EQ(runner.GetPages().size(), 1u);
    runner.OnEvent(quillo::TUTORIAL_EVENT_DRAW_NONE);
    RunTo(runner, 3600);
    EXPECT_TRUE(runner.GetPages().empty());
    EXPECT_TRUE(runner.IsFinished());
}

TEST_F(GenericTutorialTest, AFileWithoutPagesFinishesAtTheFirstUpdate)
{
    for (const char* file : {"data/tutorials/none.xml", "data/tutorials/t.xml"})
    {
        SCOPED_TRACE(file);
        Load("");
        myRunner->Load(file);
        EXPECT_FALSE(myRunner->IsFinished());
        Frame(*myRunner);
        EXPECT_TRUE(myRunner->IsFinished());
        EXPECT_FALSE(Shown(*myRunner));
    }
}

// A level names its tutorial and the tutorial its pages: both follow the
// rule for file names from level data. A file outside the game's data is
// never read, a picture outside it never shown; each says so in the log.
TEST_F(GenericTutorialTest, FilesOutsideTheGameDataAreNeitherReadNorShown)
{
    const std::string page = "data/tutorials/text_use_esc_to.xml";
    Load("<TutorialPage image_filename=\"" + page + "\" />\n");
    for (const std::string& name :
         {myWork.Path("data/tutorials/t.xml"), std::string("data/tutorials/../tutorials/t.xml"), std::string("data/tutorials")}) {
        SCOPED_TRACE(name);
        kest_test::CLogCapture log;
        myRunner->Load(name);
        EXPECT_TRUE(myRunner->GetPages().empty());
        EXPECT_TRUE(log.Has("CTutorialGeneric::Load() - refused file name"));
    }

    kest_test::CLogCapture log;
    CTutorialGeneric& runner = *Load("<TutorialPage image_filename=\"" + myWork.Path(page) + "\" />\n"
                                     "<TutorialPage image_filename=\"data/../" + page + "\" />\n"
                                     "<TutorialPage image_filename=\"" + page + "\" />\n");
    ASSERT_EQ(runner.GetPages().size(), 3u);
    EXPECT_EQ(runner.GetPages()[0].myImageFile, "");
    EXPECT_EQ(runner.GetPages()[1].myImageFile, "");
    EXPECT_EQ(runner.GetPages()[2].myImageFile, page);
    EXPECT_EQ(log.Count("refused file name"), 2);
    // The page still comes and goes, showing nothing of the file.
    RunTo(runner, 2010);
    ASSERT_TRUE(Shown(runner));
    EXPECT_EQ(runner.GetPageSprite()->GetText(), "");
    EXPECT_EQ(runner.GetPageSprite()->GetName(), "");
}

} // namespace
