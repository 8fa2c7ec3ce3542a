// A scripted player plays the first level of the real programs, started on
// their shipped start-up scripts, the way a person would: it waits until
// the level shows, draws the box that sets the ball rolling, sees the
// screen go dark at the level end and the level map come up with the way
// to the second level open, and picks that level there; the player's level
// list has the first level completed. A player who went on to the second
// level finds it on the map at the next start. Only xdotool and screenshots drive and watch
// the game; the log is read to say what went wrong when something does.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/root/tests/mapscreen.h"
#include "quillo_full/flow/root/tests/playerprogress.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::PixelX;
using quillo_test::PixelY;

using quillo_test::Brightness;

// Pencil lines within the square of half side r around (x, y): the paper
// itself is light everywhere.
int PencilAround(const CFrame& frame, int x, int y, int r)
{
    int dark = 0;
    for (int dy = -r; dy <= r; dy += 2)
        for (int dx = -r; dx <= r; dx += 2) dark += Brightness(frame.AtInternal(x + dx, y + dy)) < 160;
    return dark;
}

// By hue: the tutorial's box may shade the level behind it.
bool IsGold(const SColour& c) { return c.r > 140 && c.r > c.b + 90 && c.g > c.b + 60; }

class PlayProgramTest : public quillo_test::CGameProgramTest
{
protected:
    // The shipped script, started in a level.
    std::string ShippedScript(const char* name) const
    {
        return quillo_test::StartingInALevel(kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + name));
    }

    // Level 1's ball sits on its shelf, its middle at (-8.4, -4.75).
    static bool ShowsBallOnShelf(const CFrame& frame)
    {
        return PencilAround(frame, PixelX(-8.4f), PixelY(-4.75f), 18) > 12;
    }
    // The fade to black of the level end.
    static bool IsDark(const CFrame& frame)
    {
        int total = 0, n = 0;
        for (int y = 100; y < 700; y += 50)
            for (int x = 100; x < 950; x += 50, ++n) total += Brightness(frame.AtInternal(x, y));
        return total / n < 60;
    }
    // Level 2 has a star at the foot of its slope, at (2.0, 2.4).
    static bool ShowsSecondLevel(const CFrame& frame)
    {
        // Gold about the middle of its star, above the seesaw's low end.
        int gold = 0;
        for (int dy = -8; dy <= 8; dy += 2)
            for (int dx = -8; dx <= 8; dx += 2)
                gold += IsGold(frame.AtInternal(PixelX(-14.0f) + dx, PixelY(0.7f) + dy));
        return gold >= 8;
    }

    // cpuTicks: the processor time the program may use between two held
    // screenshots (windowprogram.h), fewer frames than the dark screen lasts.
    void PlayFirstLevel(const std::string& program, const char* script, long cpuTicks)
    {
        // The fades go by frames, not by the wall clock: the dark screen
        // lasts the same frames however busy the machine is.
        ASSERT_FALSE(Start(program, "setframetime( 17 )\n" + ShippedScript(script)).empty());
        CFrame frame;
        ASSERT_TRUE(WaitForShot(frame, ShowsBallOnShelf, "the ball on its shelf"))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        // A plank over the pit, then a box over the ball's left shoulder: it
        // falls and knocks the ball off the shelf.
        Mouse(quillo_test::BoxActions(myWindow, 5.44f, 4.13f, 11.2f, 4.31f));
        Mouse(quillo_test::BoxActions(myWindow, -10.0f, -8.0f, -8.45f, -6.5f));
        // The fade to black starts at the level end, and the dark screen
        // lasts some 50 frames: held still for each screenshot, the
        // program cannot pass them between two.
        ASSERT_TRUE(WaitForLog("Level end: data/levels/tutorial_draw_a_box.xml", 1, 90))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        ASSERT_TRUE(WaitForShotHeld(frame, IsDark, "the screen dark at the level end", 240, cpuTicks))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        // The map comes, the way to level 2 open and the level's star
        // counted; a click on level 2's box rolls the ball there and starts it.
        Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::MAP_QUIET_X) + " " +
              std::to_string(quillo_test::MAP_QUIET_Y));
        ASSERT_TRUE(WaitForShot(frame, quillo_test::ShowsMapAfterFirstLevel, "the map after the first level", 180))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        Click(quillo_test::LEVEL_2_BOX_X, quillo_test::LEVEL_2_BOX_Y);
        // Its fade-in goes by frames, slow on a busy machine.
        ASSERT_TRUE(WaitForShot(frame, ShowsSecondLevel, "the second level", 240))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        EXPECT_TRUE(WaitForLog("Loaded level: data/levels/first_roll.xml"));
        EXPECT_EQ(Quit(), 0);

        const std::string list = kest_test::ReadText(myRun.Root() + "/Quillotopia/data/player_level_list.xml");
        EXPECT_NE(list.find("completed=\"1\" filename=\"data/levels/tutorial_draw_a_box.xml\""), std::string::npos)
            << list;
        EXPECT_NE(list.find("completed=\"0\" filename=\"data/levels/first_roll.xml\""), std::string::npos) << list;
    }

    // A player who solved level 1 and went on to level 2: a new start opens
    // the map with the ball on level 2's box, and a click on it starts level 2.
    void GoOnFromTheMap(const std::string& program, const char* script)
    {
        const std::string progress = quillo_test::PlayerProgress({{"tutorial_draw_a_box", 1}}, "first_roll");
        ASSERT_FALSE(progress.empty());
        ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/player_level_list.xml", progress));
        ASSERT_FALSE(Start(program, quillo_test::StartingOnTheMap(
                                        kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + script)))
                         .empty());
        Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::MAP_QUIET_X) + " " +
              std::to_string(quillo_test::MAP_QUIET_Y));
        CFrame frame;
        // Level 1's box solved, up and left of the ball.
        const auto ballOnLevel2 = [](const CFrame& f) {
            return quillo_test::ShowsMapBall(f) &&
                   quillo_test::ShowsSolvedBox(f, quillo_test::MAP_BALL_X - 230, quillo_test::MAP_BALL_Y - 120);
        };
        ASSERT_TRUE(WaitForShot(frame, ballOnLevel2, "the map with the ball on level 2", 180))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        Click(quillo_test::MAP_BALL_X, quillo_test::MAP_BALL_Y);
        ASSERT_TRUE(WaitForShot(frame, ShowsSecondLevel, "the second level", 180))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        EXPECT_EQ(Quit(), 0);
        const kest_test::SProgramResult run = myRun.Result(0);
        EXPECT_EQ(run.With("Loaded level: data/levels/first_roll.xml").size(), 1u);
        EXPECT_EQ(run.With("Loaded level: ").size(), 1u);
    }
};

