// CSpriteScene: the scene the graphics tasks draw unless another is
// installed (gfxscene.h): the sprites' animation updater and the root screen
// layer. Starting a graphics task gives the root layer its immediate-mode
// strategy, which draws every visible sprite into ScreenSurface; stopping it
// deletes the root layer, so the next graphics task starts with an empty one.
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_SPRITESCENE_H
#define KEST_BACKENDS_SDL_SPRITESCENE_H

#include "kest/backends/sdl/gfxscene.h"

namespace kest {

class CSpriteScene : public IGfxScene
{
public:
    void UseImmediateMode() override;
    void Update(unsigned animationTime) override;
    void Release() override;
    void RequestFullRedraw() override;
};

} // namespace kest

#endif
