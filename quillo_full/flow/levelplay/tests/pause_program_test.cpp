// The overlays in the real programs, played with xdotool and judged by
// screenshots: a level of the test's own starts the draw-a-box tutorial
// from its start-up event, and the tutorial's first page shows; Escape
// opens the pause menu over the darkened level; its restart button starts
// the level again (the box drawn before is gone); Escape and quit to menu
// bring the main menu. The log is read only to say what went wrong.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::PixelX;
using quillo_test::PixelY;

using quillo_test::Brightness;
using quillo_test::CountInternal;

// The warm paper of the cards (tutorial page, pause menu).
bool IsCard(const SColour& c) { return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210; }
bool IsPencil(const SColour& c) { return Brightness(c) < 160; }
bool IsGreen(const SColour& c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.g < 200; }

const char* const LEVEL = "data/levels/test_tutorial.xml";

class PauseProgramTest : public quillo_test::CGameProgramTest,
                         public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    // The first level with the line our first level starts its tutorial with.
    void WriteLevel()
    {
        std::string level = kest_test::ReadText(std::string(KEST_DATA) + "/levels/first_roll.xml");
        const std::string events = "<Events>\n";
        const std::string::size_type at = level.find(events);
        ASSERT_NE(at, std::string::npos);
        level.insert(at + events.size(),
                     "    <OnEvent event=\"event_startup\" >\n"
                     "      <ExecuteScript>Game::TutorialStart()</ExecuteScript>\n"
                     "    </OnEvent>\n");
        ASSERT_TRUE(kest_test::WriteText(myRun.Path(LEVEL), level));
    }
    std::string Script() const
    {
        std::string script = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second);
        const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
        const std::string::size_type at = script.find(menu);
        if (at != std::string::npos)
            script.replace(at, menu.size(), std::string("starttask( quillo, Game, 30, Game, \"") + LEVEL + "\" )");
        return "setframetime( 17 )\n" + script;
    }

    // The tutorial's card across the top of the screen, under the level's
    // hint, with its ink text.
    static bool ShowsTutorialPage(const CFrame& f)
    {
        return CountInternal(f, 160, 140, 700, 60, IsCard) > 6000 && CountInternal(f, 160, 150, 700, 40, IsPencil) > 40;
    }
    // The pause card in the middle; the paper around it darkened.
    static bool ShowsPauseMenu(const CFrame& f)
    {
        return CountInternal(f, 290, 180, 440, 440, IsCard) > 20000 &&
               CountInternal(f, 20, 200, 200, 300, [](const SColour& c) { return Brightness(c) > 200; }) < 1000;
    }
    // The level without the pause card (the tutorial's card above it may show).
    static bool ShowsLevel(const CFrame& f)
    {
        return CountInternal(f, 290, 210, 440, 410, IsCard) < 2000 &&
               CountInternal(f, 20, 200, 200, 300, [](const SColour& c) { return Brightness(c) > 200; }) > 10000;
    }
    // The box drawn on the floor between the slope and the star.
    static int BoxPencil(const CFrame& f) { return CountInternal(f, PixelX(4.6f), PixelY(2.0f), 90, 72, IsPencil); }
    static bool ShowsMainMenu(const CFrame& f) { return CountInternal(f, 261, 440, 522, 40, IsGreen) > 80; }
};

TEST_P(PauseProgramTest, TutorialPauseMenuRestartAndQuit)
{
    WriteLevel();
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsTutorialPage, "the tutorial's first page", 180)) << Log();

    // A box that falls onto the floor, clear of the ball and the star.
    Mouse(quillo_test::BoxActions(myWindow, 5.0f, 2.4f, 6.8f, 4.1f));
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return BoxPencil(f) > 40; }, "the box on the floor", 180))
        << Log();

    Press("Escape");
    ASSERT_TRUE(WaitForShot(frame, ShowsPauseMenu, "the pause menu", 180)) << Log();
    Click(511, 294);  // restart level
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return ShowsLevel(f) && BoxPencil(f) < 10; },
                            "the level started again, without the box", 180))
        << Log();

    Press("Escape");
    ASSERT_TRUE(WaitForShot(frame, ShowsPauseMenu, "the pause menu again", 180)) << Log();
    Click(511, 494);  // quit to menu
    ASSERT_TRUE(WaitForShot(frame, ShowsMainMenu, "the main menu", 180)) << Log();
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PauseProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