// Bad input to the shipped script: a level file that is not there is not
// played (the main menu comes; the script then goes on with the first
// level), the icon command without a file says so, and Return in play is no
// error.
TEST_F(PlayProgramTest, AMissingLevelIsNotPlayedAndReturnInPlayIsNoError)
{
    std::string script = ShippedScript("autoexec.txt");
    const std::string first = std::string("\"") + quillo_test::FIRST_LEVEL + "\" )";
    const std::string start = "starttask( quillo, Game, 30, Game, " + first;
    const std::string::size_type at = script.find(start);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, start.size(),
                   "starttask( quillo, Game, 30, Game, \"data/levels/no_such_level.xml\" )\nWindow::SetIcon( )\n"
                   "Game::StartSubTask( Game, " + first);
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsBallOnShelf, "the first level"))
        << "log: " << kest_test::ReadText(myRun.LogFile());
    Press("Return Return Escape");
    EXPECT_TRUE(WaitForLog("CQuilloTask - pause menu open, kind 1"));
    EXPECT_EQ(Quit(), 0);

    const kest_test::SProgramResult run = myRun.Result(0);
    EXPECT_TRUE(run.Has("<!> CQuilloManagerTask::StartSubTask() - cannot read the level file: "
                        "data/levels/no_such_level.xml"));
    EXPECT_TRUE(run.Has("<!> CTaskWindowSDL::ExecuteCommand(): \"SetIcon( )\" answered: [ERROR] You have to give "
                        "atleast one parameter"));
    EXPECT_TRUE(run.With("Loaded level: data/levels/no_such_level.xml").empty());
    EXPECT_EQ(run.With("Loaded level: ").size(), 1u);
    EXPECT_TRUE(run.With("Unknown command").empty());
    EXPECT_TRUE(run.With("Could not load file").empty());
    const std::string list = kest_test::ReadText(myRun.Root() + "/Quillotopia/data/player_level_list.xml");
    EXPECT_EQ(list.find("no_such_level"), std::string::npos) << list;
}

