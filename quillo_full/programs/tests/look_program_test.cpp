// The game's look in the real test program under an X display: the test task
// "looktest" shows the ball's drawing at once and gradually (the end pictures
// must match), fades the screen to black and back, and shows the
// pen cursor where xdotool moved the pointer. Frames are read back pixel by
// pixel. Without DISPLAY the tests are skipped.
#include "kest/backends/opengl/tasks/tests/programtest.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

const char* const GAME_FILES[] = {
    "gui/background.png",        "gfx/quillo_brush.xml",       "gfx/quillo_brush_01.png",
    "gfx/quillo_brush_02.png",   "gfx/quillo_brush_03.png",    "gfx/quillo_brush_04.png",
    "gfx/quillo_brush_05.png",   "gfx/quillo_brush_06.png",    "gfx/title_fader_00.png",
    "gfx/title_fader_01.png",    "gfx/cursor_draw.xml",        "gfx/cursor_draw.png",
    "gfx/cursor_color.xml",      "gfx/cursor_color.png",       "gfx/drawing_theball.xml"};

// The ball's drawing: a ring of radius 21 round (24, 24), stamped with the
// game brush (a margin of 11); with its sprite at (480, 350) the ring's
// middle is at (512, 382).
const std::string BALL = "data/gfx/drawing_theball.xml";

bool IsInk(const SColour& c) { return c.r + c.g + c.b < 450; }

// Ink pixels of the internal screen within the box.
std::vector<bool> InkMask(const CFrame& frame, int x0, int y0, int x1, int y1)
{
    std::vector<bool> mask;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask.push_back(IsInk(frame.AtInternal(x, y)));
    return mask;
}

// The same in blocks of 4 x 4 pixels, a block counting as ink from 3 ink
// pixels on: the pencil's grain is left out.
std::vector<bool> InkBlocks(const CFrame& frame, int x0, int y0, int x1, int y1)
{
    std::vector<bool> blocks;
    for (int by = y0; by + 4 <= y1; by += 4)
        for (int bx = x0; bx + 4 <= x1; bx += 4)
        {
            int n = 0;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) n += IsInk(frame.AtInternal(x, y));
            blocks.push_back(n >= 3);
        }
    return blocks;
}

int Ones(const std::vector<bool>& mask)
{
    int n = 0;
    for (bool b : mask) n += b;
    return n;
}

class LookProgramTest : public CProgramTest
{
protected:
    void SetUp() override
    {
        CProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* file : GAME_FILES)
            ASSERT_TRUE(myRun.Copy(std::string(KEST_DATA_DIR) + "/" + file, std::string("data/") + file)) << file;
    }

    // A 1024 x 768 window: its pixels are those of the internal screen. The
    // clock moves by 17 ms a frame (setframetime): a fade to black stays
    // dark for its 250 ms after the fade, some 15 frames, however busy the
    // machine is (on the wall clock a slow frame or two outlasted it).
    std::string Script(const std::string& plan) const
    {
        return "setframetime( 17 )\n"
               "taskload( opengl )\n"
               "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"" +
               myCaption +
               "\", \"icon32.bmp\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 20 )\n"
               "starttask( looktest, Tester, 15, " +
               plan + ", \"wait quit.go\", \"quit\" )\n";
    }

    void Load(const std::vector<std::string>& shots, std::vector<CFrame>& frames)
    {
        frames.resize(shots.size());
        for (size_t i = 0; i < shots.size(); ++i) ASSERT_TRUE(frames[i].Load(Path(shots[i]))) << shots[i];
    }

    // Runs the plan until its last shot, ends the program and loads the shots.
    void RunPlan(const std::string& plan, const std::vector<std::string>& shots, std::vector<CFrame>& frames)
    {
        ASSERT_FALSE(Start(Script(plan)).empty()) << "no window named " << myCaption;
        ASSERT_TRUE(WaitFor(Path(shots.back())));
        Quit();
        Load(shots, frames);
    }

    void Quit()
    {
        Touch(Path("quit.go"));
        EXPECT_EQ(Finish(), 0);
        const std::vector<std::string> log = Log();
        for (const char* fault : {"<!> ", "[ERROR]", "(!) ", "COULDN'T LOAD IMAGE", "unreleased garbage"})
            EXPECT_EQ(Count(log, fault), 0) << fault;
        EXPECT_EQ(Count(log, "CTextureManager died gracefully"), 1);
    }
};

