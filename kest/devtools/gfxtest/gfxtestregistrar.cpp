// Registers the task type "gfxtest" before main; built as an OBJECT library
// (kest_gfxtest_registrar) so that no linker drops it.
#include "kest/devtools/gfxtest/testtaskgfx.h"
#include "kest/tasks/taskfactory.h"

namespace {

const kest::CTaskRegistrar<kest::CTestTaskGfx> theGfxTestRegistrar("gfxtest");

} // namespace
