// What the game task shows around a level, with a fake graphics world and
// a clock the test steps: the pause menu with the pause count and the
// level's steps, each menu's buttons and what they do, tutorials started
// by level scripts, movie bars, and the on-screen menu and stop buttons.
#include "quillo_full/flow/levelplay/tests/fakegamemap.h"
#include "quillo_full/flow/levelplay/tests/gametasktest.h"

#include "kest/testing/spritefakes.h"
#include "kest/ui/button.h"
#include "kest/ui/desktop.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/overlays/tests/overlaytest.h"
#include "quillo_full/look/cursor/mousecursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace quillo_test;
using quillo::CGameMenu;
using quillo::CMainMenuWidget;
using Slot = CMainMenuWidget::ESlot;

// "Audio": the lines the audio task would get.
class CAudioRecorder : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Events().push_back("audio " + line);
        return true;
    }
};

class GameOverlayTest : public CGameTaskFixture<kest_test::CSpriteTest>
{
protected:
    void SetUp() override
    {
        CGameTaskFixture<kest_test::CSpriteTest>::SetUp();
        if (HasFatalFailure()) return;
        quillo::ResetLocalesForTests();
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CAudioRecorder>("audiorecorder");
        if (!factory->FindTask("Audio"))
        {
            ASSERT_TRUE(factory->StartTask("audiorecorder", "Audio", 20));
        }
        // The end-level buttons come only with a star.
        quillo::CQuilloLevelList::GetSingletonPtr()->myStarManager.myStars["a"] = true;
    }
    void WriteWorkFiles() override { WriteOverlayData(myWork.GetPath()); }
    void LeaveGameWorld() override
    {
        quillo::CMouseCursor::ShutDown();
        EndSpriteHolds();
        quillo::ResetLocalesForTests();
    }

    void StartLevel()
    {
        Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
        Take();
    }
    CGameMenu* Menu() const { return Game() ? Game()->GetGameMenu() : nullptr; }
    void Click(int slot)
    {
        ASSERT_NE(Menu(), nullptr);
        kest::ui::CButtonWidget* button = Menu()->GetWidget()->GetButton(slot);
        ASSERT_NE(button, nullptr) << "slot " << slot;
        button->myClicked.Emit();
    }
    // Frames of 17 ms for about ms.
    void Frames(unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 17) Frame(17);
    }
};

// Esc opens the menu and pauses the level; a second open (a level script)
// replaces it without a second pause; Esc closes it, and the level steps
// again in the frame the menu goes, more than 800 ms later.
TEST_F(GameOverlayTest, ThePauseMenuPausesTheLevelUntilItIsGone)
{
    StartLevel();
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step"}));
    Run("Game::EscPressed()");
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->GetKind(), CGameMenu::KIND_LEVEL);
    EXPECT_EQ(Game()->myPauseCount, 1);
    EXPECT_TRUE(log.Has("CQuilloTask - pause menu open, kind 1\n"));
    EXPECT_EQ(quillo::CMouseCursor::GetSingletonPtr()->GetCursorType(), quillo::CURSOR_NORMAL_ARROW);
    Game()->OnMouseButtonDown(1);
    Frames(500);
    EXPECT_TRUE(Take().empty());

    Game()->MenuOpen();
    EXPECT_EQ(Game()->myPauseCount, 1);
    EXPECT_EQ(quillo::CMouseCursor::GetSingletonPtr()->GetCursorStack().size(), 1u);

    Run("Game::EscPressed()");
    ASSERT_TRUE(Menu()->IsClosing());
    Run("Game::EscPressed()");  // closing already: nothing more
    Frame(800);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Game()->myPauseCount, 1);
    EXPECT_TRUE(Take().empty());
    Frame(1);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_EQ(Game()->myPauseCount, 0);
    EXPECT_EQ(Take(), (Strings{"step"}));
    EXPECT_TRUE(quillo::CMouseCursor::GetSingletonPtr()->GetCursorStack().empty());
}

