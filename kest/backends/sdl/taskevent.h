// CTaskEventSDL: the only reader of SDL's event queue, the part of the event
// task that both renderers share. Once per main-loop pass it drains the
// queue into the event bridge: focus changes, keys (with their text
// character), mouse motion and buttons in the internal 1024 x 768
// coordinates (the renderer's screen coordinates map them), window resizes, and the kernel's quit when the window is
// closed, and the files dragged onto the window (kest/platform/xdnd). It
// is also the bridge's mouse hardware: cursor visibility, the
// nine built-in cursor images and the input grab. The renderer classes give
// their screen coordinates.
//
// The task owns the custom SDL cursor it made; the bridge is the singleton.
// SDL's video must be up (the window task) before the task runs.
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_TASKEVENT_H
#define KEST_BACKENDS_SDL_TASKEVENT_H

#include "kest/tasks/task.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <SDL.h>

#include <memory>

namespace kest {

class CScreenCoordinates;
class CXdndReceiver;

// SDL button 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down to the
// bridge's button bits; 0 for any other button.
int MouseButtonBit(int sdlButton);
// The key's text character: its Unicode value when that lies in 1 to 127, else 0.
char KeyCharacter(Uint16 unicode);

class CTaskEventSDL : public CTask, public IMouseHardware
{
public:
    // Takes the bridge singleton (creating it when needed).
    CTaskEventSDL();
    // Frees the custom cursor.
    ~CTaskEventSDL() override;

    // Becomes the bridge's mouse hardware, turns on key translation; true.
    bool Init() override;
    // The event pump.
    void Update() override;
    // Withdraws as the bridge's mouse hardware.
    void Stop() override;

    void ShowCursor() override;
    void HideCursor() override;
    // 1 to 9: that built-in image; 0 or another number leaves SDL's cursor
    // as it is. The same number twice does nothing.
    void SetCursor(int cursor) override;
    void SetInputGrab(bool grab) override;

    // One event, as the pump hands it on.
    void HandleEvent(const SDL_Event& event);

    int GetCursorNumber() const { return myCursorNumber; }
    bool HasFocus() const { return myHasFocus; }

protected:
    // The renderer's relation of window pixels to the internal screen.
    virtual const CScreenCoordinates* GetScreenCoordinates() const = 0;
    // A system window-manager event that the drop receiver did not take.
    virtual void OnSystemEvent(const SDL_SysWMmsg* message) { (void)message; }

    CEventBridge* GetBridge() const { return myBridge; }

private:
    int myCursorNumber;
    SDL_Cursor* myCursor;
    SDL_Event myEvent;
    CEventBridge* myBridge;
    bool myHasFocus;
    // Files dragged onto the window reach the bridge's DropFile.
    std::unique_ptr<CXdndReceiver> myDropReceiver;
};

} // namespace kest

#endif
