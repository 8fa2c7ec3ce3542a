// The editor's toolbars and handles in the real programs, driven by a player
// with xdotool and judged by screenshots: the main menu's Level editor
// button opens the editor; the ball and a star are dragged out of the basic
// toolbar into the level, a box is drawn, the move tool picked, the box
// dragged by its body and turned by its rotation handle. The last picture is
// held against a reference of ours in 16 x 16 blocks (the pencil's grain
// differs from run to run; QUILLO_UPDATE_REFERENCE=1 makes the references
// again, see referenceframe.h), and the ball, the star and the box are
// looked for where they were put.
//
// The editor's camera zooms out so that the toolbars below the level show:
// places are world pixels taken to the screen as that camera does, the
// buttons' places read from their sprite files. The log is read only to know
// when the editor is open or to say what went wrong.
#include "quillo_full/flow/levelplay/tests/scriptedplayer.h"
#include "quillo_full/flow/root/tests/gameprogram.h"
#include "quillo_full/flow/root/tests/referenceframe.h"

#include "kest/testing/files.h"
#include "kest/testing/frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using kest_test::CFrame;
using kest_test::SColour;

struct SPoint
{
    float x, y;
};

// A number attribute (or, with an empty name, the text) of the first
// element named tag in the XML text; nan when there is none.
float XmlNumber(const std::string& text, const std::string& tag, const std::string& name)
{
    const std::string::size_type at = text.find("<" + tag);
    if (at == std::string::npos) return std::nanf("");
    std::string::size_type from = text.find('>', at) + 1;
    if (!name.empty()) {
        from = text.find(name + "=\"", at);
        if (from == std::string::npos) return std::nanf("");
        from += name.size() + 2;
    }
    return std::strtof(text.c_str() + from, nullptr);
}

std::string DataText(const std::string& file) { return kest_test::ReadText(std::string(KEST_DATA) + "/" + file); }

// The middle of a button's sprite, in world pixels.
SPoint ButtonCentre(const std::string& spriteFile)
{
    const std::string text = DataText("gfx/editor/" + spriteFile);
    return {XmlNumber(text, "ImageRect", "x") + XmlNumber(text, "ImageRect", "w") / 2,
            XmlNumber(text, "ImageRect", "y") + XmlNumber(text, "ImageRect", "h") / 2};
}

// Where the editor's camera at rest shows a world point: zoomed about the
// middle of the virtual screen, then moved to its offset.
SPoint OnScreen(const SPoint& world)
{
    static const std::string camera = DataText("editor/camera_editor.xml");
    const float scale = XmlNumber(camera, "Scale", "");
    return {XmlNumber(camera, "Offset", "x") + scale * (world.x - 512),
            XmlNumber(camera, "Offset", "y") + scale * (world.y - 384)};
}

int Pixel(float v) { return static_cast<int>(std::lround(v)); }

// The level's places, in world pixels (the level is 1024 x 768 of them).
const SPoint BALL = {256, 392};
const SPoint STAR = {416, 296};
// The box as drawn, then dragged by its middle.
const SPoint BOX_TOP_LEFT = {560, 520}, BOX_BOTTOM_RIGHT = {656, 584};
const SPoint BOX_DRAG = {64, -160};
// How far the box is turned by its handle (radians, clockwise on the
// screen), in steps each below the 0.05 the editor waits for.
const float TURN = 0.6f;
const int TURN_STEPS = 30;
// Nothing of the level lies there.
const SPoint EMPTY_PLACE = {880, 160};

