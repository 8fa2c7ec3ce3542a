#include "kest/gfx/core/gfxfactory.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/pixelnull.h"
#include "kest/utils/log/log.h"

#include <cmath>
#include <ostream>

namespace kest {

namespace {

CGfxFactory* theFactory = nullptr;
ICamera* theCamera = nullptr;

CGfxFactory* FactoryOrWarn(const char* message)
{
    if (!theFactory) CLog::GetSingletonPtr()->Warning() << message << std::endl;
    return theFactory;
}

} // namespace

IPixel* GetNullPixel()
{
    // Never destroyed: surfaces handed out before exit may still point at it
    // while static destructors run.
    static CPixelNull* nullPixel = new CPixelNull;
    return nullPixel;
}

CVector2<int> ICamera::TransformPoint(const CVector2<int>& point)
{
    CRect<float> result;
    float angle = 0;
    Transform(result, angle,
              CRect<float>(static_cast<float>(point.x) - 0.5f, static_cast<float>(point.y) - 0.5f, 1.0f, 1.0f),
              0.0f);
    // Rounded down rather than toward zero, so that the identity camera gives
    // negative points back unchanged too.
    return CVector2<int>(static_cast<int>(std::floor(result.x + result.w * 0.5f + 0.5f)),
                         static_cast<int>(std::floor(result.y + result.h * 0.5f + 0.5f)));
}

ICamera* GetNullCamera()
{
    static CCameraNull* nullCamera = new CCameraNull;
    return nullCamera;
}

ICamera* GetCamera()
{
    if (!theCamera) theCamera = GetNullCamera();
    return theCamera;
}

void SetCamera(ICamera* camera)
{
    theCamera = camera;
}

namespace Gfx {

IPixel* NewBuffer(int w, int h)
{
    CGfxFactory* factory =
        FactoryOrWarn("Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.");
    return factory ? factory->NewBuffer(w, h) : GetNullPixel();
}

IPixel* NewBuffer(IPixel* surface)
{
    CGfxFactory* factory =
        FactoryOrWarn("Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.");
    return factory ? factory->NewSurface(surface) : GetNullPixel();
}

IPixel* NewBuffer(int w, int h, CColor<unsigned char> color)
{
    if (!theFactory) return GetNullPixel();
    // A fresh copy carries the default masks and shifts.
    return theFactory->NewBuffer(w, h, CColor<unsigned char>(color.r, color.g, color.b, color.a));
}

IPixel* LoadImage(const std::string& fileName, CColor<unsigned char> color)
{
    CGfxFactory* factory =
        FactoryOrWarn("Gfx::LoadImage() - no GFXFactory given, cannot create graphics surface.");
    if (!factory) return GetNullPixel();
    return factory->LoadImage(fileName, CColor<unsigned char>(color.r, color.g, color.b, color.a));
}

void PreloadImage(const std::string& fileName)
{
    CGfxFactory* factory =
        FactoryOrWarn("Gfx::PreloadImage() - no GFXFactory given, cannot preload graphics surface.");
    if (factory) factory->PreloadImage(fileName);
}

void UnloadImage(const std::string& fileName)
{
    // Without a factory there is nothing to unload: a graphics task that
    // stops frees its preloaded images with it.
    if (theFactory) theFactory->UnloadImage(fileName);
}

void FreeImage(IPixel* surface)
{
    if (theFactory)
        theFactory->FreeImage(surface);
    else if (surface && !surface->IsNull())
        // Given back after its graphics task stopped (a task that quits
        // after the graphics task): dropping it would leak it.
        delete surface;
}

void SetGfxFactory(CGfxFactory* factory)
{
    theFactory = factory;
}

CGfxFactory* GetGfxFactory()
{
    return theFactory;
}

void ReleaseGfxFactory()
{
    CGfxFactory* factory = theFactory;
    theFactory = nullptr;
    delete factory;
}

} // namespace Gfx

} // namespace kest
