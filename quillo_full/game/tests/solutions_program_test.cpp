// Every level of ours has a solution, recorded once by playing it with the
// scripted player and kept under the tests' data: each replays to the level
// end in the real program, started on its shipped script with the solution
// named on the command line, so the levels stay solvable as the code changes.
#include "quillo_full/flow/tests/gameprogram.h"

#include "kest/testing/files.h"

#include <string>

namespace {

class SolutionsProgramTest : public quillo_test::CGameProgramTest
{
};

TEST_F(SolutionsProgramTest, EveryLevelsSolutionReplaysToTheLevelEnd)
{
    std::string script = kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/autoexec.txt");
    const std::string::size_type caption = script.find("\"Quillotopia\"");
    ASSERT_NE(caption, std::string::npos);
    script.replace(caption, 13, "\"" + myCaption + "\"");
    for (const char* level : {"first_roll", "two_heights", "mind_the_gap", "pin_and_rope", "wake_up"})
    {
        const std::string solution = std::string(level) + ".xml";
        ASSERT_TRUE(myRun.Copy(std::string(QUILLO_SOLUTIONS) + "/" + solution, solution)) << solution;
        myRun.Write("script.txt", script);
        ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt", "--open", myRun.Path(solution)})) << level;
        EXPECT_TRUE(WaitForLog("Level end: playback of " + myRun.Path(solution), 1, 120)) << level;
        EXPECT_EQ(Quit(), 0) << level;
    }
}

} // namespace
