// Sprites described in our own sprite files (tools/make_sprite_test_images.py)
// in the real program under an X display: the test task "spritetest" loads
// them through the sprite factory, starts animators, sets the animation
// clock step by step and saves frames, which are checked pixel by pixel:
// layer order where sprites overlap, the colour of a half transparent
// sprite, the frame an animated sprite shows at each time, a turning and a
// moving sprite; and the sprites it holds across a restart of the graphics
// task are drawn again by the new one. Without DISPLAY the tests are skipped.
#include "kest/backends/opengl/tasks/tests/programtest.h"

#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

const SColour CYAN = {0, 255, 255};
const SColour ORANGE = {255, 128, 0};
const SColour PURPLE = {128, 0, 255};
const SColour WHITE = {255, 255, 255};
// Blue at alpha 128 over green and over the black background.
const SColour GLASS_OVER_GREEN = {0, 127, 128};
const SColour GLASS_OVER_BLACK = {0, 0, 128};

const char* const SPRITE_FILES[] = {"back.xml",    "front.xml",   "glass.xml",  "blinker.xml",
                                    "spinner.xml", "mover.xml",   "twin.xml",   "red.png",
                                    "green.png",   "blue.png",    "white.png",  "spinner.png",
                                    "blinker.png", "slider.xml",  "track.png",  "fill.png"};

class SpriteProgramTest : public CProgramTest
{
protected:
    void SetUp() override
    {
        CProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* file : SPRITE_FILES) CopyData(std::string("sprites/") + file);
    }

    // The window and graphics tasks, then the sprite test task on the plan.
    std::string Script(const std::string& plan) const
    {
        return "taskload( opengl )\n"
               "starttask( window, Window, 1000, 800, 600, 0, 0, 1, \"" +
               myCaption +
               "\", \"icon32.bmp\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 20 )\n"
               "starttask( spritetest, Tester, 15, " +
               plan + ", \"wait quit.go\", \"quit\" )\n";
    }

    // Ends the program once the last frame is saved; every frame loaded.
    void FinishAfter(const std::vector<std::string>& shots, std::vector<CFrame>& frames)
    {
        ASSERT_TRUE(WaitFor(Path(shots.back()))) << shots.back();
        Touch(Path("quit.go"));
        EXPECT_EQ(Finish(), 0);
        frames.resize(shots.size());
        for (size_t i = 0; i < shots.size(); ++i)
            ASSERT_TRUE(frames[i].Load(Path(shots[i]))) << shots[i];
    }

    void ExpectCleanLog(const std::vector<std::string>& log) const
    {
        for (const char* fault :
             {"<!> ", "[ERROR]", "(!) ", "COULDN'T LOAD IMAGE", "unreleased garbage"})
            EXPECT_EQ(Count(log, fault), 0) << fault;
        // Every texture was given back before the last stop.
        EXPECT_EQ(Count(log, "CTextureManager died gracefully"), 1);
        EXPECT_EQ(Count(log, "CSpriteTestTask - ran quit"), 1);
    }
};

// The red back sprite (layer 100) and the green front one (layer 50), loaded
// front first: green wins where they meet.
void ExpectLayers(const CFrame& frame)
{
    EXPECT_TRUE(Near(frame.AtInternal(120, 120), RED, "back sprite alone"));
    EXPECT_TRUE(Near(frame.AtInternal(260, 200), GREEN, "where front and back meet"));
    EXPECT_TRUE(Near(frame.AtInternal(420, 180), GREEN, "front sprite alone"));
    EXPECT_TRUE(Near(frame.AtInternal(60, 60), BLACK, "above the back sprite"));
}

