// Helpers of the tests that run the real test program quillo_testtasks in a
// window under an X display: the program is started on a start-up script in
// a fresh folder (HOME and XDG_DATA_HOME point there), its window is found by
// caption with xdotool, the frames its test task saves are read back pixel
// by pixel, and its log is read once it has ended. Without DISPLAY the tests
// are skipped.
//
// Needs QUILLO_TESTTASKS_PATH, KEST_PLATFORM_OPENGL_TEST_DATA and
// KEST_LSAN_SUPPRESSIONS from the build, and lodepng.
#ifndef KEST_PLATFORM_OPENGL_TESTS_PROGRAMTEST_H
#define KEST_PLATFORM_OPENGL_TESTS_PROGRAMTEST_H

#include <gtest/gtest.h>

#include <lodepng.h>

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

namespace kest_program_test {

using Clock = std::chrono::steady_clock;

struct SColour
{
    int r, g, b;
};

const SColour RED = {255, 0, 0};
const SColour GREEN = {0, 255, 0};
const SColour BLUE = {0, 0, 255};
const SColour YELLOW = {255, 255, 0};
const SColour BLACK = {0, 0, 0};

inline std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

inline bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline bool WaitFor(const std::string& path, int seconds = 30)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!Exists(path))
    {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline void Touch(const std::string& path) { std::ofstream(path.c_str()) << "go\n"; }

struct SGeometry
{
    int x = -1, y = -1, w = -1, h = -1;
};

inline SGeometry WindowGeometry(const std::string& window)
{
    SGeometry g;
    const std::string text = Output("xdotool getwindowgeometry " + window);
    const std::string::size_type position = text.find("Position: ");
    const std::string::size_type geometry = text.find("Geometry: ");
    if (position != std::string::npos)
        std::sscanf(text.c_str() + position, "Position: %d,%d", &g.x, &g.y);
    if (geometry != std::string::npos)
        std::sscanf(text.c_str() + geometry, "Geometry: %dx%d", &g.w, &g.h);
    return g;
}

// A frame saved by the test task, with the window's 4:3 viewport.
class CFrame
{
public:
    bool Load(const std::string& file)
    {
        myPixels.clear();  // lodepng appends
        if (lodepng::decode(myPixels, myWidth, myHeight, file) != 0) return false;
        const long long w = myWidth, h = myHeight;
        myViewW = static_cast<int>(w);
        myViewH = static_cast<int>(h);
        if (w * 3 > h * 4)
            myViewW = static_cast<int>(h * 4 / 3);
        else
            myViewH = static_cast<int>(w * 3 / 4);
        myViewX = (static_cast<int>(w) - myViewW) / 2;
        myViewY = (static_cast<int>(h) - myViewH) / 2;
        return true;
    }

    int Width() const { return static_cast<int>(myWidth); }
    int Height() const { return static_cast<int>(myHeight); }
    int ViewX() const { return myViewX; }
    int ViewY() const { return myViewY; }

    // Pixel at window coordinates.
    SColour At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * myWidth + x) * 4;
        return {myPixels[i], myPixels[i + 1], myPixels[i + 2]};
    }
    // Pixel under a point of the internal 1024 x 768 screen.
    SColour AtInternal(int x, int y) const
    {
        return At(myViewX + x * myViewW / 1024, myViewY + y * myViewH / 768);
    }

private:
    std::vector<unsigned char> myPixels;
    unsigned myWidth = 0;
    unsigned myHeight = 0;
    int myViewX = 0, myViewY = 0, myViewW = 0, myViewH = 0;
};

inline ::testing::AssertionResult Near(const SColour& seen, const SColour& expected,
                                       const char* where)
{
    const int tolerance = 8;
    if (std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
        std::abs(seen.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": (" << seen.r << ", " << seen.g << ", "
                                         << seen.b << ") instead of (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ")";
}

// Runs the program in a fresh folder holding copies of the test data files
// it is given (CopyData), and ends it at the latest when the test ends.
class CProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        char pattern[] = "/tmp/kest_window_program_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        myRoot = made;
        myWork = myRoot + "/work";
        ASSERT_EQ(mkdir(myWork.c_str(), 0700), 0);
        CopyData("icon32.bmp");
        myCaption = "Kest Window Test " + std::to_string(getpid()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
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

    // A file of the test data folder to the same place under the work folder
    // (its folder is made when missing).
    void CopyData(const std::string& name)
    {
        const std::string::size_type slash = name.rfind('/');
        if (slash != std::string::npos) mkdir((myWork + "/" + name.substr(0, slash)).c_str(), 0700);
        std::ifstream in((std::string(KEST_PLATFORM_OPENGL_TEST_DATA) + "/" + name).c_str(),
                         std::ios::binary);
        ASSERT_TRUE(in.good()) << "no test data file " << name;
        std::ofstream out((myWork + "/" + name).c_str(), std::ios::binary);
        out << in.rdbuf();
    }

    // Starts the program on the script; the window's id once it is mapped.
    std::string Start(const std::string& script)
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
            unsetenv("SDL_VIDEO_WINDOW_POS");
            unsetenv("SDL_VIDEO_CENTERED");
            // The leaks of X11 and Mesa are theirs (the test run sets this too).
            setenv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
            execl(QUILLO_TESTTASKS_PATH, QUILLO_TESTTASKS_PATH, "script.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
        return FindWindow();
    }

    // SDL may replace its window while a video mode is set, so the window is
    // looked up again whenever a test reads its geometry.
    std::string FindWindow() const
    {
        std::string window =
            Output("timeout 30 xdotool search --sync --name '^" + myCaption + "$' | head -n 1");
        while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
        return window;
    }

    // The exit code once the program ends by itself (-1: it had to be killed).
    int Finish()
    {
        int status = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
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

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream in((myRoot + "/Quillotopia/log.txt").c_str());
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    static int Count(const std::vector<std::string>& lines, const std::string& text)
    {
        int n = 0;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string Path(const std::string& name) const { return myWork + "/" + name; }

    std::string myRoot;
    std::string myWork;
    std::string myCaption;
    pid_t myChild = -1;
};

} // namespace kest_program_test

#endif
