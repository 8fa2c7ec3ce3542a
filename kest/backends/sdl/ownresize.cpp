/*
 * Syncs with X, pumps events into SDL's queue, then removes the resize events in batches of up to
 * eight.
 */
#include "kest/backends/sdl/ownresize.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kest {

void DropOwnResizeEvents()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        info.info.x11.lock_func();
        XSync(info.info.x11.display, False);
        info.info.x11.unlock_func();
    }
#endif
    // XSync leaves the reports with Xlib; pumping moves them to where SDL_PeepEvents can find
    // them.
    SDL_PumpEvents();
    SDL_Event events[8];
    while (SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_VIDEORESIZEMASK) > 0) {}
}

} // namespace kest
