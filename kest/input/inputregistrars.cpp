// Registers the task types "keyboard" and "mouse" before main. Both live in
// this one unit so that they register in this order whatever the link order;
// built as an OBJECT library (kest_input_registrar) so that no linker drops it.
#include "kest/input/taskkeyboard.h"
#include "kest/input/taskmouse.h"
#include "kest/tasks/taskfactory.h"

namespace {

const kest::CTaskRegistrar<kest::CTaskKeyboard> theKeyboardRegistrar("keyboard");
const kest::CTaskRegistrar<kest::CTaskMouse> theMouseRegistrar("mouse");

} // namespace