// The bar of 200 x 40 turns about its middle (700, 420); its right half is
// purple, and a positive rotation turns it counter-clockwise on the screen.
void ExpectSpinner(const CFrame& frame, int degrees)
{
    switch (degrees)
    {
    case 0:
        EXPECT_TRUE(Near(frame.AtInternal(650, 420), ORANGE, "left half, not turned"));
        EXPECT_TRUE(Near(frame.AtInternal(750, 420), PURPLE, "right half, not turned"));
        EXPECT_TRUE(Near(frame.AtInternal(700, 370), BLACK, "above the bar, not turned"));
        break;
    case 45:
        EXPECT_TRUE(Near(frame.AtInternal(742, 378), PURPLE, "right half, up and right"));
        EXPECT_TRUE(Near(frame.AtInternal(658, 462), ORANGE, "left half, down and left"));
        EXPECT_TRUE(Near(frame.AtInternal(750, 420), BLACK, "where the right half was"));
        EXPECT_TRUE(Near(frame.AtInternal(650, 420), BLACK, "where the left half was"));
        break;
    case 90:
        EXPECT_TRUE(Near(frame.AtInternal(700, 360), PURPLE, "right half, on top"));
        EXPECT_TRUE(Near(frame.AtInternal(700, 480), ORANGE, "left half, below"));
        EXPECT_TRUE(Near(frame.AtInternal(650, 420), BLACK, "left of the upright bar"));
        EXPECT_TRUE(Near(frame.AtInternal(750, 420), BLACK, "right of the upright bar"));
        break;
    default:
        ADD_FAILURE() << "no expectation for " << degrees << " degrees";
    }
}

TEST_F(SpriteProgramTest, SpritesShowLayersTransparencyFramesAndAnimatorsAtKnownTimes)
{
    // Animators start at clock 1000 and last 1000 ms; the mover's path is
    // shaped by t*t. The blinker's frames last 250 ms: each update that is
    // due shows one frame, so steps of 250 ms show yellow, cyan, yellow, ...
    const std::vector<std::string> shots = {"s1000.png", "s1250.png", "s1500.png", "s1750.png",
                                            "s2000.png"};
    const std::string window = Start(Script(
        "\"clock 1000\", \"sprite sprites/front.xml\", \"sprite sprites/back.xml\", "
        "\"sprite sprites/glass.xml\", \"sprite sprites/blinker.xml\", "
        "\"sprite sprites/spinner.xml\", \"sprite sprites/mover.xml\", \"clock 1000\", "
        "\"move sprites/mover.xml 480 600 1000 t*t\", \"rotate sprites/spinner.xml 90 1000\", "
        "\"shot s1000.png\", \"clock 1250\", \"shot s1250.png\", \"clock 1500\", "
        "\"shot s1500.png\", \"clock 1750\", \"shot s1750.png\", \"clock 2000\", "
        "\"shot s2000.png\", \"drop\""));
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    std::vector<CFrame> frames;
    FinishAfter(shots, frames);
    if (HasFatalFailure()) return;

    const SColour blinker[] = {YELLOW, CYAN, YELLOW, CYAN, YELLOW};
    const int moverX[] = {80, 105, 180, 305, 480};
    for (size_t i = 0; i < shots.size(); ++i)
    {
        SCOPED_TRACE(shots[i]);
        const CFrame& frame = frames[i];
        ExpectLayers(frame);
        EXPECT_TRUE(Near(frame.AtInternal(400, 290), GLASS_OVER_GREEN, "glass over the front"));
        EXPECT_TRUE(Near(frame.AtInternal(480, 350), GLASS_OVER_BLACK, "glass over nothing"));
        EXPECT_TRUE(Near(frame.AtInternal(632, 112), blinker[i], "animated sprite"));
        const int x = moverX[i];
        EXPECT_TRUE(Near(frame.AtInternal(x + 20, 620), WHITE, "mover"));
        EXPECT_TRUE(Near(frame.AtInternal(x - 10, 620), BLACK, "behind the mover"));
        EXPECT_TRUE(Near(frame.AtInternal(x + 50, 620), BLACK, "ahead of the mover"));
        EXPECT_TRUE(Near(frame.AtInternal(900, 250), BLACK, "empty screen"));
    }
    ExpectSpinner(frames[0], 0);
    ExpectSpinner(frames[2], 45);
    ExpectSpinner(frames[4], 90);

    const std::vector<std::string> log = Log();
    ExpectCleanLog(log);
    EXPECT_EQ(Count(log, "CSpriteTestTask - loaded sprites/blinker.xml: type 4, 600,80 64x64"), 1);
    EXPECT_EQ(Count(log, "CSpriteTestTask - loaded sprites/glass.xml: type 0, 360,260 160x120, "
                         "layer 10, alpha 128"),
              1);
}