// A level file or a solution cut off (a copy that broke off) is not played
// as a level of what came before the cut, which has no ball and never
// ends: an error line names it and the main menu comes.
TEST_F(PlayProgramTest, ACutOffLevelOrSolutionIsNotPlayed)
{
    const std::string level = kest_test::ReadText(std::string(KEST_DATA) + "/levels/first_roll.xml");
    const std::string solution = kest_test::ReadText(std::string(KEST_SOURCE_DIR) +
                                                     "/quillo_full/flow/levelplay/tests/data/solutions/first_roll.xml");
    ASSERT_GT(level.size(), 4000u);
    ASSERT_GT(solution.size(), 6000u);
    struct SCase
    {
        const char* file;
        std::string text;
        const char* error;
    };
    const SCase cases[] = {
        {"cut level.xml", level.substr(0, 3000), "CLevelEditorTask - the level file is cut off or broken: "},
        {"cut solution.xml", solution.substr(0, 5000), "CQuilloTask - no level in the solution: "},
    };
    for (const SCase& c : cases)
    {
        const std::string file = myRun.Path(c.file);
        ASSERT_TRUE(kest_test::WriteText(file, c.text));
        ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, ShippedScript("autoexec.txt") + "Game::DragNDropFile( \"" + file +
                                                   "\" )\n")
                         .empty());
        EXPECT_TRUE(WaitForLog(c.error + file)) << c.file;
        // What was not played leads to the main menu.
        EXPECT_TRUE(WaitForLog("CQuilloMainMenuTask - the menu scene starts")) << c.file;
        EXPECT_EQ(Quit(), 0);
        const kest_test::SProgramResult run = myRun.Result(0);
        EXPECT_TRUE(run.With("Loaded level: " + file).empty()) << c.file;
        EXPECT_TRUE(run.With("playing the level: " + file).empty()) << c.file;
        EXPECT_TRUE(run.With("couldn't find any reference to the ball").empty()) << c.file;
        EXPECT_EQ(run.With("Loaded level: data/levels/tutorial_draw_a_box.xml").size(), 1u) << c.file;
    }
}

TEST_F(PlayProgramTest, TheFirstLevelIsPlayedAndTheSecondFollows)
{
    PlayFirstLevel(QUILLO_OPENGL_PATH, "autoexec.txt", 10);
}

TEST_F(PlayProgramTest, TheFirstLevelIsPlayedAndTheSecondFollowsInTheFullBuild)
{
    // The software renderer takes many times the processor time a frame.
    PlayFirstLevel(QUILLO_FULL_PATH, "autoexec_d3d.txt", 60);
}

TEST_F(PlayProgramTest, ANewStartGoesOnFromTheMap) { GoOnFromTheMap(QUILLO_OPENGL_PATH, "autoexec.txt"); }

TEST_F(PlayProgramTest, ANewStartGoesOnFromTheMapInTheFullBuild)
{
    GoOnFromTheMap(QUILLO_FULL_PATH, "autoexec_d3d.txt");
}

} // namespace
