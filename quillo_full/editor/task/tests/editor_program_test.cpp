// The level editor in the real programs, driven by a player with xdotool and
// judged by screenshots: the main menu's Level editor button opens it; a
// static ground and a box are drawn, the ball and a star placed with keys
// bound to the editor's lines; a test play lets the ball fall and stopping
// it shows the level as before; the editor menu saves the level through the
// real file dialog (zenity, answered through the X server) into "My Levels",
// quits to the main menu, and in the editor opened again loads the file
// through the dialog: the level shows as it was. The log is read only to
// know when a step is done or to say what went wrong.
//
// On a loaded machine a sanitizer build may draw a frame a second or less,
// and the key and pointer events that arrive within one frame are not
// handled in the order they were sent (pointer events act at once, keys
// when the keyboard task runs). So every step waits for what it must bring
// on the screen, and an action that must follow a key or the pointer waits
// for a marking key (F12, whose line only logs) to reach the log.
//
// After a dialog nothing but the test gives the game its focus back (there
// is no window manager), and a menu that has begun closing takes Esc only
// once it has gone (the log says so): until then Esc would close it again.
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/editor/task/tests/editormenuframe.h"
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"
#include "kest/testing/zenityuser.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using kest_test::CFrame;
using kest_test::SColour;
using quillo_test::CountInternal;
using quillo_test::ShowsEditorMenuAtRest;

const char* const EDITING = "CLevelEditorTask - editing the level: data/editor/empty_level.xml";
const char* const MENU = "CQuilloMainMenuTask - the menu scene starts";
const char* const MENU_GONE = "CLevelEditorTask - the editor menu has gone";
// The keyboard task's line for a command it does not know: logged for each press.
const char* const MARK = "no command named \"EditorTestMark\"";

// Where the ball and the star are placed, in physics units, taken to the
// window as if at the level's own scale (PixelX, PixelY): the edit camera
// shows the level a little smaller, with the toolbars under it, so every
// place here lies well inside the level (none below physics y 2).
const float BALL_X = -6, BALL_Y = -4;
const float STAR_X = 6, STAR_Y = -1.5f;
// The static ground across the level.
const float GROUND_TOP = 0.5f, GROUND_BOTTOM = 1.5f;

const int MENU_BUTTON_X = quillo_test::EDITOR_MENU_BUTTON_X, LOAD_Y = quillo_test::EDITOR_MENU_LOAD_Y,
          SAVE_Y = quillo_test::EDITOR_MENU_SAVE_Y, QUIT_Y = quillo_test::EDITOR_MENU_QUIT_Y;

// Pixels of the internal screen's rectangle that differ clearly between two
// frames, every second one in each direction.
int Differing(const CFrame& a, const CFrame& b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y += 2)
        for (int x = x0; x < x0 + w; x += 2) {
            const SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    return n;
}

// The middle of the level's part is the light paper (not the fade's black).
bool ShowsThePaper(const CFrame& f)
{
    const auto light = [](const SColour& c) { return c.r > 200 && c.g > 195 && c.b > 180; };
    return CountInternal(f, 350, 250, 300, 200, light) > 14000;
}

// The level's part of the screen, below the top toolbar and above the bottom one.
int LevelDifference(const CFrame& a, const CFrame& b) { return Differing(a, b, 40, 80, 944, 600); }

// 16 x 16 blocks of the level's part whose mean colours differ: a stroke
// drawn again has a grain of its own, so the same level shown again
// differs in pixels but not in blocks, while a moved ball, box or star
// changes several.
int BlocksDiffering(const CFrame& a, const CFrame& b)
{
    int n = 0;
    for (int by = 80; by < 680; by += 16)
        for (int bx = 40; bx < 984; bx += 16) {
            int sum = 0;
            for (int y = by; y < by + 16; y += 2)
                for (int x = bx; x < bx + 16; x += 2) {
                    const SColour p = a.AtInternal(x, y), q = b.AtInternal(x, y);
                    sum += p.r + p.g + p.b - q.r - q.g - q.b;
                }
            n += std::abs(sum) / 64 > 40;
        }
    return n;
}
bool ShowsTheSameLevel(const CFrame& a, const CFrame& b) { return BlocksDiffering(a, b) <= 1; }
// The square around a place of the level.
int DifferenceAround(const CFrame& a, const CFrame& b, float x, float y)
{
    return Differing(a, b, quillo_test::PixelX(x) - 20, quillo_test::PixelY(y) - 20, 40, 40);
}
int BallDifference(const CFrame& a, const CFrame& b) { return DifferenceAround(a, b, BALL_X, BALL_Y); }

