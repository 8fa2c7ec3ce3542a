/*
 * Answers the graphics factory's calls by passing them to the D3D_ texture functions, except that
 * NewSurface makes an empty surface with no texture and FreeImage deletes directly.
 */
#include "kest/backends/d3d/surfaces/gfxfactoryd3d.h"

#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"

namespace kest {

IPixel* CGfxFactoryD3D::NewBuffer(int w, int h, CColor<unsigned char>) { return D3D_NewBuffer(w, h); }
IPixel* CGfxFactoryD3D::NewBuffer(int w, int h) { return D3D_NewBuffer(w, h); }

IPixel* CGfxFactoryD3D::LoadImage(const std::string& fileName, CColor<unsigned char> color)
{
    return D3D_LoadImage(fileName, color);
}

IPixel* CGfxFactoryD3D::NewSurface(IPixel*) { return new CPixelD3D; }
void CGfxFactoryD3D::PreloadImage(const std::string& fileName) { D3D_PreloadImage(fileName); }
void CGfxFactoryD3D::UnloadImage(const std::string& fileName) { D3D_UnloadImage(fileName); }

void CGfxFactoryD3D::FreeImage(IPixel* surface)
{
    // A load that fails gives a surface whose IsNull() is true; it is not deleted here, so callers
    // may pass back whatever they got.
    if (surface && !surface->IsNull()) delete surface;
}

} // namespace kest
