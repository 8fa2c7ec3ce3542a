// The game task under the root task "Game", with a recording stand-in for
// the level in play and a clock the test steps: a level starts from the
// switch line; solved, it ends with its wait, the fade to black, the level
// marked completed and saved after more than 1000 ms, and the next level
// loaded with the fade from black; the last level leads to the main menu.
// Pauses stop all of it; playbacks, text commands and the mouse.
#include "quillo_full/flow/levelplay/tests/fakegamemap.h"
#include "quillo_full/flow/levelplay/tests/gametasktest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace quillo_test;
using kest_test::CFakeClock;
using quillo::CQuilloManagerTask;
using quillo::CQuilloTask;
using GameTaskTest = CGameTaskFixture<::testing::Test>;


TEST_F(GameTaskTest, ASolvedLevelEndsAndTheNextLoads)
{
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml"}));
    EXPECT_TRUE(log.Has("Loaded level: data/levels/a.xml\n"));
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step"}));

    // With no wait the fade begins in the frame that sees the stars taken.
    CFakeLevelPlay::Finished() = true;
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000"}));
    Frame(1000);
    EXPECT_EQ(Take(), (Strings{"step"}));
    EXPECT_EQ(PlayerList().find("completed=\"1\""), std::string::npos);
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"step", "save solution", "clear", "load data/levels/b.xml", "fade in 3000"}));
    EXPECT_TRUE(log.Has("Loaded level: data/levels/b.xml\n"));
    quillo::CQuilloLevelList* list = quillo::CQuilloLevelList::GetSingletonPtr();
    EXPECT_TRUE(list->IsLevelCompleted(1));
    EXPECT_FALSE(list->IsLevelCompleted(2));
    const std::string saved = PlayerList();
    EXPECT_NE(saved.find("completed=\"1\" filename=\"data/levels/a.xml\""), std::string::npos) << saved;

    // The last level leads back to the main menu.
    CFakeLevelPlay::Finished() = true;
    Frame(17);
    Frame(1001);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000", "step", "save solution", "fade in 3000", "Menu start"}));
    EXPECT_TRUE(list->IsLevelCompleted(2));
}

// "Game::Reset()" while the level ends (waiting after its stars, or in the
// fade) does not take the solved level back: it is completed and the next
// one loads.
TEST_F(GameTaskTest, AResetWhileTheLevelEndsLeavesItSolved)
{
    for (unsigned wait : {0u, 500u}) {
        SCOPED_TRACE(wait);
        quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->waitBeforeLoadingNextLevel = wait;
        Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
        Frame(17);
        Take();
        CFakeLevelPlay::Finished() = true;
        Frame(17);
        Run("Game::Reset()");
        EXPECT_EQ(log.Count("CQuilloTask - the level is ending, Reset() is not run\n"), 1);
        log.Clear();
        Frame(wait);
        Frame(1001);
        Frame(1);
        const Strings events = Take();
        EXPECT_EQ(std::count(events.begin(), events.end(), "load data/levels/a.xml"), 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "save solution"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "load data/levels/b.xml"), 1);
        EXPECT_TRUE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
    }
}

TEST_F(GameTaskTest, ALevelSolvedAsTheGameStopsIsCompletedAllTheSame)
{
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    Frame(17);
    // Not yet ended: stopping completes nothing.
    root->Stop();
    EXPECT_EQ(PlayerList().find("completed=\"1\""), std::string::npos);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "step"}));

    // The window closes during the fade to black of a solved level.
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    CFakeLevelPlay::Finished() = true;
    Frame(17);
    Frame(500);
    root->Stop();
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "step", "fade out 1000", "step", "save solution"}));
    const std::string saved = PlayerList();
    EXPECT_NE(saved.find("completed=\"1\" filename=\"data/levels/a.xml\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("completed=\"0\" filename=\"data/levels/b.xml\""), std::string::npos) << saved;
}

