// The task type "map", registered before main; an OBJECT library
// (quillo_maptask_registrar) so that no linker drops it.
#include "quillo_full/map/maptask/maptask.h"

#include "kest/tasks/taskfactory.h"

namespace {

const kest::CTaskRegistrar<quillo::CMapTask> theMapTaskRegistrar("map");

} // namespace
