// The main menu's scene looks the same from one build to the next, in both
// renderers: the shipped start-up script with the clock moved on 40 ms a
// pass (few frames: the sanitizer build draws slowly) and the random
// generators seeded (the clouds and the branches' sway
// are drawn at random), the menu started as after a level (no welcome, no
// logo) and without the mouse task, so that no pointer of another test
// lights a button; a frame after the fade from black, with the camera on
// its drift, is held against a reference frame within a small tolerance.
// QUILLO_UPDATE_REFERENCE=1 makes the references again (see referenceframe.h).
#include "quillo_full/flow/root/tests/apart.h"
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
    const char* welcomeReference;
    const char* logoReference;
};

void PrintTo(const SProgram& program, std::ostream* out) { *out << program.script; }

class MenuLookProgramTest : public quillo_test::CGameProgramTest, public ::testing::WithParamInterface<SProgram>
{
protected:
    // The shipped script with the clock and the random choices fixed,
    // without the mouse task, and a screenshot at the frame.
    std::string Script(unsigned frame, const std::string& shot) const
    {
        std::string script = "setframetime( 40 )\nsetrandomseed( 41 )\n" +
                             kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().script);
        Replace(script, "starttask( mouse, Mouse, 10 )", "");
        return script + "\nGame::gameplay_customCursorsInUse = 0\n"
                        "Gfx::SaveScreenshot( \"" + shot + "\", " + std::to_string(frame) + " )\n";
    }

    // Runs the script until the frame is saved; the frame.
    SPicture Shot(const std::string& script, unsigned frame, const std::string& shot)
    {
        SPicture picture;
        if (Start(GetParam().path, script).empty()) {
            ADD_FAILURE() << "no window";
            return picture;
        }
        const std::string saved = "CScreenshots::Save() - frame " + std::to_string(frame) + " saved to ";
        EXPECT_TRUE(WaitForLog(saved, 1, 400)) << "log: " << kest_test::ReadText(myRun.LogFile());
        myRun.Signal(SIGTERM);
        EXPECT_EQ(Finish().exitCode, 0);
        const std::string file = myRun.Root() + "/Quillotopia/screenshots/" + shot;
        EXPECT_EQ(lodepng::decode(picture.pixels, picture.width, picture.height, file), 0u) << file;
        return picture;
    }

    static void Replace(std::string& text, const std::string& what, const std::string& with)
    {
        const std::string::size_type at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        text.replace(at, what.size(), with);
    }
};

// The menu's leaves, not the green of the New game button's underline.
bool IsLeaf(int r, int g, int b) { return g > r + 20 && r > b + 12 && g > 110; }
// On the frame: the New game button, and the paper between Quit's right
// edge and Levels online (below the ground's line).
const quillo_test::SBox NEW_GAME_BUTTON = {238, 420, 782, 478};
const quillo_test::SBox BETWEEN_QUIT_AND_LEVELS_ONLINE = {783, 708, 790, 740};

TEST_P(MenuLookProgramTest, SceneFrameLooksLikeItsReference)
{
    std::string script = Script(FRAME, "menu.png");
    Replace(script, "starttask( quillo, Game, 30, Menu, 1 )", "starttask( quillo, Game, 30, Menu )");
    if (HasFatalFailure()) return;
    const SPicture shot = Shot(script, FRAME, "menu.png");
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    // Nothing crosses the title or a button: no leaf on the title's ink or
    // on the New game button (as the frame shows them, through the camera's
    // drift), and the Levels online button stands right of Quit with paper
    // between them.
    const quillo_test::SBox title = quillo_test::InkBox(shot, {300, 170, 690, 260});
    EXPECT_GT(title.x1 - title.x0, 300) << "no title " << title;
    int leaves = -1;
    quillo_test::BoxOf(shot, title, IsLeaf, &leaves);
    EXPECT_EQ(leaves, 0) << "a branch crosses the title " << title;
    quillo_test::BoxOf(shot, NEW_GAME_BUTTON, IsLeaf, &leaves);
    EXPECT_EQ(leaves, 0) << "a branch crosses New game";
    int between = -1;
    quillo_test::BoxOf(shot, BETWEEN_QUIT_AND_LEVELS_ONLINE, [](int r, int g, int b) { return r + g + b < 600; },
                       &between);
    EXPECT_EQ(between, 0) << "Levels online runs into Quit";
    EXPECT_TRUE(quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, GetParam().reference, TOLERANCE,
                                                "menu_look_"));
}

// The first start: the welcome card with its Skip opens with the register
// box (which lies from (543, 371) on) and stands above it, whole. 4 s in on
// the 40 ms clock: the box has slid in.
const unsigned WELCOME_FRAME = 100;
const int REGISTER_BOX_TOP = 365;

