// The Direct3D renderer's globals (full build only): impl::CGlobalD3D holds
// the window and device state (CRenderStateD3D: the device, the sprite
// device and the switch that lets the surfaces draw through it), the screen
// coordinates and the debug-line queue, like the OpenGL ones
// (renderglobals.h). Made on first use, never deleted by the engine. The
// device pointers are copies; the Direct3D graphics task owns the objects.
//
// Main thread only.
#ifndef KEST_BACKENDS_D3D_RENDERER_RENDERGLOBALSD3D_H
#define KEST_BACKENDS_D3D_RENDERER_RENDERGLOBALSD3D_H

#include "kest/gfx/renderer/renderglobals.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"

namespace kest {

class CRenderStateD3D : public CRenderState
{
public:
    CRenderStateD3D() : device(nullptr), spriteDevice(nullptr), useSpriteDevice(true) {}

    d3d9sw::IDirect3DDevice9* device;
    d3d9sw::ID3DXSprite* spriteDevice;
    // While true the texture surfaces hand their drawing to the sprite
    // device, which draws nothing (the console variable
    // "d3d_use_sprite_device").
    bool useSpriteDevice;
};

// Draws every queued polyline with the line object (between its Begin and
// End), each point through the current camera, colour packed with the
// colour's own shifts. Lines that are not replaced stay for 32 drawn frames.
void D3D_DrawDebugLines(CDebugLines& lines, d3d9sw::ID3DXLine* line);

namespace impl {

class CGlobalD3D : public CGlobalRenderer, public CSingleton<CGlobalD3D>
{
public:
    CGlobalD3D();
    ~CGlobalD3D() override;

    CRenderState* GetRenderState() override { return myRenderState; }
    CRenderStateD3D* GetD3DRenderState() { return myRenderState; }
    CScreenCoordinates* GetScreenCoordinates() override { return myScreenCoordinates; }
    CDebugLines* GetDebugLines() override { return myDebugLines; }

private:
    CGlobalD3D(const CGlobalD3D&) = delete;
    CGlobalD3D& operator=(const CGlobalD3D&) = delete;

    CRenderStateD3D* myRenderState;
    CScreenCoordinates* myScreenCoordinates;
    CDebugLines* myDebugLines;
};

} // namespace impl

} // namespace kest

#endif
