// Registers the root task type "quillo" before main; built as an OBJECT
// library (quillo_flow_registrar) so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/flow/root/quillomanagertask.h"

namespace {

const kest::CTaskRegistrar<quillo::CQuilloManagerTask> theRootTaskRegistrar("quillo");

} // namespace