TEST_P(MenuLookProgramTest, TheWelcomeCardStandsWholeAboveTheRegisterBox)
{
    const SPicture shot = Shot(Script(WELCOME_FRAME, "welcome.png"), WELCOME_FRAME, "welcome.png");
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    const quillo_test::SBox above = {0, 0, 1024, REGISTER_BOX_TOP}, below = {0, REGISTER_BOX_TOP, 1024, 768};
    int paper = 0;
    const quillo_test::SBox box = quillo_test::BoxOf(shot, below, quillo_test::IsCardPaper, &paper);
    EXPECT_GT(paper, 50000) << "no register box";
    EXPECT_GE(box.x0, 540) << "paper left of the register box: " << box;
    const quillo_test::SBox card = quillo_test::BoxOf(shot, above, quillo_test::IsCardPaper, &paper);
    EXPECT_GT(paper, 100000) << "no welcome card";
    EXPECT_LT(card.y1, REGISTER_BOX_TOP - 20) << "the card runs on under the register box: " << card;
    // The welcome's text and, at the card's foot, its Skip: the ink inside
    // the card's pencil edge.
    const int foot = card.y1 - 64;
    const quillo_test::SBox text = quillo_test::InkBox(shot, {card.x0 + 10, card.y0 + 10, card.x1 - 10, foot});
    EXPECT_GT(text.x1 - text.x0, 300) << "the welcome's text " << text;
    const quillo_test::SBox skip = quillo_test::InkBox(shot, {card.x0 + 10, foot, card.x1 - 10, card.y1 - 8});
    EXPECT_GT(skip.x1 - skip.x0, 30) << "the welcome's Skip " << skip;
    EXPECT_FALSE(quillo_test::Meet(text, box)) << text << " " << box;
    EXPECT_FALSE(quillo_test::Meet(skip, box)) << skip << " " << box;
    // Inside the box, the description and under it the fields' labels (104
    // down from its top): a row without ink parts them.
    const int left = box.x0 + 80, right = box.x0 + 420;
    const auto inked = [&](int y) { return !quillo_test::InkBox(shot, {left, y, right, y + 1}).Empty(); };
    int labels = box.y0 + 115;
    ASSERT_TRUE(inked(labels)) << "no labels in the register box";
    while (labels > box.y0 && inked(labels - 1)) --labels;
    EXPECT_GE(labels, box.y0 + 100) << "the register box's description runs into its labels";
    int description = 0;
    quillo_test::InkBox(shot, {left, box.y0 + 55, right, labels - 1}, &description);
    EXPECT_GT(description, 100) << "no description in the register box";
    // Each row of labels stands whole above its fields (19 rows below the
    // labels' tops): the letters in its first rows, descenders too, and
    // paper in the two rows over the fields, which would hide a letter's foot.
    for (const int row : {104, 162}) {
        int letters = 0, over = 0;
        quillo_test::InkBox(shot, {left, box.y0 + row + 3, right, box.y0 + row + 13}, &letters);
        quillo_test::InkBox(shot, {left, box.y0 + row + 16, right, box.y0 + row + 18}, &over);
        EXPECT_GT(letters, 100) << "no labels " << row << " down the register box";
        EXPECT_EQ(over, 0) << "the labels " << row << " down the register box run into their fields";
    }
    EXPECT_TRUE(quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, GetParam().welcomeReference, TOLERANCE,
                                                "menu_look_"));
}

// A start without the welcome: the logo screen, the drawn title alone in
// the middle of the paper, whole. 3 s in on the 40 ms clock: the title has
// faded in and not yet out.
const unsigned LOGO_FRAME = 75;

TEST_P(MenuLookProgramTest, TheLogoScreenShowsTheDrawnTitle)
{
    ASSERT_TRUE(kest_test::WriteText(myRun.Root() + "/Quillotopia/data/dev/gameoptions.xml",
                                     "<GameOptions><playOffline>1</playOffline>"
                                     "<showWelcomeMessage>0</showWelcomeMessage></GameOptions>\n"));
    const SPicture shot = Shot(Script(LOGO_FRAME, "logo.png"), LOGO_FRAME, "logo.png");
    ASSERT_EQ(shot.width, 1024u);
    ASSERT_EQ(shot.height, 768u);
    const quillo_test::SBox all = quillo_test::InkBox(shot, {0, 0, 1024, 768});
    EXPECT_GT(all.x1 - all.x0, 400) << "no title " << all;
    EXPECT_GT(all.x0, 150) << all;
    EXPECT_LT(all.x1, 874) << all;
    EXPECT_GT(all.y0, 250) << all;
    EXPECT_LT(all.y1, 518) << all;
    EXPECT_TRUE(quillo_test::LooksLikeReference(shot, QUILLO_REFERENCE_FRAMES, GetParam().logoReference, TOLERANCE,
                                                "menu_look_"));
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, MenuLookProgramTest,
                         ::testing::Values(SProgram{QUILLO_OPENGL_PATH, "autoexec.txt", "menu_opengl.png", "welcome_opengl.png",
                                                   "logo_opengl.png"},
                                           SProgram{QUILLO_FULL_PATH, "autoexec_d3d.txt", "menu_direct3d.png",
                                                   "welcome_direct3d.png", "logo_direct3d.png"}),
                         [](const ::testing::TestParamInfo<SProgram>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Direct3D");
                         });

} // namespace
