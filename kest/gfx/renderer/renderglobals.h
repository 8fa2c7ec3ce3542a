// Renderer globals: the small state that a backend's window, event and
// graphics tasks and its surfaces share. Each backend has one object of its
// own (impl::CGlobalOpenGL here, impl::CGlobalD3D in kest/backends/d3d/renderer),
// made on first use and living until program exit.
// It holds the window state (CRenderState), the relation between the fixed
// internal screen of 1024 x 768 and the real window (CScreenCoordinates) and
// the queue of debug polylines drawn on top of the frame (CDebugLines).
//
// ScreenSurface is the process-wide screen surface: the null surface from a
// static initialiser, the running graphics task's screen surface while it
// runs. Not owned through the pointer.
//
// Main thread only.
#ifndef KEST_GFX_RENDERER_RENDERGLOBALS_H
#define KEST_GFX_RENDERER_RENDERGLOBALS_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <list>
#include <vector>

namespace kest {

class IPixel;

// The current screen surface; may be null between a graphics task's stop and
// the next start, so readers check it.
extern IPixel* ScreenSurface;

// Window state written by the window task.
class CRenderState
{
public:
    CRenderState() : fullscreen(false), fullscreenMode(0), modeKnown(false) {}
    virtual ~CRenderState() {}

    bool fullscreen;     // SDL fullscreen (mode 1)
    int fullscreenMode;  // 0 windowed, 1 SDL fullscreen, 2 borderless desktop
    // Set once a window task has stored its mode: until then the mode above
    // says nothing about a window (the game keeps the player's choice).
    bool modeKnown;

    // What a window task stores when it sets a mode.
    void Store(bool isFullscreen, int mode)
    {
        fullscreen = isFullscreen;
        fullscreenMode = mode;
        modeKnown = true;
    }
};

// A viewport within the window, in window pixels.
struct CViewport
{
    int x;
    int y;
    int w;
    int h;
};

// The largest 4:3 viewport centred in a window of w x h pixels. Computed in
// integers, so 4:3 windows get exactly their own size.
CViewport ComputeViewport4x3(int windowWidth, int windowHeight);

class CScreenCoordinates
{
public:
    CScreenCoordinates();
    virtual ~CScreenCoordinates() {}

    // Stores the external size; when its aspect differs from the internal
    // one, logs it and derives the adjusted internal width.
    void SetExternalCoordinates(int width, int height);
    // OpenGL: the viewport's size becomes the external size, its offsets are
    // kept for the mouse mapping.
    void SetViewport(const CViewport& viewport);

    // Window position to internal coordinates (with the viewport offsets).
    CVector2<int> MapPosition(int x, int y) const;
    // Relative motion to internal units (no offsets).
    CVector2<int> MapRelative(int dx, int dy) const;

    int internalWidth;
    int internalHeight;
    int adjustedInternalWidth;
    int externalWidth;
    int externalHeight;
    int viewportOffsetX;
    int viewportOffsetY;
};

// Polylines in internal screen coordinates (before the camera) that the
// physics debug drawing queues and each backend's screen surface draws over
// the frame; they stay until new ones are queued.
class CDebugLines
{
public:
    struct CEntry
    {
        std::vector<CVector2<int> > points;
        CColor<unsigned char> color;
    };

    CDebugLines() : myDrawn(false), myDrawCount(0) {}
    virtual ~CDebugLines() {}

    // After a draw, the first new line replaces everything drawn before.
    void AddPolyline(const CEntry& entry);
    bool IsEmpty() const { return myEntries.empty(); }
    void Clear();
    const std::list<CEntry>& GetEntries() const { return myEntries; }
    bool IsDrawn() const { return myDrawn; }
    void SetDrawn(bool drawn) { myDrawn = drawn; }
    // Direct3D: frames drawn since the lines were first drawn.
    int GetDrawCount() const { return myDrawCount; }
    void SetDrawCount(int count) { myDrawCount = count; }

private:
    std::list<CEntry> myEntries;
    bool myDrawn;
    int myDrawCount;
};

namespace impl {

// What every backend's globals offer; the game reads the running backend's
// through GetRendererGlobals().
class CGlobalRenderer
{
public:
    virtual ~CGlobalRenderer() {}
    virtual CRenderState* GetRenderState() = 0;
    virtual CScreenCoordinates* GetScreenCoordinates() = 0;
    virtual CDebugLines* GetDebugLines() = 0;
};

class CGlobalOpenGL : public CGlobalRenderer, public CStaticSingleton<CGlobalOpenGL>
{
public:
    CGlobalOpenGL();
    ~CGlobalOpenGL() override;

    CRenderState* GetRenderState() override { return myRenderState; }
    CScreenCoordinates* GetScreenCoordinates() override { return myScreenCoordinates; }
    CDebugLines* GetDebugLines() override { return myDebugLines; }

private:
    CGlobalOpenGL(const CGlobalOpenGL&) = delete;
    CGlobalOpenGL& operator=(const CGlobalOpenGL&) = delete;

    CRenderState* myRenderState;
    CScreenCoordinates* myScreenCoordinates;
    CDebugLines* myDebugLines;
};

// The globals of the running backend: those given to SetRendererGlobals, by
// default (and always in the OpenGL-only build) the OpenGL ones.
CGlobalRenderer* GetRendererGlobals();
// Null returns to the OpenGL globals. Not owned.
void SetRendererGlobals(CGlobalRenderer* globals);

} // namespace impl

} // namespace kest

#endif
