// CTaskEventD3D: the event task of the Direct3D renderer (full build).
// Mouse positions are mapped with the Direct3D screen coordinates: the back
// buffer fills the whole window, so there are no offsets.
//
// Registered as "event" by TaskLoad("d3d"). Main thread only.
#ifndef KEST_BACKENDS_D3D_TASKS_TASKEVENTD3D_H
#define KEST_BACKENDS_D3D_TASKS_TASKEVENTD3D_H

#include "kest/backends/sdl/taskevent.h"

namespace kest {

class CTaskEventD3D : public CTaskEventSDL
{
protected:
    const CScreenCoordinates* GetScreenCoordinates() const override;
};

} // namespace kest

#endif
