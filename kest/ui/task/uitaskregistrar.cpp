// Registers the task type "ui" before main; an OBJECT library
// (kest_uitask_registrar) so that no linker drops it.
#include "kest/ui/task/uitask.h"
#include "kest/tasks/taskfactory.h"

namespace {

const kest::CTaskRegistrar<kest::CUiTask> theUiRegistrar("ui");

} // namespace
