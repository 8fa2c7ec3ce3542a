// The window of a test that draws with OpenGL itself. OpenTestWindow starts
// SDL's video system and sets an OpenGL video mode, trying again a few times
// with a short pause: on a busy machine the X server now and then refuses a
// connection. KEST_NO_WINDOW(why) ends a test that got no window: a skip
// when a person runs the test program by hand without a display, a failure
// when KEST_REQUIRE_WINDOW is set (./test.sh sets it), so a broken renderer
// never hides behind a skip. The window opens on an X server of the test's
// own (UseOwnDisplay), so window tests run side by side.
//
// Needs SDL (kest::sdl) and, for the leak suppressions to hold, the headers
// of kest/backends/sdl.
#ifndef KEST_TESTING_TESTWINDOW_H
#define KEST_TESTING_TESTWINDOW_H

#include "kest/backends/sdl/keeploaded.h"
#include "kest/testing/xserver.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace kest_test {

inline bool WindowRequired()
{
    const char* value = std::getenv("KEST_REQUIRE_WINDOW");
    return value && *value && std::string(value) != "0";
}

// True with the window open; else false and why holds what failed and SDL's
// own message.
inline bool OpenTestWindow(int w, int h, std::string& why, Uint32 flags = SDL_OPENGL)
{
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    {
        why = "no X display (DISPLAY is not set)";
        return false;
    }
    UseOwnDisplay();
    // About half a minute in all: a loaded X server may refuse for a while.
    const int attempts = 12;
    for (int attempt = 1; attempt <= attempts; ++attempt)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
        {
            why = std::string("SDL_InitSubSystem(SDL_INIT_VIDEO) failed: ") + SDL_GetError();
        }
        else
        {
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            if (SDL_SetVideoMode(w, h, 32, flags))
            {
                kest::KeepLoadedLibraries();
                return true;
            }
            why = std::string("SDL_SetVideoMode failed: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        why += " (attempt " + std::to_string(attempt) + " of " + std::to_string(attempts) + ")";
        if (attempt < attempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(500 * attempt, 4000)));
    }
    return false;
}

} // namespace kest_test

#define KEST_NO_WINDOW(why)                                                                        \
    do                                                                                             \
    {                                                                                              \
        if (::kest_test::WindowRequired())                                                         \
            GTEST_FAIL() << "no window: " << (why);                                                \
        else                                                                                       \
            GTEST_SKIP() << "no window: " << (why);                                                \
    } while (0)

#endif
