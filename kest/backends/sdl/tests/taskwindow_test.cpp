// The window task's commands, modes and start-up parameters on a double that
// counts video modes instead of opening windows, and the icon checks on
// bitmaps made here.
#include "kest/backends/sdl/taskwindow.h"
#include "kest/backends/sdl/tests/testsupport.h"
#include "kest/testing/logcapture.h"
#include "kest/utils/console/console.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a window task through its start-up and its console, with the steps that would touch a
// real display replaced by counters and stored values. StartWindow runs the full start-up; the
// tests then send command lines to the window's console and compare the size, the saved size, the
// mode and how far the counters moved. Start-up parameters go by position, so the tests fill the
// argument list in order. The icon test skips the start-up: it writes bitmaps to a temporary
// folder and reads the outcome from the captured log.
kest_test::CTempHome* const theHome = kest_test::TempHome();

using kest::CConsoleArgs;
using kest_test::CLogCapture;

// Differs from every size the tests ask for, so a window of this size can only have got it from
// the desktop.
const int DESKTOP_W = 1920;
const int DESKTOP_H = 1080;

class CCountingWindow : public kest::CTaskWindowSDL
{
public:
    int modeSets = 0;
    int redraws = 0;
    bool storedFullscreen = false;
    // -1 is no valid mode, so a match with the expected mode shows that StoreRenderState was
    // really called.
    int storedMode = -1;

    using kest::CTaskWindowSDL::GetVideoFlags;

protected:
    bool InitVideo() override { return true; }
    void DescribeWindow() override { ApplyFlags(); }
    void SetVideoMode() override { ++modeSets; }
    void OnVideoModeSet(bool) override {}
    void StoreRenderState(bool fullscreen, int mode) override
    {
        storedFullscreen = fullscreen;
        storedMode = mode;
    }
    void RequestFullRedraw() override { ++redraws; }
    void GetDesktopSize(int& w, int& h) const override
    {
        w = DESKTOP_W;
        h = DESKTOP_H;
    }
};

// The arguments may be null, which leaves every parameter at its default. InitWithParameters
// returns false even when the start went well, so false must not be read as a failure here.
std::unique_ptr<CCountingWindow> StartWindow(CConsoleArgs* args)
{
    std::unique_ptr<CCountingWindow> window(new CCountingWindow);
    EXPECT_FALSE(window->InitWithParameters(args));  // no updates wanted
    return window;
}

TEST(TaskWindowTest, CommandsSwitchModesAndKeepTheSavedSize)
{
    CConsoleArgs args;
    args.AddNumber(800);
    args.AddNumber(600);
    std::unique_ptr<CCountingWindow> window = StartWindow(&args);
    ASSERT_NE(window->GetConsole(), nullptr);
    EXPECT_EQ(window->modeSets, 1);  // the start-up resize set the first mode

    // w and h are the current size, savedW and savedH the size to go back to when windowed.
    // modeSets and redraws are what this one line adds, not totals.
    struct SStep
    {
        const char* line;
        const char* result;
        int mode, w, h, savedW, savedH, modeSets, redraws;
    };
    // The rows share one window, so each starts from what the one before left, and moving a row
    // changes the results after it. Going to mode 2 saves 1024x700 and takes the desktop size;
    // Resize(800, 600) then changes the saved size alone, and SetFullscreen(0) brings the window
    // back at 800x600. Entering mode 2 sets the video mode once, the other switches twice, and a
    // resize to the size already in use not at all.
    const SStep steps[] = {
        {"GetFullscreen", "0", 0, 800, 600, 640, 480, 0, 0},
        {"Resize", "[ERROR] You should give atleast two parameters", 0, 800, 600, 640, 480, 0, 0},
        {"Resize(1024)", "", 0, 1024, 600, 640, 480, 1, 0},
        {"Resize(wide, 700)", "", 0, 1024, 700, 640, 480, 1, 0},
        {"Resize(0, -5)", "", 0, 1024, 700, 640, 480, 0, 0},
        {"Resize(1024, 700)", "", 0, 1024, 700, 640, 480, 0, 0},
        {"Resize(100000, 700.5)", "", 0, 1024, 700, 640, 480, 0, 0},
        // Off windowed: the last fullscreen mode, 2 at first.
        {"ToggleFullscreen", "", 2, DESKTOP_W, DESKTOP_H, 1024, 700, 1, 2},
        {"Resize(800, 600)", "", 2, DESKTOP_W, DESKTOP_H, 800, 600, 0, 0},
        {"GetFullscreen", "2", 2, DESKTOP_W, DESKTOP_H, 800, 600, 0, 0},
        {"SetFullscreen(2)", "", 2, DESKTOP_W, DESKTOP_H, 800, 600, 0, 0},
        {"SetFullscreen(0)", "", 0, 800, 600, 800, 600, 2, 2},
        // A text is no mode: refused, not taken for the default 1.
        {"SetFullscreen(off)", "", 0, 800, 600, 800, 600, 0, 0},
        {"SetFullscreen(\"1\")", "", 0, 800, 600, 800, 600, 0, 0},
        {"SetFullscreen", "", 1, 800, 600, 800, 600, 2, 2},
        {"GetFullscreen", "1", 1, 800, 600, 800, 600, 0, 0},
        {"ToggleFullscreen", "", 0, 800, 600, 800, 600, 2, 2},
        {"ToggleFullscreen", "", 1, 800, 600, 800, 600, 2, 2},
        {"SetFullscreen(7)", "", 1, 800, 600, 800, 600, 0, 0},
        {"SetFullscreen(-1)", "", 1, 800, 600, 800, 600, 0, 0},
        {"SetFullscreen(2)", "", 2, DESKTOP_W, DESKTOP_H, 800, 600, 1, 2},
        // From 2 to 1 the desktop size stays.
        {"SetFullscreen(1)", "", 1, DESKTOP_W, DESKTOP_H, 800, 600, 2, 2},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.line);
        // The window counts from its creation on, so the totals are noted before the command to
        // get this step's share.
        const int modeSets = window->modeSets;
        const int redraws = window->redraws;
        EXPECT_EQ(window->GetConsole()->Execute(step.line), step.result);
        EXPECT_EQ(window->GetFullscreenMode(), step.mode);
        EXPECT_EQ(window->GetWidth(), step.w);
        EXPECT_EQ(window->GetHeight(), step.h);
        EXPECT_EQ(window->GetSavedWidth(), step.savedW);
        EXPECT_EQ(window->GetSavedHeight(), step.savedH);
        EXPECT_EQ(window->modeSets - modeSets, step.modeSets);
        EXPECT_EQ(window->redraws - redraws, step.redraws);
        EXPECT_EQ(window->storedMode, step.mode);
        // Checked after refused commands too. The stored flag is true in mode 1 only; the
        // desktop-sized mode 2 is stored as not fullscreen.
        EXPECT_EQ(window->storedFullscreen, step.mode == 1);
    }
    EXPECT_EQ(window->GetLastFullscreenMode(), 1);
}

