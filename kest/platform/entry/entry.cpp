#include "kest/platform/entry/entry.h"

#include "kest/utils/log/log.h"

#include <SDL.h>

#include <cstdlib>

// Where SDL does rename main, this file is the entry all the same.
#ifdef main
#undef main
#endif

int main(int argc, char* argv[])
{
    // No subsystem yet: the window, event and audio tasks start their own.
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0)
        kest::CLog::GetSingletonPtr()->Error() << "main() - SDL_Init failed: " << SDL_GetError()
                                               << std::endl;
    std::atexit(SDL_Quit);
    return SDL_main(argc, argv);
}
