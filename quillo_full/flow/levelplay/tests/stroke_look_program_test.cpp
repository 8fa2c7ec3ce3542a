// A stroke as the player sees it while drawing it, in the real programs:
// in the first level at rest the scripted player presses the button and
// drags a zigzag across the sky, a few pixels at a time, longer than the
// canvas shows at first, and holds the button down; the window's picture
// (what was presented, taken with import) is held against a reference
// frame of each program in blocks of 16 x 16 (the pencil's grain averages
// out; a piece of the stroke missing, or a stale part of the screen, does
// not). After a change of the look that is meant, make the references
// again and look at them before committing:
//   QUILLO_UPDATE_REFERENCE=1 test_quillo_play_program --gtest_filter='*StrokeLook*'
// (under an X display). Ropes and pins at rest are held the same way (below).
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/referenceframe.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kest_test::CFrame;
using quillo_test::Brightness;
using quillo_test::CountInternal;
using quillo_test::SPicture;

// The sums of the three channels' means of 16 x 16 blocks may differ by
// this much: the level's and the stroke's grain, laid anew each run, moves
// them by up to about 50, a stroke's line through a block by well over 100.
// This many blocks may differ by more.
const int BLOCK_TOLERANCE = 72;
const int MAX_DIFFERING_BLOCKS = 3;

// The zigzag in window pixels, in the sky of the first level: 560 pixels
// wide, so the canvas's shown part grows many times on the way.
const std::vector<std::pair<int, int> > ZIGZAG = {{250, 160}, {350, 260}, {450, 160}, {550, 260},
                                                   {650, 160}, {750, 260}, {810, 200}};

bool IsPencil(const kest_test::SColour& c) { return Brightness(c) < 160; }

class StrokeLookProgramTest : public quillo_test::CGameProgramTest,
                              public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    // The pencil near the zigzag's last point.
    static bool ShowsStrokeEnd(const CFrame& f)
    {
        return CountInternal(f, ZIGZAG.back().first - 30, ZIGZAG.back().second - 30, 40, 40, IsPencil) > 10;
    }

    static SPicture Picture(const std::string& file)
    {
        SPicture picture;
        lodepng::decode(picture.pixels, picture.width, picture.height, file);
        return picture;
    }

    // Screenshots until two in a row show the same picture (in blocks):
    // every move of the drag is drawn; the last is left in the run's
    // shot.png (SaveShot).
    ::testing::AssertionResult WaitForStill(const std::string& what, int seconds = 120)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        SPicture last;
        CFrame frame;
        for (;;)
        {
            if (Shot(frame))
            {
                SPicture seen;
                seen.pixels = frame.Pixels();
                seen.width = static_cast<unsigned>(frame.Width());
                seen.height = static_cast<unsigned>(frame.Height());
                if (!last.pixels.empty() && seen.width == last.width && seen.height == last.height &&
                    quillo_test::DifferingBlocks(seen, last, 4) == 0)
                {
                    if (SaveShot(frame).empty()) return ::testing::AssertionFailure() << "shot.png not written";
                    return ::testing::AssertionSuccess();
                }
                last = std::move(seen);
            }
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "no two screenshots within " << seconds << " s showed "
                                                     << what << " still" << KeepLastShot(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    // The program of the parameter on its shipped script in the level, its
    // clock moved on by the frame and its random choices repeated, until
    // its drawings are drawn in and it lies still.
    ::testing::AssertionResult StartAtRest(const std::string& level)
    {
        std::string script = "setframetime( 17 )\nsetrandomseed( 4711 )\n" +
                             kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second);
        if (Start(GetParam().first, quillo_test::StartingInALevel(script, level)).empty())
            return ::testing::AssertionFailure() << "the program did not start";
        if (!WaitForLog("CSlowDrawer - every drawing is drawn in", 1, 180))
            return ::testing::AssertionFailure() << "the drawings were not drawn in; " << Log();
        return WaitForStill("the level at rest");
    }
};

