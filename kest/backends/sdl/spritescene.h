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
    // Dirties the sprites whose image shows a changed texture; a texture no
    // sprite shows (drawn by other means, or by a hidden sprite's picture
    // shown elsewhere) redraws the whole screen.
    void RedrawShowing(const std::vector<const void*>& textures, TextureOfSurface textureOf) override;
};

} // namespace kest

#endif
