// A recorded solution replays in the real programs and looks the same every
// time: the shipped start-up script, with the clock moved on 17 ms a pass
// (setframetime), plays the solution from a start-up line and saves two
// drawn frames; two program starts give the same pictures pixel for pixel,
// through the OpenGL renderer and through the full build's Direct3D one.
// The early frame comes before the first stroke lands, the late one after
// the last stroke with the ball on its way and before the level end, so the
// two differ.
//
// The pictures are also held against reference frames kept in
// tests/reference/ (OpenGL early and late, Direct3D late), within a small
// tolerance, so a look that changes by accident fails. After a change of the
// look that is meant, make them again and look at them before committing:
//   QUILLO_UPDATE_REFERENCE=1 ctest -R ReplayLook
// writes the frames of the run over the references (the test then passes).
// A frame that fails is kept for a look as replay_look_<reference> in the
// test's build folder.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/referenceframe.h"

#include "kest/testing/files.h"

#include <lodepng.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

const char* const SOLUTION = "mind_the_gap.xml";

using quillo_test::SPicture;

int DifferentPixels(const SPicture& a, const SPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2])
            ++n;
    return n;
}

// A pixel counts as differing from the reference when one of its channels
// is off by more than PIXEL_TOLERANCE; a frame fails when more than
// MAX_DIFFERING_SHARE of its pixels differ. Mesa's software rasteriser gives
// the same pixels run after run; the bounds leave room for another build of
// it rounding an edge differently, while a stroke, the ball or a tint that
// goes wrong moves far more pixels than that.
const int PIXEL_TOLERANCE = 24;
const double MAX_DIFFERING_SHARE = 0.0005;

::testing::AssertionResult LooksLikeReference(const SPicture& shot, const std::string& name)
{
    return quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, name,
                                           {PIXEL_TOLERANCE, MAX_DIFFERING_SHARE}, "replay_look_");
}

// A program, its shipped start-up script and the reference frames of its
// early and late shot (nullptr: none kept).
struct SProgram
{
    const char* path;
    const char* script;
    const char* earlyReference;
    const char* lateReference;
};

void PrintTo(const SProgram& program, std::ostream* out) { *out << program.script; }

class ReplayLookProgramTest : public quillo_test::CGameProgramTest, public ::testing::WithParamInterface<SProgram>
{
protected:
    // The frames of the solution's actions, in file order.
    static std::vector<unsigned> ActionFrames(const std::string& solution)
    {
        std::vector<unsigned> frames;
        const std::string text = kest_test::ReadText(solution);
        const std::regex action("<PlaybackData[^>]*time=\"([0-9]+)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), action); it != std::sregex_iterator(); ++it)
            frames.push_back(static_cast<unsigned>(std::stoul((*it)[1].str())));
        return frames;
    }

    // One program start: the replay to its level end, the two frames read back.
    void Replay(int run, unsigned early, unsigned late, SPicture& first, SPicture& second)
    {
        const std::string earlyName = "early" + std::to_string(run) + ".png";
        const std::string lateName = "late" + std::to_string(run) + ".png";
        // The root task starts without a sub-task (a name it has none for:
        // the main menu would fade and move the camera, the level editor
        // would make the game's cursor before the cursor option is off); the
        // dropped solution starts the first one.
        std::string script =
            "setframetime( 17 )\n" + kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script);
        const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
        ASSERT_NE(script.find(menu), std::string::npos);
        script.replace(script.find(menu), menu.size(), "starttask( quillo, Game, 30, NoSubTask )");
        // The game's own cursor follows the pointer, which the test run does not hold still.
        script += "\nGame::gameplay_customCursorsInUse = 0\n"
                  "Game::DragNDropFile( \"" + std::string(SOLUTION) + "\" )\n"
                  "Gfx::SaveScreenshot( \"" + earlyName + "\", " + std::to_string(early) + " )\n"
                  "Gfx::SaveScreenshot( \"" + lateName + "\", " + std::to_string(late) + " )\n";
        ASSERT_FALSE(Start(GetParam().path, script).empty()) << "run " << run;
        const std::string end = "Level end: playback of " + std::string(SOLUTION);
        ASSERT_TRUE(WaitForLog(end, 1, 180)) << "run " << run;
        const std::string saved = "CScreenshots::Save() - frame ";
        ASSERT_TRUE(WaitForLog(saved, 2, 60)) << "run " << run;
        myRun.Signal(SIGTERM);
        const kest_test::SProgramResult result = Finish();
        EXPECT_EQ(result.exitCode, 0) << "run " << run;
        const kest_test::Strings shots = result.With(saved);
        ASSERT_EQ(shots.size(), 2u);
        const std::string folder = myRun.Root() + "/Quillotopia/screenshots/";
        EXPECT_NE(shots[0].find(saved + std::to_string(early) + " saved to " + folder + earlyName), std::string::npos)
            << shots[0];
        EXPECT_NE(shots[1].find(saved + std::to_string(late) + " saved to " + folder + lateName), std::string::npos)
            << shots[1];
        // The late frame is still the level in play.
        const auto at = [&result](const std::string& text) {
            for (std::size_t i = 0; i < result.log.size(); ++i)
                if (result.log[i].find(text) != std::string::npos) return static_cast<int>(i);
            return -1;
        };
        EXPECT_LT(at(lateName), at(end));
        EXPECT_EQ(result.Count("(d) " + end), 1);
        ASSERT_EQ(lodepng::decode(first.pixels, first.width, first.height, folder + earlyName), 0u);
        ASSERT_EQ(lodepng::decode(second.pixels, second.width, second.height, folder + lateName), 0u);
    }
};

TEST_P(ReplayLookProgramTest, TwoReplaysShowTheSamePicturesAtTheSameFrames)
{
    const std::string source = std::string(QUILLO_SOLUTIONS) + "/" + SOLUTION;
    ASSERT_TRUE(myRun.Copy(source, SOLUTION));
    const std::vector<unsigned> frames = ActionFrames(source);
    ASSERT_GE(frames.size(), 1u);
    // Drawn frames run one game frame ahead of the replay's (the first pass
    // only starts the fixed-step timer); either way each run counts alike.
    const unsigned early = frames.front() / 2;
    const unsigned late = frames.back() + 60;

    SPicture early1, late1, early2, late2;
    Replay(1, early, late, early1, late1);
    if (HasFatalFailure()) return;
    Replay(2, early, late, early2, late2);
    if (HasFatalFailure()) return;

    EXPECT_EQ(early1.width, 1024u);
    EXPECT_EQ(early1.height, 768u);
    EXPECT_EQ(DifferentPixels(early1, early2), 0);
    EXPECT_EQ(DifferentPixels(late1, late2), 0);
    // Strokes were drawn and the ball moved in between.
    EXPECT_GT(DifferentPixels(early1, late1), 2000);

    if (GetParam().earlyReference)
    {
        EXPECT_TRUE(LooksLikeReference(early1, GetParam().earlyReference));
    }
    if (GetParam().lateReference)
    {
        EXPECT_TRUE(LooksLikeReference(late1, GetParam().lateReference));
    }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, ReplayLookProgramTest,
                         ::testing::Values(SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "opengl_early.png",
                                                    "opengl_late.png"},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", nullptr,
                                                    "direct3d_late.png"}),
                         [](const ::testing::TestParamInfo<SProgram>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Direct3D");
                         });

} // namespace
