// Helpers of the tests that run the real test program quillo_testtasks in a
// window under an X display: the program is started on a start-up script in
// a fresh folder (kest_test::CProgramRun), its window is found by caption
// with xdotool, the frames its test task saves are read back pixel by pixel,
// and its log is read once it has ended. Without DISPLAY the tests are
// skipped.
//
// Needs QUILLO_TESTTASKS_PATH and KEST_PLATFORM_OPENGL_TEST_DATA from the
// build, kest_testing and lodepng.
#ifndef KEST_PLATFORM_OPENGL_TESTS_PROGRAMTEST_H
#define KEST_PLATFORM_OPENGL_TESTS_PROGRAMTEST_H

#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"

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

using kest_test::Output;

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
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(kest_test::WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
        myRun.UnsetEnv("SDL_VIDEO_WINDOW_POS");
        myRun.UnsetEnv("SDL_VIDEO_CENTERED");
        CopyData("icon32.bmp");
        myCaption = "Kest Window Test " + std::to_string(getpid()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // A file of the test data folder to the same place under the work folder.
    void CopyData(const std::string& name)
    {
        ASSERT_TRUE(myRun.Copy(std::string(KEST_PLATFORM_OPENGL_TEST_DATA) + "/" + name, name))
            << "no test data file " << name;
    }

    // Starts the program (by default the OpenGL test program) on the
    // script; the window's id once it is mapped.
    std::string Start(const std::string& script, const char* program = QUILLO_TESTTASKS_PATH)
    {
        myRun.Write("script.txt", script);
        if (!myRun.Start(program, {"script.txt"})) return std::string();
        return FindWindow();
    }

    // SDL may replace its window while a video mode is set, so the window is
    // looked up again whenever a test reads its geometry.
    std::string FindWindow() const { return kest_test::FindWindow(myCaption); }

    // The exit code once the program ends by itself (-1: it had to be killed).
    int Finish() { return myRun.Result(myRun.Finish(60)).exitCode; }

    // Every line of the log, its header included.
    std::vector<std::string> Log() const { return kest_test::ReadLines(myRun.LogFile()); }

    static int Count(const std::vector<std::string>& lines, const std::string& text)
    {
        int n = 0;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string Path(const std::string& name) const { return myRun.Path(name); }

    kest_test::CProgramRun myRun{"kest_window_program"};
    std::string myCaption;
};

} // namespace kest_program_test

#endif