TEST_F(GameTaskTest, TheWaitAndPausesHoldTheLevelEnd)
{
    Run(std::string("Game::StartSubTask( Game, ") + LEVEL_A + " )");
    // Set while the level runs: the next level load restores the option.
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->waitBeforeLoadingNextLevel = 500;
    CFakeLevelPlay::Finished() = true;
    Frame(17);
    Frame(499);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "step", "step"}));
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000"}));

    // A hard pop-up pauses all of it, mouse included, and the level-end
    // timer runs on: the next frame after the pause goes on at once.
    quillo::SetPopUpHandlerMaker([] { return new CBoxUntilClosed; });
    Run("Game::OpenPopUp( popup_messagebox, \"x\" )");
    Frame(2000);
    Game()->OnMouseButtonDown(1);
    EXPECT_EQ(Game()->myPauseCount, 1);
    EXPECT_TRUE(Take().empty());
    Run("Game::EscPressed()");
    Frame(17);  // resumed and stepped in the pass the box is gone
    EXPECT_EQ(Game()->myPauseCount, 0);
    EXPECT_EQ(Take(), (Strings{"step", "save solution", "clear", "load data/levels/b.xml", "fade in 3000"}));

    // "LoadNextLevel()" skips the wait, and once ending it does nothing more.
    Run("Game::LoadNextLevel()");
    Run("Game::LoadNextLevel()");
    EXPECT_EQ(Take(), (Strings{"fade out 1000"}));
}

TEST_F(GameTaskTest, APauseLetsGoOfWhatTheMouseHolds)
{
    Run(std::string("Game::StartSubTask( Game, ") + LEVEL_A + " )");
    Take();
    // The window loses the focus in the middle of a stroke and the button
    // is let go elsewhere: the stroke ends with the pause, and nothing of
    // it goes on once the focus is back.
    Game()->OnMouseButtonDown(1);
    Game()->OnMouseMove(10, 20);
    root->Pause();
    EXPECT_EQ(Take(), (Strings{"down 1", "move 10,20", "up 1"}));
    Game()->OnMouseButtonUp(1);
    Game()->OnMouseMove(30, 40);
    Game()->OnMouseMove(35, 45);
    EXPECT_TRUE(Take().empty());
    // The focus comes back with a click elsewhere: the level learns where
    // the pen went before the press, so no stroke starts where it was.
    root->Resume();
    Game()->OnMouseButtonDown(1);
    Game()->OnMouseButtonUp(1);
    EXPECT_EQ(Take(), (Strings{"move 35,45", "down 1", "up 1"}));

    // Held through the pause: its own release is not passed on again, and
    // a pause with nothing held lets go of nothing.
    Game()->OnMouseButtonDown(4);
    root->Pause();
    root->Resume();
    Game()->OnMouseButtonUp(4);
    root->Pause();
    root->Resume();
    EXPECT_EQ(Take(), (Strings{"down 4", "up 4"}));
}

TEST_F(GameTaskTest, ASkippedLevelEndsAsASolvedOneWithoutItsStars)
{
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    Frame(17);
    Run("Game::LoadNextLevel()");
    Frame(17);
    Frame(1000);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "step", "fade out 1000", "step", "step", "save solution",
                               "clear", "load data/levels/b.xml", "fade in 3000"}));
    EXPECT_TRUE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
    // The next level plays on, and is skipped the same way.
    Frame(17);
    Run("Game::LoadNextLevel()");
    Frame(1001);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000", "step", "save solution", "fade in 3000", "Menu start"}));
}

TEST_F(GameTaskTest, ADroppedSolutionPlaysBackAndEndsWithTheMenu)
{
    Run("Game::StartSubTask( Game, \"my run.xml\", playback )");
    EXPECT_EQ(Take(), (Strings{"playback my run.xml"}));
    // The player's own input and resets do not reach a playback.
    Game()->OnMouseButtonDown(1);
    Game()->OnMouseButtonUp(1);
    Game()->OnMouseMove(10, 20);
    Run("Game::Reset()");
    EXPECT_TRUE(Take().empty());
    CFakeLevelPlay::Finished() = true;
    Frame(17);
    Frame(1001);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000", "step", "fade in 3000", "Menu start"}));
    EXPECT_FALSE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
}

