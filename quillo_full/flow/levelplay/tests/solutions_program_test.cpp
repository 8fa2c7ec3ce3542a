// Every level of ours has a solution, recorded once by playing it with the
// scripted player and kept under the tests' data: each replays to the level
// end in the real program, started on its shipped script with the solution
// named on the command line, so the levels stay solvable as the code changes.
//
// Every level's start, as the game shows it once its strokes are drawn in
// (the clock moved on 17 ms a pass and the random seed fixed, so the frame
// is the same every run), is held against the level's reference pictures in
// tests/reference/: level_<name>.png through OpenGL, level_d3d_<name>.png
// through the full build's Direct3D. After a change of a level or of the
// look that is meant, make them again and look at them before committing:
//   QUILLO_UPDATE_REFERENCE=1 test_quillo_solutions_program --gtest_filter='*EveryLevelsStart*'
// (under an X display).
//
// The solutions are made again (after a level changed) by the disabled test
// below, which plays the levels in quillo_opengl with the game's automatic
// recording on, as a person would (xdotool and screenshots), and writes
// each solution the game saved at the level end over the one kept here:
//   QUILLO_RECORD_LEVELS="pin_and_rope" build/test/quillo_full/flow/levelplay/test_quillo_solutions_program
//       --gtest_also_run_disabled_tests --gtest_filter='*Record*'
// (under an X display; QUILLO_RECORD_LEVELS unset records every level).
// With QUILLO_RECORD_SECOND=1 it plays the second plans of the levels that
// have one (levelplans.h) and keeps them as "<level>_2.xml".
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/apart.h"
#include "quillo_full/flow/root/tests/referenceframe.h"
#include "quillo_full/flow/levelplay/tests/levelplans.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"

#include "kest/testing/files.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::PixelX;
using quillo_test::PixelY;

// The frame of a level's start: its name, hint and strokes shown, before
// any timed command (the first comes at five seconds). The strokes draw in
// for at most about three seconds after the level loads.
const int START_FRAME = 240;
// Until the pointer moves the game draws its pencil in the middle of the
// screen, in an ink of its choice: left out of the comparison.
const quillo_test::SIgnored PENCIL = {496, 304, 576, 400};
// A block differs when one of its channels' means is off by more than this;
// a start fails when more blocks than that differ.
const int BLOCK_TOLERANCE = 32;
const int MAX_DIFFERING_BLOCKS = 3;

// The picture in blocks of 16 x 16 pixels, each the mean of its pixels: the
// pencil's grain, laid at random stamp by stamp, averages out; a stroke
// missing, half drawn or moved does not.
const unsigned BLOCK = 16;
quillo_test::SPicture InBlocks(const quillo_test::SPicture& picture)
{
    quillo_test::SPicture blocks;
    blocks.width = picture.width / BLOCK;
    blocks.height = picture.height / BLOCK;
    blocks.pixels.assign(blocks.width * blocks.height * 4, 255);
    for (unsigned by = 0; by < blocks.height; ++by)
        for (unsigned bx = 0; bx < blocks.width; ++bx)
            for (unsigned c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (unsigned y = by * BLOCK; y < (by + 1) * BLOCK; ++y)
                    for (unsigned x = bx * BLOCK; x < (bx + 1) * BLOCK; ++x)
                        sum += picture.pixels[(y * picture.width + x) * 4 + c];
                blocks.pixels[(by * blocks.width + bx) * 4 + c] = static_cast<unsigned char>(sum / (BLOCK * BLOCK));
            }
    return blocks;
}