// The faders drift towards their targets, reaching them at step 64; the
// title shade rises by 1 a step to 175 and falls by 2 while closing.
TEST_F(GameOverlayTest, TheShadesOfTheMenu)
{
    StartLevel();
    Run("Game::EscPressed()");
    Frame(17);  // 17 is not more than the interval
    EXPECT_EQ(Menu()->GetTitleFader().IsValid(), true);
    ASSERT_EQ(Menu()->GetFaders().size(), 4u);
    for (const kest::CSpritePtr& fader : Menu()->GetFaders())
    {
        ASSERT_TRUE(fader.IsValid());
        EXPECT_EQ(fader->GetLayer(), 26);
        EXPECT_FALSE(fader->GetUseCamera());
    }
    EXPECT_EQ(Menu()->GetTitleFader()->GetAlpha(), 0);
    for (int i = 0; i < 200; ++i) Frame(18);
    EXPECT_EQ(Menu()->GetTitleFader()->GetAlpha(), 175);
    for (const kest::CSpritePtr& fader : Menu()->GetFaders()) EXPECT_LE(fader->GetAlpha(), 96);
    Run("Game::EscPressed()");
    for (int i = 0; i < 10; ++i) Frame(18);
    EXPECT_EQ(Menu()->GetTitleFader()->GetAlpha(), 155);
}

// Hard pop-ups stop the level's steps until they are gone, soft ones not.
TEST_F(GameOverlayTest, AHardPopUpStopsTheStepsASoftOneDoesNot)
{
    for (const char* open : {"Game::OpenPopUp( popup_messagebox, \"x\" )",
                             "Game::OpenPopUpSoft( popup_messagebox, \"x\" )"})
    {
        SCOPED_TRACE(open);
        const bool hard = std::string(open).find("Soft") == std::string::npos;
        StartLevel();
        quillo::SetPopUpHandlerMaker([] { return new CBoxUntilClosed; });
        Run(open);
        Frame(17);
        EXPECT_EQ(Game()->IsPaused(), hard);
        EXPECT_EQ(Take(), hard ? Strings{} : Strings{"step"});
        Run("Game::ClosePopUp()");
        Frame(17);
        EXPECT_FALSE(Game()->IsPaused());
        EXPECT_EQ(Take(), (Strings{"step"}));
    }
}

// Restart reloads at once; end level fades to black over 700 and after it
// plays the level again (there is no map) with a 1000 fade from black;
// quit fades the music and the screen and goes to the main menu after 700.
TEST_F(GameOverlayTest, TheLevelMenusButtons)
{
    StartLevel();
    Run("Game::EscPressed()");
    EXPECT_NE(Menu()->GetWidget()->GetButton(Slot::SLOT_OPTIONS), nullptr);
    Click(Slot::SLOT_RESTART_OR_CLEAR);
    EXPECT_TRUE(Menu()->IsClosing());
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml"}));
    Frames(900);
    EXPECT_EQ(Menu(), nullptr);
    Take();

    Run("Game::EscPressed()");
    Click(Slot::SLOT_END);
    EXPECT_EQ(Take(), (Strings{"fade out 700"}));
    Click(Slot::SLOT_CLOSE_OR_CONTINUE);  // closing: nothing more
    Click(Slot::SLOT_END);
    Frame(700);
    EXPECT_TRUE(Take().empty());
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "fade in 1000"}));
    Frames(200);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_EQ(Game()->myPauseCount, 0);
    Take();

    Run("Game::EscPressed()");
    Click(Slot::SLOT_QUIT);
    Click(Slot::SLOT_QUIT);
    EXPECT_EQ(Take(), (Strings{"audio StopMusicFadeOut( 1000 )", "fade out 700"}));
    Frame(700);
    EXPECT_TRUE(Take().empty());
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"Menu start"}));
    EXPECT_EQ(Game(), nullptr);
}

