// The "opengl" task library: TaskLoad("opengl") registers the OpenGL
// backend's task types in the task factory, in this order:
//   "window"  CTaskWindowOpenGL  (priority 1000, name "window" until started)
//   "event"   CTaskEventOpenGL
//   "gfx"     CTaskGfxOpenGL
// A type name that already has a maker keeps it. The library announces
// itself to TaskLoad from opengltasks.cpp, which must be linked whole (it is
// the OBJECT library kest_platform_opengl_tasks).
//
// Main thread only.
#ifndef KEST_BACKENDS_OPENGL_TASKS_OPENGLTASKS_H
#define KEST_BACKENDS_OPENGL_TASKS_OPENGLTASKS_H

namespace kest {

void RegisterOpenGLTasks();

} // namespace kest

#endif
