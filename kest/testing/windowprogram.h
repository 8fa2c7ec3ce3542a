// The fixture of the tests that drive a real program's window under an X
// display (Xvfb in the test run) as a user would. SetUp gives the run a
// fresh home in which the game has run before (the player's option files)
// and the real video driver; StartWindow starts the program on a start-up
// script and waits for its window (again when the X server refused it);
// Press, Type and Mouse go through xdotool to that window, Shot takes a
// screenshot of it from the X server (WaitForShotHeld holds a
// program on a fixed frame time still for each, so short states are not
// missed). Each test has an X server of its own (UseOwnDisplay). Without
// DISPLAY a test is skipped, or fails when a window is required
// (KEST_NO_WINDOW).
//
// Needs kest::sdl (testwindow.h), kest::lodepng (frame.h) and X11::xcb
// (windowgrab.h; kest_testing brings it).
#ifndef KEST_TESTING_WINDOWPROGRAM_H
#define KEST_TESTING_WINDOWPROGRAM_H

#include "kest/testing/frame.h"
#include "kest/testing/playerhome.h"
#include "kest/testing/program.h"
#include "kest/testing/testwindow.h"
#include "kest/testing/windowgrab.h"
#include "kest/testing/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace kest_test {

class CWindowProgramTest : public ::testing::Test
{
protected:
    explicit CWindowProgramTest(const std::string& prefix = "kest_window_program") : myRun(prefix) {}

    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) KEST_NO_WINDOW("no X display (DISPLAY is not set)");
        UseOwnDisplay();
        ASSERT_TRUE(myRun.Make());
        ASSERT_TRUE(WritePlayerOptionFiles(myRun.Root()));
        myRun.UnsetEnv("SDL_VIDEODRIVER");
        myRun.UnsetEnv("SDL_VIDEO_WINDOW_POS");
        myRun.UnsetEnv("SDL_VIDEO_CENTERED");
    }

    // Copies the named files of a folder to the same names under the work
    // folder's folder "to" ("" for the work folder itself).
    void CopyFiles(const std::string& from, std::initializer_list<const char*> names, const std::string& to)
    {
        for (const char* name : names)
            ASSERT_TRUE(myRun.Copy(from + "/" + name, (to.empty() ? std::string() : to + "/") + name))
                << "no file " << from << "/" << name;
    }

    // Starts the program on the script; the id of its window of that
    // caption (also kept for the helpers below), empty when none showed.
    // More arguments follow the script's name.
    std::string StartWindow(const std::string& program, const std::string& script, const std::string& caption,
                            const std::vector<std::string>& args = std::vector<std::string>())
    {
        myWindow = myRun.StartWithWindow(program, script, caption, 60, args);
        myShotTicks = -1;
        return myWindow;
    }

    // A caption of this test's own, so that parallel tests never find each
    // other's windows.
    static std::string Caption(const std::string& what)
    {
        return what + " " + std::to_string(getpid()) + " " +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // Keys through the X server's test extension to the window, which gets
    // the focus first (Xvfb has no window manager to give it).
    void Press(const std::string& keys) const
    {
        Output("xdotool windowfocus --sync " + myWindow + " key --delay 40 " + keys + " 2>/dev/null");
    }
    // The text must hold no single quote.
    void Type(const std::string& text) const
    {
        Output("xdotool windowfocus --sync " + myWindow + " type --delay 40 '" + text + "' 2>/dev/null");
    }
    // Pointer actions of xdotool ("mousemove --sync --window ..." and the like).
    void Mouse(const std::string& actions) const { Output("xdotool " + actions + " 2>/dev/null"); }
    // A left click at window coordinates. xdotool's "mousemove --sync"
    // waits until the pointer has moved, and where it stands there already
    // (a click tried again), until its time-out of some 16 s: the pointer
    // comes from a pixel aside.
    void Click(int x, int y) const
    {
        const std::string window = "mousemove --window " + myWindow + " ";
        Mouse(window + std::to_string(x > 0 ? x - 1 : x + 1) + " " + std::to_string(y) + " mousemove --sync --window " +
              myWindow + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // A screenshot of the window as it is shown now. Read from the server
    // directly, into the frame's own pixels again (a new picture a shot
    // would be fresh memory to map and clear, most of a shot's cost);
    // through ImageMagick's import where that cannot (a window larger than
    // the screen). Successive screenshots are some of the program's
    // processor time apart (a few of its frames, however slow), so that two
    // alike mean a picture at rest, not one frame seen twice.
    bool Shot(CFrame& frame) const
    {
        PaceShots();
        std::vector<unsigned char> rgba = frame.TakePixels();
        unsigned width = 0, height = 0;
        bool shot = false;
        if (GrabWindow(myWindow, rgba, width, height))
        {
            frame.Set(std::move(rgba), width, height);
            shot = true;
        }
        else
        {
            const std::string file = myRun.Path("shot.png");
            std::remove(file.c_str());
            Output("import -window " + myWindow + " '" + file + "' 2>/dev/null");
            shot = frame.Load(file);
        }
        myShotTicks = myRun.CpuTicks();
        return shot;
    }
    // The frame as the run's shot.png, for a test that reads a picture from
    // a file; its path, or "" when it could not be written.
    std::string SaveShot(const CFrame& frame) const
    {
        const std::string file = myRun.Path("shot.png");
        return SavePlainPng(frame, file) ? file : std::string();
    }
    // Waits until the program has used SHOT_TICKS (10 ms each) since the
    // last screenshot, or the seconds have passed (a program waiting on
    // something uses no time); not for a program held still, which its
    // holder moves on.
    void PaceShots(int seconds = 1) const
    {
        if (myShotTicks < 0 || myRun.State() == 'T') return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (long used = myRun.CpuTicks(); used >= 0 && used < myShotTicks + SHOT_TICKS; used = myRun.CpuTicks())
        {
            if (std::chrono::steady_clock::now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static constexpr long SHOT_TICKS = 20;

    // The last screenshot of a failed wait, kept where it can be looked at
    // ("" when it could not be written).
    static std::string KeepLastShot(const CFrame& frame)
    {
        const std::string kept = "/tmp/kest-failed-shot-" + std::to_string(getpid()) + ".png";
        return frame.Width() > 0 && SavePlainPng(frame, kept) ? " (the last screenshot: " + kept + ")" : std::string();
    }

    // Takes screenshots until one satisfies shows(frame), which is left in
    // frame: the frame after a change comes a little later.
    template <class Predicate>
    ::testing::AssertionResult WaitForShot(CFrame& frame, Predicate shows, const std::string& what,
                                           int seconds = 60) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!(Shot(frame) && shows(frame)))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "no screenshot within " << seconds << " s showed " << what
                                                     << KeepLastShot(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionSuccess();
    }

    // WaitForShot for a state that lasts only some frames, of a program on a
    // fixed frame time ("setframetime( ms )" in its script, so its clock
    // moves by frames, not by the wall clock): the program is held still
    // while each screenshot is taken and let go between them until it has
    // used cpuTicks of processor time (10 ms each): some 30 frames of the
    // quickest build, one of the sanitizer build, however busy the machine
    // and however slow the screenshots are. A state lasting more frames than
    // that shows in one of them.
    template <class Predicate>
    ::testing::AssertionResult WaitForShotHeld(CFrame& frame, Predicate shows, const std::string& what,
                                               int seconds = 240, long cpuTicks = 10)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;)
        {
            const bool held = myRun.Hold();
            const bool seen = held && Shot(frame) && shows(frame);
            const long used = myRun.CpuTicks();
            myRun.Resume();
            if (seen) return ::testing::AssertionSuccess();
            if (!held && !myRun.Running())
                return ::testing::AssertionFailure() << "the program ended before a screenshot showed " << what;
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "no screenshot within " << seconds << " s showed " << what
                                                     << KeepLastShot(frame);
            // A program waiting on something uses no time: it is looked at
            // again after a while.
            const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (used >= 0 && myRun.CpuTicks() < used + cpuTicks && std::chrono::steady_clock::now() < wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The exit code once the program ends by itself (-1: it had to be
    // killed), and what it left.
    SProgramResult Finish(int seconds = 60) { return myRun.Result(myRun.Finish(seconds)); }

    CProgramRun myRun;
    std::string myWindow;
    mutable long myShotTicks = -1;  // the program's time at the last screenshot
};

} // namespace kest_test

#endif
