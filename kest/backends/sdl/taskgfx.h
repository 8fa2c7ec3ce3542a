// CTaskGfx: the renderer-independent base of the graphics tasks. It owns the
// timer that drives the sprite animations (a child of the application timer,
// so animations stand still while the window is in the background) and, on
// each update, lets the scene advance the sprite animations and draw the
// root screen layer (gfxscene.h). The renderer classes present the frame.
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_TASKGFX_H
#define KEST_BACKENDS_SDL_TASKGFX_H

#include "kest/tasks/task.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/timer/timer.h"

namespace kest {

// The window's size in window pixels (x and y stay 0), kept up to date by
// the running graphics task from every resize.
extern CRect<int> ScreenRect;

class CTaskGfx : public CTask
{
public:
    // Name "AnonymousTask", priority 10; the animation timer starts paused.
    CTaskGfx();
    ~CTaskGfx() override;

    // Sets the animation timer to the animation updater's time (0 at the
    // first start, where an earlier graphics task left it otherwise) and
    // resumes it; true.
    bool Init() override;
    // Animations to the animation timer's time, then the root layer draws.
    void Update() override;
    // Pauses the animation timer and drops the root screen layer.
    void Stop() override;

    const CTimer& GetAnimationTimer() const { return myAnimationTimer; }

protected:
    // One graphics task draws at a time. The renderer's Init asks first:
    // false, with an error line that names who, while another one holds the
    // screen; the refused task then sets up nothing, and its Update and Stop
    // leave the running one alone. Its Stop (this class's) or its end lets
    // go of the screen.
    bool TakeScreen(const char* who);
    bool HoldsScreen() const;

    // ScreenRect takes the window's size now (the window usually exists
    // already: its first size went out before the graphics task) and from
    // every later resize; Stop of the renderer's task removes the record.
    static void FollowWindowSize();

private:
    CTimer myAnimationTimer;
};

} // namespace kest

#endif
