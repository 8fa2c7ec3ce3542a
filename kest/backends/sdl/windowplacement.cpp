/*
 * Sets SDL_VIDEO_WINDOW_POS to "0,0" for the guard's lifetime; the destructor then restores the
 * old text, or unsets the variable if there was none.
 */
#include "kest/backends/sdl/windowplacement.h"

#include <cstdlib>

namespace kest {

namespace {
const char* const POSITION_VARIABLE = "SDL_VIDEO_WINDOW_POS";
}

CWindowPlacement::CWindowPlacement(bool atOrigin)
    : myActive(atOrigin), myHadValue(false)
{
    if (!myActive) return;
    if (const char* old = std::getenv(POSITION_VARIABLE))
    {
        myHadValue = true;
        // Copied, because setenv may invalidate the pointer that getenv returned.
        myOldValue = old;
    }
    setenv(POSITION_VARIABLE, "0,0", 1);
}

CWindowPlacement::~CWindowPlacement()
{
    if (!myActive) return;
    if (myHadValue)
        setenv(POSITION_VARIABLE, myOldValue.c_str(), 1);
    else
        unsetenv(POSITION_VARIABLE);
}

} // namespace kest