// A level's start against its reference, block by block (see InBlocks);
// with QUILLO_UPDATE_REFERENCE=1 the shot becomes the reference.
::testing::AssertionResult StartLooksLikeReference(const quillo_test::SPicture& shot, const std::string& name)
{
    const char* update = std::getenv("QUILLO_UPDATE_REFERENCE");
    if (update && std::string(update) == "1")
        return quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, name, {0, 0}, "levels_look_");
    quillo_test::SPicture reference;
    const std::string file = std::string(QUILLO_REFERENCE_FRAMES) + "/" + name;
    if (lodepng::decode(reference.pixels, reference.width, reference.height, file) != 0)
        return ::testing::AssertionFailure() << "no reference frame " << file << " (QUILLO_UPDATE_REFERENCE=1 makes it)";
    if (reference.width != shot.width || reference.height != shot.height)
        return ::testing::AssertionFailure() << shot.width << " x " << shot.height << " instead of " << reference.width
                                             << " x " << reference.height;
    const quillo_test::SIgnored pencil = {PENCIL.x0 / BLOCK, PENCIL.y0 / BLOCK, (PENCIL.x1 + BLOCK - 1) / BLOCK,
                                          (PENCIL.y1 + BLOCK - 1) / BLOCK};
    const quillo_test::SPicture a = InBlocks(shot), b = InBlocks(reference);
    const int differing = quillo_test::DifferingPixels(a, b, BLOCK_TOLERANCE, pencil);
    if (differing <= MAX_DIFFERING_BLOCKS) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure()
                                        << differing << " blocks of " << BLOCK << " x " << BLOCK
                                        << " pixels differ by more than " << BLOCK_TOLERANCE << " from " << file;
    const std::string kept = "levels_look_" + name;
    if (lodepng::encode(kept, shot.pixels, shot.width, shot.height) == 0) result << "; the frame seen: " << kept;
    return result;
}

// The level tests that start a program for each level take every fourth
// level in a test of their own.
const std::size_t PARTS = 4;

class SolutionsProgramTest : public quillo_test::CLevelPlayerTest
{
protected:
    // The solution of the level, copied into the run; its level without
    // the tutorial, whose pages the replay does not wait for.
    bool CopySolution(const std::string& level, const std::string& copy)
    {
        std::string text = kest_test::ReadText(std::string(QUILLO_SOLUTIONS) + "/" + level + ".xml");
        if (text.empty()) return false;
        for (std::string::size_type at; (at = text.find("Game::TutorialStart()")) != std::string::npos;)
            text.erase(at, 21);
        return kest_test::WriteText(myRun.Path(copy), text);
    }

    // The shipped start-up script, starting in a level, with this test's
    // caption, as script.txt of the run.
    void WriteLevelScript()
    {
        std::string script =
            quillo_test::StartingInALevel(kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/autoexec.txt"));
        const std::string::size_type caption = script.find("\"Quillotopia\"");
        ASSERT_NE(caption, std::string::npos);
        script.replace(caption, 13, "\"" + myCaption + "\"");
        myRun.Write("script.txt", script);
    }

    // quillo_opengl on script.txt with the solution named on its command
    // line, until the line end is logged or the program ends.
    void ReplayFromCommandLine(const std::string& solution, const std::string& end, int seconds)
    {
        // A busy X server now and then refuses the window: started again.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt", "--open", myRun.Path(solution)})) << solution;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (myRun.Running() && myRun.LogCount(end) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (myRun.Running() || myRun.LogCount("the video system did not start") == 0) break;
            myRun.Finish(10);
        }
    }
};

// Every fourth level from the parameter on: all of them in one test would
// take too long on a busy machine.
class SolutionReplayProgramTest : public SolutionsProgramTest, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(SolutionReplayProgramTest, EveryLevelsSolutionReplaysToTheLevelEnd)
{
    const std::vector<std::string> levels = quillo_test::ListedLevelNames();
    ASSERT_GE(levels.size(), 20u);
    // A kept solution ("<name>.xml") replayed to its level end.
    const auto replay = [this](const std::string& name) {
        const std::string solution = name + ".xml";
        ASSERT_TRUE(CopySolution(name, solution)) << solution;
        WriteLevelScript();
        if (HasFatalFailure()) return;
        const std::string end = "Level end: playback of " + myRun.Path(solution);
        ReplayFromCommandLine(solution, end, 120);
        if (HasFatalFailure()) return;
        EXPECT_EQ(myRun.LogCount(end), 1) << name;
        EXPECT_EQ(Quit(), 0) << name;
    };
    for (std::size_t index = GetParam(); index < levels.size(); index += PARTS)
    {
        const std::string& level = levels[index];
        replay(level);
        if (HasFatalFailure()) return;
        // The level's second way, where it has one.
        for (const quillo_test::SPlan& plan : quillo_test::SecondPlans())
            if (plan.level == level) replay(level + "_2");
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Quarters, SolutionReplayProgramTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Part" + std::to_string(info.param + 1);
                         });