TEST_F(SpriteProgramTest, SpritesHeldAcrossAGraphicsTaskRestartAreDrawnAgain)
{
    // back.xml and twin.xml show the same image: after the restart, letting
    // go of the twin must leave the back sprite's texture alone.
    const std::vector<std::string> shots = {"before.png", "after.png", "dropped.png"};
    const std::string window = Start(Script(
        "\"clock 1000\", \"sprite sprites/front.xml\", \"sprite sprites/back.xml\", "
        "\"sprite sprites/twin.xml\", \"sprite sprites/blinker.xml\", "
        "\"sprite sprites/spinner.xml\", \"clock 1000\", \"rotate sprites/spinner.xml 90 1000\", "
        "\"clock 1250\", \"shot before.png\", \"stoptask( Gfx )\", "
        "\"starttask( gfx, Gfx2, 20 )\", \"attach\", \"clock 1500\", \"shot after.png\", "
        "\"drop sprites/twin.xml\", \"clock 1750\", \"shot dropped.png\", \"drop\""));
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    std::vector<CFrame> frames;
    FinishAfter(shots, frames);
    if (HasFatalFailure()) return;

    {
        SCOPED_TRACE("before the restart");
        ExpectLayers(frames[0]);
        EXPECT_TRUE(Near(frames[0].AtInternal(820, 640), RED, "twin"));
        EXPECT_TRUE(Near(frames[0].AtInternal(632, 112), CYAN, "animated sprite"));
    }
    {
        SCOPED_TRACE("after the restart");
        ExpectLayers(frames[1]);
        EXPECT_TRUE(Near(frames[1].AtInternal(820, 640), RED, "twin"));
        EXPECT_TRUE(Near(frames[1].AtInternal(632, 112), YELLOW, "animated sprite"));
        ExpectSpinner(frames[1], 45);
    }
    {
        SCOPED_TRACE("twin let go");
        ExpectLayers(frames[2]);
        EXPECT_TRUE(Near(frames[2].AtInternal(820, 640), BLACK, "where the twin was"));
        EXPECT_TRUE(Near(frames[2].AtInternal(632, 112), CYAN, "animated sprite"));
    }

    const std::vector<std::string> log = Log();
    ExpectCleanLog(log);
    EXPECT_EQ(Count(log, "CSpriteTestTask - ran stoptask( Gfx )"), 1);
    EXPECT_EQ(Count(log, "CSpriteTestTask - ran starttask( gfx, Gfx2, 20 ) -> gfx started"), 1);
    EXPECT_EQ(Count(log, "textures still in use, kept for the next graphics task"), 1);
    EXPECT_EQ(Count(log, "Creating OpenGL device [OK]"), 2);
    EXPECT_EQ(Count(log, "GfxShutDown complete"), 2);
}