// Close only closes; the playback menu has no restart and ends the
// playback; the map menu's close is its end slot.
TEST_F(GameOverlayTest, TheOtherMenus)
{
    StartLevel();
    Run("Game::EscPressed()");
    Click(Slot::SLOT_CLOSE_OR_CONTINUE);
    Frames(900);
    EXPECT_EQ(Menu(), nullptr);
    // Paused while closing: steps only in the last 100 ms.
    EXPECT_EQ(Take(), Strings(6, "step"));

    Run("Game::StartSubTask( Game, \"solution.xml\", playback )");
    Take();
    Run("Game::EscPressed()");
    ASSERT_EQ(Menu()->GetKind(), CGameMenu::KIND_PLAYBACK);
    EXPECT_EQ(Menu()->GetWidget()->GetButton(Slot::SLOT_RESTART_OR_CLEAR), nullptr);
    Click(Slot::SLOT_END);
    Frames(720);
    EXPECT_EQ(Take(), (Strings{"fade out 700", "load data/levels/a.xml", "fade in 1000"}));

    CGameMenu map(CGameMenu::KIND_MAP);
    ASSERT_NE(map.GetWidget()->GetButton(Slot::SLOT_END), nullptr);
    EXPECT_EQ(map.GetWidget()->GetButton(Slot::SLOT_CLOSE_OR_CONTINUE), nullptr);
    map.GetWidget()->GetButton(Slot::SLOT_END)->myClicked.Emit();
    EXPECT_TRUE(map.IsClosing());
    EXPECT_FALSE(map.myEndChosen);
    EXPECT_TRUE(Take().empty());
}

// As the program ends the widget task may go before the game, deleting the
// desktop with the menu's widgets on it.
TEST_F(GameOverlayTest, TheMenuMayOutliveItsWidgets)
{
    StartLevel();
    Run("Game::EscPressed()");
    kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    EXPECT_EQ(Menu()->GetWidget(), nullptr);
    Frame(20);
    Run("Game::EscPressed()");
    root->Stop();
}

// "Game::TutorialStart" without a file starts the draw-a-box tutorial once;
// with a file a generic one takes its place. The level's scripted events
// get the runner, and lose it when it is finished. Reset and Esc reach it.
TEST_F(GameOverlayTest, TutorialsStartedByTheLevel)
{
    ASSERT_TRUE(kest_test::WriteText(
        myWork.Path("data/tutorials/reset.xml"),
        "<TutorialGeneric><TutorialPage image_filename=\"data/tutorials/text_draw_a_box.xml\" "
        "event_trigger=\"event_reset_level\" /></TutorialGeneric>\n"));
    StartLevel();
    Game()->StartTutorial(std::string());
    quillo::TutorialRunnerPtr first = Game()->GetTutorialRunner();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTutorialType(), 0);
    EXPECT_EQ(CFakeLevelPlay::Tutorial(), first);
    Game()->StartTutorial(std::string());
    EXPECT_EQ(Game()->GetTutorialRunner(), first);
    EXPECT_EQ(Take(), (Strings{"tutorial events"}));

    Game()->StartTutorial("data/tutorials/reset.xml");
    ASSERT_EQ(Game()->GetTutorialRunner()->GetTutorialType(), 1);
    EXPECT_EQ(CFakeLevelPlay::Tutorial(), Game()->GetTutorialRunner());
    first.reset();
    Frames(2400);  // a page clock of 2130
    auto* generic = dynamic_cast<quillo::CTutorialGeneric*>(Game()->GetTutorialRunner().get());
    ASSERT_NE(generic, nullptr);
    ASSERT_TRUE(generic->GetPageSprite().IsValid());
    EXPECT_EQ(generic->GetPageSprite()->GetText(), "Hold the left mouse button and draw a box.");
    Frames(1600);  // past 3500
    Take();
    Run("Game::Reset()");
    Frame(17);
    EXPECT_EQ(Game()->GetTutorialRunner(), nullptr);
    EXPECT_EQ(CFakeLevelPlay::Tutorial(), nullptr);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "no tutorial events", "step"}));

    // Esc tells the draw-a-box tutorial's menu page.
    Game()->StartTutorial(std::string());
    auto* box = dynamic_cast<quillo::CTutorialDrawABox*>(Game()->GetTutorialRunner().get());
    ASSERT_NE(box, nullptr);
    Run("Game::EscPressed()");
    EXPECT_EQ(box->GetPageIndex(), 0);

    // None during a playback.
    Run("Game::StartSubTask( Game, \"solution.xml\", playback )");
    Game()->StartTutorial(std::string());
    Game()->StartTutorial("data/tutorials/reset.xml");
    EXPECT_EQ(Game()->GetTutorialRunner(), nullptr);
}

