// A level played in the real test program's window: the test task
// "worldtest" builds a slope with the ball at its top and a star further
// down, and the gameplay loop plays it until it is finished. The ball's
// sprite leaves the top, the ball rolls down into the star, the star's
// sprite goes from the screen and the level reports itself finished in the
// log. Without DISPLAY the test is
// skipped.
#include "quillo_full/programs/tests/gameprogramtest.h"

#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

// Where the star is drawn: physics (2.5, 1.8) at 32 pixels a unit from (512, 584).
const int STAR_X = 592, STAR_Y = 641;
// And the ball at the start: (-7.5, -3).
const int BALL_X = 272, BALL_Y = 488;

class WorldProgramTest : public quillo_test::CGameProgramTest
{
protected:
    void SetUp() override
    {
        CGameProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CopyGameData({"gfx/collectable.xml", "gfx/collectable.png", "gfx/the_ball.xml", "gfx/the_ball.png",
                      "gui/background.png"});
    }
};

// The star is gold (248, 206, 64) under its pencil outline: its middle
// counts as gold when red and green are high and blue is low.
bool IsGold(const SColour& c) { return c.r > 200 && c.g > 160 && c.b < 140; }

int GoldAround(const CFrame& frame)
{
    int gold = 0;
    for (int dy = -6; dy <= 6; dy += 2)
        for (int dx = -6; dx <= 6; dx += 2)
            if (IsGold(frame.AtInternal(STAR_X + dx, STAR_Y + dy))) ++gold;
    return gold;
}

// The ball's pencil outline: dark grey on the light paper.
int DarkAround(const CFrame& frame, int x, int y)
{
    int dark = 0;
    for (int dy = -26; dy <= 26; dy += 2)
        for (int dx = -26; dx <= 26; dx += 2) {
            const SColour c = frame.AtInternal(x + dx, y + dy);
            if (c.r < 120 && c.g < 120 && c.b < 130) ++dark;
        }
    return dark;
}

} // namespace

TEST_F(WorldProgramTest, TheBallRollsDownTheSlopeIntoTheStarAndTheLevelIsFinished)
{
    ASSERT_FALSE(Start(Script("worldtest", "\"slope\", \"frames 2\", \"shot before.png\", \"play 900\", \"frames 2\", "
                              "\"shot after.png\""))
                     .empty());
    ASSERT_TRUE(WaitFor(Path("after.png"), 60));
    EXPECT_EQ(Finish(), 0);

    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "CWorldTestTask - level with a slope, the ball and a star"), 1);
    EXPECT_EQ(Count(log, "CWorldTestTask - star 0 collected"), 1);
    EXPECT_EQ(Count(log, "CWorldTestTask - level finished after "), 1);
    EXPECT_EQ(Count(log, "[ERROR]"), 0);

    CFrame before, after;
    ASSERT_TRUE(before.Load(Path("before.png")));
    ASSERT_TRUE(after.Load(Path("after.png")));
    EXPECT_GT(GoldAround(before), 20) << "the star is on screen at the start";
    EXPECT_EQ(GoldAround(after), 0) << "and gone once collected";
    EXPECT_GT(DarkAround(before, BALL_X, BALL_Y), 20) << "the ball is drawn at its start";
    EXPECT_EQ(DarkAround(after, BALL_X, BALL_Y), 0) << "and rolled away";
}

// The same level written to a level file and played from it, read as the
// game reads its levels.
TEST_F(WorldProgramTest, TheSameLevelFromALevelFileIsFinishedToo)
{
    ASSERT_TRUE(myRun.Write("data/levels/readme.txt", "levels\n"));
    ASSERT_FALSE(Start(Script("worldtest", "\"slope\", \"save data/levels/slope.xml\", "
                                           "\"level data/levels/slope.xml\", \"frames 2\", \"shot before.png\", "
                                           "\"play 900\", \"frames 2\", \"shot after.png\""))
                     .empty());
    ASSERT_TRUE(WaitFor(Path("after.png"), 60));
    EXPECT_EQ(Finish(), 0);

    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "CWorldTestTask - level data/levels/slope.xml loaded"), 1);
    EXPECT_EQ(Count(log, "CWorldTestTask - star 0 collected"), 1);
    EXPECT_EQ(Count(log, "CWorldTestTask - level finished after "), 1);

    CFrame before, after;
    ASSERT_TRUE(before.Load(Path("before.png")));
    ASSERT_TRUE(after.Load(Path("after.png")));
    EXPECT_GT(GoldAround(before), 20);
    EXPECT_EQ(GoldAround(after), 0);
    EXPECT_GT(DarkAround(before, BALL_X, BALL_Y), 20);
}
