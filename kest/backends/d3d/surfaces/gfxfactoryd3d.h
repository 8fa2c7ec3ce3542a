// CGfxFactoryD3D: the graphics factory of the Direct3D renderer (full
// build). The Direct3D graphics task makes one, installs it with
// Gfx::SetGfxFactory and clears and deletes it at its stop. Stateless;
// surfaces it makes are owned by the caller.
#ifndef KEST_BACKENDS_D3D_SURFACES_GFXFACTORYD3D_H
#define KEST_BACKENDS_D3D_SURFACES_GFXFACTORYD3D_H

#include "kest/gfx/core/gfxfactory.h"

namespace kest {

class CGfxFactoryD3D : public CGfxFactory
{
public:
    IPixel* NewBuffer(int w, int h, CColor<unsigned char> color) override;
    IPixel* NewBuffer(int w, int h) override;
    IPixel* LoadImage(const std::string& fileName, CColor<unsigned char> color) override;
    IPixel* NewSurface(IPixel* surface) override;
    void PreloadImage(const std::string& fileName) override;
    void UnloadImage(const std::string& fileName) override;
    void FreeImage(IPixel* surface) override;
};

} // namespace kest

#endif
