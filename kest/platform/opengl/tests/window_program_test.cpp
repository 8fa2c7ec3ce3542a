// The OpenGL window, event and graphics tasks in the real program under an X
// display (Xvfb in the test run): the test program quillo_testtasks runs a
// start-up script that loads "opengl", opens the window and lets the test
// task "windowtest" draw an image and save the back buffer. The window is
// inspected with xdotool and xprop, the saved frames pixel by pixel.
// Without DISPLAY the tests are skipped.
#include <gtest/gtest.h>

#include <lodepng.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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

// The test image (tools/make_window_test_images.py): 128 x 96, drawn at
// internal (256, 192).
const int IMAGE_X = 256;
const int IMAGE_Y = 192;
const int IMAGE_W = 128;
const int IMAGE_H = 96;

// Runs the command in a shell and returns what it wrote to standard output, the final newline
// included. The exit status is dropped, so a command that fails shows only as empty or unexpected
// text.
std::string Output(const std::string& command)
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

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Polls every 20 ms. The test task renames a finished PNG into place, so a path that exists can be
// loaded at once. A timeout only returns false; the caller has to assert on it.
bool WaitFor(const std::string& path, int seconds = 30)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!Exists(path))
    {
        // Checked only after a failed look, so a file that is already there succeeds whatever the
        // limit.
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Creates the file a "wait" step of the plan polls for. Only its existence counts, and the
// temporary stream is closed by the end of the statement.
void Touch(const std::string& path) { std::ofstream(path.c_str()) << "go\n"; }

struct SGeometry
{
    // A size of -1 means xdotool reported none; no real window matches it, so the size checks
    // fail.
    int x = -1, y = -1, w = -1, h = -1;
};

SGeometry WindowGeometry(const std::string& window)
{
    SGeometry g;
    const std::string text = Output("xdotool getwindowgeometry " + window);
    const std::string::size_type position = text.find("Position: ");
    const std::string::size_type geometry = text.find("Geometry: ");
    // Each label is looked up by itself, so a missing one leaves just its own pair at -1.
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
        // A failed load returns before the viewport is worked out, so the view fields still belong
        // to the previous frame and must not be used.
        if (lodepng::decode(myPixels, myWidth, myHeight, file) != 0) return false;
        const long long w = myWidth, h = myHeight;
        myViewW = static_cast<int>(w);
        myViewH = static_cast<int>(h);
        // Compares the shape with 4:3 by cross-multiplying, without fractions. 800 x 480 gives
        // 2400 > 1920, so the view is 640 wide and starts at x = (800 - 640) / 2 = 80. 600 x 600
        // gives 1800 against 2400, so the view is 450 high and starts at y = 75. 640 x 480 is
        // equal on both sides and has no bars.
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
        // The decoder's default output is RGBA, four bytes a pixel with the top row first; alpha
        // is ignored. The point must lie inside the loaded frame.
        const size_t i = (static_cast<size_t>(y) * myWidth + x) * 4;
        return {myPixels[i], myPixels[i + 1], myPixels[i + 2]};
    }
    // Pixel under a point of the internal 1024 x 768 screen.
    SColour AtInternal(int x, int y) const
    {
        // Multiplies before dividing, so that integer division costs less than a pixel. In the 800
        // x 480 frame the internal point (288, 216) becomes x = 80 + 288 * 640 / 1024 = 260 and y
        // = 216 * 480 / 768 = 135.
        return At(myViewX + x * myViewW / 1024, myViewY + y * myViewH / 768);
    }

private:
    std::vector<unsigned char> myPixels;
    unsigned myWidth = 0;
    unsigned myHeight = 0;
    int myViewX = 0, myViewY = 0, myViewW = 0, myViewH = 0;
};

