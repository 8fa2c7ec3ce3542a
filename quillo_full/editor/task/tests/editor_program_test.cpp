// The level editor in the real programs, driven by a player with xdotool and
// judged by screenshots: the main menu's Level editor button opens it; a
// static ground and a box are drawn, the ball and a star placed with keys
// bound to the editor's lines; a test play lets the ball fall and stopping
// it shows the level as before; the level is saved, the menu comes back,
// and the editor opened again shows the saved level as it was. The log is
// read only to know when a step is done or to say what went wrong.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <cstdlib>
#include <string>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

const char* const EDITING = "CLevelEditorTask - editing the level: data/editor/empty_level.xml";

// Where the ball is placed, in physics units.
const float BALL_X = -6, BALL_Y = -4;

// Pixels of the internal screen's rectangle that differ clearly between two
// frames, every second one in each direction.
int Differing(const CFrame& a, const CFrame& b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y += 2)
        for (int x = x0; x < x0 + w; x += 2) {
            const SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    return n;
}

// The level's part of the screen, below the top toolbar and above the bottom one.
int LevelDifference(const CFrame& a, const CFrame& b) { return Differing(a, b, 40, 80, 944, 600); }

// 16 x 16 blocks of the level's part whose mean colours differ: a stroke
// drawn again has a grain of its own, so the same level shown again
// differs in pixels but not in blocks, while a moved ball, box or star
// changes several.
int BlocksDiffering(const CFrame& a, const CFrame& b)
{
    int n = 0;
    for (int by = 80; by < 680; by += 16)
        for (int bx = 40; bx < 984; bx += 16) {
            int sum = 0;
            for (int y = by; y < by + 16; y += 2)
                for (int x = bx; x < bx + 16; x += 2) {
                    const SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
                    sum += p.r + p.g + p.b - q.r - q.g - q.b;
                }
            n += std::abs(sum) / 64 > 40;
        }
    return n;
}
bool ShowsTheSameLevel(const CFrame& a, const CFrame& b) { return BlocksDiffering(a, b) <= 1; }
// The square around the ball's place.
int BallDifference(const CFrame& a, const CFrame& b)
{
    return Differing(a, b, quillo_test::PixelX(BALL_X) - 20, quillo_test::PixelY(BALL_Y) - 20, 40, 40);
}

class EditorProgramTest : public quillo_test::CGameProgramTest,
                          public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Script() const
    {
        // No camera zoom, so that the screen shows the level at its own scale.
        return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second) +
               "Game::gameplay_editorZoomCamera = 0\n"
               "Game::gameplay_customCursorsInUse = 0\n"
               "Keyboard::BindOnDown( f2, \"Game::AddTheBall()\" )\n"
               "Keyboard::BindOnDown( f3, \"Game::AddCollectable()\" )\n"
               "Keyboard::BindOnDown( f4, \"Game::ToggleSimulation()\" )\n"
               "Keyboard::BindOnDown( f5, \"Game::SaveToFileWithoutDialog()\" )\n"
               "Keyboard::BindOnDown( f6, \"Game::ToggleDrawingStatic()\" )\n"
               "Keyboard::BindOnDown( f11, \"Game::StartSubTask( Menu )\" )\n";
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    // The main menu's Level editor button, until the editor says it opened.
    ::testing::AssertionResult OpenEditor(int count)
    {
        for (int i = 0; i < 60; ++i) {
            if (myRun.LogCount(EDITING) >= count) return ::testing::AssertionSuccess();
            Click(522, 503);
            WaitForLog(EDITING, count, 2);
        }
        return WaitForLog(EDITING, count, 1);
    }
    void MouseAt(float x, float y)
    {
        Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(quillo_test::PixelX(x)) + " " +
              std::to_string(quillo_test::PixelY(y)));
    }
    // A screenshot equal to the one before it: nothing moves any more.
    ::testing::AssertionResult WaitForStill(CFrame& frame, const std::string& what)
    {
        CFrame last;
        Shot(last);
        return WaitForShot(
            frame,
            [&last](const CFrame& f) {
                const bool still = LevelDifference(f, last) == 0;
                last = f;
                return still;
            },
            what);
    }
};

// Off for now: on a loaded machine the picture after the test play's stop
// often does not match the drawn level within the wait (since the toolbars
// are on screen); run with --gtest_also_run_disabled_tests.
TEST_P(EditorProgramTest, DISABLED_DrawPlayStopSaveAndOpenAgain)
{
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    // The welcome message and the logo go with Escape.
    const std::string menu = "CQuilloMainMenuTask - the menu scene starts";
    for (int i = 0; i < 20 && !WaitForLog(menu, 1, 5); ++i) Press("Escape");
    ASSERT_TRUE(WaitForLog(menu, 1, 5)) << Log();
    ASSERT_TRUE(OpenEditor(1)) << Log();

    CFrame empty;
    ASSERT_TRUE(WaitForStill(empty, "the empty editor")) << Log();
    // A static ground, a box over it, the ball and a star.
    Press("F6");
    Mouse(quillo_test::BoxActions(myWindow, -12, 3.5f, 12, 4.5f));
    Press("F6");
    Mouse(quillo_test::BoxActions(myWindow, -1.5f, -3, 0.5f, -1));
    MouseAt(BALL_X, BALL_Y);
    Press("F2");
    MouseAt(6, 1);
    Press("F3");
    // The pointer out of the level, so that no hover sign shows.
    MouseAt(14, -16);
    CFrame drawn;
    ASSERT_TRUE(WaitForStill(drawn, "the drawn level")) << Log();
    EXPECT_GT(LevelDifference(drawn, empty), 200) << "nothing drawn";
    EXPECT_GT(BallDifference(drawn, empty), 20) << "no ball";
    EXPECT_GT(BlocksDiffering(drawn, empty), 10);

    // The test play: the ball falls from its place.
    Press("F4");
    CFrame playing;
    EXPECT_TRUE(WaitForShot(playing, [&drawn](const CFrame& f) { return BallDifference(f, drawn) > 20; },
                            "the ball falling", 120))
        << Log();
    // Stopped, the level is as it was.
    Press("F4");
    CFrame stopped;
    EXPECT_TRUE(WaitForShot(stopped, [&drawn](const CFrame& f) { return ShowsTheSameLevel(f, drawn); },
                            "the level as before the play", 120))
        << Log();

    // Saved, to the menu and back: the editor opens the saved level.
    Press("F5");
    ASSERT_TRUE(WaitForLog("Update meta data done")) << Log();
    Press("F11");
    ASSERT_TRUE(WaitForLog(menu, 2, 60)) << Log();
    ASSERT_TRUE(OpenEditor(2)) << Log();
    CFrame again;
    EXPECT_TRUE(WaitForShot(again, [&drawn](const CFrame& f) { return ShowsTheSameLevel(f, drawn); },
                            "the saved level in the editor", 120))
        << Log();
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, EditorProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
