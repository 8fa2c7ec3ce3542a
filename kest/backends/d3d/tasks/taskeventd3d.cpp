/*
 * Hands the event task the shared coordinates object that CTaskGfxD3D fills with the back buffer
 * size.
 */
#include "kest/backends/d3d/tasks/taskeventd3d.h"

#include "kest/backends/d3d/renderer/renderglobalsd3d.h"

namespace kest {

const CScreenCoordinates* CTaskEventD3D::GetScreenCoordinates() const
{
    return impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
}

} // namespace kest