::testing::AssertionResult Near(const SColour& seen, const SColour& expected, const char* where)
{
    // The limit applies to each channel separately: against RED a red value of 247 still passes
    // and 246 fails.
    const int tolerance = 8;
    if (std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
        std::abs(seen.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // Returning the text in the result makes EXPECT_TRUE print the place and both colours instead
    // of a bare "false".
    return ::testing::AssertionFailure() << where << ": (" << seen.r << ", " << seen.g << ", "
                                         << seen.b << ") instead of (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ")";
}

// The image's quadrants where they belong, black around it and in the bars.
void ExpectImageOnBlack(const CFrame& frame)
{
    // The edges are 256, 192, 384 and 288, with right and bottom one past the last pixel. The
    // offsets 32 and 24 are a quarter of the image's size, which puts the first four samples in
    // the middle of the quadrants.
    const int left = IMAGE_X, top = IMAGE_Y, right = IMAGE_X + IMAGE_W, bottom = IMAGE_Y + IMAGE_H;
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, top + 24), RED, "top left quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, top + 24), GREEN, "top right quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, bottom - 24), BLUE, "bottom left quadrant"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, bottom - 24), YELLOW, "bottom right quadrant"));
    // Edges to within a few internal pixels.
    EXPECT_TRUE(Near(frame.AtInternal(left + 4, top + 4), RED, "inside the top left corner"));
    // The last column is right - 1, so right - 5 is as far inside as left + 4 is on the other
    // side.
    EXPECT_TRUE(Near(frame.AtInternal(right - 5, bottom - 5), YELLOW, "inside the bottom right corner"));
    // Six internal pixels are about 3.5 real ones in the 600 x 600 frame, enough to stay clear of
    // an edge blurred by scaling.
    EXPECT_TRUE(Near(frame.AtInternal(left - 6, top + 24), BLACK, "left of the image"));
    EXPECT_TRUE(Near(frame.AtInternal(left + 32, top - 6), BLACK, "above the image"));
    EXPECT_TRUE(Near(frame.AtInternal(right + 6, bottom - 24), BLACK, "right of the image"));
    EXPECT_TRUE(Near(frame.AtInternal(right - 32, bottom + 6), BLACK, "below the image"));
    EXPECT_TRUE(Near(frame.AtInternal(900, 700), BLACK, "far corner"));
    // Load narrows the view in one direction only, so at most one of the two bar checks runs, and
    // none for an exact 4:3 frame.
    if (frame.ViewX() > 0)
    {
        EXPECT_TRUE(Near(frame.At(frame.ViewX() / 2, frame.Height() / 2), BLACK, "side bar"));
    }
    if (frame.ViewY() > 0)
    {
        EXPECT_TRUE(Near(frame.At(frame.Width() / 2, frame.ViewY() / 2), BLACK, "top bar"));
    }
}

// SetUp prepares a private folder and caption, Start launches the program there, and Finish
// collects its exit code. myChild is above 0 exactly while a started process still has to be
// reaped, which lets TearDown clean up after a test that stopped at a failed assertion.
class WindowProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run, but TearDown does: it then
        // finds no child and an empty root.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/kest_window_program_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        myRoot = made;
        myWork = myRoot + "/work";
        ASSERT_EQ(mkdir(myWork.c_str(), 0700), 0);
        for (const char* file : {"quadrants.png", "icon32.bmp"})
        {
            std::ifstream in((std::string(KEST_PLATFORM_OPENGL_TEST_DATA) + "/" + file).c_str(),
                             std::ios::binary);
            std::ofstream out((myWork + "/" + file).c_str(), std::ios::binary);
            out << in.rdbuf();
        }
        // Process id and test name keep FindWindow from picking up the window of another test
        // running on the same display.
        myCaption = "Kest Window Test " + std::to_string(getpid()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void TearDown() override
    {
        // The guard matters: kill with -1 would signal every process this user may signal. The
        // child is reaped before the folder goes, so it cannot write there during the removal.
        if (myChild > 0)
        {
            kill(myChild, SIGKILL);
            waitpid(myChild, nullptr, 0);
        }
        if (!myRoot.empty() && std::system(("rm -rf '" + myRoot + "'").c_str()) != 0) {}
    }

    // Starts the program on the script; the window's id once it is mapped.
    std::string Start(const std::string& script)
    {
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the child starts.
        std::ofstream(myWork + "/script.txt") << script;
        myChild = fork();
        if (myChild == 0)
        {
            // The relative names in the script, such as shot1.png, resolve in the folder that
            // Path() looks in. _exit leaves without running the exit handlers or flushing the
            // output buffers copied from the test process.
            if (chdir(myWork.c_str()) != 0) _exit(126);
            // Both variables point at the root because Log() reads Quillotopia/log.txt from there.
            setenv("HOME", myRoot.c_str(), 1);
            setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Inherited SDL settings could choose another video driver or move the window, so they
            // are cleared.
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("SDL_VIDEO_WINDOW_POS");
            unsetenv("SDL_VIDEO_CENTERED");
            // The leaks of X11 and Mesa are theirs (the test run sets this too).
            setenv("LSAN_OPTIONS", "suppressions=" KEST_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
            execl(QUILLO_TESTTASKS_PATH, QUILLO_TESTTASKS_PATH, "script.txt", static_cast<char*>(nullptr));
            // Reached only when execl failed; Finish() then reports 127.
            _exit(127);
        }
        return FindWindow();
    }

    // SDL may replace its window while a video mode is set, so the window is
    // looked up again whenever a test reads its geometry.
    std::string FindWindow() const
    {
        // With --sync xdotool waits for a match, and timeout turns a window that never comes into
        // an empty result after 30 seconds. The anchors demand the whole title.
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
        // With WNOHANG, waitpid returns 0 as long as the child is running.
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
        // Once reaped, the process id may be given to another process, so TearDown must not signal
        // it.
        myChild = -1;
        // A death by signal is reported as a shell does it: signal 6 gives 134.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Call it after Finish(), when the program no longer writes. A log that cannot be opened gives
    // no lines.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream in((myRoot + "/Quillotopia/log.txt").c_str());
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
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

const char* const TASKS =
    "taskload( opengl )\n"
    "starttask( event, Event, 5 )\n"
    "starttask( gfx, Gfx, 20 )\n";

// Program and test take turns. The plan saves a frame and then waits for a file, so the window
// stays as it is while the test measures it; creating the file releases the next steps.
TEST_F(WindowProgramTest, DrawsTheImageAndKeepsItAcrossAResize)
{
    // A wide window: the 4:3 picture sits between bars from the first frame.
    const std::string window = Start(
        "taskload( opengl )\n"
        "starttask( window, Window, 1000, 800, 480, 0, 0, 1, \"" + myCaption + "\", \"icon32.bmp\" )\n" +
        std::string(TASKS) +
        "starttask( windowtest, Tester, 15, \"quadrants.png\", 256, 192, \"frames 3\", "
        "\"shot shot1.png\", \"wait resize.go\", \"Window::Resize(600, 600)\", \"frames 3\", "
        "\"shot shot2.png\", \"wait quit.go\", \"quit\" )\n");
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;

    // The first saved frame means the video mode is set.
    ASSERT_TRUE(WaitFor(Path("shot1.png")));
    SGeometry geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 800);
    EXPECT_EQ(geometry.h, 480);
    EXPECT_NE(Output("xprop -id " + FindWindow() + " WM_HINTS").find("bitmap id # to use for icon"),
              std::string::npos);

    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("shot1.png")));
    EXPECT_EQ(frame.Width(), 800);
    EXPECT_EQ(frame.ViewX(), 80);
    {
        SCOPED_TRACE("800 x 480");
        ExpectImageOnBlack(frame);
    }

    // A new video mode means a new context: the texture must have been rebuilt.
    Touch(Path("resize.go"));
    // The plan saves this frame only after three more were drawn following the resize.
    ASSERT_TRUE(WaitFor(Path("shot2.png")));
    geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 600);
    EXPECT_EQ(geometry.h, 600);
    ASSERT_TRUE(frame.Load(Path("shot2.png")));
    EXPECT_EQ(frame.Height(), 600);
    EXPECT_EQ(frame.ViewY(), 75);
    {
        SCOPED_TRACE("600 x 600");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("quit.go"));
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "Creating OpenGL device [OK]"), 1);
    // Two refreshes, one creation and one recreation: the opening mode and the resize.
    EXPECT_EQ(Count(log, "CALLING REFRESHWINDOW()"), 2);
    EXPECT_EQ(Count(log, "Recreating OpenGL device"), 1);
    EXPECT_EQ(Count(log, "GfxShutDown complete"), 1);
    EXPECT_EQ(Count(log, "CWindowTestTask - ran quit"), 1);
    for (const char* fault : {"<!> ", "[ERROR]", "(!) ", "COULDN'T LOAD IMAGE", "unreleased garbage"})
        EXPECT_EQ(Count(log, fault), 0) << fault;
}

