// Every level of ours has a solution, recorded once by playing it with the
// scripted player and kept under the tests' data: each replays to the level
// end in the real program, started on its shipped script with the solution
// named on the command line, so the levels stay solvable as the code changes.
#include "quillo_full/flow/tests/gameprogram.h"

#include "kest/testing/files.h"

#include <chrono>
#include <string>
#include <thread>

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
        const std::string end = "Level end: playback of " + myRun.Path(solution);
        // A busy X server now and then refuses the window: started again.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            ASSERT_TRUE(myRun.Start(QUILLO_OPENGL_PATH, {"script.txt", "--open", myRun.Path(solution)})) << level;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (myRun.Running() && myRun.LogCount(end) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (myRun.Running() || myRun.LogCount("the video system did not start") == 0) break;
            myRun.Finish(10);
        }
        EXPECT_EQ(myRun.LogCount(end), 1) << level;
        EXPECT_EQ(Quit(), 0) << level;
    }
}

} // namespace
