// The graphics factory: the one place surfaces are made and freed. Exactly
// one CGfxFactory is current at a time (the running graphics task installs
// its renderer's factory with Gfx::SetGfxFactory and clears it at its stop);
// every caller goes through the Gfx:: functions. Without a current factory
// they log a warning and hand out the null surface, so the program keeps
// running without a renderer.
//
// Surfaces returned are owned by the caller and given back with
// Gfx::FreeImage. The factory is owned by whoever installed it. A surface
// may outlive the graphics task that made it (its renderer keeps the
// texture records for the next one, see the graphics tasks' Stop): given
// back while no factory is current, it is deleted all the same, and its
// destructor lets go of a texture whose renderer object is already gone.
// Main thread only.
#ifndef KEST_GFX_CORE_GFXFACTORY_H
#define KEST_GFX_CORE_GFXFACTORY_H

#include "kest/gfx/core/pixel.h"

#include <string>

namespace kest {

class CGfxFactory
{
public:
    virtual ~CGfxFactory() {}

    // Both renderers ignore the colour.
    virtual IPixel* NewBuffer(int w, int h, CColor<unsigned char> color) = 0;
    // A private w x h texture cleared to transparent black.
    virtual IPixel* NewBuffer(int w, int h) = 0;
    // On the shared texture of the file; the null surface when the name is
    // empty or the image cannot be loaded.
    virtual IPixel* LoadImage(const std::string& fileName, CColor<unsigned char> color) = 0;
    // A surface of this renderer without texture; the argument is unused.
    virtual IPixel* NewSurface(IPixel* surface) = 0;
    // Keeps the image loaded until UnloadImage.
    virtual void PreloadImage(const std::string& fileName) { (void)fileName; }
    virtual void UnloadImage(const std::string& fileName) { (void)fileName; }
    // Deletes the surface unless it is null or the null surface.
    virtual void FreeImage(IPixel* surface) = 0;
};

namespace Gfx {

IPixel* NewBuffer(int w, int h);
IPixel* NewBuffer(IPixel* surface);
// No message without a factory.
IPixel* NewBuffer(int w, int h, CColor<unsigned char> color);
IPixel* LoadImage(const std::string& fileName, CColor<unsigned char> color);
void PreloadImage(const std::string& fileName);
void UnloadImage(const std::string& fileName);
void FreeImage(IPixel* surface);

// Null clears. Not owned.
void SetGfxFactory(CGfxFactory* factory);
CGfxFactory* GetGfxFactory();
// Deletes the current factory and clears the pointer.
void ReleaseGfxFactory();

} // namespace Gfx

} // namespace kest

#endif
