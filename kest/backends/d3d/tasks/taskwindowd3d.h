// CTaskWindowD3D: the window task of the Direct3D renderer (full build), a
// plain SDL software window that the software device presents into. On top
// of the shared window task it makes the Direct3D renderer globals the
// running ones and tells them the window's size after every video mode.
//
// Registered as "window" by TaskLoad("d3d"). Main thread only.
#ifndef KEST_BACKENDS_D3D_TASKS_TASKWINDOWD3D_H
#define KEST_BACKENDS_D3D_TASKS_TASKWINDOWD3D_H

#include "kest/backends/sdl/taskwindow.h"

namespace kest {

class CTaskWindowD3D : public CTaskWindowSDL
{
public:
    CTaskWindowD3D();

protected:
    void OnVideoModeSet(bool hadSurface) override;
    void StoreRenderState(bool fullscreen, int mode) override;
};

} // namespace kest

#endif