// A solution too large to read at once is read in the background while the
// program goes on, and then replays to its level end as any other.
TEST_F(SolutionsProgramTest, ALargeSolutionIsReadInTheBackgroundAndReplays)
{
    WriteLevelScript();
    if (HasFatalFailure()) return;
    const std::string solution = "first_roll_large.xml";
    ASSERT_TRUE(CopySolution("first_roll", solution));
    // A comment of over a megabyte, which the reader skips.
    std::string text = kest_test::ReadText(myRun.Path(solution));
    const std::string::size_type end = text.rfind("</Playback>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<!-- " + std::string((1 << 20) + 1000, 'x') + " -->\n");
    ASSERT_TRUE(kest_test::WriteText(myRun.Path(solution), text));

    const std::string levelEnd = "Level end: playback of " + myRun.Path(solution);
    ReplayFromCommandLine(solution, levelEnd, 180);
    if (HasFatalFailure()) return;
    EXPECT_EQ(myRun.LogCount("CPlaybackLoader - reading " + myRun.Path(solution) + " in the background"), 1);
    EXPECT_EQ(myRun.LogCount(levelEnd), 1);
    EXPECT_EQ(myRun.LogCount("no level in the solution"), 0);
    EXPECT_EQ(Quit(), 0);
}

// A program, its shipped start-up script, the prefix of its reference
// pictures, and which quarter of the levels it starts (every fourth one
// from the first, second, third or fourth: a test of them all would take
// too long on a busy machine).
struct SProgram
{
    const char* path;
    const char* script;
    const char* references;
    std::size_t part;
};

void PrintTo(const SProgram& program, std::ostream* out) { *out << program.script << ", part " << program.part; }

class LevelStartProgramTest : public SolutionsProgramTest, public ::testing::WithParamInterface<SProgram>
{
};

TEST_P(LevelStartProgramTest, EveryLevelsStartLooksLikeItsReference)
{
    // The clock moves on by the frame and the random choices (the strokes'
    // pace) repeat, so the drawing-in ends at the same frame every run.
    std::string shipped = "setframetime( 17 )\nsetrandomseed( 4711 )\n" +
                          kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script);
    const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
    ASSERT_NE(shipped.find(menu), std::string::npos);
    const std::vector<std::string> levels = quillo_test::ListedLevelNames();
    ASSERT_GE(levels.size(), 20u);
    const std::string drawnIn = "CSlowDrawer - every drawing is drawn in";
    const std::string saved = "CScreenshots::Save() - frame " + std::to_string(START_FRAME);
    for (std::size_t index = GetParam().part; index < levels.size(); index += PARTS)
    {
        const std::string& level = levels[index];
        SCOPED_TRACE(level);
        // The tutorial's pages are not the level's look.
        const std::string file = "data/levels/" + level + ".xml";
        std::string text = kest_test::ReadText(myRun.Path(file));
        for (std::string::size_type at; (at = text.find("Game::TutorialStart()")) != std::string::npos;)
            text.erase(at, 21);
        ASSERT_TRUE(kest_test::WriteText(myRun.Path(file), text));
        std::string script = shipped;
        script.replace(script.find(menu), menu.size(), "starttask( quillo, Game, 30, Game, \"" + file + "\" )");
        const std::string shot = "start_" + level + ".png";
        script += "\nGfx::SaveScreenshot( \"" + shot + "\", " + std::to_string(START_FRAME) + " )\n";
        ASSERT_FALSE(Start(GetParam().path, script).empty());
        EXPECT_TRUE(WaitForLog(saved, 1, 120));
        myRun.Signal(SIGTERM);
        const kest_test::SProgramResult result = Finish();
        EXPECT_EQ(result.exitCode, 0);
        // The frame shows every stroke whole: the last drawing-in ended before it.
        int lastDrawnIn = -1, shotAt = -1;
        for (std::size_t i = 0; i < result.log.size(); ++i)
        {
            if (result.log[i].find(drawnIn) != std::string::npos) lastDrawnIn = static_cast<int>(i);
            if (shotAt < 0 && result.log[i].find(saved) != std::string::npos) shotAt = static_cast<int>(i);
        }
        ASSERT_GE(lastDrawnIn, 0);
        ASSERT_GE(shotAt, 0);
        EXPECT_LT(lastDrawnIn, shotAt) << "the strokes were still drawing in at frame " << START_FRAME;
        quillo_test::SPicture start;
        ASSERT_EQ(lodepng::decode(start.pixels, start.width, start.height,
                                  myRun.Root() + "/Quillotopia/screenshots/" + shot),
                  0u);
        EXPECT_TRUE(StartLooksLikeReference(start, std::string(GetParam().references) + level + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, LevelStartProgramTest,
                         ::testing::Values(SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "level_", 0},
                                           SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "level_", 1},
                                           SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "level_", 2},
                                           SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "level_", 3},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "level_d3d_", 0},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "level_d3d_", 1},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "level_d3d_", 2},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "level_d3d_", 3}),
                         [](const ::testing::TestParamInfo<SProgram>& info) {
                             return std::string(info.index < PARTS ? "OpenGL" : "Direct3D") + "Part" +
                                    std::to_string(info.param.part + 1);
                         });