TEST_F(GameTaskTest, ASolutionWithoutALevelGoesBackToTheMenu)
{
    Run("Game::StartSubTask( Game, \"no level.xml\", playback )");
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"playback no level.xml", "step", "Menu start"}));
    EXPECT_EQ(log.Count("CQuilloTask - no level in the solution: no level.xml\n", kest::LOG_ERROR), 1);
}

TEST_F(GameTaskTest, TextCommandsAndTheRest)
{
    Run(std::string("Game::StartSubTask( Game, ") + LEVEL_A + ", 1 )");
    Game()->OnMouseButtonDown(1);
    Game()->OnMouseMove(3, 4);
    Game()->OnMouseButtonUp(1);
    Run("Game::Reset()");
    Run("Game::AddAGamePin()");
    Run("Game::SetTimeout( \"Game::Reset()\", 100 )");
    Run("Game::DebugExplosion()");
    Run("Game::EnterPressed()");  // Return in play: no pop-up takes it, nothing happens
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "down 1", "move 3,4", "up 1", "load data/levels/a.xml",
                               "pin", "script SetTimeout( \"Game::Reset()\", 100 )"}));

    // The fixed debug level file: developers only, in the per-user folder.
    quillo::CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug = false;
    Run("Game::SaveLevel()");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(log.Has("SaveLevel() only with the debug option runningDebug"));
    quillo::CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug = true;
    Run("Game::SaveLevel()");
    Run("Game::LoadLevel()");
    const std::string file = myHome.Path("Quillotopia/temp/temp_crap.xml");
    EXPECT_EQ(Take(), (Strings{"save " + file, "read " + file}));

    Run("Game::SwapToBetweenEditorAndGame()");
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step", "Editor start [data/levels/a.xml] [1]"}));
}

// A level whose own script resets it at every step (a time-out of 0 from its
// start-up) is not reloaded in a loop: within a second of its start the
// level's reset is refused with a log line, once it has run a second it may
// reset; the player's own reset always works.
TEST_F(GameTaskTest, ALevelCannotResetItselfInALoop)
{
    Run(std::string("Game::StartSubTask( Game, ") + LEVEL_A + ", 1 )");
    CFakeLevelPlay::StepScript() = "Game::Reset()";
    const auto loads = [this] {
        const Strings events = Take();
        return std::count(events.begin(), events.end(), std::string("load ") + LEVEL_A);
    };
    EXPECT_EQ(loads(), 1);
    for (int frame = 0; frame < 50; ++frame) Frame(17);
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(log.Has("a level's script may not reset the level within 1000 ms of its start"));

    Run("Game::Reset()");
    EXPECT_EQ(loads(), 1);
    Run("Game::Reset()");
    EXPECT_EQ(loads(), 1);

    for (int frame = 0; frame < 58; ++frame) Frame(17);
    EXPECT_EQ(loads(), 0);
    Frame(17);  // 1003 ms since the player's reset
    EXPECT_EQ(loads(), 1);
}

TEST_F(GameTaskTest, ALevelFromOutsideTheListCompletesNoListedLevel)
{
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    const std::string friendLevel = myWork.Path("shared by a friend.xml");
    ASSERT_TRUE(kest_test::WriteText(friendLevel, "<Level version=\"1.8.0\" />\n"));
    Run("Game::StartSubTask( Game, \"" + friendLevel + "\" )");
    Run("Game::LoadNextLevel()");
    Frame(1001);
    EXPECT_EQ(Take(), (Strings{"load data/levels/a.xml", "load " + friendLevel, "fade out 1000", "step",
                               "save solution", "fade in 3000", "Menu start"}));
    quillo::CQuilloLevelList* list = quillo::CQuilloLevelList::GetSingletonPtr();
    EXPECT_FALSE(list->IsLevelCompleted(1));
    EXPECT_EQ(PlayerList().find("completed=\"1\""), std::string::npos) << PlayerList();
}

