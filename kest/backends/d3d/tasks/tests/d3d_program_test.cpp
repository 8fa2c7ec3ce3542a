// The Direct3D backend in the real programs under an X display: quillo_full
// on its own start-up script opens its window through "d3d", resets its
// device when the window is resized and shuts down cleanly, and saves the
// frames its script asks for while refusing bad requests; and one sprite
// scene drawn by the OpenGL test program and by its full-build twin gives
// the same picture, before and after a resize. Without DISPLAY the tests
// are skipped.
#include "kest/backends/opengl/tasks/tests/programtest.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kest_program_test;

const char* const SPRITE_FILES[] = {"back.xml",  "front.xml",   "glass.xml", "blinker.xml", "spinner.xml",
                                    "mover.xml", "red.png",     "green.png", "blue.png",    "white.png",
                                    "spinner.png", "blinker.png"};

// Two frames match when every channel of every pixel differs by at most
// TOLERANCE, except at sprite edges, where the renderers' sampling may part
// more: at most EDGE_SHARE of all pixels in a 1024 x 768 window, and
// SCALED_EDGE_SHARE in a smaller one, into which the Direct3D backend
// scales its 1024 x 768 back buffer (nearest pixel) while OpenGL draws at
// the window's own size.
const int TOLERANCE = 8;
const double EDGE_SHARE = 0.001;
const double SCALED_EDGE_SHARE = 0.004;

class D3DProgramTest : public CProgramTest
{
protected:
    void SetUp() override
    {
        CProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* file : SPRITE_FILES) CopyData(std::string("sprites/") + file);
    }

    // The renderer's window, event and graphics tasks, then the sprite test
    // task on the plan; the Direct3D surfaces draw their own quads.
    std::string Script(const std::string& library, const std::string& plan) const
    {
        return "taskload( " + library +
               " )\n"
               "starttask( window, Window, 1000, 1024, 768, 32, 0, 1, \"" +
               myCaption +
               "\" )\n"
               "starttask( event, Event, 5 )\n"
               "starttask( gfx, Gfx, 20 )\n" +
               (library == "d3d" ? "d3d_use_sprite_device = 0\n" : "") +
               "starttask( spritetest, Tester, 15, " + plan + ", \"wait quit.go\", \"quit\" )\n";
    }

    // Runs the program on the script until the last shot is saved; the
    // frames and the log.
    void RunScene(const char* program, const std::string& script, const std::vector<std::string>& shots,
                  std::vector<CFrame>& frames, std::vector<std::string>& log)
    {
        for (const std::string& shot : shots) std::remove(Path(shot).c_str());
        std::remove(Path("quit.go").c_str());
        const std::string window = Start(script, program);
        ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
        ASSERT_TRUE(WaitFor(Path(shots.back()))) << shots.back();
        Touch(Path("quit.go"));
        EXPECT_EQ(Finish(), 0);
        frames.resize(shots.size());
        for (size_t i = 0; i < shots.size(); ++i) ASSERT_TRUE(frames[i].Load(Path(shots[i]))) << shots[i];
        log = Log();
    }

    // The shipped start-up script with this test's caption, and the game's
    // data it plays from in the work folder.
    std::string ShippedScript()
    {
        std::ifstream in(std::string(KEST_SOURCE_DIR) + "/autoexec_d3d.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        const std::string::size_type caption = script.find("\"Quillotopia\"");
        EXPECT_NE(caption, std::string::npos);
        if (caption != std::string::npos) script.replace(caption, 13, "\"" + myCaption + "\"");
        // In a level rather than at the main menu: the frames show ink.
        const std::string menu = "starttask( quillo, Game, 30, Menu, 1 )";
        const std::string::size_type at = script.find(menu);
        if (at != std::string::npos)
            script.replace(at, menu.size(), "starttask( quillo, Game, 30, Game, \"data/levels/tutorial_draw_a_box.xml\" )");
        std::error_code copied;
        std::filesystem::copy(std::string(KEST_SOURCE_DIR) + "/data", Path("data"),
                              std::filesystem::copy_options::recursive, copied);
        EXPECT_FALSE(copied) << copied.message();
        return script;
    }

    static void ExpectCleanLog(const std::vector<std::string>& log)
    {
        for (const char* fault : {"<!> ", "[ERROR]", "(!) ", "unreleased garbage", "unitialization failed"})
            EXPECT_EQ(Count(log, fault), 0) << fault;
    }
};