SPoint Plus(const SPoint& a, const SPoint& b) { return {a.x + b.x, a.y + b.y}; }
SPoint Middle(const SPoint& a, const SPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The drawing colour of the box: the editor starts on a colour of its
// list at random, the reference has this one.
const char* const BOX_COLOUR = "Game::SetDrawingColor( 40, 90, 200 )";

// The red arrow of the rotation handle's sprite, over the dark level or
// over paper.
bool IsHandleRed(const SColour& c) { return c.r - std::max(c.g, c.b) > 30; }

// The warm white of the level's paper and the toolbars' strips; the brown
// of the desk around them.
bool IsPaper(const SColour& c) { return c.r > 200 && c.g > 190 && c.b > 160 && c.r >= c.b; }
bool IsDesk(const SColour& c)
{
    return std::abs(c.r - 112) < 30 && std::abs(c.g - 92) < 30 && std::abs(c.b - 76) < 30 && c.r > c.b;
}

// A sprite file's rectangle, in world pixels.
struct SRect
{
    float x, y, w, h;
};
SRect SpriteRect(const std::string& spriteFile)
{
    const std::string text = DataText("gfx/editor/" + spriteFile);
    return {XmlNumber(text, "ImageRect", "x"), XmlNumber(text, "ImageRect", "y"), XmlNumber(text, "ImageRect", "w"),
            XmlNumber(text, "ImageRect", "h")};
}

bool IsGreen(const SColour& c) { return c.g > c.r + 30 && c.g > c.b + 20 && c.g < 200; }
// The main menu's scene: its green New game button.
bool ShowsMenu(const CFrame& f) { return quillo_test::CountInternal(f, 261, 440, 522, 40, IsGreen) > 80; }

class EditorHandlesProgramTest : public quillo_test::CGameProgramTest,
                                 public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
protected:
    std::string Script() const
    {
        return quillo_test::StartingAtTheMenu(
                   kest_test::ReadText(std::string(KEST_SOURCE_DIR) + "/" + GetParam().second)) +
               "Game::gameplay_customCursorsInUse = 0\n"
               "Keyboard::BindOnDown( f2, \"" + BOX_COLOUR + "\" )\n";
    }
    std::string Log() const { return "log: " + kest_test::ReadText(myRun.LogFile()); }

    // At least atLeast pixels differ in the square around a point (screen
    // pixels), cut to the screen.
    static bool Differ(const CFrame& a, const CFrame& b, const SPoint& at, int half, int atLeast)
    {
        const int x0 = std::max(0, Pixel(at.x) - half), y0 = std::max(0, Pixel(at.y) - half);
        const int x1 = std::min(1024, Pixel(at.x) + half), y1 = std::min(768, Pixel(at.y) + half);
        return quillo_test::DifferingInternal(a, b, x0, y0, x1 - x0, y1 - y0) >= atLeast;
    }

    // The hover text of a button shows at the top left of the level once
    // the editor has seen the pointer over it: a sure sign, while the
    // button's own light may barely stand out of the toolbar's paper.
    static bool ShowsHoverText(const CFrame& f, const CFrame& without)
    {
        const SPoint a = OnScreen({0, 0}), b = OnScreen({240, 40});
        return quillo_test::DifferingInternal(f, without, Pixel(a.x), Pixel(a.y), Pixel(b.x - a.x), Pixel(b.y - a.y)) >=
               40;
    }

    void MoveTo(const SPoint& screen)
    {
        Mouse("mousemove --sync --window " + myWindow + " " + std::to_string(Pixel(screen.x)) + " " +
              std::to_string(Pixel(screen.y)));
    }
    // A hand's movement: a few pixels at a time, the button as it is.
    void Glide(const SPoint& from, const SPoint& to)
    {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const int steps = std::max(1, static_cast<int>(std::sqrt(dx * dx + dy * dy) / 6));
        std::string actions;
        for (int s = 1; s <= steps; ++s)
            actions += " sleep 0.02 mousemove --window " + myWindow + " " +
                       std::to_string(Pixel(from.x + dx * s / steps)) + " " +
                       std::to_string(Pixel(from.y + dy * s / steps));
        Mouse(actions);
    }

    // A screenshot that stays the same for some seconds: nothing moves any
    // more (a slow renderer may show one frame in two screenshots while a
    // toolbar still slides).
    ::testing::AssertionResult WaitForStill(CFrame& frame, const std::string& what, int seconds = 120)
    {
        CFrame first;
        Shot(first);
        auto since = std::chrono::steady_clock::now();
        return WaitForShot(
            frame,
            [&first, &since](const CFrame& f) {
                const auto now = std::chrono::steady_clock::now();
                if (quillo_test::DifferingInternal(f, first, 0, 0, 1024, 768) > 0) {
                    first = f;
                    since = now;
                    return false;
                }
                return now - since > std::chrono::seconds(6);
            },
            what, seconds);
    }

    // The main menu's Level editor button (the middle of its rectangle),
    // once the menu shows. Clicked again only while the menu still shows
    // after a long wait: a click on a leaving menu does nothing.
    ::testing::AssertionResult OpenEditor()
    {
        const std::string editing = "CLevelEditorTask - editing the level: data/editor/empty_level.xml";
        for (int i = 0; i < 3; ++i) {
            CFrame menu;
            if (!WaitForShot(menu, ShowsMenu, "the main menu", 180)) break;
            Click(522, 503);
            if (WaitForLog(editing, 1, 90)) return ::testing::AssertionSuccess();
        }
        return WaitForLog(editing, 1, 1);
    }

    // The program started on the test's script, in the editor at rest.
    ::testing::AssertionResult StartInTheEditor(CFrame& empty)
    {
        if (Start(GetParam().first, Script()).empty()) return ::testing::AssertionFailure() << "no window";
        ::testing::AssertionResult step = OpenEditor();
        if (step) step = WaitForStill(empty, "the empty editor at rest", 180);
        return step;
    }

    // Drags what a button of the basic toolbar gives to a place of the
    // level. The toolbar reports a drag only while the pointer moves over
    // the pressed button, and looks at the pointer once a frame: the pointer
    // wiggles on the button and goes just above the toolbar until the
    // object is seen there under it (coming back onto the button while the
    // object is already held adds nothing). The object follows the pointer
    // to the place, where the button goes up.
    ::testing::AssertionResult DragOut(const std::string& buttonFile, const SPoint& place, const CFrame& empty,
                                       const std::string& what)
    {
        const SPoint button = OnScreen(ButtonCentre(buttonFile));
        const SPoint above = OnScreen({ButtonCentre(buttonFile).x, 700});
        MoveTo(button);
        CFrame frame;
        if (!WaitForShot(frame, [&](const CFrame& f) { return ShowsHoverText(f, empty); },
                         "the " + what + " button's hover text", 120))
            return ::testing::AssertionFailure() << "the " << what << " button never showed the pointer over it";
        Mouse("mousedown 1");
        bool held = false;
        for (int i = 0; i < 12 && !held; ++i) {
            const SPoint wiggle = {button.x + (i % 2 ? -3.0f : 3.0f), button.y};
            Glide(button, wiggle);
            Glide(wiggle, above);
            held = WaitForShot(frame, [&](const CFrame& f) { return Differ(f, empty, above, 16, 12); },
                               "the " + what + " under the pointer", 20);
            if (!held) Glide(above, button);
        }
        Glide(above, OnScreen(place));
        Mouse("mouseup 1");
        if (!held) return ::testing::AssertionFailure() << "no " << what << " came out of its button";
        return ::testing::AssertionSuccess();
    }

    // The middle of the red of the rotation handle (not hovered) within the
    // square around near that was not red before.
    static bool FindHandle(const CFrame& f, const CFrame& before, const SPoint& near, int half, SPoint& handle)
    {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = std::max(0, Pixel(near.y) - half); y < std::min(768, Pixel(near.y) + half); ++y)
            for (int x = std::max(0, Pixel(near.x) - half); x < std::min(1024, Pixel(near.x) + half); ++x)
                if (IsHandleRed(f.AtInternal(x, y)) && !IsHandleRed(before.AtInternal(x, y))) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return false;
        handle = {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f};
        return true;
    }
};

