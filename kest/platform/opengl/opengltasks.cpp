/*
 * Ties the OpenGL window, event and gfx tasks to their type names in the task factory, once the
 * library "opengl" is loaded.
 */
#include "kest/platform/opengl/opengltasks.h"

#include "kest/platform/opengl/taskeventopengl.h"
#include "kest/platform/opengl/taskgfxopengl.h"
#include "kest/platform/opengl/taskwindowopengl.h"
#include "kest/platform/taskload/taskload.h"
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
// A namespace-scope object, so the function is handed over during static initialisation.
CTaskLibraryRegistrar theOpenGLLibrary("opengl", &RegisterOpenGLTasks);
}

} // namespace kest
