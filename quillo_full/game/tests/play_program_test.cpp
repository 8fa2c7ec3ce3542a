// A scripted player plays the first level of the real programs, started on
// their shipped start-up scripts, the way a person would: it waits until
// the level shows, draws the box that sets the ball rolling, sees the
// screen go dark at the level end and the second level come up; after a
// restart the player's level list has the first level completed, and the
// game goes on with the second. Only xdotool and screenshots drive and watch
// the game; the log is read to say what went wrong when something does.
#include "quillo_full/flow/tests/gameprogram.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

// Screen pixels of world points: 32 a unit from (512, 584).
int PixelX(float x) { return static_cast<int>(x * 32 + 512); }
int PixelY(float y) { return static_cast<int>(y * 32 + 584); }

int Brightness(const SColour& c) { return (c.r + c.g + c.b) / 3; }

// Pencil lines within the square of half side r around (x, y): the paper
// itself is light everywhere.
int PencilAround(const CFrame& frame, int x, int y, int r)
{
    int dark = 0;
    for (int dy = -r; dy <= r; dy += 2)
        for (int dx = -r; dx <= r; dx += 2) dark += Brightness(frame.AtInternal(x + dx, y + dy)) < 160;
    return dark;
}

bool IsGold(const SColour& c) { return c.r > 200 && c.g > 160 && c.b < 140; }

class PlayProgramTest : public quillo_test::CGameProgramTest
{
protected:
    std::string ShippedScript(const char* name) const
    {
        return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + name);
    }

    // A closed stroke through the corners, in window pixels, with the
    // pointer moving a few pixels at a time as a hand would.
    void DrawStroke(const std::vector<std::pair<int, int> >& corners) const
    {
        std::string actions = "mousemove --sync --window " + myWindow + " " + std::to_string(corners[0].first) +
                              " " + std::to_string(corners[0].second) + " mousedown 1";
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const auto a = corners[i];
            const auto b = corners[(i + 1) % corners.size()];
            for (int s = 1; s <= 6; ++s)
                actions += " sleep 0.02 mousemove --window " + myWindow + " " +
                           std::to_string(a.first + (b.first - a.first) * s / 6) + " " +
                           std::to_string(a.second + (b.second - a.second) * s / 6);
        }
        Mouse(actions + " sleep 0.05 mouseup 1");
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
    // Level 2 has a star over its slope, at (-1.5, -0.6).
    static bool ShowsSecondLevel(const CFrame& frame)
    {
        return IsGold(frame.AtInternal(PixelX(-1.5f), PixelY(-0.6f)));
    }

    void PlayFirstLevel(const std::string& program, const char* script)
    {
        ASSERT_FALSE(Start(program, ShippedScript(script)).empty());
        CFrame frame;
        ASSERT_TRUE(WaitForShot(frame, ShowsBallOnShelf, "the ball on its shelf"))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        // A box over the ball's left shoulder: it falls and knocks the ball
        // off the shelf.
        const int left = PixelX(-10.0f), right = PixelX(-8.45f), top = PixelY(-8.0f), bottom = PixelY(-6.5f);
        DrawStroke({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
        ASSERT_TRUE(WaitForShot(frame, IsDark, "the screen dark at the level end", 90))
            << "log: " << kest_test::ReadText(myRun.LogFile());
        ASSERT_TRUE(WaitForShot(frame, ShowsSecondLevel, "the second level", 60));
        EXPECT_TRUE(WaitForLog("Loaded level: data/levels/two_heights.xml"));
        EXPECT_EQ(Quit(), 0);

        const std::string list = kest_test::ReadText(myRun.Root() + "/Quillotopia/data/player_level_list.xml");
        EXPECT_NE(list.find("completed=\"1\" filename=\"data/levels/first_roll.xml\""), std::string::npos) << list;
        EXPECT_NE(list.find("completed=\"0\" filename=\"data/levels/two_heights.xml\""), std::string::npos) << list;

        // A new start goes on with the second level.
        ASSERT_FALSE(Start(program, ShippedScript(script)).empty());
        ASSERT_TRUE(WaitForShot(frame, ShowsSecondLevel, "the second level after the restart"));
        EXPECT_EQ(Quit(), 0);
        EXPECT_EQ(myRun.Result(0).With("Loaded level: data/levels/first_roll.xml").size(), 0u);
    }
};

TEST_F(PlayProgramTest, TheFirstLevelIsPlayedAndTheSecondFollows)
{
    PlayFirstLevel(QUILLO_OPENGL_PATH, "autoexec.txt");
}

TEST_F(PlayProgramTest, TheFirstLevelIsPlayedAndTheSecondFollowsInTheFullBuild)
{
    PlayFirstLevel(QUILLO_FULL_PATH, "autoexec_d3d.txt");
}

} // namespace