TEST_P(EditorHandlesProgramTest, BallAndStarFromTheToolbarBoxDraggedAndTurned)
{
    CFrame empty;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();
    Press("F2");

    ASSERT_TRUE(DragOut("editor_ball_button.xml", BALL, empty, "ball")) << Log();
    CFrame frame;
    ASSERT_TRUE(WaitForStill(frame, "the ball put")) << Log();
    ASSERT_TRUE(DragOut("editor_star_button.xml", STAR, empty, "star")) << Log();
    ASSERT_TRUE(WaitForStill(frame, "the star put")) << Log();

    // The box, with the drawing tool the editor starts with.
    const SPoint a = OnScreen(BOX_TOP_LEFT), b = OnScreen(BOX_BOTTOM_RIGHT);
    Mouse(quillo_test::StrokeActions(myWindow, {{Pixel(a.x), Pixel(a.y)},
                                                {Pixel(b.x), Pixel(a.y)},
                                                {Pixel(b.x), Pixel(b.y)},
                                                {Pixel(a.x), Pixel(b.y)}}));
    CFrame drawn;
    ASSERT_TRUE(WaitForStill(drawn, "the box drawn")) << Log();
    const SPoint boxMiddle = Middle(BOX_TOP_LEFT, BOX_BOTTOM_RIGHT);
    const SPoint leftSide = OnScreen({BOX_TOP_LEFT.x, boxMiddle.y});
    ASSERT_TRUE(Differ(drawn, empty, leftSide, 8, 4)) << "no box drawn";

    // The move tool, once the pointer is seen over its button (the
    // toolbars take the press only then).
    const SPoint move = OnScreen(ButtonCentre("editor_move_icon.xml"));
    MoveTo(move);
    CFrame over;
    ASSERT_TRUE(WaitForShot(over, [&](const CFrame& f) { return ShowsHoverText(f, drawn); },
                            "the move tool's hover text", 120))
        << Log();
    ASSERT_TRUE(WaitForStill(over, "the move tool's button lit")) << Log();
    Mouse("click 1");
    // Chosen: the ring of a chosen tool goes from the drawing tool's button
    // to the move tool's.
    const SPoint tools = Middle(OnScreen(ButtonCentre("editor_draw_icon.xml")), move);
    ASSERT_TRUE(WaitForShot(frame, [&](const CFrame& f) { return Differ(f, over, tools, 50, 20); },
                            "the move tool chosen", 120))
        << Log();
    ASSERT_TRUE(WaitForStill(frame, "the move tool at rest")) << Log();

    // The box dragged by its middle.
    const SPoint grip = OnScreen(boxMiddle), dropped = OnScreen(Plus(boxMiddle, BOX_DRAG));
    MoveTo(grip);
    Mouse("mousedown 1");
    Glide(grip, dropped);
    Mouse("mouseup 1");
    CFrame moved;
    ASSERT_TRUE(WaitForShot(moved, [&](const CFrame& f) { return !Differ(f, empty, leftSide, 8, 4); },
                            "the box gone from where it was drawn", 120))
        << Log();
    ASSERT_TRUE(WaitForStill(moved, "the box dragged")) << Log();

    // Its rotation handle shows off its upper right corner; the pointer
    // takes it round the box's middle, then goes away, so that the handle
    // is no longer lit.
    const SPoint corner = OnScreen(Plus({BOX_BOTTOM_RIGHT.x, BOX_TOP_LEFT.y}, BOX_DRAG));
    SPoint handle;
    ASSERT_TRUE(FindHandle(moved, empty, corner, 40, handle)) << "no rotation handle by the box's corner";
    const auto turnedBy = [&handle, &dropped](float angle) {
        const float rx = handle.x - dropped.x, ry = handle.y - dropped.y;
        return SPoint{dropped.x + rx * std::cos(angle) - ry * std::sin(angle),
                      dropped.y + rx * std::sin(angle) + ry * std::cos(angle)};
    };
    MoveTo(handle);
    std::string arc = "mousedown 1";
    for (int s = 1; s <= TURN_STEPS; ++s) {
        const SPoint p = turnedBy(TURN * s / TURN_STEPS);
        arc += " sleep 0.03 mousemove --window " + myWindow + " " + std::to_string(Pixel(p.x)) + " " +
               std::to_string(Pixel(p.y));
    }
    Mouse(arc + " sleep 0.05 mouseup 1");
    const SPoint away = OnScreen(EMPTY_PLACE);
    MoveTo(away);
    CFrame turned;
    SPoint seen;
    ASSERT_TRUE(WaitForShot(turned, [&](const CFrame& f) { return FindHandle(f, empty, turnedBy(TURN), 16, seen); },
                            "the rotation handle turned with the box", 120))
        << Log();
    ASSERT_TRUE(WaitForStill(turned, "the box turned")) << Log();

    // A press on empty space lets the box go; the pointer stays there,
    // away from every button.
    Mouse("click 1");
    CFrame last;
    ASSERT_TRUE(WaitForShot(last, [&](const CFrame& f) { return !FindHandle(f, empty, turnedBy(TURN), 16, seen); },
                            "the box let go", 120))
        << Log();
    ASSERT_TRUE(WaitForStill(last, "the level at rest")) << Log();

    EXPECT_TRUE(Differ(last, empty, OnScreen(BALL), 14, 20)) << "no ball where it was put";
    EXPECT_TRUE(Differ(last, empty, OnScreen(STAR), 14, 20)) << "no star where it was put";
    EXPECT_FALSE(Differ(last, empty, OnScreen(boxMiddle), 40, 4)) << "the box is still where it was drawn";
    EXPECT_TRUE(Differ(last, empty, dropped, 48, 40)) << "no box where it was dragged";

    quillo_test::SPicture shot;
    const std::string file = SaveShot(last);
    ASSERT_EQ(lodepng::decode(shot.pixels, shot.width, shot.height, file), 0u) << file;
    EXPECT_TRUE(quillo_test::LooksLikeReferenceInBlocks(
        shot, QUILLO_REFERENCE_FRAMES,
        std::string("editor_handles_") + (GetParam().second == std::string("autoexec.txt") ? "opengl" : "full") + ".png",
        40, 2, "editor_handles_seen_"));
    EXPECT_EQ(Quit(), 0);
}

