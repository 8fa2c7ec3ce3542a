// The main menu's scene looks the same from one build to the next, in both
// renderers: the shipped start-up script with the clock moved on 40 ms a
// pass (few frames: the sanitizer build draws slowly) and the random
// generators seeded (the clouds and the branches' sway
// are drawn at random), the menu started as after a level (no welcome, no
// logo) and without the mouse task, so that no pointer of another test
// lights a button; a frame after the fade from black, with the camera on
// its drift, is held against a reference frame within a small tolerance.
// QUILLO_UPDATE_REFERENCE=1 makes the references again (see referenceframe.h).
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/referenceframe.h"

#include "kest/testing/files.h"

#include <csignal>
#include <ostream>
#include <string>

namespace {

using quillo_test::SPicture;

// Mesa's rasteriser and our software device give the same pixels run after
// run; the bounds leave room for an edge rounded differently, while a
// sprite out of place or a wrong blend moves far more pixels.
const quillo_test::SReferenceTolerance TOLERANCE = {24, 0.0005};
// 5.2 s into the scene on the 40 ms clock: the fade is over.
const unsigned FRAME = 130;

struct SProgram
{
    const char* path;
    const char* script;
    const char* reference;
};

void PrintTo(const SProgram& program, std::ostream* out) { *out << program.script; }

class MenuLookProgramTest : public quillo_test::CGameProgramTest, public ::testing::WithParamInterface<SProgram>
{
protected:
    static void Replace(std::string& text, const std::string& what, const std::string& with)
    {
        const std::string::size_type at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        text.replace(at, what.size(), with);
    }
};

TEST_P(MenuLookProgramTest, SceneFrameLooksLikeItsReference)
{
    std::string script = "setframetime( 40 )\nsetrandomseed( 41 )\n" +
                         kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script);
    Replace(script, "starttask( quillo, Game, 30, Menu, 1 )", "starttask( quillo, Game, 30, Menu )");
    Replace(script, "starttask( mouse, Mouse, 10 )", "");
    if (HasFatalFailure()) return;
    script += "\nGame::gameplay_customCursorsInUse = 0\n"
              "Gfx::SaveScreenshot( \"menu.png\", " + std::to_string(FRAME) + " )\n";
    ASSERT_FALSE(Start(GetParam().path, script).empty());
    const std::string saved = "CScreenshots::Save() - frame " + std::to_string(FRAME) + " saved to ";
    ASSERT_TRUE(WaitForLog(saved, 1, 400)) << "log: " << kest_test::ReadText(myRun.LogFile());
    myRun.Signal(SIGTERM);
    EXPECT_EQ(Finish().exitCode, 0);
    SPicture shot;
    const std::string file = myRun.Root() + "/Quillotopia/screenshots/menu.png";
    ASSERT_EQ(lodepng::decode(shot.pixels, shot.width, shot.height, file), 0u) << file;
    EXPECT_EQ(shot.width, 1024u);
    EXPECT_EQ(shot.height, 768u);
    EXPECT_TRUE(quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, GetParam().reference, TOLERANCE,
                                                "menu_look_"));
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, MenuLookProgramTest,
                         ::testing::Values(SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "menu_opengl.png"},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "menu_direct3d.png"}),
                         [](const ::testing::TestParamInfo<SProgram>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Direct3D");
                         });

} // namespace