TEST_F(LookProgramTest, ADrawingShownAtOnceAndGraduallyEndsTheSame)
{
    std::vector<CFrame> frames;
    RunPlan("\"paper\", \"drawing once " + BALL + " 0 480 350\", \"frames 2\", \"shot once.png\", \"drop once\", "
            "\"drawing slow " + BALL + " 1000 480 350\", \"shot start.png\", \"drawers\", \"frames 2\", \"shot end.png\"",
            {"once.png", "start.png", "end.png"}, frames);
    if (HasFatalFailure()) return;

    // Around the ball: the ring and nothing in its middle or beside it.
    const std::vector<bool> once = InkMask(frames[0], 470, 340, 560, 430);
    const std::vector<bool> start = InkMask(frames[1], 470, 340, 560, 430);
    const std::vector<bool> end = InkMask(frames[2], 470, 340, 560, 430);
    EXPECT_GT(Ones(once), 400);
    EXPECT_GT(Ones(InkMask(frames[0], 530, 378, 538, 386)), 10) << "the ring's right edge";
    EXPECT_FALSE(IsInk(frames[0].AtInternal(512, 382))) << "inside the ball";
    EXPECT_EQ(Ones(InkMask(frames[0], 600, 340, 700, 430)), 0) << "beside the ball";
    // The gradual drawing starts empty or nearly so.
    EXPECT_LT(Ones(start), Ones(once) / 4);
    // The brush picks its dabs at random: the two pictures agree but for
    // the grain.
    EXPECT_NEAR(Ones(end), Ones(once), Ones(once) / 10);
    const std::vector<bool> onceBlocks = InkBlocks(frames[0], 470, 340, 560, 430);
    const std::vector<bool> endBlocks = InkBlocks(frames[2], 470, 340, 560, 430);
    int both = 0, either = 0;
    for (size_t i = 0; i < onceBlocks.size(); ++i)
    {
        both += onceBlocks[i] && endBlocks[i];
        either += onceBlocks[i] || endBlocks[i];
    }
    EXPECT_GT(either, 40);
    // The grain alone moves the edge blocks: 84 of 100 agreeing happens.
    EXPECT_GT(both * 100, either * 75) << both << " of " << either;
}

TEST_F(LookProgramTest, AFadeToBlackDarkensTheScreenAndAFadeFromBlackBringsItBack)
{
    std::vector<CFrame> frames;
    RunPlan("\"paper\", \"drawing ball " + BALL + " 0 480 350\", \"frames 2\", \"shot before.png\", \"fadeto 300\", "
            "\"dark\", \"frames 2\", \"shot black.png\", \"fadefrom 300\", \"lit\", \"frames 2\", "
            "\"shot after.png\"",
            {"before.png", "black.png", "after.png"}, frames);
    if (HasFatalFailure()) return;

    const SColour paper = frames[0].AtInternal(300, 600);
    EXPECT_GT(paper.r + paper.g + paper.b, 600) << "light paper";
    for (const auto& point : {std::make_pair(300, 600), std::make_pair(533, 382), std::make_pair(5, 5),
                              std::make_pair(1020, 764)})
        EXPECT_TRUE(Near(frames[1].AtInternal(point.first, point.second), BLACK, "faded to black"));
    EXPECT_TRUE(Near(frames[2].AtInternal(300, 600), paper, "the paper back"));
    EXPECT_EQ(Ones(InkMask(frames[2], 470, 340, 560, 430)), Ones(InkMask(frames[0], 470, 340, 560, 430)));
}

TEST_F(LookProgramTest, ThePenCursorFollowsTheMouse)
{
    const std::vector<std::string> shots = {"first.png", "second.png"};
    const std::string window = Start(Script("\"paper\", \"cursor 1\", \"shot ready.png\", \"wait first.go\", "
                                            "\"frames 5\", \"shot first.png\", \"wait second.go\", \"frames 5\", "
                                            "\"shot second.png\""));
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    // The cursor listens from its first shot on; the pointer may stand
    // where it is sent already, so it goes by another place.
    ASSERT_TRUE(WaitFor(Path("ready.png")));
    Output("xdotool mousemove --sync --window " + window + " 310 410 mousemove --sync --window " + window +
           " 300 400 2>/dev/null");
    Touch(Path("first.go"));
    ASSERT_TRUE(WaitFor(Path("first.png")));
    Output("xdotool mousemove --sync --window " + window + " 700 300 2>/dev/null");
    Touch(Path("second.go"));
    ASSERT_TRUE(WaitFor(Path("second.png")));
    Quit();
    std::vector<CFrame> frames;
    Load(shots, frames);
    if (HasFatalFailure()) return;

    // The pen's tip at the pointer, its body up and to the right.
    const int first = Ones(InkMask(frames[0], 298, 328, 346, 402));
    const int firstAtSecond = Ones(InkMask(frames[0], 698, 228, 746, 302));
    const int second = Ones(InkMask(frames[1], 698, 228, 746, 302));
    const int secondAtFirst = Ones(InkMask(frames[1], 298, 328, 346, 402));
    EXPECT_GT(first, 100);
    EXPECT_GT(second, 100);
    EXPECT_LT(firstAtSecond, 5);
    EXPECT_LT(secondAtFirst, 5);
    EXPECT_TRUE(IsInk(frames[1].AtInternal(701, 299)) || IsInk(frames[1].AtInternal(702, 298)))
        << "the tip at the pointer";
}

} // namespace