TEST_P(StrokeLookProgramTest, AStrokeMidDragLooksLikeItsReference)
{
    ASSERT_TRUE(StartAtRest("data/levels/first_roll.xml")) << Log();

    std::string drag = "mousemove --sync --window " + myWindow + " " + std::to_string(ZIGZAG[0].first) + " " +
                       std::to_string(ZIGZAG[0].second) + " mousedown 1";
    for (size_t i = 1; i < ZIGZAG.size(); ++i)
        for (int s = 1; s <= 8; ++s)
            drag += " sleep 0.02 mousemove --window " + myWindow + " " +
                    std::to_string(ZIGZAG[i - 1].first + (ZIGZAG[i].first - ZIGZAG[i - 1].first) * s / 8) + " " +
                    std::to_string(ZIGZAG[i - 1].second + (ZIGZAG[i].second - ZIGZAG[i - 1].second) * s / 8);
    Mouse(drag);
    CFrame frame;
    ASSERT_TRUE(WaitForShot(frame, ShowsStrokeEnd, "the stroke drawn to its last point", 120)) << Log();
    ASSERT_TRUE(WaitForStill("the stroke held")) << Log();
    EXPECT_TRUE(quillo_test::LooksLikeReferenceInBlocks(
        Picture(myRun.Path("shot.png")), QUILLO_REFERENCE_FRAMES,
        std::string("stroke_mid_drag_") + (GetParam().second == std::string("autoexec.txt") ? "opengl" : "full") +
            ".png",
        BLOCK_TOLERANCE, MAX_DIFFERING_BLOCKS, "stroke_mid_drag_seen_"));
    Mouse("mouseup 1");
    EXPECT_EQ(Quit(), 0);
}

// Ropes and pins as the player sees them: in a level of its own a rope hangs
// from a wall pin over a ledge onto the floor; once it lies still, the
// player puts a pin on a block and draws a rope from it, over an arc, to
// the level's pin on the floor, and the rope falls and comes to rest. Each
// rope must read as one cord along its pieces and each pin as a pin, so the
// picture at rest is held against a reference frame of each program, as
// above.
// World points: the player's pin on the block, the level's pin on the floor.
const float PLAYERS_PIN_X = 1.5f, PLAYERS_PIN_Y = 2.8f, LEVELS_PIN_X = 7.0f, LEVELS_PIN_Y = 4.6f;

TEST_P(StrokeLookProgramTest, RopesAndPinsLookLikeTheirReference)
{
    ASSERT_TRUE(myRun.Write("data/levels/rope_look.xml",
                            kest_test::ReadText(std::string(QUILLO_TEST_LEVELS) + "/rope_look.xml")));
    ASSERT_TRUE(StartAtRest("data/levels/rope_look.xml")) << Log();

    // A pin: a small stroke about its place.
    const float r = 0.2f;
    Mouse(quillo_test::BoxActions(myWindow, PLAYERS_PIN_X - r, PLAYERS_PIN_Y - r, PLAYERS_PIN_X + r,
                                  PLAYERS_PIN_Y + r));
    ASSERT_TRUE(WaitForStill("the player's pin")) << Log();
    // From pin to pin, up and over in small moves: a rope.
    std::string drag = "mousemove --sync --window " + myWindow + " " + std::to_string(quillo_test::PixelX(PLAYERS_PIN_X)) +
                       " " + std::to_string(quillo_test::PixelY(PLAYERS_PIN_Y)) + " mousedown 1";
    for (int s = 1; s <= 24; ++s) {
        const float t = s / 24.0f;
        const float x = PLAYERS_PIN_X + (LEVELS_PIN_X - PLAYERS_PIN_X) * t;
        const float y = PLAYERS_PIN_Y + (LEVELS_PIN_Y - PLAYERS_PIN_Y) * t - 5.0f * t * (1 - t);
        drag += " sleep 0.02 mousemove --window " + myWindow + " " + std::to_string(quillo_test::PixelX(x)) + " " +
                std::to_string(quillo_test::PixelY(y));
    }
    Mouse(drag + " sleep 0.1 mouseup 1");
    ASSERT_TRUE(WaitForStill("the player's rope at rest")) << Log();
    EXPECT_TRUE(quillo_test::LooksLikeReferenceInBlocks(
        Picture(myRun.Path("shot.png")), QUILLO_REFERENCE_FRAMES,
        std::string("ropes_and_pins_") + (GetParam().second == std::string("autoexec.txt") ? "opengl" : "full") +
            ".png",
        BLOCK_TOLERANCE, MAX_DIFFERING_BLOCKS, "ropes_and_pins_seen_"));
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StrokeLookProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
