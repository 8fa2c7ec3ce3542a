// Registers the task type "debug" before main; built as an OBJECT library
// (kest_debug_registrar) so that no linker drops it.
#include "kest/devtools/debug/taskdebug.h"
#include "kest/tasks/taskfactory.h"

namespace {

const kest::CTaskRegistrar<kest::CTaskDebug> theDebugRegistrar("debug");

} // namespace