// The star counter shows in the top left corner at every level start and
// fades some seconds later; the level's name stands clear of it. Seen at the
// start (the counter's star there, the name beside it) and once the counter
// has gone: nothing of the level lies in the counter's corner, and the box
// of the name's ink (with its underline) does not meet it.
const quillo_test::SBox STAR_COUNTER = {10, 14, 195, 55};
const quillo_test::SBox TOP_OF_THE_PAPER = {0, 0, 889, 82};
const int COUNTER_SHOWN_FRAME = START_FRAME, COUNTER_GONE_FRAME = 480;

bool IsStarGold(int r, int g, int b) { return r > 200 && g > 150 && b < 100; }

class LevelNameProgramTest : public SolutionsProgramTest, public ::testing::WithParamInterface<SProgram>
{
};

TEST_P(LevelNameProgramTest, TheLevelsNameStandsClearOfTheStarCounter)
{
    std::string script = "setframetime( 17 )\nsetrandomseed( 4711 )\n" +
                         quillo_test::StartingInALevel(
                             kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script),
                             "data/levels/first_roll.xml");
    for (int frame : {COUNTER_SHOWN_FRAME, COUNTER_GONE_FRAME})
        script += "\nGfx::SaveScreenshot( \"start_" + std::to_string(frame) + ".png\", " + std::to_string(frame) + " )";
    ASSERT_FALSE(Start(GetParam().path, script + "\n").empty());
    EXPECT_TRUE(WaitForLog("CScreenshots::Save() - frame " + std::to_string(COUNTER_GONE_FRAME), 1, 180));
    myRun.Signal(SIGTERM);
    EXPECT_EQ(Finish().exitCode, 0);
    quillo_test::SPicture shown, gone;
    for (auto* shot : {&shown, &gone})
    {
        const int frame = shot == &shown ? COUNTER_SHOWN_FRAME : COUNTER_GONE_FRAME;
        const std::string file = myRun.Root() + "/Quillotopia/screenshots/start_" + std::to_string(frame) + ".png";
        ASSERT_EQ(lodepng::decode(shot->pixels, shot->width, shot->height, file), 0u) << file;
    }
    int gold = 0;
    quillo_test::BoxOf(shown, STAR_COUNTER, IsStarGold, &gold);
    EXPECT_GT(gold, 200) << "no star counter at the level start";
    int inCorner = 0, name = 0;
    quillo_test::InkBox(gone, STAR_COUNTER, &inCorner);
    const quillo_test::SBox nameBox = quillo_test::InkBox(gone, TOP_OF_THE_PAPER, &name);
    EXPECT_GT(name, 300) << "no name at the top of the paper";
    EXPECT_EQ(inCorner, 0) << "the level draws in the star counter's corner";
    EXPECT_FALSE(quillo_test::Meet(nameBox, STAR_COUNTER)) << "the name's ink " << nameBox;
    EXPECT_GT(nameBox.x0, STAR_COUNTER.x1 + 10) << nameBox;
}

