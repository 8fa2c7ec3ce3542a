// What the event task hands to the event bridge for each kind of SDL event,
// and that one update drains SDL's whole queue (dummy video driver).
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/backends/sdl/cursors.h"
#include "kest/backends/sdl/taskevent.h"
#include "kest/backends/sdl/tests/testsupport.h"
#include "kest/tasks/kernel.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds hand-built SDL events to an event task and compares the text lines that a recorder on the
// event bridge collects from them. Most tests call HandleEvent directly and need no video; the
// drain test alone starts SDL and goes through Init, Update and Stop. The bridge is one shared
// object, so the recorder must be listening before the task gets its events. Take empties the
// recorder, so each comparison covers just what came since the last one. The cursor test stands
// apart and checks the built-in images and their bits.
kest_test::CTempHome* const theHome = kest_test::TempHome();

using Strings = std::vector<std::string>;

// Takes the coordinates from a public member, so a test can change the viewport between two
// motions and the next event is mapped with the new one.
class CTestEventTask : public kest::CTaskEventSDL
{
public:
    kest::CScreenCoordinates coordinates;

protected:
    const kest::CScreenCoordinates* GetScreenCoordinates() const override { return &coordinates; }
};

SDL_Event Key(Uint8 type, SDLKey sym, Uint16 unicode)
{
    // SDL_Event is a union, so the whole of it is zeroed first; fields a test does not set then
    // read as 0 instead of stack garbage.
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    return e;
}

SDL_Event Button(Uint8 type, Uint8 button)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    return e;
}

SDL_Event Motion(Uint16 x, Uint16 y, Sint16 dx, Sint16 dy)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event Active(Uint8 state, Uint8 gain)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_ACTIVEEVENT;
    e.active.state = state;
    e.active.gain = gain;
    return e;
}

SDL_Event Resize(int w, int h)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_VIDEORESIZE;
    e.resize.w = w;
    e.resize.h = h;
    return e;
}

TEST(TaskEventTest, KeysCarryTheirTextCharacterOnlyForAscii)
{
    kest_test::CBridgeRecorder bridge;
    CTestEventTask task;
    task.HandleEvent(Key(SDL_KEYDOWN, SDLK_a, 'a'));
    task.HandleEvent(Key(SDL_KEYDOWN, SDLK_LSHIFT, 0));
    task.HandleEvent(Key(SDL_KEYDOWN, SDLK_e, 0xE9));
    task.HandleEvent(Key(SDL_KEYUP, SDLK_e, 128));
    task.HandleEvent(Key(SDL_KEYUP, SDLK_a, 127));
    // 127 is the last character passed on; 128 and 0xE9 (233) arrive as character 0, which the
    // recorder writes as "0". The key number gets through either way.
    EXPECT_EQ(bridge.Take(), (Strings{"down 97 a", "down 304 0", "down 101 0", "up 101 0",
                                      "up 97 \x7f"}));
}

TEST(TaskEventTest, ButtonsArriveAsBits)
{
    kest_test::CBridgeRecorder bridge;
    CTestEventTask task;
    for (Uint8 button = 1; button <= 6; ++button) task.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, button));
    task.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN));
    // Button n becomes 1 << (n - 1): 3 gives 4, and the wheel-down button, 5, gives 16. Button 6
    // has no bit but is still reported, as 0.
    EXPECT_EQ(bridge.Take(), (Strings{"press 1", "press 2", "press 4", "press 8", "press 16",
                                      "press 0", "release 16"}));
}

TEST(TaskEventTest, MotionIsMappedToTheInternalScreen)
{
    kest_test::CBridgeRecorder bridge;
    CTestEventTask task;
    task.coordinates.SetViewport(kest::ComputeViewport4x3(640, 480));
    // 640x480 maps to 1024x768, a factor of 1.6: 320,240 becomes 512,384 and the step 10,-5
    // becomes 16,-8.
    task.HandleEvent(Motion(320, 240, 10, -5));
    // A wide window: the picture starts after the left bar.
    task.coordinates.SetViewport(kest::ComputeViewport4x3(1920, 1080));
    task.HandleEvent(Motion(240, 0, 0, 0));
    // The 4:3 picture is 1440 wide with bars of 240, so x is (100 - 240) * 1024 / 1440 = -99.6,
    // cut towards zero to -99. Positions on the bars are not clamped to the picture.
    task.HandleEvent(Motion(100, 1079, -3, 3));
    EXPECT_EQ(bridge.Take(), (Strings{"move 512,384", "rel 16,-8", "move 0,0", "rel 0,0",
                                      "move -99,767", "rel -2,2"}));
}

