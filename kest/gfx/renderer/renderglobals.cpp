/*
 * Converts between window pixels and the fixed internal screen, queues debug polylines and picks
 * the backend state object that callers see. A window size passes through ComputeViewport4x3 into
 * SetViewport, which stores the external size and offsets that MapPosition and MapRelative read
 * later. GetRendererGlobals falls back to the OpenGL singleton while no other object is set.
 */
#include "kest/gfx/renderer/renderglobals.h"

#include "kest/gfx/core/pixel.h"
#include "kest/utils/log/log.h"

#include <cmath>
#include <ostream>

namespace kest {

IPixel* ScreenSurface = GetNullPixel();

CViewport ComputeViewport4x3(int windowWidth, int windowHeight)
{
    CViewport viewport = {0, 0, windowWidth > 0 ? windowWidth : 0, windowHeight > 0 ? windowHeight : 0};
    const long long w = viewport.w;
    const long long h = viewport.h;
    // Cross-multiplying compares the aspects without division, in 64 bits so that large sizes
    // don't overflow. 1920 x 1080 gives 5760 > 4320, so the width becomes 1440 and x (1920 - 1440)
    // / 2 = 240.
    if (w * 3 > h * 4) {
        // Wider than 4:3: full height, bars left and right.
        viewport.w = static_cast<int>(h * 4 / 3);
        viewport.x = static_cast<int>((w - viewport.w) / 2);
    } else {
        viewport.h = static_cast<int>(w * 3 / 4);
        viewport.y = static_cast<int>((h - viewport.h) / 2);
    }
    return viewport;
}

CScreenCoordinates::CScreenCoordinates()
    : internalWidth(1024), internalHeight(768), adjustedInternalWidth(1024), externalWidth(640),
      externalHeight(480), viewportOffsetX(0), viewportOffsetY(0)
{
}

void CScreenCoordinates::SetExternalCoordinates(int width, int height)
{
    externalWidth = width;
    externalHeight = height;
    // The size is already stored at this point, so the mapping methods repeat the check before
    // they divide by it.
    if (width <= 0 || height <= 0 || internalHeight <= 0) return;
    const float internalAspect = static_cast<float>(internalWidth) / static_cast<float>(internalHeight);
    const float externalAspect = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(internalAspect - externalAspect) < 0.0001f) return;
    CLog::GetSingletonPtr()->Error() << "Weird aspect ration, the probably doesn't run properly" << std::endl;
    // Keeps the internal height and widens or narrows to the window's aspect: 1280 x 720 gives 768
    // * 1.7778 = 1365.33, cut to 1365.
    adjustedInternalWidth = static_cast<int>(static_cast<float>(internalHeight) * externalAspect);
    CLog::GetSingletonPtr()->Debug() << "SetExternalCoordinates() - new_internal_width: "
                                     << adjustedInternalWidth << std::endl;
}

void CScreenCoordinates::SetViewport(const CViewport& viewport)
{
    viewportOffsetX = viewport.x;
    viewportOffsetY = viewport.y;
    SetExternalCoordinates(viewport.w, viewport.h);
}

CVector2<int> CScreenCoordinates::MapPosition(int x, int y) const
{
    if (internalWidth == externalWidth && internalHeight == externalHeight && viewportOffsetX == 0 &&
        viewportOffsetY == 0)
        return CVector2<int>(x, y);
    if (externalWidth <= 0 || externalHeight <= 0) return CVector2<int>(x, y);
    const float rx = static_cast<float>(internalWidth) / static_cast<float>(externalWidth);
    const float ry = static_cast<float>(internalHeight) / static_cast<float>(externalHeight);
    // The offset is in window pixels, so it comes off before scaling. With x = 960, offset 240 and
    // width 1440 this is 720 * 1024 / 1440 = 512. Positions in the left or top bar come out
    // negative or, close to the edge, as 0.
    return CVector2<int>(static_cast<int>(static_cast<float>(x - viewportOffsetX) * rx),
                         static_cast<int>(static_cast<float>(y - viewportOffsetY) * ry));
}

CVector2<int> CScreenCoordinates::MapRelative(int dx, int dy) const
{
    if ((internalWidth == externalWidth && internalHeight == externalHeight) || externalWidth <= 0 ||
        externalHeight <= 0)
        return CVector2<int>(dx, dy);
    const float rx = static_cast<float>(internalWidth) / static_cast<float>(externalWidth);
    const float ry = static_cast<float>(internalHeight) / static_cast<float>(externalHeight);
    return CVector2<int>(static_cast<int>(static_cast<float>(dx) * rx),
                         static_cast<int>(static_cast<float>(dy) * ry));
}

void CDebugLines::AddPolyline(const CEntry& entry)
{
    // Clearing waits until here so that drawn lines stay available for further frames.
    if (myDrawn) Clear();
    myEntries.push_back(entry);
}

void CDebugLines::Clear()
{
    myEntries.clear();
    myDrawn = false;
    myDrawCount = 0;
}

namespace impl {

namespace {
CGlobalRenderer* theGlobals = nullptr;
}

CGlobalOpenGL::CGlobalOpenGL()
    : myRenderState(new CRenderState), myScreenCoordinates(new CScreenCoordinates),
      myDebugLines(new CDebugLines)
{
}

CGlobalOpenGL::~CGlobalOpenGL()
{
    // Unregisters itself first, or GetRendererGlobals would go on returning a deleted object.
    if (theGlobals == this) theGlobals = nullptr;
    delete myRenderState;
    delete myScreenCoordinates;
    delete myDebugLines;
}

CGlobalRenderer* GetRendererGlobals()
{
    if (theGlobals) return theGlobals;
    return CGlobalOpenGL::GetSingletonPtr();
}

void SetRendererGlobals(CGlobalRenderer* globals)
{
    theGlobals = globals;
}

} // namespace impl

} // namespace kest