TEST(TaskWindowTest, NameAndIconCommands)
{
    std::unique_ptr<CCountingWindow> window = StartWindow(nullptr);
    kest::CConsole* console = window->GetConsole();
    EXPECT_EQ(window->GetCaption(), "SDL Window");
    EXPECT_EQ(console->Execute("SetName(\"Quillo Test\")"), "");
    EXPECT_EQ(window->GetCaption(), "Quillo Test");
    // A number is taken as its text here, while a number as the start-up caption is ignored.
    EXPECT_EQ(console->Execute("SetName(42)"), "");
    EXPECT_EQ(window->GetCaption(), "42");
    // Without a parameter the caption is emptied and no error is returned, unlike SetIcon below.
    EXPECT_EQ(console->Execute("SetName"), "");
    EXPECT_EQ(window->GetCaption(), "");

    EXPECT_EQ(console->Execute("SetIcon"), "[ERROR] You have to give atleast one parameter");
    // No file: blanks alone or an empty text are no name either.
    for (const char* line : {"SetIcon()", "SetIcon( )", "SetIcon( \"\" )"})
        EXPECT_EQ(console->Execute(line), "[ERROR] You have to give atleast one parameter") << line;
    {
        kest_test::CLogCapture log;
        // A file that cannot be loaded is no command error: the result stays empty and the log
        // alone tells of it.
        EXPECT_EQ(console->Execute("SetIcon( \"no such icon.bmp\" )"), "");
        EXPECT_TRUE(log.Has("WindowSetIcon() Could not load file: no such icon.bmp\n", kest::LOG_WARNING));
    }
    // The namespace form runs on the same console and always counts as handled.
    EXPECT_TRUE(window->ExecuteCommand("SetName(Namespaced)"));
    EXPECT_EQ(window->GetCaption(), "Namespaced");
}

TEST(TaskWindowTest, StartUpParametersByPositionAndKind)
{
    struct SCase
    {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*fill)(CConsoleArgs&);
        int w, h, mode;
        Uint32 flags;
        const char* caption;
    };
    // Each parameter is checked by itself: in "wrong kinds" the text "800" is not read as a number
    // and the width stays 640, yet the 600 after it is used. In "every field" mode 1 gives
    // SDL_NOFRAME and no SDL_RESIZABLE, although the fifth parameter is 1.
    const SCase cases[] = {
        {"none", [](CConsoleArgs&) {}, 640, 480, 0, SDL_RESIZABLE | SDL_ANYFORMAT, "SDL Window"},
        {"every field",
         [](CConsoleArgs& a) {
             a.AddNumber(1280); a.AddNumber(720); a.AddNumber(16); a.AddNumber(1);
             a.AddNumber(1); a.AddString("Cap"); a.AddString("none.bmp"); a.AddNumber(0);
         },
         1280, 720, 1, SDL_NOFRAME, "Cap"},
        {"not resizable",
         [](CConsoleArgs& a) {
             a.AddNumber(800); a.AddNumber(600); a.AddNumber(0); a.AddNumber(0); a.AddNumber(0);
         },
         800, 600, 0, SDL_ANYFORMAT, "SDL Window"},
        {"wrong kinds",
         [](CConsoleArgs& a) {
             a.AddString("800"); a.AddNumber(600); a.AddString("16"); a.AddString("1");
             a.AddNumber(1); a.AddNumber(5);
         },
         640, 600, 0, SDL_RESIZABLE | SDL_ANYFORMAT, "SDL Window"},
        {"unusable values",
         [](CConsoleArgs& a) {
             // A zero width, a huge height, 64 in third place and mode 9 each fall back to the
             // default; none of them stops the start.
             a.AddNumber(0); a.AddNumber(1e9); a.AddNumber(64); a.AddNumber(9);
         },
         640, 480, 0, SDL_RESIZABLE | SDL_ANYFORMAT, "SDL Window"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CConsoleArgs args;
        c.fill(args);
        std::unique_ptr<CCountingWindow> window = StartWindow(&args);
        EXPECT_EQ(window->GetWidth(), c.w);
        EXPECT_EQ(window->GetHeight(), c.h);
        EXPECT_EQ(window->GetFullscreenMode(), c.mode);
        EXPECT_EQ(window->GetVideoFlags(), c.flags);
        EXPECT_EQ(window->GetCaption(), c.caption);
        EXPECT_EQ(window->storedMode, c.mode);
        EXPECT_EQ(window->modeSets, 1);
    }
}

