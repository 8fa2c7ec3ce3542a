// The real programs on their shipped start-up scripts, driven by a player
// with xdotool and judged by screenshots: a fresh home starts on the
// welcome message, Escape skips it to the logo and Escape again to the menu
// scene; New game reaches the first level, where a drawn box becomes a body
// that knocks the ball off its shelf, and the level map follows the solved
// level; a key bound to the quit line brings the menu back, now with
// Continue; Quit ends the program with code 0, and a second start with
// the same home shows Continue after the logo. The log is read only to say
// what went wrong.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/root/tests/mapscreen.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

using quillo_test::Brightness;
using quillo_test::CountInternal;

bool IsInk(const SColour& c) { return Brightness(c) < 110; }
// The warm paper of the message card.
bool IsCard(const SColour& c) { return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210; }
// The coloured pencil of a text button's underline.
bool IsGreen(const SColour& c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.g < 200; }
bool IsBlue(const SColour& c) { return c.b > c.r + 40 && c.b > c.g + 10 && c.b < 220; }

class MainMenuProgramTest : public quillo_test::CGameProgramTest,
                            public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Script() const
    {
        // F11 runs the line that brings the menu back (a pause menu would).
        return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second) +
               "Keyboard::BindOnDown( f11, \"Game::StartSubTask( Menu )\" )\n";
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    static bool ShowsWelcome(const CFrame& f) { return CountInternal(f, 180, 150, 660, 40, IsCard) > 5000; }
    // The logo: ink lettering in the middle, no card.
    static bool ShowsLogo(const CFrame& f)
    {
        return CountInternal(f, 180, 150, 660, 40, IsCard) < 100 && CountInternal(f, 100, 320, 824, 130, IsInk) > 300;
    }
    // The scene: the green New game button (and the blue Options button).
    static bool ShowsMenu(const CFrame& f)
    {
        return CountInternal(f, 261, 440, 522, 40, IsGreen) > 80 && CountInternal(f, 261, 565, 522, 40, IsBlue) > 80;
    }
    static bool ShowsContinue(const CFrame& f)
    {
        return ShowsMenu(f) && CountInternal(f, 261, 375, 522, 40, IsBlue) > 80;
    }
    // The register box of the first start, right of the buttons.
    static bool ShowsRegisterBox(const CFrame& f) { return CountInternal(f, 800, 380, 220, 300, IsCard) > 300; }
    static bool ShowsNoContinue(const CFrame& f)
    {
        return ShowsMenu(f) && CountInternal(f, 261, 375, 522, 40, IsBlue) < 10;
    }
    // Once the level has faded in: the paper lit, the ball on its shelf.
    static bool ShowsBallOnShelf(const CFrame& f)
    {
        const int x = quillo_test::PixelX(-8.4f), y = quillo_test::PixelY(-4.75f);
        return CountInternal(f, 100, 100, 850, 600, [](const SColour& c) { return Brightness(c) > 200; }) > 100000 &&
               CountInternal(f, x - 18, y - 18, 36, 36, [](const SColour& c) { return Brightness(c) < 160; }) > 12;
    }

    // The message box: its card above the buttons.
    static bool ShowsMessageBox(const CFrame& f) { return CountInternal(f, 300, 270, 424, 90, IsCard) > 2000; }
    void ClickButton(int y) { Click(522, y); }
};

TEST_P(MainMenuProgramTest, WelcomeLogoMenuNewGameAndBack)
{
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsWelcome, "the welcome message")) << Log();
    ASSERT_TRUE(WaitForShot(frame, ShowsRegisterBox, "the register box beside the welcome", 120)) << Log();
    // Each Escape pressed again while its screen stays: a busy machine may
    // drop a key that comes while the register box still slides in.
    for (int i = 0; i < 4; ++i) {
        Press("Escape");
        if (WaitForShot(frame, [](const CFrame& f) { return !ShowsWelcome(f); }, "the welcome gone", 30)) break;
    }
    ASSERT_TRUE(WaitForShot(frame, ShowsLogo, "the logo screen")) << Log();
    for (int i = 0; i < 4; ++i) {
        Press("Escape");
        if (WaitForShot(frame, [](const CFrame& f) { return !ShowsLogo(f); }, "the logo gone", 30)) break;
    }
    ASSERT_TRUE(WaitForShot(frame, ShowsNoContinue, "the menu without Continue")) << Log();
    // The register box beside the welcome blocks clicks until it has gone,
    // and on its way out it passes over the buttons (which must not be
    // taken for the new game's fade).
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return ShowsNoContinue(f) && !ShowsRegisterBox(f); },
                            "the menu once the register box has gone", 180))
        << Log();

    // New game: the first level after the new-game message. A click while
    // the box still lies on the desktop is dropped: clicked again until the
    // menu fades.
    for (int i = 0; i < 10 && ShowsMenu(frame); ++i)
    {
        ClickButton(443);
        WaitForShot(frame, [](const CFrame& f) { return !ShowsMenu(f); }, "the new game's fade", 8);
    }
    ASSERT_TRUE(WaitForLog("Loaded level: data/levels/tutorial_draw_a_box.xml")) << Log();
    ASSERT_TRUE(WaitForShot(frame, ShowsBallOnShelf, "the ball on its shelf")) << Log();
    // A plank over the pit, then a box that knocks the ball off its shelf.
    Mouse(quillo_test::BoxActions(myWindow, 5.44f, 4.13f, 11.2f, 4.31f));
    Mouse(quillo_test::BoxActions(myWindow, -10.0f, -8.0f, -8.45f, -6.5f));
    // The level end by its log line: the software renderer of the full
    // build, slow on a busy machine, may pass the dark frames between two
    // screenshots.
    ASSERT_TRUE(WaitForLog("Level end: data/levels/tutorial_draw_a_box.xml", 1, 90)) << Log();
    // A new game goes on on the level map, the way to level 2 open and
    // level 1's star counted.
    Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::MAP_QUIET_X) + " " +
          std::to_string(quillo_test::MAP_QUIET_Y));
    ASSERT_TRUE(WaitForShot(frame, quillo_test::ShowsMapAfterFirstLevel, "the map after the first level", 180)) << Log();

    // Back to the menu: no welcome and no logo, Continue now there.
    Press("F11");
    ASSERT_TRUE(WaitForShot(frame, ShowsContinue, "the menu with Continue")) << Log();
    ClickButton(686);
    EXPECT_EQ(Finish().exitCode, 0);

    // The same home again: the logo, then Continue.
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    ASSERT_TRUE(WaitForShot(frame, ShowsLogo, "the logo screen of the second start")) << Log();
    EXPECT_FALSE(ShowsWelcome(frame));
    ASSERT_TRUE(WaitForShot(frame, ShowsContinue, "the menu with Continue after the logo")) << Log();
    ClickButton(686);
    const kest_test::SProgramResult second = Finish();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.With("CQuilloMainMenuTask - the menu scene starts").size() == 1u);
}

