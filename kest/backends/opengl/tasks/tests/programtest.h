// Helpers of the tests that run the real test program quillo_testtasks in a
// window under an X display (on kest_test::CWindowProgramTest): the program
// is started on a start-up script in a fresh folder, its window is found by
// caption with xdotool, the frames its test task saves are read back pixel
// by pixel (kest_test::CFrame), and its log is read once it has ended.
// Without DISPLAY the tests are skipped.
//
// Needs QUILLO_TESTTASKS_PATH and KEST_PLATFORM_OPENGL_TEST_DATA from the
// build, kest_testing and lodepng.
#ifndef KEST_BACKENDS_OPENGL_TASKS_TESTS_PROGRAMTEST_H
#define KEST_BACKENDS_OPENGL_TASKS_TESTS_PROGRAMTEST_H

#include "kest/testing/frame.h"
#include "kest/testing/windowprogram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace kest_program_test {

using Clock = std::chrono::steady_clock;

using kest_test::BLACK;
using kest_test::BLUE;
using kest_test::CFrame;
using kest_test::GREEN;
using kest_test::Near;
using kest_test::Output;
using kest_test::RED;
using kest_test::SColour;
using kest_test::YELLOW;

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

// Runs the program in a fresh folder holding copies of the test data files
// it is given (CopyData), and ends it at the latest when the test ends.
class CProgramTest : public kest_test::CWindowProgramTest
{
protected:
    void SetUp() override
    {
        kest_test::CWindowProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CopyData("icon32.bmp");
        myCaption = Caption("Kest Window Test");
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
        return StartWindow(program, script, myCaption);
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

    std::string myCaption;
};

} // namespace kest_program_test

#endif
