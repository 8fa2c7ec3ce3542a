// CWindowPlacement: puts the next SDL window at the desktop's top-left
// corner, for the borderless desktop-sized mode. SDL 1.2 reads the position
// from the SDL_VIDEO_WINDOW_POS environment variable whenever it creates or
// resizes its window; the guard sets it for one SDL_SetVideoMode and then
// restores what the user had.
//
// Main thread only (the environment is process-wide).
#ifndef KEST_BACKENDS_SDL_WINDOWPLACEMENT_H
#define KEST_BACKENDS_SDL_WINDOWPLACEMENT_H

#include <string>

namespace kest {

class CWindowPlacement
{
public:
    // Does nothing unless atOrigin is true.
    explicit CWindowPlacement(bool atOrigin);
    ~CWindowPlacement();
    CWindowPlacement(const CWindowPlacement&) = delete;
    CWindowPlacement& operator=(const CWindowPlacement&) = delete;

private:
    bool myActive;
    bool myHadValue;
    std::string myOldValue;
};

} // namespace kest

#endif
