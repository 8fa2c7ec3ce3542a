/*
 * Maps mouse positions through the screen coordinates kept in the OpenGL renderer globals.
 */
#include "kest/backends/opengl/tasks/taskeventopengl.h"

#include "kest/gfx/renderer/renderglobals.h"

namespace kest {

CTaskEventOpenGL::CTaskEventOpenGL()
{
    // Gained comes last, so listeners end up focused.
    GetBridge()->FocusChange(false);
    GetBridge()->FocusChange(true);
}

const CScreenCoordinates* CTaskEventOpenGL::GetScreenCoordinates() const
{
    return impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
}

} // namespace kest
