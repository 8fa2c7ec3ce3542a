/*
 * Connects the name "d3d" to this backend's tasks: a registrar object, constructed during static
 * initialisation, hands TaskLoad the function that gives the task factory one class per type name.
 */
#include "kest/backends/d3d/tasks/d3dtasks.h"

#include "kest/backends/d3d/tasks/taskeventd3d.h"
#include "kest/backends/d3d/tasks/taskgfxd3d.h"
#include "kest/backends/d3d/tasks/taskwindowd3d.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/taskfactory.h"

namespace kest {

void RegisterD3DTasks()
{
    CTaskFactory* factory = CTaskFactory::GetSingletonPtr();
    factory->RegisterTaskType<CTaskWindowD3D>("window");
    factory->RegisterTaskType<CTaskEventD3D>("event");
    factory->RegisterTaskType<CTaskGfxD3D>("gfx");
}

namespace {
CTaskLibraryRegistrar theD3DLibrary("d3d", &RegisterD3DTasks);
}

} // namespace kest
