// The level map in the real programs, from a fresh home, driven with
// xdotool and judged by screenshots: a pencil stroke drawn on the island is
// there again after a restart; a player one star short of island 2 (the
// player's progress file written as such) solves level 1 by drawing, and
// the map goes out to the sea to open island 2's lock; on the sea island 2
// is locked one star short and open with the star. The log is read only to say what went wrong.
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/mapscreen.h"
#include "quillo_full/flow/root/tests/playerprogress.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

using quillo_test::CountInternal;

// The map pencil's first ink, a dark blue.
bool IsBlueInk(const SColour& c) { return c.b > c.r + 60 && c.b > c.g + 50 && c.r < 120; }

// Where the stroke goes: open sand above the ball's road.
const int STROKE_X0 = 300, STROKE_Y0 = 240, STROKE_X1 = 430, STROKE_Y1 = 300;
int StrokeInk(const CFrame& f)
{
    return CountInternal(f, STROKE_X0 - 10, STROKE_Y0 - 10, STROKE_X1 - STROKE_X0 + 20, STROKE_Y1 - STROKE_Y0 + 20,
                         IsBlueInk);
}

class MapProgramTest : public quillo_test::CGameProgramTest,
                       public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }
    std::string Shipped() const { return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second); }

    // The pointer where it neither hovers a box nor moves the camera.
    void PointerAside() const
    {
        Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::MAP_QUIET_X) + " " +
              std::to_string(quillo_test::MAP_QUIET_Y));
    }
};

TEST_P(MapProgramTest, APencilStrokeOnTheMapIsThereAfterARestart)
{
    ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingOnTheMap(Shipped())).empty());
    PointerAside();
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, quillo_test::ShowsMapBall, "the map of a new player", 180)) << Log();
    ASSERT_LT(StrokeInk(frame), 5);

    // A zigzag, drawn as a hand would.
    std::string stroke = "mousemove --sync --window " + myWindow + " " + std::to_string(STROKE_X0) + " " +
                         std::to_string(STROKE_Y0) + " mousedown 1";
    for (int s = 1; s <= 24; ++s)
        stroke += " sleep 0.02 mousemove --window " + myWindow + " " +
                  std::to_string(STROKE_X0 + (STROKE_X1 - STROKE_X0) * s / 24) + " " +
                  std::to_string(s % 2 ? STROKE_Y1 : STROKE_Y0);
    Mouse(stroke + " sleep 0.05 mouseup 1");
    PointerAside();
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return StrokeInk(f) > 40; }, "the stroke on the map", 180))
        << Log();
    const int drawn = StrokeInk(frame);
    EXPECT_EQ(Quit(), 0);
    EXPECT_NE(kest_test::ReadText(myRun.Root() + "/Quillotopia/data/map/island01_drawing.xml").find("<"),
              std::string::npos);

    // The same home again: the stroke is where it was drawn.
    ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingOnTheMap(Shipped())).empty());
    PointerAside();
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return quillo_test::ShowsMapBall(f) && StrokeInk(f) > 40; },
                            "the stroke on the map after the restart", 180))
        << Log();
    EXPECT_GT(StrokeInk(frame), drawn / 2);
    EXPECT_EQ(Quit(), 0);
}

// The hovered level's name shows at the foot of the screen, clear of the
// star counter in the top left corner: with the pointer on level 1's box
// the counter's corner is as it was with the pointer aside, and the name's
// ink has come at the foot.
// Numbers and names in ink, near black: not the sea's blue.
bool IsNumberInk(const SColour& c) { return c.r < 100 && c.g < 100 && c.b < 100; }

// The name's place at the foot: what changes there when the pointer comes
// onto the box (the island's own pencil crosses it).
int NameAtTheFoot(const CFrame& aside, const CFrame& f)
{
    return quillo_test::DifferingInternal(aside, f, 408, 722, 207, 32);
}