class EditorProgramTest : public quillo_test::CGameProgramTest,
                          public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    void SetUp() override
    {
        quillo_test::CGameProgramTest::SetUp();
        // "My Levels" lies in the documents folder of the run's home.
        myRun.SetEnv("XDG_DOCUMENTS_DIR", myRun.Root() + "/Documents");
    }

    std::string Script() const
    {
        return kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second) +
               "Game::gameplay_customCursorsInUse = 0\n"
               "Keyboard::BindOnDown( f2, \"Game::AddTheBall()\" )\n"
               "Keyboard::BindOnDown( f3, \"Game::AddCollectable()\" )\n"
               "Keyboard::BindOnDown( f4, \"Game::ToggleSimulation()\" )\n"
               "Keyboard::BindOnDown( f6, \"Game::ToggleDrawingStatic()\" )\n"
               "Keyboard::BindOnDown( f7, \"Game::ToggleDrawingToBackground()\" )\n"
               "Keyboard::BindOnDown( f12, \"Keyboard::EditorTestMark()\" )\n";
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }
    std::string LevelsFolder() const { return myRun.Root() + "/Documents/Quillotopia/My Levels/"; }

    // The main menu's Level editor button, until the editor says it opened.
    // A click the menu takes while it still comes in is lost; the next one
    // waits long enough that the first cannot reach the editor (where it
    // would place a pin).
    ::testing::AssertionResult OpenEditor(int count)
    {
        for (int i = 0; i < 20; ++i) {
            if (myRun.LogCount(EDITING) >= count) return ::testing::AssertionSuccess();
            Click(522, 503);
            WaitForLog(EDITING, count, 10);
        }
        return WaitForLog(EDITING, count, 1);
    }
    // The program started on the test's script, past the welcome and the
    // logo, in the editor opened from the main menu; empty: the editor at rest.
    ::testing::AssertionResult StartInTheEditor(CFrame& empty)
    {
        if (Start(GetParam().first, Script()).empty()) return ::testing::AssertionFailure() << "no window";
        for (int i = 0; i < 20 && !WaitForLog(MENU, 1, 5); ++i) Press("Escape");
        ::testing::AssertionResult step = WaitForLog(MENU, 1, 5);
        if (step) step = OpenEditor(1);
        // The editor fades in from black, which may hold still for a second.
        if (step) step = WaitForShot(empty, ShowsThePaper, "the editor's paper", 180);
        if (step) step = WaitForStill(empty, "the empty editor");
        if (step && !ShowsThePaper(empty)) step = ::testing::AssertionFailure() << "the empty editor shows no paper";
        return step;
    }
    // The ball placed by its key where the pointer is, until it shows.
    ::testing::AssertionResult PlaceTheBall(CFrame& frame, const CFrame& empty)
    {
        MouseAt(BALL_X, BALL_Y);
        ::testing::AssertionResult handled = Handled();
        if (!handled) return handled;
        Press("F2");
        return WaitForShot(frame, [&empty](const CFrame& f) { return BallDifference(f, empty) > 20; },
                           "the ball at its place", 180);
    }
    void MouseAt(float x, float y)
    {
        Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(quillo_test::PixelX(x)) + " " +
              std::to_string(quillo_test::PixelY(y)));
    }
    // The marking key has been handled, and with it every key and pointer
    // event sent before it.
    ::testing::AssertionResult Handled()
    {
        const int marks = myRun.LogCount(MARK) + 1;
        Press("F12");
        return WaitForLog(MARK, marks, 180);
    }
    // The program has run on for a second on the clock and for at least one
    // whole frame (two marks).
    ::testing::AssertionResult RunOn()
    {
        const auto least = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        ::testing::AssertionResult handled = Handled();
        if (handled) handled = Handled();
        while (handled && std::chrono::steady_clock::now() < least)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return handled;
    }
    // A screenshot of the level's part equal to the one before it, with the
    // program run on in between: nothing there moves any more. Two
    // screenshots in a row may well show one frame of a slow program.
    ::testing::AssertionResult WaitForStill(CFrame& frame, const std::string& what, int seconds = 180)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        CFrame last;
        bool haveLast = false;
        for (;;) {
            if (haveLast) {
                ::testing::AssertionResult ran = RunOn();
                if (!ran) return ran;
            }
            if (Shot(frame)) {
                if (haveLast && LevelDifference(frame, last) == 0) return ::testing::AssertionSuccess();
                last = frame;
                haveLast = true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "no two screenshots within " << seconds << " s showed "
                                                     << what << " still";
        }
    }
    // Escape opens the editor menu once the log says that gone menus closed
    // before have gone (Esc would close one still closing again); its
    // buttons take clicks once it rests.
    ::testing::AssertionResult OpenEditorMenu(const std::string& what, int gone)
    {
        ::testing::AssertionResult closed = WaitForLog(MENU_GONE, gone, 180);
        if (!closed) return closed;
        Press("Escape");
        CFrame frame;
        return WaitForShot(frame, ShowsEditorMenuAtRest, what, 180);
    }
    // The dialog of that title the program shows, answered by a user who
    // presses the keys and types the text; false when it never showed or
    // stayed.
    ::testing::AssertionResult AnswerDialog(const std::string& title, const std::string& keys, const std::string& text)
    {
        const pid_t program = myRun.Pid();
        kest_test::CZenityUser user(
            [program, title] { return kest_test::FindZenityWindowOf(program, title, 180); }, keys, text);
        if (user.WaitUntilAnswered(420)) {
            // Without a window manager nobody gives the focus back, and the
            // game stands still while its window has none.
            kest_test::Output("xdotool windowfocus --sync " + myWindow + " 2>/dev/null");
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the dialog \"" << title << "\" "
                                             << (user.FoundWindow() ? "was not answered" : "never showed");
    }
    // Waits for a file that is written whole or not at all.
    ::testing::AssertionResult WaitForFile(const std::string& path, int seconds = 180) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        struct stat info;
        while (stat(path.c_str(), &info) != 0 || info.st_size == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "no file " << path << " within " << seconds << " s";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(EditorProgramTest, DrawPlayStopSaveAndLoadThroughTheDialogs)
{
    ASSERT_FALSE(Start(GetParam().first, Script()).empty());
    // The welcome message and the logo go with Escape.
    for (int i = 0; i < 20 && !WaitForLog(MENU, 1, 5); ++i) Press("Escape");
    ASSERT_TRUE(WaitForLog(MENU, 1, 5)) << Log();
    ASSERT_TRUE(OpenEditor(1)) << Log();

    CFrame empty, frame;
    ASSERT_TRUE(WaitForStill(empty, "the empty editor")) << Log();
    // A static ground, a box over it, the ball and a star, each waited for
    // before the next: a key and a stroke handled in one frame could swap.
    Press("F6");
    ASSERT_TRUE(Handled()) << Log();
    Mouse(quillo_test::BoxActions(myWindow, -12, GROUND_TOP, 12, GROUND_BOTTOM));
    ASSERT_TRUE(WaitForShot(
        frame,
        [&empty](const CFrame& f) {
            return Differing(f, empty, 40, quillo_test::PixelY(GROUND_TOP) - 8, 944, 48) > 100;
        },
        "the ground", 180))
        << Log();
    // The ground on the screen: its stroke has been handled.
    Press("F6");
    ASSERT_TRUE(Handled()) << Log();
    Mouse(quillo_test::BoxActions(myWindow, -1.5f, -3, 0.5f, -1));
    ASSERT_TRUE(WaitForShot(
        frame, [&empty](const CFrame& f) { return DifferenceAround(f, empty, 0.5f, -2) > 10; }, "the box", 180))
        << Log();
    ASSERT_TRUE(PlaceTheBall(frame, empty)) << Log();
    MouseAt(STAR_X, STAR_Y);
    ASSERT_TRUE(Handled()) << Log();
    Press("F3");
    ASSERT_TRUE(WaitForShot(
        frame, [&empty](const CFrame& f) { return DifferenceAround(f, empty, STAR_X, STAR_Y) > 20; },
        "the star at its place", 180))
        << Log();
    // The pointer out of the level, so that no hover sign shows.
    MouseAt(14, -16);
    CFrame drawn;
    ASSERT_TRUE(WaitForStill(drawn, "the drawn level")) << Log();
    EXPECT_GT(LevelDifference(drawn, empty), 200) << "nothing drawn";
    EXPECT_GT(BlocksDiffering(drawn, empty), 10);

    // The test play: the ball falls from its place. Stopped, the level is
    // as it was (a second F4 only once the play has shown: it would start
    // the play again).
    Press("F4");
    ASSERT_TRUE(WaitForShot(frame, [&drawn](const CFrame& f) { return BallDifference(f, drawn) > 20; },
                            "the ball falling", 180))
        << Log();
    Press("F4");
    ASSERT_TRUE(WaitForShot(frame, [&drawn](const CFrame& f) { return ShowsTheSameLevel(f, drawn); },
                            "the level as before the play", 180))
        << Log();

    // Saved through the menu's dialog into "My Levels"; the menu goes.
    ASSERT_TRUE(OpenEditorMenu("the editor menu", 0)) << Log();
    Click(MENU_BUTTON_X, SAVE_Y);
    ASSERT_TRUE(AnswerDialog("Save level", "", "dialog level")) << Log();
    const std::string saved = LevelsFolder() + "dialog level.png";
    ASSERT_TRUE(WaitForFile(saved)) << Log();
    ASSERT_TRUE(WaitForShot(frame, [&drawn](const CFrame& f) { return ShowsTheSameLevel(f, drawn); },
                            "the level after saving", 180))
        << Log();

    // To the main menu and back: the editor opens the empty level.
    ASSERT_TRUE(OpenEditorMenu("the editor menu again", 1)) << Log();
    Click(MENU_BUTTON_X, QUIT_Y);
    ASSERT_TRUE(WaitForLog(MENU, 2, 180)) << Log();
    ASSERT_TRUE(OpenEditor(2)) << Log();
    ASSERT_TRUE(WaitForShot(frame, [&empty](const CFrame& f) { return ShowsTheSameLevel(f, empty); },
                            "the empty editor again", 180))
        << Log();

    // Loaded through the menu's dialog (its location field takes the path).
    ASSERT_TRUE(OpenEditorMenu("the editor menu in the editor opened again", 1)) << Log();
    Click(MENU_BUTTON_X, LOAD_Y);
    ASSERT_TRUE(AnswerDialog("Open level", "ctrl+l", saved)) << Log();
    EXPECT_TRUE(WaitForShot(frame, [&drawn](const CFrame& f) { return ShowsTheSameLevel(f, drawn); },
                            "the saved level in the editor", 180))
        << Log();
    EXPECT_EQ(Quit(), 0);
}

// The start-up script's own keys: ctrl+z takes the ball away again, ctrl+y
// and ctrl+shift+z bring it back (the three-key one only redoes).
TEST_P(EditorProgramTest, UndoAndRedoByTheStartUpScriptsKeys)
{
    CFrame empty, frame;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();
    ASSERT_TRUE(PlaceTheBall(frame, empty)) << Log();
    MouseAt(14, -16);
    ASSERT_TRUE(Handled()) << Log();
    const auto ballShown = [&empty](const CFrame& f) { return BallDifference(f, empty) > 20; };
    const auto ballGone = [&empty](const CFrame& f) { return BallDifference(f, empty) < 5; };
    for (const char* redo : {"ctrl+y", "ctrl+shift+z"}) {
        SCOPED_TRACE(redo);
        Press("ctrl+z");
        ASSERT_TRUE(WaitForShot(frame, ballGone, "the ball undone", 180)) << Log();
        Press(redo);
        ASSERT_TRUE(WaitForShot(frame, ballShown, "the ball redone", 180)) << Log();
        // Nothing more happens after the key: the ball stays.
        ASSERT_TRUE(RunOn()) << Log();
        ASSERT_TRUE(Shot(frame));
        EXPECT_TRUE(ballShown(frame));
    }
    EXPECT_EQ(Quit(), 0);
}

// Drawing to the background: a line drawn there, then the right button
// dragged across its middle rubs out the crossing; its ends stay.
TEST_P(EditorProgramTest, TheRightButtonErasesALineOnTheBackground)
{
    CFrame empty, frame;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();
    Press("F7");
    ASSERT_TRUE(Handled()) << Log();
    Mouse(quillo_test::LineActions(myWindow, -8, -4, -2, -4));
    // Where the eraser crosses the line, and a piece of it far from there.
    const auto crossing = [](const CFrame& a, const CFrame& b) {
        return Differing(a, b, quillo_test::PixelX(-5) - 2, quillo_test::PixelY(-4) - 10, 4, 20);
    };
    const auto end = [](const CFrame& a, const CFrame& b) {
        return Differing(a, b, quillo_test::PixelX(-7.5f) - 10, quillo_test::PixelY(-4) - 10, 20, 20);
    };
    ASSERT_TRUE(WaitForShot(
        frame, [&](const CFrame& f) { return crossing(f, empty) > 0 && end(f, empty) > 0; }, "the line", 180))
        << Log();
    MouseAt(14, -16);
    CFrame drawn;
    ASSERT_TRUE(WaitForStill(drawn, "the line drawn")) << Log();

    std::string rub = quillo_test::LineActions(myWindow, -5, -6, -5, -2);
    rub.replace(rub.find(" mousedown 1"), 12, " mousedown 3");
    rub.replace(rub.find(" mouseup 1"), 10, " mouseup 3");
    // A busy machine samples a quick rub at few points: what is left is
    // rubbed again, as a player would.
    ::testing::AssertionResult rubbed = ::testing::AssertionFailure();
    for (int i = 0; i < 3 && !rubbed; ++i) {
        Mouse(rub);
        MouseAt(14, -16);
        rubbed = WaitForShot(frame, [&](const CFrame& f) { return crossing(f, empty) == 0; },
                             "the crossing rubbed out", i < 2 ? 40 : 120);
    }
    EXPECT_TRUE(rubbed) << Log();
    ASSERT_TRUE(WaitForStill(frame, "the line rubbed")) << Log();
    EXPECT_EQ(end(frame, drawn), 0) << "the line's end went too";
    EXPECT_GT(end(frame, empty), 0);
    EXPECT_EQ(Quit(), 0);
}

// Upload level from the editor menu of a player who is not logged in: the
// login box comes, and it comes once the menu has slid away; the box holds
// the editor (and the menu's slide) while it is open, so a menu still on
// the screen would stay under it.
bool IsYellow(const SColour& c) { return c.r > 150 && c.g > 110 && c.b < 100 && c.r > c.b + 80; }
// The login box's yellow Play offline button at its foot.
bool ShowsLoginBox(const CFrame& f) { return CountInternal(f, 340, 490, 130, 20, IsYellow) > 15; }
// The menu's card above the login box (from y 250 on), where the box never is.
int MenuCardAboveTheLoginBox(const CFrame& f)
{
    return CountInternal(f, 290, 124, 440, 116, quillo_test::IsEditorMenuCard);
}

TEST_P(EditorProgramTest, UploadLevelOpensTheLoginBoxOnceTheMenuHasGone)
{
    CFrame empty, frame;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();
    ASSERT_TRUE(OpenEditorMenu("the editor menu", 0)) << Log();
    ASSERT_TRUE(Shot(frame));
    ASSERT_GT(MenuCardAboveTheLoginBox(frame), 5000) << "the menu's card is not where the test looks";
    Click(MENU_BUTTON_X, quillo_test::EDITOR_MENU_UPLOAD_Y);
    ASSERT_TRUE(WaitForShot(frame, ShowsLoginBox, "the login box", 180)) << Log();
    // A screenshot may catch the window half updated on a busy machine (the
    // box's part new, the menu's not yet): the menu in the next look too is
    // the menu still there.
    if (MenuCardAboveTheLoginBox(frame) >= 50) {
        ASSERT_TRUE(Shot(frame));
    }
    EXPECT_LT(MenuCardAboveTheLoginBox(frame), 50) << "the editor menu is still on the screen with the login box";
    // The box at rest (the box has the keys, so no marking key): the menu
    // has not come back.
    ASSERT_TRUE(WaitForShotAtRest(frame, ShowsLoginBox, "the login box at rest", 60)) << Log();
    EXPECT_LT(MenuCardAboveTheLoginBox(frame), 50) << "the editor menu is on the screen with the login box";
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, EditorProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
