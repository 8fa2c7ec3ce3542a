/*
 * Puts the makers of the three OpenGL task types into the task factory when TaskLoad asks for
 * them.
 */
#include "kest/backends/opengl/tasks/opengltasks.h"

#include "kest/backends/opengl/tasks/taskeventopengl.h"
#include "kest/backends/opengl/tasks/taskgfxopengl.h"
#include "kest/backends/opengl/tasks/taskwindowopengl.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/taskfactory.h"

namespace kest {

void RegisterOpenGLTasks()
{
    CTaskFactory* factory = CTaskFactory::GetSingletonPtr();
    factory->RegisterTaskType<CTaskWindowOpenGL>("window");
    factory->RegisterTaskType<CTaskEventOpenGL>("event");
    factory->RegisterTaskType<CTaskGfxOpenGL>("gfx");
}

namespace {
// Hands over only the function's address, so no type has a maker until TaskLoad runs.
CTaskLibraryRegistrar theOpenGLLibrary("opengl", &RegisterOpenGLTasks);
}

} // namespace kest