// Draw a Box with its tutorial: the page's card lies below the level's hint
// line, which stays whole; the frame against a reference of its own.
const quillo_test::SBox HINT_LINE = {48, 86, 948, 126};
const int TUTORIAL_FRAME = 300;

TEST_P(LevelNameProgramTest, TheTutorialPageLeavesTheHintLineWhole)
{
    std::string script = "setframetime( 17 )\nsetrandomseed( 4711 )\n" +
                         quillo_test::StartingInALevel(
                             kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script));
    script += "\nGfx::SaveScreenshot( \"tutorial.png\", " + std::to_string(TUTORIAL_FRAME) + " )\n";
    ASSERT_FALSE(Start(GetParam().path, script).empty());
    EXPECT_TRUE(WaitForLog("CScreenshots::Save() - frame " + std::to_string(TUTORIAL_FRAME), 1, 180));
    myRun.Signal(SIGTERM);
    EXPECT_EQ(Finish().exitCode, 0);
    quillo_test::SPicture shot;
    const std::string file = myRun.Root() + "/Quillotopia/screenshots/tutorial.png";
    ASSERT_EQ(lodepng::decode(shot.pixels, shot.width, shot.height, file), 0u) << file;
    int paper = 0, hint = 0;
    const quillo_test::SBox card = quillo_test::BoxOf(shot, {0, 0, 1024, 400}, quillo_test::IsCardPaper, &paper);
    EXPECT_GT(paper, 20000) << "no tutorial page";
    EXPECT_FALSE(quillo_test::Meet(card, HINT_LINE)) << "the page's card " << card << " lies on the hint line";
    quillo_test::InkBox(shot, HINT_LINE, &hint);
    EXPECT_GT(hint, 300) << "no hint";
    EXPECT_TRUE(StartLooksLikeReference(shot, std::string(GetParam().references) + "tutorial_page.png"));
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, LevelNameProgramTest,
                         ::testing::Values(SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "level_", 0},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "level_d3d_", 0}),
                         [](const ::testing::TestParamInfo<SProgram>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Direct3D");
                         });

// Solution files in "My Solutions" that no index lists (a fresh home) are
// in the index the game writes when it stops, once each, also after a
// second start that reads that index back.
TEST_F(SolutionsProgramTest, SolutionsWithoutAnIndexAreListedAtStart)
{
    const std::string mine = myRun.Root() + "/Documents/Quillotopia/My Solutions/";
    myRun.SetEnv("XDG_DOCUMENTS_DIR", myRun.Root() + "/Documents");
    std::filesystem::create_directories(mine);
    for (const char* level : {"first_roll", "two_heights"})
        ASSERT_TRUE(kest_test::WriteText(mine + level + " - 2612150000.xml",
                                         kest_test::ReadText(std::string(QUILLO_SOLUTIONS) + "/" + level + ".xml")));
    ASSERT_TRUE(kest_test::WriteText(mine + "cut.xml", "<Playback version=\"1.2.0\" >\n  <Level>\n"));
    const std::string index = myRun.Root() + "/Quillotopia/data/solution_manager.xml";
    ASSERT_FALSE(std::filesystem::exists(index));
    const std::string script =
        quillo_test::StartingInALevel(kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/autoexec.txt"));
    for (int run = 1; run <= 2; ++run)
    {
        ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty()) << run;
        EXPECT_TRUE(WaitForLog("Loaded level: ", 1)) << run;
        EXPECT_EQ(Quit(), 0) << run;
        quillo::CSolutionManager written;
        ASSERT_TRUE(written.LoadFromFile(index)) << run;
        EXPECT_EQ(written.GetSolutions().size(), 2u) << run;
        for (const char* level : {"first_roll", "two_heights"})
        {
            const auto listed = written.GetLevelSolutions(std::string("data/levels/") + level + ".xml");
            ASSERT_EQ(listed.size(), 1u) << run << " " << level;
            EXPECT_EQ(listed[0].myPlaybackFile, mine + level + " - 2612150000.xml") << run;
            EXPECT_EQ(listed[0].myVersion, "1.2.0") << run;
            // As the solution's statistics give it.
            const std::string text = kest_test::ReadText(std::string(QUILLO_SOLUTIONS) + "/" + level + ".xml");
            const std::string::size_type drawn = text.find("drawn_objects=\"");
            ASSERT_NE(drawn, std::string::npos) << level;
            EXPECT_EQ(listed[0].myDrawnObjects, std::atoi(text.c_str() + drawn + 15)) << run << " " << level;
        }
        EXPECT_EQ(myRun.LogCount("Can't load solution: " + mine + "cut.xml, because it holds no complete LevelStats"), 1)
            << run;
    }

    // A solution the player deleted is gone from the index after the next
    // start; the other stays.
    const std::string deleted = mine + "two_heights - 2612150000.xml";
    ASSERT_TRUE(std::filesystem::remove(deleted));
    ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty());
    EXPECT_TRUE(WaitForLog("Loaded level: ", 1));
    EXPECT_EQ(Quit(), 0);
    EXPECT_EQ(myRun.LogCount("no solution file " + deleted + " "), 1);
    quillo::CSolutionManager written;
    ASSERT_TRUE(written.LoadFromFile(index));
    EXPECT_EQ(written.GetSolutions().size(), 1u);
    EXPECT_EQ(written.GetLevelSolutions("data/levels/first_roll.xml").size(), 1u);
    EXPECT_TRUE(written.GetLevelSolutions("data/levels/two_heights.xml").empty());
}

