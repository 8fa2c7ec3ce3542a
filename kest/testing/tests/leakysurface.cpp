// The child of the leak check's canary: starts SDL's video, makes one
// surface and, given "leak", ends without freeing it.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "leakysurface: SDL_Init failed: %s\n", SDL_GetError());
        return 2;
    }
    if (!SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE))
    {
        std::fprintf(stderr, "leakysurface: SDL_SetVideoMode failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0, 0, 0, 0);
    if (!surface)
    {
        std::fprintf(stderr, "leakysurface: SDL_CreateRGBSurface failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    if (!leak) SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