TEST_F(GameTaskTest, AnEmptyStartCompletesTheCurrentLevel)
{
    quillo::CQuilloLevelList::GetSingletonPtr()->SetCurrentLevel(LEVEL_A);
    Run("Game::StartSubTask( Game )");
    EXPECT_EQ(Take(), (Strings{"save solution", "clear", "load data/levels/b.xml"}));
    EXPECT_TRUE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
}

// A level file that cannot be read is never played as an empty level: an
// error line naming it and no "Loaded level"; the level in play stays, and
// with none the main menu comes. The player's list is left as it was.
TEST_F(GameTaskTest, ALevelFileThatCannotBeReadIsNotPlayed)
{
    const Strings noLevel;
    std::filesystem::create_directories(myWork.Path("data/levels/a folder.xml"));
    struct Case
    {
        const char* before;  // the level in play, if any
        const char* request;
        Strings events;
    } cases[] = {
        {nullptr, "data/levels/missing.xml", {"Menu start"}},
        {nullptr, "data/levels/a folder.xml", {"Menu start"}},
        {LEVEL_A, "data/levels/missing.xml", noLevel},
    };
    for (const Case& c : cases)
    {
        Run("Game::StartSubTask( Nothing )");  // no such sub-task: nothing runs
        if (c.before) Run(std::string("Game::StartSubTask( Game, \"") + c.before + "\" )");
        Take();
        log.Clear();
        Run(std::string("Game::StartSubTask( Game, \"") + c.request + "\" )");
        EXPECT_EQ(Take(), c.events) << c.request;
        EXPECT_EQ(log.Count(std::string("cannot read the level file: ") + c.request + "\n", kest::LOG_ERROR), 1)
            << c.request;
        EXPECT_FALSE(log.Has("Loaded level: " + std::string(c.request)));
        EXPECT_NE(quillo::CQuilloLevelList::GetSingletonPtr()->GetCurrentLevel(), c.request);
    }
    // The level in play goes on.
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step"}));

    // Its file gone, "Reset()" keeps what is there.
    std::filesystem::remove(myWork.Path(LEVEL_A));
    Run("Game::Reset()");
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(log.Count("CQuilloTask::ReloadLevel() - cannot read the level file: data/levels/a.xml\n",
                        kest::LOG_ERROR), 1);
}

// The "name" attribute of the level last loaded; empty without one.
std::string LoadedLevelName()
{
    const kest::CXmlNode* level = CFakeLevelPlay::Loaded().get();
    for (int i = 0; level && i < level->GetAttributeCount(); ++i)
        if (level->GetAttributeName(i) == "name") return level->GetAttributeText(i);
    return std::string();
}

// A level is read once, where it arrives: changed on disk after that (here
// while the game task is made) it plays as it was read. "Reset()" reads the
// file again, so a level changed on disk starts again as it is now.
TEST_F(GameTaskTest, AStartedLevelPlaysAsItWasReadWhenItArrived)
{
    const auto write = [this](const char* name) {
        return kest_test::WriteText(myWork.Path(LEVEL_A),
                                    std::string("<Level version=\"1.8.0\" name=\"") + name + "\" />\n");
    };
    ASSERT_TRUE(write("arrived"));
    quillo::SetSubTaskMaker("Game", [write] {
        EXPECT_TRUE(write("changed"));
        return new CQuilloTask;
    });
    Take();
    Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
    EXPECT_EQ(Take(), (Strings{std::string("load ") + LEVEL_A}));
    EXPECT_EQ(LoadedLevelName(), "arrived");

    Run("Game::Reset()");
    EXPECT_EQ(Take(), (Strings{std::string("load ") + LEVEL_A}));
    EXPECT_EQ(LoadedLevelName(), "changed");
}