// New game when the first level's file is cut off (a copy that broke off):
// the menu does not fade into a black screen for good. It comes back lit,
// with a box that names the level, the log says why, and the player can
// close the box and try again.
TEST_P(MainMenuProgramTest, NewGameWithABrokenFirstLevelLeavesTheMenuUsable)
{
    const std::string first = myRun.Path(quillo_test::FIRST_LEVEL);
    const std::string level = kest_test::ReadText(first);
    ASSERT_GT(level.size(), 1000u);
    ASSERT_TRUE(kest_test::WriteText(first, level.substr(0, level.size() / 2)));
    ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingAtTheMenu(Script())).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsMenu, "the menu")) << Log();
    const std::string refused =
        std::string("CQuilloManagerTask::StartSubTask() - the level file is cut off or broken: ") +
        quillo_test::FIRST_LEVEL;
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        for (int i = 0; i < 10 && ShowsMenu(frame); ++i)
        {
            ClickButton(443);
            WaitForShot(frame, [](const CFrame& f) { return !ShowsMenu(f); }, "the new game's fade", 8);
        }
        ASSERT_TRUE(WaitForLog(refused, attempt, 60)) << Log();
        ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return ShowsMenu(f) && ShowsMessageBox(f); },
                                "the menu again with the box that says why", 120))
            << attempt << " " << Log();
        // The box's button closes it (a click while the box still slides in
        // is dropped: clicked again); the menu is there to click again.
        const auto boxGone = [](const CFrame& f) { return ShowsMenu(f) && !ShowsMessageBox(f); };
        for (int i = 0; i < 10 && !boxGone(frame); ++i)
        {
            Click(513, 395);
            WaitForShot(frame, boxGone, "the box going", 8);
        }
        ASSERT_TRUE(WaitForShot(frame, boxGone, "the menu once the box has gone", 60)) << attempt << " " << Log();
    }
    EXPECT_EQ(Quit(), 0);
    EXPECT_TRUE(myRun.Result(0).With("Loaded level: ").empty());
}

// The tests' screenshots are read from the X server; held still, the menu
// reads as the same pixels as ImageMagick's import of the window takes.
TEST_P(MainMenuProgramTest, AScreenshotFromTheServerIsTheOneImportTakes)
{
    ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingAtTheMenu(Script())).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsMenu, "the menu")) << Log();
    ASSERT_TRUE(myRun.Hold());
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    const bool read = kest_test::GrabWindow(myWindow, rgba, width, height);
    CFrame shot, imported;
    const bool shown = Shot(shot);
    const std::string file = myRun.Path("imported.png");
    kest_test::Output("import -window " + myWindow + " '" + file + "' 2>/dev/null");
    const bool loaded = imported.Load(file);
    myRun.Resume();
    ASSERT_TRUE(read) << "the window could not be read from the server";
    ASSERT_TRUE(shown && loaded);
    ASSERT_EQ(width, static_cast<unsigned>(imported.Width()));
    ASSERT_EQ(height, static_cast<unsigned>(imported.Height()));
    EXPECT_TRUE(rgba == imported.Pixels());
    EXPECT_TRUE(shot.Pixels() == imported.Pixels());
    // ... and what SaveShot writes reads back the same.
    CFrame written;
    ASSERT_TRUE(written.Load(SaveShot(shot)));
    EXPECT_TRUE(written.Pixels() == imported.Pixels());
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MainMenuProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
