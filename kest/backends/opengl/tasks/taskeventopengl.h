// CTaskEventOpenGL: the event task of the OpenGL renderer. Mouse positions
// are mapped with the OpenGL screen coordinates, whose viewport offsets
// leave out the black bars of a window that is not 4:3.
//
// Registered as "event" by TaskLoad("opengl"). Main thread only.
#ifndef KEST_BACKENDS_OPENGL_TASKS_TASKEVENTOPENGL_H
#define KEST_BACKENDS_OPENGL_TASKS_TASKEVENTOPENGL_H

#include "kest/backends/sdl/taskevent.h"

namespace kest {

class CTaskEventOpenGL : public CTaskEventSDL
{
public:
    // Tells the bridge: focus lost, then gained.
    CTaskEventOpenGL();

protected:
    const CScreenCoordinates* GetScreenCoordinates() const override;
};

} // namespace kest

#endif
