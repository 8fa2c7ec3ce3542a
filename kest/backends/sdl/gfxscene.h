// IGfxScene: what the graphics tasks draw each frame. By default it is the
// sprite scene (spritescene.h: the animation updater and the root screen
// layer); a test or a tool may install a scene of its own instead. The
// graphics task advances and draws the scene once per frame, the window task
// asks it for a full redraw after a mode change.
//
// An installed scene is not owned here; whoever installs it clears it before
// it dies.
//
// Main thread only.
#ifndef KEST_BACKENDS_SDL_GFXSCENE_H
#define KEST_BACKENDS_SDL_GFXSCENE_H

#include <vector>

namespace kest {

class IPixel;

// The renderer's record of the texture a surface shows (null for none).
typedef const void* (*TextureOfSurface)(const IPixel* surface);

class IGfxScene
{
public:
    virtual ~IGfxScene() {}
    // The graphics task has started: the root screen layer draws straight
    // into the screen surface from now on (immediate mode).
    virtual void UseImmediateMode() = 0;
    // One frame: advance the animations to animationTime (milliseconds of
    // the graphics task's animation timer), then draw the root screen layer.
    virtual void Update(unsigned animationTime) = 0;
    // The graphics task has stopped: drop the root screen layer, so the next
    // graphics task starts with a fresh, empty one.
    virtual void Release() = 0;
    // Everything is to be drawn again (after a video-mode change).
    virtual void RequestFullRedraw() = 0;
    // These textures' texels changed behind the sprites' backs (sorted by
    // std::less, no null; see CChangedTextures): what shows them is to be drawn again. A
    // scene that cannot tell what shows them draws everything again.
    virtual void RedrawShowing(const std::vector<const void*>& textures, TextureOfSurface textureOf)
    {
        (void)textures;
        (void)textureOf;
        RequestFullRedraw();
    }
};

// Null returns to the sprite scene. Not owned.
void SetGfxScene(IGfxScene* scene);
// The installed scene, else the sprite scene; never null.
IGfxScene* GetGfxScene();

} // namespace kest

#endif
