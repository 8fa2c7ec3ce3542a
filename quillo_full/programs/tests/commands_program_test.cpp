// The game's console commands in the real test program: a start-up script
// loads a level and times its end with "Game::SetTimeout", which comes on the
// 6th tick of 17 ms; a camera animation file loaded by
// "Game::CameraLoadAnimation" zooms the view, and the blue bar on screen
// moves and grows as the zoom about the screen centre says.
#include "quillo_full/programs/tests/gameprogramtest.h"

#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

class CommandsProgramTest : public quillo_test::CGameProgramTest
{
protected:
    void SetUp() override
    {
        CGameProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<std::string> files = {"gui/background.png", "gfx/quillo_brush.xml", "gfx/game_colors.xml"};
        for (int i = 1; i <= 6; ++i) files.push_back("gfx/quillo_brush_0" + std::to_string(i) + ".png");
        CopyGameData(files);
    }

    std::string Script(const std::string& plan, const std::string& after = std::string()) const
    {
        return CGameProgramTest::Script("commandstest", plan, "Game", after);
    }
};

bool IsBarBlue(const SColour& c) { return c.b > c.r + 50 && c.b > c.g + 40; }

struct SBlob
{
    int count = 0;
    double x = 0, y = 0;
};

SBlob BlueBlob(const CFrame& frame)
{
    SBlob blob;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (IsBarBlue(frame.AtInternal(x, y))) {
                ++blob.count;
                blob.x += x;
                blob.y += y;
            }
    if (blob.count > 0) {
        blob.x /= blob.count;
        blob.y /= blob.count;
    }
    return blob;
}

} // namespace

TEST_F(CommandsProgramTest, ATimedLevelEndFromTheStartUpScriptComesOnTheSixthTick)
{
    ASSERT_TRUE(myRun.Write("data/levels/timed.xml", "<Level version=\"1.8.0\" >\n</Level>\n"));
    ASSERT_FALSE(Start(Script("\"level data/levels/timed.xml\", \"ended\"",
                              "Game::SetTimeout( \"Game::GameSetLevelEnd( 1 )\", 100 )\n"))
                     .empty());
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "GameSetLevelEnd( 1 ) at level time 102 ms"), 1);
    EXPECT_EQ(Count(log, "CCommandsTestTask - level finished at level time 102 ms"), 1);
    // No line gave an error answer or missed its command.
    EXPECT_EQ(Count(log, "Script returned"), 0);
    EXPECT_EQ(Count(log, "Unknown command"), 0);
}

TEST_F(CommandsProgramTest, ACameraAnimationFileZoomsTheView)
{
    ASSERT_TRUE(myRun.Write("data/camera/zoom.xml",
                            "<CameraAnimation><Animation><Translate type=\"scale\" length=\"300\" allow_extras=\"0\">"
                            "<Target>1.5</Target></Translate></Animation></CameraAnimation>\n"));
    ASSERT_FALSE(Start(Script("\"scene\", \"frames 3\", \"shot before.png\", "
                              "\"Game::CameraLoadAnimation( data/camera/zoom.xml )\", \"animate\", \"frames 3\", "
                              "\"shot after.png\", \"report\""))
                     .empty());
    ASSERT_TRUE(WaitFor(Path("after.png"), 60));
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "CCommandsTestTask - camera scale 1.5 offset 512 384"), 1);
    // No line gave an error answer or missed its command.
    EXPECT_EQ(Count(log, "Script returned"), 0);
    EXPECT_EQ(Count(log, "Unknown command"), 0);

    CFrame before, after;
    ASSERT_TRUE(before.Load(Path("before.png")));
    ASSERT_TRUE(after.Load(Path("after.png")));
    const SBlob first = BlueBlob(before);
    const SBlob second = BlueBlob(after);
    ASSERT_GT(first.count, 200) << "the bar is on screen";
    EXPECT_NEAR(420, first.x, 6);
    EXPECT_NEAR(200, first.y, 6);
    // Zoomed 1.5 times about the screen centre (512, 384).
    EXPECT_NEAR(512 + 1.5 * (first.x - 512), second.x, 8);
    EXPECT_NEAR(384 + 1.5 * (first.y - 384), second.y, 8);
    EXPECT_NEAR(2.25, static_cast<double>(second.count) / first.count, 0.5);
}