// Pixels whose channels differ by more than the tolerance.
int Differing(const CFrame& a, const CFrame& b)
{
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
        {
            const SColour p = a.At(x, y);
            const SColour q = b.At(x, y);
            if (std::abs(p.r - q.r) > TOLERANCE || std::abs(p.g - q.g) > TOLERANCE || std::abs(p.b - q.b) > TOLERANCE)
                ++differing;
        }
    return differing;
}

TEST_F(D3DProgramTest, TheFullProgramOpensItsWindowThroughD3DAndResetsOnResize)
{
    const std::string script = ShippedScript();
    if (HasFailure()) return;
    const std::string window = Start(script, QUILLO_FULL_PATH);
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    const SGeometry before = WindowGeometry(window);
    EXPECT_EQ(before.w, 1024);
    EXPECT_EQ(before.h, 768);
    // A resize by the window system resets the device and goes on drawing.
    EXPECT_EQ(std::system(("xdotool windowsize " + window + " 800 600").c_str()), 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (Count(Log(), "Direct3D device reset [OK]") == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(myRun.Signal(SIGTERM));  // SDL turns it into a quit
    EXPECT_EQ(Finish(), 0);

    const std::vector<std::string> log = Log();
    EXPECT_EQ(Count(log, "Creating Direct3D device"), 2);
    EXPECT_EQ(Count(log, "Creating Direct3D device [OK]"), 1);
    EXPECT_EQ(Count(log, "Recreating Direct3D device"), 1);
    EXPECT_EQ(Count(log, "Direct3D device reset [OK]"), 1);
    EXPECT_EQ(Count(log, "OpenGL"), 0);
    EXPECT_EQ(Count(log, "GfxShutDown complete"), 1);
    ExpectCleanLog(log);
    EXPECT_EQ(Count(log, "TestCooperativeLevel"), 0);
}

TEST_F(D3DProgramTest, OneSpriteSceneLooksTheSameThroughBothRenderersAndAfterAResize)
{
    // Layers, a half transparent sprite, an animated one, a sprite turned by
    // 45 degrees and a moving one, at animation time 1500.
    const std::string plan =
        "\"clock 1000\", \"sprite sprites/front.xml\", \"sprite sprites/back.xml\", "
        "\"sprite sprites/glass.xml\", \"sprite sprites/blinker.xml\", \"sprite sprites/spinner.xml\", "
        "\"sprite sprites/mover.xml\", \"clock 1000\", \"move sprites/mover.xml 480 600 1000 t*t\", "
        "\"rotate sprites/spinner.xml 90 1000\", \"clock 1500\", \"shot big.png\", "
        "\"Window::Resize( 800, 600 )\", \"frames 3\", \"shot small.png\", \"drop\"";
    const std::vector<std::string> shots = {"big.png", "small.png"};
    std::vector<CFrame> opengl, d3d;
    std::vector<std::string> openglLog, d3dLog;
    RunScene(QUILLO_TESTTASKS_PATH, Script("opengl", plan), shots, opengl, openglLog);
    if (HasFatalFailure()) return;
    RunScene(QUILLO_TESTTASKS_FULL_PATH, Script("d3d", plan), shots, d3d, d3dLog);
    if (HasFatalFailure()) return;

    ExpectCleanLog(openglLog);
    ExpectCleanLog(d3dLog);
    EXPECT_EQ(Count(d3dLog, "Creating Direct3D device [OK]"), 1);
    EXPECT_EQ(Count(d3dLog, "Recreating Direct3D device"), 1);
    EXPECT_EQ(Count(d3dLog, "Direct3D device reset [OK]"), 1);
    EXPECT_EQ(Count(d3dLog, "CTextureManager died gracefully"), 1);

    for (size_t i = 0; i < shots.size(); ++i)
    {
        SCOPED_TRACE(shots[i]);
        ASSERT_EQ(opengl[i].Width(), d3d[i].Width());
        ASSERT_EQ(opengl[i].Height(), d3d[i].Height());
        const int pixels = d3d[i].Width() * d3d[i].Height();
        const double share = d3d[i].Width() == 1024 ? EDGE_SHARE : SCALED_EDGE_SHARE;
        EXPECT_LE(Differing(opengl[i], d3d[i]), static_cast<int>(pixels * share));
        // And the scene is really there, not two black frames.
        EXPECT_TRUE(Near(d3d[i].AtInternal(120, 120), RED, "back sprite"));
        EXPECT_TRUE(Near(d3d[i].AtInternal(420, 180), GREEN, "front sprite"));
        EXPECT_TRUE(Near(d3d[i].AtInternal(480, 350), {0, 0, 128}, "glass over nothing"));
        EXPECT_TRUE(Near(d3d[i].AtInternal(742, 378), {128, 0, 255}, "turned spinner"));
    }
    EXPECT_EQ(d3d[1].Width(), 800);
}

// Screenshots of the Direct3D task are its 1024 x 768 back buffer, the game
// on paper; each bad request gets one error answer and writes nothing, a
// frame the program does not live to draw is reported at its end, and a
// second graphics task does not start.
TEST_F(D3DProgramTest, TheFullProgramSavesTheFramesItsScriptAsksForAndRefusesBadRequests)
{
    std::string script = ShippedScript();
    if (HasFailure()) return;
    const std::string outside = myRun.Root() + "/outside.png";
    const std::vector<std::string> bad = {
        "Gfx::SaveScreenshot( )",
        "Gfx::SaveScreenshot",
        "Gfx::SaveScreenshot( 120 )",
        "Gfx::SaveScreenshot( \"x.png\", \"120\" )",
        "Gfx::SaveScreenshot( \"x.png\", 0 )",
        "Gfx::SaveScreenshot( \"x.png\", 12.5 )",
        "Gfx::SaveScreenshot( \"x.png\", 120, 121 )",
        "Gfx::SaveScreenshot( \"../x.png\" )",
        "Gfx::SaveScreenshot( \"" + outside + "\" )",
        "Gfx::SaveScreenshot( \"screenshots/x.png\" )",
        "Gfx::SaveScreenshot( \"x.png.sh\" )",
        "Gfx::SaveShot( \"x.png\" )",
    };
    // A second graphics task, started and stopped before the game, neither
    // draws nor takes the first one's factory and screen with it.
    const std::string::size_type game = script.find("starttask( quillo");
    ASSERT_NE(game, std::string::npos);
    script.insert(game, "starttask( gfx, Gfx2, 20 )\nstoptask( Gfx2 )\n");
    // A value the sprite-device switch cannot take leaves it off (else the
    // frame would hold no ink), and blanks around a ";" do not matter.
    script = "setframetime( 17 )\n" + script +
             "\nd3d_use_sprite_device = abc\nsetfocuslose( 1 ) ;  Gfx::SaveScreenshot( \"level.png\", 120 )\n";
    for (const std::string& line : bad) script += line + "\n";
    script += "Gfx::SaveScreenshot( \"never.png\", 4000000000 )\n";

    const std::string window = Start(script, QUILLO_FULL_PATH);
    ASSERT_FALSE(window.empty()) << "no window named " << myCaption;
    ASSERT_TRUE(myRun.WaitForLog("CScreenshots::Save() - frame 120 saved to "));
    EXPECT_TRUE(myRun.Signal(SIGTERM));
    EXPECT_EQ(Finish(), 0);

    const std::vector<std::string> log = Log();
    const std::string folder = myRun.Root() + "/Quillotopia/screenshots/";
    EXPECT_EQ(Count(log, "CScreenshots::Save() - frame 120 saved to " + folder + "level.png"), 1);
    EXPECT_EQ(Count(log, "CScreenshots::Save()"), 1);
    EXPECT_EQ(Count(log, "<!> CTaskGfxD3D::ExecuteCommand(): "), static_cast<int>(bad.size()));
    EXPECT_EQ(Count(log, "never.png is not saved: frame 4000000000 was not drawn"), 1);
    EXPECT_EQ(Count(log, "(!) CVarRef::SetFromString() - \"abc\" is not a value for d3d_use_sprite_device, "
                         "which stays 0"),
              1);
    EXPECT_EQ(Count(log, "Sorry the namespace"), 0);
    EXPECT_EQ(Count(log, "CTaskGfxD3D::Init() - another graphics task is drawing"), 1);
    EXPECT_EQ(Count(log, "no GFXFactory"), 0);
    EXPECT_EQ(Count(log, "Creating Direct3D device [OK]"), 1);
    EXPECT_EQ(Count(log, "GfxShutDown complete"), 1);
    EXPECT_FALSE(Exists(outside));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"level.png"});

    CFrame shot;
    ASSERT_TRUE(shot.Load(folder + "level.png"));
    EXPECT_EQ(shot.Width(), 1024);
    EXPECT_EQ(shot.Height(), 768);
    // Mostly light paper, with the level's ink on it.
    int paper = 0, ink = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
        {
            const SColour c = shot.At(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 180) ++paper;
            if (c.r + c.g + c.b < 300) ++ink;
        }
    EXPECT_GT(paper, shot.Width() * shot.Height() / 2);
    EXPECT_GT(ink, 2000);
}

} // namespace