// Our two brushes paint strokes onto a blank texture that a sprite shows:
// the stroke's pixels lie along its path and nothing lies away from it. A
// slider at 0.5 shows its fill over the left half of its track.
TEST_F(SpriteProgramTest, BrushStrokesAndASliderShowWhereTheyBelong)
{
    for (const char* file : {"quillo_brush.xml", "quillo_brush_01.png", "quillo_brush_02.png",
                             "quillo_brush_03.png", "quillo_brush_04.png", "quillo_brush_05.png",
                             "quillo_brush_06.png", "round_brush.xml", "round_brush.png"})
        ASSERT_TRUE(myRun.Copy(std::string(KEST_DATA_DIR) + "/gfx/" + file, std::string("data/gfx/") + file))
            << file;
    // The pencil goes right along y = 260, then down and right; the round
    // brush goes along y = 440. Both in white on the black screen.
    const std::vector<std::string> shots = {"strokes.png"};
    const std::string window = Start(Script(
        "\"canvas paper 100 200 500 300\", "
        "\"stroke paper data/gfx/quillo_brush.xml 240 240 240 255 150 260 300 260 450 260 480 330\", "
        "\"stroke paper data/gfx/round_brush.xml 240 240 240 255 150 440 450 440\", "
        "\"sprite sprites/slider.xml\", \"layer sprites/slider.xml 40\", "
        "\"frames 2\", \"shot strokes.png\", \"drop\""));
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    std::vector<CFrame> frames;
    FinishAfter(shots, frames);
    if (HasFatalFailure()) return;
    const CFrame& frame = frames[0];

    auto bright = [&frame](int x, int y) {
        const SColour c = frame.AtInternal(x, y);
        return c.r > 110 && c.g > 110 && c.b > 110;
    };
    auto dark = [&frame](int x, int y) {
        const SColour c = frame.AtInternal(x, y);
        return c.r < 12 && c.g < 12 && c.b < 12;
    };
    // Along each path most points are painted (the pencil's grain lets some
    // through), and at the middle of the stroke's width the paint is solid.
    int painted = 0, looked = 0;
    for (int x = 156; x <= 444; x += 4, ++looked)
        if (bright(x, 260)) ++painted;
    EXPECT_GE(painted, looked * 8 / 10) << "pencil along y = 260";
    painted = looked = 0;
    for (int y = 276; y <= 320; y += 4, ++looked)
        if (bright(450 + (y - 260) * 30 / 70, y)) ++painted;
    EXPECT_GE(painted, looked * 7 / 10) << "pencil going down";
    for (int x = 154; x <= 446; x += 4) EXPECT_TRUE(bright(x, 440)) << "round brush at " << x;
    // Nothing off the paths: above, between and below the strokes, and
    // before their starts.
    for (int x = 110; x < 590; x += 6) {
        EXPECT_TRUE(dark(x, 240)) << "above the pencil at " << x;
        EXPECT_TRUE(dark(x, 360)) << "between the strokes at " << x;
        EXPECT_TRUE(dark(x, 470)) << "below the round stroke at " << x;
    }
    for (int y = 210; y < 490; y += 6) EXPECT_TRUE(dark(130, y)) << "left of the strokes at " << y;
    EXPECT_TRUE(dark(520, 260)) << "right of the pencil's bend";

    // The slider: fill (yellow) on the left half of the track, track (blue)
    // on the right half.
    EXPECT_TRUE(Near(frame.AtInternal(610, 572), YELLOW, "slider fill, left end"));
    EXPECT_TRUE(Near(frame.AtInternal(690, 572), YELLOW, "slider fill, near the middle"));
    EXPECT_TRUE(Near(frame.AtInternal(710, 572), BLUE, "slider track, past the middle"));
    EXPECT_TRUE(Near(frame.AtInternal(790, 572), BLUE, "slider track, right end"));
    EXPECT_TRUE(Near(frame.AtInternal(700, 550), BLACK, "above the slider"));

    const std::vector<std::string> log = Log();
    ExpectCleanLog(log);
    EXPECT_EQ(Count(log, "CSpriteTestTask - stroke paper with data/gfx/quillo_brush.xml through 4 points"), 1);
    EXPECT_EQ(Count(log, "CSpriteTestTask - stroke paper with data/gfx/round_brush.xml through 2 points"), 1);
    EXPECT_EQ(Count(log, "CSpriteTestTask - loaded sprites/slider.xml: type 5"), 1);
}

} // namespace
