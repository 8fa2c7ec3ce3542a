/*
 * Drains SDL's event queue on each Update and translates events into calls on the event bridge,
 * the kernel or the scene. Init registers the object as the bridge's mouse hardware and Stop
 * withdraws it, so cursor and grab requests can come back here in between. Update first follows
 * the X11 window for file drops and catches up on a missed focus return, then hands the events to
 * HandleEvent, which maps mouse positions through the subclass's screen coordinates.
 */
#include "kest/backends/sdl/taskevent.h"

#include "kest/gfx/renderer/renderglobals.h"
#include "kest/backends/sdl/cursors.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/platform/xdnd/xdnd.h"
#include "kest/tasks/kernel.h"

#include <SDL_syswm.h>

#include <cstring>

namespace kest {

int MouseButtonBit(int sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return MOUSE_BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_WHEELUP: return MOUSE_BUTTON_WHEEL_UP;
    case SDL_BUTTON_WHEELDOWN: return MOUSE_BUTTON_WHEEL_DOWN;
    default: return 0;
    }
}

char KeyCharacter(Uint16 unicode)
{
    // Code 97 passes through as the letter a; code 233, or the 0 of a key without text, becomes 0.
    return (unicode >= 1 && unicode <= 127) ? static_cast<char>(unicode) : 0;
}

namespace {

// The SDL window as X11 knows it: its display and the top-level window
// that the window manager and drag sources see.
bool GetX11Window(Display*& display, Window& window)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoSurface()) return false;
    SDL_SysWMinfo info;
    // SDL_GetWMInfo checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    window = info.info.x11.wmwindow;
    return display && window != None;
}

} // namespace

// The drop callback captures this and reads myBridge at each drop, so the receiver must not
// outlive the task; the unique_ptr sees to that.
CTaskEventSDL::CTaskEventSDL()
    : myCursorNumber(0),
      myCursor(nullptr),
      myBridge(CEventBridge::GetSingletonPtr()),
      myHasFocus(true),
      myDropReceiver(new CXdndReceiver([this](const std::string& path) { myBridge->DropFile(path); }))
{
    std::memset(&myEvent, 0, sizeof(myEvent));
}

CTaskEventSDL::~CTaskEventSDL()
{
    // SDL_Quit frees the active cursor itself.
    if (myCursor && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(myCursor);
}

bool CTaskEventSDL::Init()
{
    myBridge->SetMouseHardware(this);
    // SDL leaves the unicode field 0 until translation is on, and KeyCharacter would then return 0
    // for every key.
    SDL_EnableUNICODE(1);
    return true;
}

void CTaskEventSDL::Stop()
{
    // Only our own registration: another event task may have taken over.
    if (myBridge->GetMouseHardware() == this) myBridge->ClearMouseHardware();
}

void CTaskEventSDL::Update()
{
    // A new video mode may bring a new window.
    Display* display = nullptr;
    Window window = None;
    if (GetX11Window(display, window) && !myDropReceiver->IsAttachedTo(display, window))
        myDropReceiver->Attach(display, window);

    // SDL does not always report a focus that comes back.
    if (!myHasFocus && (SDL_GetAppState() & SDL_APPINPUTFOCUS))
    {
        // Setting the flag keeps later passes from reporting the same return again.
        myHasFocus = true;
        myBridge->FocusChange(true);
    }
    while (SDL_PollEvent(&myEvent)) HandleEvent(myEvent);
}

void CTaskEventSDL::HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_ACTIVEEVENT:
        // Active events also tell of the mouse entering or leaving and of iconifying; only input
        // focus counts here.
        if (event.active.state & SDL_APPINPUTFOCUS)
        {
            myHasFocus = event.active.gain != 0;
            myBridge->FocusChange(myHasFocus);
        }
        break;
    case SDL_KEYDOWN:
        myBridge->KeyDown(event.key.keysym.sym, KeyCharacter(event.key.keysym.unicode));
        break;
    case SDL_KEYUP:
        myBridge->KeyUp(event.key.keysym.sym, KeyCharacter(event.key.keysym.unicode));
        break;
    case SDL_MOUSEMOTION:
    {
        CVector2<int> position(event.motion.x, event.motion.y);
        CVector2<int> motion(event.motion.xrel, event.motion.yrel);
        // Without coordinates, raw window pixels go to the bridge.
        if (const CScreenCoordinates* coordinates = GetScreenCoordinates())
        {
            position = coordinates->MapPosition(position.x, position.y);
            motion = coordinates->MapRelative(motion.x, motion.y);
        }
        myBridge->MouseMove(position.x, position.y, motion.x, motion.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // A button without a bit, such as 8, still reaches the bridge, as 0.
        myBridge->MouseButtonDown(MouseButtonBit(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        myBridge->MouseButtonUp(MouseButtonBit(event.button.button));
        break;
    case SDL_QUIT:
        CKernel::GetSingletonPtr()->Quit();
        break;
    case SDL_SYSWMEVENT:
        if (event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            myDropReceiver->HandleEvent(event.syswm.msg->event.xevent))
            break;
        // A null message also gets here, since only the receiver's branch tests for it, so an
        // override must check.
        OnSystemEvent(event.syswm.msg);
        break;
    case SDL_VIDEOEXPOSE:
        // The window lost what it showed; a still scene draws only on request.
        GetGfxScene()->RequestFullRedraw();
        break;
    case SDL_VIDEORESIZE:
        myBridge->Resize(event.resize.w, event.resize.h);
        break;
    default:
        break;
    }
}

void CTaskEventSDL::ShowCursor() { SDL_ShowCursor(SDL_ENABLE); }

void CTaskEventSDL::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void CTaskEventSDL::SetCursor(int cursor)
{
    if (cursor == myCursorNumber) return;
    // The number is remembered even when no image is made, so GetCursorNumber reports the last
    // request.
    myCursorNumber = cursor;
    const SCursorImage* image = GetBuiltInCursor(cursor);
    // SDL makes cursors through its video driver.
    if (!image || !SDL_WasInit(SDL_INIT_VIDEO)) return;

    unsigned char data[CURSOR_BYTES];
    unsigned char mask[CURSOR_BYTES];
    BuildCursorBits(*image, data, mask);
    int hotX = 0, hotY = 0;
    ReadCursorHotSpot(*image, hotX, hotY);
    // SDL copies both bit arrays, so they may live on the stack.
    SDL_Cursor* made = SDL_CreateCursor(data, mask, CURSOR_SIZE, CURSOR_SIZE, hotX, hotY);
    if (!made) return;
    SDL_SetCursor(made);
    // The old cursor is freed only once the new one is active; if none could be made, it stays in
    // use.
    if (myCursor) SDL_FreeCursor(myCursor);
    myCursor = made;
}

void CTaskEventSDL::SetInputGrab(bool grab) { SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF); }

} // namespace kest
