// Key bindings in the real program under an X display (Xvfb in the test
// run): quillo_opengl runs a start-up script that opens a window, starts the
// keyboard and mouse tasks and binds keys; xdotool presses them. Ctrl+N
// renames the window, Escape quits. Without DISPLAY the test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The first window whose whole name is caption, waiting up to 30 s.
std::string FindWindow(const std::string& caption)
{
    return Output("timeout 30 xdotool search --sync --name '^" + caption + "$' | head -n 1");
}

class InputProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        char pattern[] = "/tmp/kest_input_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        myRoot = pattern;
        myWork = myRoot + "/work";
        ASSERT_EQ(mkdir(myWork.c_str(), 0700), 0);
    }

    void TearDown() override
    {
        if (myChild > 0)
        {
            kill(myChild, SIGKILL);
            waitpid(myChild, nullptr, 0);
        }
        if (!myRoot.empty() && std::system(("rm -rf '" + myRoot + "'").c_str()) != 0) {}
    }

    void Start(const std::string& script)
    {
        std::ofstream(myWork + "/script.txt") << script;
        myChild = fork();
        if (myChild == 0)
        {
            if (chdir(myWork.c_str()) != 0) _exit(126);
            setenv("HOME", myRoot.c_str(), 1);
            setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            // The leaks of X11 and Mesa are theirs (the test run sets this too).
            setenv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
            execl(QUILLO_OPENGL_PATH, QUILLO_OPENGL_PATH, "script.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The exit code once the program ends by itself within the time
    // (-1: it had to be killed).
    int Finish(int seconds)
    {
        int status = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
        while (waitpid(myChild, &status, WNOHANG) == 0)
        {
            if (Clock::now() > deadline)
            {
                kill(myChild, SIGKILL);
                waitpid(myChild, &status, 0);
                myChild = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        myChild = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool Running() const { return myChild > 0 && waitpid(myChild, nullptr, WNOHANG) == 0; }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream in((myRoot + "/Quillotopia/log.txt").c_str());
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    std::string myRoot;
    std::string myWork;
    pid_t myChild = -1;
};

TEST_F(InputProgramTest, BoundKeysRunTheirLines)
{
    const std::string id = std::to_string(getpid());
    const std::string caption = "Kest Input Test " + id;
    const std::string renamed = "Kest Input Renamed " + id;
    Start("taskload( opengl )\n"
          "starttask( window, Window, 1000, 320, 240, 0, 0, 0, \"" + caption + "\" )\n"
          "starttask( event, Event, 5 )\n"
          "starttask( keyboard, Keyboard, 10 )\n"
          "starttask( mouse, Mouse, 10 )\n"
          "Keyboard::Bind( \"left_ctrl n\", \"Window::SetName(" + renamed + ")\" )\n"
          "Keyboard::Bind( n, \"Window::SetName(plain n)\", 20 )\n"
          "Keyboard::BindOnUp( escape, quit )\n"
          "Mouse::CursorChangeTo( cursor_hand )\n");
    const std::string window = FindWindow(caption);
    ASSERT_FALSE(window.empty()) << "no window";

    Output("xdotool key --window " + window + " ctrl+n 2>/dev/null");
    EXPECT_FALSE(FindWindow(renamed).empty()) << "ctrl+n did not rename the window";
    EXPECT_TRUE(Running());

    Output("xdotool key --window " + window + " Escape 2>/dev/null");
    EXPECT_EQ(Finish(30), 0);

    const std::vector<std::string> log = Log();
    int registered = 0;
    for (const std::string& line : log)
        if (line.find("Registered task: keyboard") != std::string::npos ||
            line.find("Registered task: mouse") != std::string::npos)
            ++registered;
    EXPECT_EQ(registered, 2);
    for (const std::string& line : log) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

} // namespace