// What a level maker sees on opening the editor: the level on its paper,
// the desk around it, and every toolbar whole inside the window (the
// advanced one retracted, its top edge peeking out).
TEST_P(EditorHandlesProgramTest, TheLevelLiesOnPaperOnTheDeskWithEveryToolbarWhole)
{
    CFrame empty;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();

    const SPoint levelTop = OnScreen({0, 0}), levelBottom = OnScreen({1024, 768});
    const int lx = Pixel(levelTop.x), ly = Pixel(levelTop.y);
    const int lw = Pixel(levelBottom.x) - lx, lh = Pixel(levelBottom.y) - ly;
    // The level's middle, away from the hover note and the toolbars.
    const int inside = quillo_test::CountInternal(empty, lx + lw / 4, ly + lh / 4, lw / 2, lh / 2, IsPaper);
    EXPECT_GT(inside, lw / 2 * lh / 2 / 4 * 9 / 10) << "no paper under the level";
    // Left and right of the level: the desk.
    for (const int x : {2, Pixel(levelBottom.x) + 2}) {
        SCOPED_TRACE(x);
        const int w = std::min(lx - 4, 1024 - x - 2);
        ASSERT_GT(w, 4);
        EXPECT_GT(quillo_test::CountInternal(empty, x, 100, w, 500, IsDesk), w / 2 * 250 * 9 / 10) << "no desk";
    }
    // Each toolbar's strip of paper down to its bottom edge, inside the window.
    for (const char* file : {"editor_basic_background.xml", "editor_drawing_background.xml",
                             "editor_play_background.xml"}) {
        SCOPED_TRACE(file);
        const SRect r = SpriteRect(file);
        const SPoint a = OnScreen({r.x, r.y}), b = OnScreen({r.x + r.w, r.y + r.h});
        ASSERT_LE(b.y, 768.0f);
        const int x0 = Pixel(a.x) + 8, w = Pixel(b.x) - Pixel(a.x) - 16;
        const int bottom = quillo_test::CountInternal(empty, x0, Pixel(b.y) - 10, w, 6, IsPaper);
        EXPECT_GT(bottom, w / 2 * 3 * 6 / 10) << "the toolbar's bottom edge does not show";
    }
    EXPECT_EQ(Quit(), 0);
}