// The window line passes 2 where the other test passes 0, and the window has to fill the screen.
// The 640 x 480 on the same line is the size expected back after SetFullscreen(0).
TEST_F(WindowProgramTest, DesktopModeCoversTheScreenAndWindowedModeRestoresTheSize)
{
    int screenW = 0, screenH = 0;
    // The screen size is asked of the display, so the test does not depend on one resolution. If
    // nothing could be parsed, the zero stops the test below.
    std::sscanf(Output("xdotool getdisplaygeometry").c_str(), "%d %d", &screenW, &screenH);
    ASSERT_GT(screenW, 0);

    const std::string window = Start(
        "taskload( opengl )\n"
        "starttask( window, Window, 1000, 640, 480, 0, 2, 1, \"" + myCaption + "\" )\n" +
        std::string(TASKS) +
        "starttask( windowtest, Tester, 15, \"quadrants.png\", 256, 192, \"frames 3\", "
        "\"shot shot1.png\", \"wait windowed.go\", \"Window::SetFullscreen(0)\", \"frames 3\", "
        "\"shot shot2.png\", \"wait quit.go\", \"quit\" )\n");
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;

    ASSERT_TRUE(WaitFor(Path("shot1.png")));
    SGeometry geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.w, screenW);
    EXPECT_EQ(geometry.h, screenH);
    CFrame frame;
    ASSERT_TRUE(frame.Load(Path("shot1.png")));
    EXPECT_EQ(frame.Width(), screenW);
    {
        SCOPED_TRACE("desktop");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("windowed.go"));
    ASSERT_TRUE(WaitFor(Path("shot2.png")));
    geometry = WindowGeometry(FindWindow());
    EXPECT_EQ(geometry.w, 640);
    EXPECT_EQ(geometry.h, 480);
    ASSERT_TRUE(frame.Load(Path("shot2.png")));
    EXPECT_EQ(frame.Width(), 640);
    EXPECT_EQ(frame.Height(), 480);
    {
        SCOPED_TRACE("windowed again");
        ExpectImageOnBlack(frame);
    }

    Touch(Path("quit.go"));
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Count(Log(), "<!> "), 0);
}

} // namespace