TEST(TaskEventTest, FocusResizeAndQuit)
{
    kest_test::CBridgeRecorder bridge;
    CTestEventTask task;
    task.HandleEvent(Active(SDL_APPMOUSEFOCUS, 0));  // not the input focus: ignored
    task.HandleEvent(Active(SDL_APPACTIVE, 0));
    EXPECT_TRUE(task.HasFocus());
    // The state is a set of bits: input focus counts even when mouse focus is reported in the same
    // event.
    task.HandleEvent(Active(SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, 0));
    EXPECT_FALSE(task.HasFocus());
    task.HandleEvent(Active(SDL_APPINPUTFOCUS, 1));
    EXPECT_TRUE(task.HasFocus());
    task.HandleEvent(Resize(700, 500));
    EXPECT_EQ(bridge.Take(), (Strings{"focus off", "focus on", "resize 700x500"}));

    kest::CKernel* kernel = kest::CKernel::GetSingletonPtr();
    ASSERT_FALSE(kernel->IsQuitting());
    SDL_Event quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    task.HandleEvent(quit);
    EXPECT_TRUE(kernel->IsQuitting());
    // The kernel is shared and now marked as quitting; deleting it keeps that state out of later
    // tests.
    kest::CKernel::Delete();
}

TEST(TaskEventTest, OneUpdateDrainsTheQueueAndServesAsMouseHardware)
{
    // Must come before SDL_Init, which picks the video driver from this variable.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 48, 0, SDL_SWSURFACE), nullptr);
    SDL_Event pending;
    // Starting video may queue events of its own; they are thrown away so that the update meets
    // just the three pushed below.
    while (SDL_PollEvent(&pending)) {}

    {
        kest_test::CBridgeRecorder bridge;
        CTestEventTask task;
        kest::CEventBridge* events = kest::CEventBridge::GetSingletonPtr();
        ASSERT_TRUE(task.Init());
        EXPECT_EQ(events->GetMouseHardware(), &task);

        SDL_Event queued[] = {Key(SDL_KEYDOWN, SDLK_b, 'b'), Button(SDL_MOUSEBUTTONDOWN, 3),
                              Key(SDL_KEYUP, SDLK_b, 'b')};
        for (SDL_Event& e : queued) ASSERT_EQ(SDL_PushEvent(&e), 0);
        task.Update();
        EXPECT_EQ(bridge.Take(), (Strings{"down 98 b", "press 4", "up 98 b"}));
        task.Update();
        EXPECT_TRUE(bridge.Take().empty());

        // Cursor requests through the bridge: a built-in image, then none.
        events->SetCursor(3);
        EXPECT_EQ(task.GetCursorNumber(), 3);
        events->SetCursor(0);
        EXPECT_EQ(task.GetCursorNumber(), 0);
        events->SetCursor(12);
        EXPECT_EQ(task.GetCursorNumber(), 12);

        // Stop has to take the task off the bridge, which would otherwise keep a pointer to an
        // object that dies with this block.
        task.Stop();
        EXPECT_EQ(events->GetMouseHardware(), nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(CursorTest, RowsBecomeDataAndMaskBits)
{
    for (int number = 1; number <= kest::CURSOR_COUNT; ++number)
    {
        SCOPED_TRACE(number);
        const kest::SCursorImage* image = kest::GetBuiltInCursor(number);
        ASSERT_NE(image, nullptr);
        int x = -1, y = -1;
        kest::ReadCursorHotSpot(*image, x, y);
        for (const char* row : image->rows) EXPECT_EQ(std::strlen(row), 32u);
        // The hot spot lies on the drawn image.
        EXPECT_NE(image->rows[y][x], ' ') << x << "," << y;
    }
    EXPECT_EQ(kest::GetBuiltInCursor(0), nullptr);
    EXPECT_EQ(kest::GetBuiltInCursor(10), nullptr);

    // The arrow: "X" sets data and mask, "." the mask only, MSB first.
    unsigned char data[kest::CURSOR_BYTES];
    unsigned char mask[kest::CURSOR_BYTES];
    kest::BuildCursorBits(*kest::GetBuiltInCursor(1), data, mask);
    EXPECT_EQ(data[0], 0x80);
    EXPECT_EQ(mask[0], 0x80);
    // A row is 32 pixels, so 4 bytes, and index 2 * 4 is the start of the third row. "X.X" gives
    // data 101 and mask 111 in the top bits.
    EXPECT_EQ(data[2 * 4], 0xA0);  // "X.X"
    EXPECT_EQ(mask[2 * 4], 0xE0);
    EXPECT_EQ(data[2 * 4 + 1], 0x00);
    int hotX = 0, hotY = 0;
    kest::ReadCursorHotSpot(*kest::GetBuiltInCursor(2), hotX, hotY);
    EXPECT_EQ(hotX, 16);
    EXPECT_EQ(hotY, 16);
}

} // namespace
