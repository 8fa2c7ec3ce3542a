#include "kest/backends/d3d/tasks/taskwindowd3d.h"

#include "kest/backends/d3d/renderer/renderglobalsd3d.h"

namespace kest {

CTaskWindowD3D::CTaskWindowD3D() { impl::SetRendererGlobals(impl::CGlobalD3D::GetSingletonPtr()); }

void CTaskWindowD3D::OnVideoModeSet(bool)
{
    // The back buffer is stretched over the whole window.
    impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates()->SetExternalCoordinates(myWidth, myHeight);
}

void CTaskWindowD3D::StoreRenderState(bool fullscreen, int mode)
{
    impl::CGlobalD3D::GetSingletonPtr()->GetRenderState()->Store(fullscreen, mode);
}

} // namespace kest