TEST_F(GameTaskTest, ANextLevelThatCannotBeReadLeadsToTheMenuWithTheSolvedLevelKept)
{
    std::filesystem::remove(myWork.Path(LEVEL_B));
    quillo::CQuilloLevelList* list = quillo::CQuilloLevelList::GetSingletonPtr();
    // Straight on to the next level, or through the place of the level map.
    for (const bool map : {false, true})
    {
        list->ResetProgress();
        Run(std::string("Game::StartSubTask( Game, \"") + LEVEL_A + "\" )");
        // After the start, which restores the gameplay options.
        quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->showMapAfterLevelFinish = map;
        Take();
        log.Clear();
        CFakeLevelPlay::Finished() = true;
        Frame(17);
        Frame(1001);
        Strings events{"step", "fade out 1000", "step", "save solution", "fade in 3000", "Menu start"};
        if (map) events.insert(events.begin() + 4, "clear");
        EXPECT_EQ(Take(), events) << map;
        EXPECT_EQ(log.Count("cannot read the level file: data/levels/b.xml\n", kest::LOG_ERROR), 1) << map;
        EXPECT_FALSE(log.Has("Loaded level: data/levels/b.xml"));
        EXPECT_TRUE(list->IsLevelCompleted(1));
        EXPECT_FALSE(list->IsLevelCompleted(2));
        EXPECT_NE(PlayerList().find("completed=\"1\" filename=\"data/levels/a.xml\""), std::string::npos);
    }

    // Where the main menu continues: listed levels that cannot be read are passed over.
    EXPECT_EQ(quillo::NextLevelToPlay(), LEVEL_A);
    std::filesystem::remove(myWork.Path(LEVEL_A));
    EXPECT_EQ(quillo::NextLevelToPlay(), "");
}

} // namespace

// With a level map the game opens on it, stands still behind it, plays the
// level picked there, and comes back to it after the level.
TEST_F(GameTaskTest, TheMapShowsBetweenLevelsAndStartsTheLevelPickedThere)
{
    SGameMapInstalled installed;
    Run("Game::StartSubTask( Game, \"?open_map?\" )");
    // On the level list's current level.
    EXPECT_EQ(Take(), (Strings{"clear", "map at " + quillo::CQuilloLevelList::GetSingletonPtr()->GetCurrentLevel()}));
    CFakeGameMap* map = CFakeGameMap::Current();
    ASSERT_TRUE(map);
    Frame(17);
    EXPECT_EQ(Take(), Strings{}) << "the level behind the map does not step";
    EXPECT_EQ(map->myUpdates, 1);

    // The pause menu over the map takes the pen away until it closes.
    Run("Game::EscPressed()");
    EXPECT_FALSE(map->myDrawing);
    Run("Game::EscPressed()");
    for (int i = 0; i < 60; ++i) Frame(17);
    EXPECT_TRUE(map->myDrawing);
    Run("Game::ClearUserDrawnMaps()");
    EXPECT_EQ(Take(), (Strings{"map drawings reloaded"}));

    map->myCallback->StartLevelFromMap(LEVEL_A);
    EXPECT_EQ(Take(), (Strings{"map closed", std::string("load ") + LEVEL_A, "fade in 3000"}));
    EXPECT_EQ(map->myCurrent, LEVEL_A) << "stars are recorded for the level in play";
    Frame(17);
    EXPECT_EQ(Take(), (Strings{"step"})) << "the pause of the map is over";

    CFakeLevelPlay::Finished() = true;
    Frame(17);
    Frame(1001);
    EXPECT_EQ(Take(), (Strings{"step", "fade out 1000", "step", "save solution", "clear", "clear",
                               std::string("map at ") + LEVEL_A + " animated", "fade in 3000"}));
    EXPECT_TRUE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
    Frame(17);
    EXPECT_EQ(Take(), Strings{});
}