TEST_P(MapProgramTest, TheHoveredLevelsNameStandsAtTheFootOfTheScreenNotOnTheCounter)
{
    // Level 1 solved: level 2's box is open and shows its picture and name
    // under the pointer.
    const std::string progress = quillo_test::PlayerProgress({{"tutorial_draw_a_box", 1}}, "tutorial_draw_a_box");
    ASSERT_FALSE(progress.empty());
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/player_level_list.xml", progress));
    ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingOnTheMap(Shipped())).empty());
    PointerAside();
    CFrame aside, hovered;
    ASSERT_TRUE(WaitForShot(aside, quillo_test::ShowsMapBall, "the map of a new player", 180)) << Log();
    // Moved onto the box again while no name shows: a busy machine may
    // drop a motion.
    const auto named = [&aside](const CFrame& f) { return NameAtTheFoot(aside, f) > 30; };
    for (int i = 0; i < 5; ++i)
    {
        Mouse("mousemove --window " + myWindow + " " + std::to_string(quillo_test::LEVEL_2_BOX_X - 4 + i) + " " +
              std::to_string(quillo_test::LEVEL_2_BOX_Y));
        if (WaitForShot(hovered, named, "the name at the foot", 30)) break;
    }
    ASSERT_TRUE(named(hovered)) << Log();
    // The pointer aside again, the name gone: the counter's corner holds
    // the same ink as under the name (the sea moves, the count stays).
    PointerAside();
    CFrame after;
    ASSERT_TRUE(WaitForShot(after, [&aside](const CFrame& f) { return NameAtTheFoot(aside, f) < 5; },
                            "the name gone from the foot", 60))
        << Log();
    const auto ink = [](const CFrame& f) { return CountInternal(f, 0, 0, 220, 80, IsNumberInk); };
    // A digit of the count may change meanwhile (about 10), and the counter
    // may fade in or out between the two looks; a name in the corner brings
    // some 60 more.
    EXPECT_LE(ink(hovered), ink(after) + 25) << "ink in the star counter's corner under the hovered name";
    EXPECT_EQ(Quit(), 0);
}

// The sea view, island 2's lock (the lock of an island sits above it) and
// island 3's, up and right of island 3.
bool IsLockGold(const SColour& c) { return c.r > 200 && c.g > 150 && c.b < 100; }
bool ShowsSea(const CFrame& f) { return CountInternal(f, 0, 0, 1024, 768, quillo_test::IsMapSea) > 120000; }
bool ShowsIsland2Lock(const CFrame& f) { return CountInternal(f, 490, 95, 60, 70, IsLockGold) > 200; }
bool ShowsIsland3Lock(const CFrame& f) { return CountInternal(f, 900, 345, 60, 70, IsLockGold) > 200; }
// Island 3's number ("13") stands above island 3 (x 795 to 1005 on the
// sea), not on island 2's east shore (which ends at x 705).
int Island3NumberInk(const CFrame& f) { return CountInternal(f, 795, 262, 120, 40, IsNumberInk); }
int InkBesideIsland2(const CFrame& f) { return CountInternal(f, 706, 262, 60, 40, IsNumberInk); }

// A player one star short of island 2 solves level 1 by drawing: its star
// is the sixth, and the map goes out to the sea by itself to open island
// 2's lock (for a few frames: each screenshot is taken with the program
// held), then comes back to the island.
TEST_P(MapProgramTest, TheStarThatReachesIsland2sCountOpensTheSea)
{
    // Levels 2 to 6 solved with their star each: one short of island 2's count.
    const std::string progress = quillo_test::PlayerProgress(
        {{"first_roll", 1}, {"two_heights", 1}, {"mind_the_gap", 1}, {"line_bridge", 1}, {"wake_up", 1}}, "wake_up");
    ASSERT_FALSE(progress.empty());
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/player_level_list.xml", progress));
    // The fades go by frames (setframetime), so the sea lasts the same
    // frames however busy the machine is.
    ASSERT_FALSE(Start(GetParam().first, "setframetime( 17 )\n" + quillo_test::StartingInALevel(Shipped())).empty());
    CFrame frame;
    const auto ballOnShelf = [](const CFrame& f) {
        const int x = quillo_test::PixelX(-8.4f), y = quillo_test::PixelY(-4.75f);
        const auto pencil = [](const SColour& c) { return quillo_test::Brightness(c) < 160; };
        return CountInternal(f, x - 18, y - 18, 36, 36, pencil) > 12;
    };
    ASSERT_TRUE(WaitForShot(frame, ballOnShelf, "level 1 with the ball on its shelf", 180)) << Log();
    // Level 1's solution: a plank over the pit, then a box that knocks the
    // ball off its shelf.
    Mouse(quillo_test::BoxActions(myWindow, 5.44f, 4.13f, 11.2f, 4.31f));
    Mouse(quillo_test::BoxActions(myWindow, -10.0f, -8.0f, -8.45f, -6.5f));
    ASSERT_TRUE(WaitForLog("Level end: data/levels/tutorial_draw_a_box.xml", 1, 120)) << Log();
    PointerAside();
    // The software device takes many times the processor time a frame, and
    // llvmpipe's threads count too: some frames go by between two looks,
    // far fewer than the sea's show lasts.
    const long cpuTicks = std::string(GetParam().first) == QUILLO_FULL_PATH ? 60 : 40;
    const auto sea = [](const CFrame& f) { return ShowsSea(f) && ShowsIsland3Lock(f); };
    ASSERT_TRUE(WaitForShotHeld(frame, sea, "the sea opening island 2", 240, cpuTicks)) << Log();
    ASSERT_TRUE(WaitForShot(frame, [](const CFrame& f) { return !ShowsSea(f); }, "the island again", 180)) << Log();
    EXPECT_EQ(Quit(), 0);
}

