// The gameplay object in the real test program under an X display, driven
// with xdotool: a square drawn with the mouse becomes a body that falls onto
// the fixture level's ground and rests there, and a click on the ball kicks
// it to the right.
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class GameplayProgramTest : public kest_test::CWindowProgramTest
{
protected:
    GameplayProgramTest() : CWindowProgramTest("quillo_gameplay_program") {}

    // The log line that holds the text once it shows.
    std::string Awaited(const std::string& text) const
    {
        return myRun.WaitForLog(text) ? myRun.LogLine(text) : std::string();
    }
    std::string MoveTo(int x, int y) const
    {
        return " mousemove --sync --window " + myWindow + " " + std::to_string(x) + " " + std::to_string(y);
    }
};

} // namespace

TEST_F(GameplayProgramTest, ADrawnSquareFallsAndRestsAndAClickKicksTheBall)
{
    const std::string caption = Caption("Gameplay");
    ASSERT_FALSE(StartWindow(QUILLO_TESTTASKS_PATH,
                             "taskload( opengl )\n"
                             "starttask( window, Window, 1000, 1024, 768, 0, 0, 0, \"" + caption + "\" )\n"
                             "starttask( event, Event, 5 )\n"
                             "starttask( keyboard, Keyboard, 10 )\n"
                             "Keyboard::BindOnUp( escape, quit )\n"
                             "starttask( mouse, Mouse, 10 )\n"
                             "starttask( gfx, Gfx, 50 )\n"
                             "starttask( gameplaytest, GameplayTest, 20 )\n",
                             caption)
                     .empty());
    ASSERT_TRUE(myRun.WaitForLog("GameplayTest: level ready"));

    // A square of 100 pixels, top left at (300, 300): world (-6.6, -8.9).
    std::string stroke = MoveTo(300, 300) + " mousedown 1";
    const int corners[][2] = {{300, 300}, {400, 300}, {400, 400}, {300, 400}, {300, 300}};
    for (int c = 1; c < 5; ++c)
        for (int step = 1; step <= 20; ++step)
            stroke += MoveTo(corners[c - 1][0] + (corners[c][0] - corners[c - 1][0]) * step / 20,
                             corners[c - 1][1] + (corners[c][1] - corners[c - 1][1]) * step / 20) +
                      " sleep 0.01";
    Mouse(stroke + " mouseup 1");

    const std::string made = Awaited("GameplayTest: drawn body at ");
    float bx = 0, by = 0;
    ASSERT_EQ(2, std::sscanf(made.c_str(), "GameplayTest: drawn body at %f, %f", &bx, &by)) << made;
    EXPECT_NEAR(-5.0f, bx, 0.3f) << made;
    EXPECT_NEAR(-7.3f, by, 0.3f) << made;

    const std::string rests = Awaited("GameplayTest: drawn body rests at ");
    float rx = 0, ry = 0, fallen = 0;
    ASSERT_EQ(3, std::sscanf(rests.c_str(), "GameplayTest: drawn body rests at %f, %f after falling %f", &rx, &ry,
                             &fallen))
        << rests;
    // On the ground, whose top is at y 3: a box of about 3.1 units rests
    // with its centre about 1.5 above it.
    EXPECT_NEAR(1.45f, ry, 0.2f) << rests;
    EXPECT_GT(fallen, 8.0f) << rests;

    // The ball rests at (6, 2.25): screen (704, 656).
    EXPECT_EQ(0, myRun.LogCount("GameplayTest: ball moves"));
    Click(704, 656);
    const std::string kicked = Awaited("GameplayTest: ball moves, vx ");
    float vx = 0;
    ASSERT_EQ(1, std::sscanf(kicked.c_str(), "GameplayTest: ball moves, vx %f", &vx)) << kicked;
    EXPECT_GT(vx, 0.5f);

    Press("Escape");
    EXPECT_EQ(0, Finish().exitCode);
}