// Each of the three pins of the pins button comes out into the level and
// shows there.
TEST_P(EditorHandlesProgramTest, EveryPinOfThePinsButtonShowsInTheLevel)
{
    CFrame empty;
    ASSERT_TRUE(StartInTheEditor(empty)) << Log();
    // The pins button's three pins (world pixels) and where each goes.
    const SPoint pins[] = {{42, 821}, {77, 808}, {75, 839}};
    const SPoint places[] = {{300, 300}, {500, 300}, {700, 300}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const SPoint press = OnScreen(pins[i]);
        MoveTo(press);
        CFrame frame;
        ASSERT_TRUE(WaitForShot(frame, [&](const CFrame& f) { return ShowsHoverText(f, empty); },
                                "the pins button's hover text", 120))
            << Log();
        Mouse("mousedown 1");
        Glide(press, OnScreen(places[i]));
        Mouse("mouseup 1");
        MoveTo(OnScreen(EMPTY_PLACE));
        EXPECT_TRUE(WaitForShot(frame, [&](const CFrame& f) { return Differ(f, empty, OnScreen(places[i]), 10, 12); },
                                "the pin in the level", 120))
            << Log();
        ASSERT_TRUE(WaitForStill(frame, "the pin put")) << Log();
    }
    EXPECT_EQ(0, myRun.LogCount("refused file name")) << Log();
    EXPECT_EQ(Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, EditorHandlesProgramTest,
                         ::testing::Values(std::make_pair(QUILLO_OPENGL_PATH, "autoexec.txt"),
                                           std::make_pair(QUILLO_FULL_PATH, "autoexec_d3d.txt")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             return std::string(info.index == 0 ? "OpenGL" : "Full");
                         });

} // namespace