TEST(TaskWindowTest, StartInDesktopModeOpensADesktopSizedWindow)
{
    CConsoleArgs args;
    args.AddNumber(800);
    args.AddNumber(600);
    args.AddNumber(0);
    args.AddNumber(2);
    // The size asked for, 800x600, becomes the saved size while the window opens at 1920x1080, in
    // a single mode set. Leaving mode 2 returns to it.
    std::unique_ptr<CCountingWindow> window = StartWindow(&args);
    EXPECT_EQ(window->modeSets, 1);
    EXPECT_EQ(window->GetWidth(), DESKTOP_W);
    EXPECT_EQ(window->GetHeight(), DESKTOP_H);
    EXPECT_EQ(window->GetSavedWidth(), 800);
    EXPECT_EQ(window->GetSavedHeight(), 600);
    EXPECT_EQ(window->GetConsole()->Execute("SetFullscreen(0)"), "");
    EXPECT_EQ(window->GetWidth(), 800);
    EXPECT_EQ(window->GetHeight(), 600);
}

class TaskWindowIconTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no bitmap is written
    // without a folder.
    void SetUp() override { ASSERT_TRUE(myFolder.Make()); }
    std::string MakeBitmap(int w, int h)
    {
        // The size is part of the name, so bitmaps of different sizes do not overwrite each other.
        const std::string path = myFolder.Path(std::to_string(w) + "x" + std::to_string(h) + ".bmp");
        SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        EXPECT_NE(surface, nullptr);
        EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0);
        SDL_FreeSurface(surface);
        return path;
    }
    kest_test::CTempFolder myFolder{"kest_window_icon"};
};

TEST_F(TaskWindowIconTest, IconsUpTo32PixelsAreTaken)
{
    CCountingWindow window;
    const std::string fits = MakeBitmap(32, 32);
    const std::string wide = MakeBitmap(33, 32);
    // 32 is the largest side taken. The two bad bitmaps exceed it on one side each, so each
    // warning is provoked alone.
    const std::string tall = MakeBitmap(32, 33);
    struct SCase
    {
        std::string file;
        std::string warning;
    };
    const SCase cases[] = {
        {fits, ""},
        {wide, " CApplicationSDL::WindowSetIcon() Image's (" + wide + ") width is larger than 32 pixels "},
        {tall, " CApplicationSDL::WindowSetIcon() Image's (" + tall + ") height is larger than 32 pixels "},
        {myFolder.Path("missing.bmp"),
         " CApplicationSDL::WindowSetIcon() Could not load file: " + myFolder.Path("missing.bmp")},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A new capture for each case keeps the warnings of earlier files out of the counts.
        CLogCapture log;
        window.WindowSetIcon(c.file);
        if (c.warning.empty())
            EXPECT_EQ(log.Count("WindowSetIcon"), 0);
        else
            EXPECT_EQ(log.Count(c.warning, kest::LOG_WARNING), 1);
    }
}

TEST(TaskWindowTest, FlagNamesInSdlOrder)
{
    EXPECT_EQ(kest::CTaskWindowSDL::FlagNames(0), " ");
    EXPECT_EQ(kest::CTaskWindowSDL::FlagNames(SDL_NOFRAME | SDL_OPENGL | SDL_ANYFORMAT),
              " SDL_ANYFORMAT SDL_OPENGL SDL_NOFRAME ");
    // SDL_OPENGLBLIT includes the SDL_OPENGL bit, so both names appear. SDL_OPENGL alone, above,
    // does not bring up SDL_OPENGLBLIT: all bits of a flag must be set for its name.
    EXPECT_EQ(kest::CTaskWindowSDL::FlagNames(SDL_OPENGLBLIT | SDL_FULLSCREEN | SDL_RESIZABLE),
              " SDL_FULLSCREEN SDL_OPENGL SDL_OPENGLBLIT SDL_RESIZABLE ");
}

} // namespace