// Not a test: makes the solutions kept under the tests' data (see above).
TEST_F(SolutionsProgramTest, DISABLED_RecordTheSolutions)
{
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/debugoptions.xml",
                                     "<DebugOptions><automaticRecording>1</automaticRecording></DebugOptions>\n"));
    myRun.UnsetEnv("XDG_DOCUMENTS_DIR");
    // The next level, not the map, tells that the solution is saved.
    ASSERT_TRUE(NoMapAfterALevel());
    std::vector<std::string> levels = quillo_test::ListedLevelNames();
    if (const char* only = std::getenv("QUILLO_RECORD_LEVELS")) {
        levels.clear();
        std::istringstream names(only);
        for (std::string name; names >> name;) levels.push_back(name);
    }
    const char* secondEnv = std::getenv("QUILLO_RECORD_SECOND");
    const bool second = secondEnv && std::string(secondEnv) == "1";
    if (second && !std::getenv("QUILLO_RECORD_LEVELS")) {
        levels.clear();
        for (const quillo_test::SPlan& plan : quillo_test::SecondPlans()) levels.push_back(plan.level);
    }
    const std::string shipped = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/autoexec.txt");
    const std::filesystem::path saved = myRun.Root() + "/Documents/Quillotopia/My Solutions";
    for (const std::string& level : levels)
    {
        std::string script = shipped;
        const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
        ASSERT_NE(script.find(menu), std::string::npos);
        script.replace(script.find(menu), menu.size(),
                       "starttask( quillo, Game, 30, Game, \"data/levels/" + level + ".xml\" )");
        std::error_code ignored;
        std::filesystem::remove_all(saved, ignored);
        ASSERT_FALSE(Start(QUILLO_OPENGL_PATH, script).empty()) << level;
        ASSERT_TRUE(Play(level, second)) << level << "\nlog: " << kest_test::ReadText(myRun.LogFile());
        // The solution is saved when the next level loads; after the last
        // level no level follows.
        if (level != quillo_test::ListedLevelNames().back()) {
            EXPECT_TRUE(WaitForLog("Loaded level: ", 2));
        }
        EXPECT_EQ(Quit(), 0) << level;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(saved, ignored))
            if (entry.path().extension() == ".xml") files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u) << level << ": the solution the game saved in " << saved;
        const std::string kept = std::string(QUILLO_SOLUTIONS) + "/" + level + (second ? "_2" : "") + ".xml";
        ASSERT_TRUE(kest_test::WriteText(kept, kest_test::ReadText(files.front().string()))) << kept;
        std::printf("%s: %s\n", level.c_str(), kept.c_str());
    }
}

} // namespace