// On the sea, an island's lock stays until the player's stars reach its
// count: one star short, island 2 is locked; with the star, it is open.
// Island 3, far off, is locked either way. The ball sails from the boat.
TEST_P(MapProgramTest, TheSeaShowsIsland2OpenOnceItsStarsAreReached)
{
    const struct
    {
        std::vector<quillo_test::SSolvedLevel> solved;
        bool open;
    } cases[] = {
        {{{"first_roll", 1}, {"two_heights", 1}, {"mind_the_gap", 1}, {"line_bridge", 1}, {"wake_up", 1}}, false},
        {{{"tutorial_draw_a_box", 1}, {"first_roll", 1}, {"two_heights", 1}, {"mind_the_gap", 1}, {"line_bridge", 1},
          {"wake_up", 1}},
         true},
    };
    for (const auto& c : cases)
    {
        // The map on island 1's last level, beside the boat.
        const std::string progress = quillo_test::PlayerProgress(c.solved, "sparks");
        ASSERT_FALSE(progress.empty());
        ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/player_level_list.xml", progress));
        ASSERT_FALSE(Start(GetParam().first, quillo_test::StartingOnTheMap(Shipped())).empty()) << c.open;
        PointerAside();
        CFrame frame;
        ASSERT_TRUE(WaitForShot(frame, quillo_test::ShowsMapBall, "the map", 180)) << c.open << " " << Log();
        // The boat, down and right of the last level's box; clicked again
        // while the island stays, as a busy machine may drop a click that
        // comes early.
        for (int i = 0; i < 4; ++i)
        {
            Click(quillo_test::MAP_BALL_X + 230, quillo_test::MAP_BALL_Y + 120);
            PointerAside();
            if (WaitForShot(frame, ShowsSea, "the sea", 60)) break;
        }
        // Island 3's number "13" inks some 18 pixels of its box once the
        // sea has faded in.
        const auto atSea = [&c](const CFrame& f) {
            return ShowsSea(f) && ShowsIsland3Lock(f) && ShowsIsland2Lock(f) != c.open && Island3NumberInk(f) > 10;
        };
        EXPECT_TRUE(WaitForShot(frame, atSea, c.open ? "the sea with island 2 open" : "the sea with island 2 locked", 180))
            << Log();
        EXPECT_EQ(InkBesideIsland2(frame), 0) << c.open;
        EXPECT_EQ(Quit(), 0) << c.open;
    }
}

// The big star that rises from a level's box as the map opens after it is
// drawn under the pause box: Escape while the star rises opens the map's
// pause box, and the map, the star with it, stands still behind the box.
// Level 1 ends as it starts (its start-up event says so, in place of its
// tutorial); the map then brings its box, where the star rises from, to the
// middle of the screen.
bool IsStarGold(const SColour& c) { return c.r > 200 && c.g > 140 && c.b < 120 && c.r > c.b + 100; }
bool IsPauseCard(const SColour& c) { return c.r > 235 && c.g > 215 && c.g < 240 && c.b > 175 && c.b < 210; }
// The pause box's card, from (274, 119) to (749, 648), and inside its edge.
bool ShowsPauseBox(const CFrame& f) { return CountInternal(f, 290, 180, 440, 440, IsPauseCard) > 20000; }
int StarOnThePauseBox(const CFrame& f) { return CountInternal(f, 290, 135, 444, 496, IsStarGold); }

TEST_P(MapProgramTest, TheBigStarOfAFinishedLevelRisesUnderThePauseBox)
{
    const std::string first = "data/levels/tutorial_draw_a_box.xml";
    std::string level = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + first);
    const std::string tutorial = "Game::TutorialStart()";
    const std::string::size_type at = level.find(tutorial);
    ASSERT_NE(at, std::string::npos);
    level.replace(at, tutorial.size(), "Game::GameSetLevelEnd( 1 )");
    ASSERT_TRUE(kest_test::WriteText(myRun.Path(first), level));
    // The star's rise goes by frames, 5 ms each: it lasts 300 of them,
    // far longer than the Escape takes to arrive.
    ASSERT_FALSE(Start(GetParam().first, "setframetime( 5 )\n" + quillo_test::StartingInALevel(Shipped(), first)).empty());
    PointerAside();
    ASSERT_TRUE(WaitForLog("CLevelMapWidget::DoStarAnimation - called", 1, 180)) << Log();
    Press("Escape");
    CFrame frame;
    ASSERT_TRUE(WaitForShotAtRest(frame, ShowsPauseBox, "the pause box at rest over the map")) << Log();
    EXPECT_EQ(StarOnThePauseBox(frame), 0) << "the big star is drawn over the pause box";
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MapProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
