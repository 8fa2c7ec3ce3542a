// A level played in the real test program's window: the test task
// "worldtest" builds a slope with the ball at its top and a star further
// down, and steps the level world once a pass until it is finished. The
// ball rolls down into the star, the star's sprite goes from the screen and
// the level reports itself finished in the log. Without DISPLAY the test is
// skipped.
#include "kest/platform/opengl/tests/programtest.h"

#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

// Where the star is drawn: physics (2.5, 1.8) at 32 pixels a unit from (512, 584).
const int STAR_X = 592, STAR_Y = 641;

class WorldProgramTest : public CProgramTest
{
protected:
    void SetUp() override
    {
        CProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* file : {"collectable.xml", "collectable.png", "the_ball.xml", "the_ball.png"})
            ASSERT_TRUE(myRun.Copy(std::string(QUILLO_DATA_DIR) + "/gfx/" + file, std::string("data/gfx/") + file))
                << file;
        ASSERT_TRUE(myRun.Copy(std::string(QUILLO_DATA_DIR) + "/gui/background.png", "data/gui/background.png"));
    }

    std::string Script(const std::string& plan) const
    {
        return "taskload( opengl )\n"
               "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"" +
               myCaption +
               "\", \"icon32.bmp\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 20 )\n"
               "starttask( worldtest, Tester, 15, " +
               plan + ", \"quit\" )\n";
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

} // namespace

TEST_F(WorldProgramTest, TheBallRollsDownTheSlopeIntoTheStarAndTheLevelIsFinished)
{
    ASSERT_FALSE(Start(Script("\"slope\", \"frames 2\", \"shot before.png\", \"play 900\", \"frames 2\", "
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
}
