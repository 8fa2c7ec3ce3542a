// The "d3d" task library (full build only): TaskLoad("d3d") registers the
// Direct3D backend's task types in the task factory, in this order:
//   "window"  CTaskWindowD3D  (priority 1000, name "window" until started)
//   "event"   CTaskEventD3D
//   "gfx"     CTaskGfxD3D
// A type name that already has a maker keeps it. The library announces
// itself to TaskLoad from d3dtasks.cpp, linked whole (the OBJECT library
// kest_platform_d3d_tasks), and only into quillo_full.
//
// Main thread only.
#ifndef KEST_BACKENDS_D3D_TASKS_D3DTASKS_H
#define KEST_BACKENDS_D3D_TASKS_D3DTASKS_H

namespace kest {

void RegisterD3DTasks();

} // namespace kest

#endif
