#include "kest/platform/entry/entry.h"

#include "kest/platform/dialogs/assertdialog.h"
#include "kest/platform/x11/connectionloss.h"
#include "kest/utils/log/log.h"

#include <SDL.h>

#include <cstdlib>

// Where SDL does rename main, this file is the entry all the same.
#ifdef main
#undef main
#endif

int main(int argc, char* argv[])
{
    // A failed assertion asks the user; left alone it is only logged.
    kest::SetAssertHandler(&kest::ShowAssertDialog);
#if !defined(_WIN32) && !defined(__APPLE__)
    // Left to itself, SDL falls back from X11 to its terminal and framebuffer
    // drivers, where the program sits in the terminal. Only X11 is ours to
    // pick; a driver the user names is used as asked.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || !*driver) setenv("SDL_VIDEODRIVER", "x11", 1);
    // Before SDL opens the display: SDL's handler calls the one it found.
    kest::InstallConnectionLossHandler();
#endif
    // No subsystem yet: the window, event and audio tasks start their own.
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0)
        kest::CLog::GetSingletonPtr()->Error() << "main() - SDL_Init failed: " << SDL_GetError()
                                               << std::endl;
    std::atexit(SDL_Quit);
    return SDL_main(argc, argv);
}