// A level's tutorial ends with its level, page and all: the map that comes
// next stops the game's steps, so the page would stay over the map; without
// the map it would stay over the next level.
TEST_F(GameOverlayTest, ALevelsTutorialEndsWithItsLevel)
{
    for (const bool map : {true, false})
    {
        SCOPED_TRACE(map ? "the map next" : "the next level");
        std::unique_ptr<SGameMapInstalled> installed(map ? new SGameMapInstalled : nullptr);
        quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->showMapAfterLevelFinish = map;
        StartLevel();
        Game()->StartTutorial(std::string());
        auto* box = dynamic_cast<quillo::CTutorialDrawABox*>(Game()->GetTutorialRunner().get());
        ASSERT_NE(box, nullptr);
        const std::weak_ptr<quillo::ITutorialRunner> runner = Game()->GetTutorialRunner();
        Frames(2400);
        ASSERT_TRUE(box->GetPageSprite().IsValid()) << "the first page is up";

        CFakeLevelPlay::Finished() = true;
        Frame(17);
        Frame(1001);
        const Strings events = Take();
        const std::string next = map ? std::string("map at ") + LEVEL_A + " animated" : std::string("load ") + LEVEL_B;
        EXPECT_NE(std::find(events.begin(), events.end(), next), events.end());
        EXPECT_EQ(Game()->GetTutorialRunner(), nullptr);
        EXPECT_EQ(CFakeLevelPlay::Tutorial(), nullptr);
        EXPECT_TRUE(runner.expired()) << "the page goes with the runner";
        Frames(200);
        EXPECT_EQ(Game()->GetTutorialRunner(), nullptr);
    }
}

// The bars slide in from above and below the screen and out again; a level
// load drops them at once (kept, hidden, until their slide is over).
TEST_F(GameOverlayTest, MovieBars)
{
    StartLevel();
    Game()->MovieBarsOpen();
    const kest::CSpritePtr top = Game()->GetMovieBars().GetTop();
    const kest::CSpritePtr bottom = Game()->GetMovieBars().GetBottom();
    ASSERT_TRUE(top.IsValid());
    ASSERT_TRUE(bottom.IsValid());
    EXPECT_EQ(top->GetRect(), kest::CRect<int>(-3, -81, 1030, 81));
    EXPECT_EQ(bottom->GetRect(), kest::CRect<int>(-3, 768, 1030, 81));
    EXPECT_FALSE(top->GetUseCamera());
    Game()->MovieBarsClose();
    EXPECT_TRUE(Game()->GetMovieBars().GetTop().IsNull());
    EXPECT_TRUE(Game()->GetMovieBars().GetBottom().IsNull());

    Game()->MovieBarsOpen();
    Game()->MovieBarsOpen();
    Run("Game::Reset()");
    EXPECT_TRUE(Game()->GetMovieBars().GetTop().IsNull());
}

// With mouseOnlyMenu the open-menu button runs its option's line; it hides
// under the menu. In a playback the stop button ends the playback. Mouse
// moves reach the buttons unless a stroke is being drawn.
TEST_F(GameOverlayTest, TheOnScreenButtons)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->mouseOnlyMenu = 1;
    StartLevel();
    quillo::COpenMenuButton* open = Game()->GetOpenMenuButton();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Game()->GetStopButton(), nullptr);
    CFakeLevelPlay::Busy() = true;
    Game()->OnMouseMove(900, 10);
    EXPECT_FALSE(open->IsHovered());
    CFakeLevelPlay::Busy() = false;
    Game()->OnMouseMove(900, 10);
    EXPECT_TRUE(open->IsHovered());
    open->GetWidget()->myButton->myClicked.Emit();
    Frame(17);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(open->IsHidden());
    Run("Game::EscPressed()");
    Frames(900);
    EXPECT_FALSE(open->IsHidden());

    Run("Game::StartSubTask( Game, \"solution.xml\", playback )");
    ASSERT_NE(Game()->GetStopButton(), nullptr);
    Take();
    Game()->GetStopButton()->GetWidget()->myButton->myClicked.Emit();
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000"}));
    Run("Game::StartSubTask( Game, \"data/levels/b.xml\" )");
    EXPECT_EQ(Game()->GetStopButton(), nullptr);
}

} // namespace
