// Registers the task type "menu" before main and makes it the root task's
// sub-task "Menu"; built as an OBJECT library (quillo_mainmenu_registrar)
// so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/flow/mainmenu/mainmenutask.h"
#include "quillo_full/flow/root/quillomanagertask.h"

namespace {

const kest::CTaskRegistrar<quillo::CQuilloMainMenuTask> theMenuTaskRegistrar("menu");

struct SMenuSubTask
{
    SMenuSubTask()
    {
        quillo::SetSubTaskMaker(quillo::SUBTASK_MENU, [] { return new quillo::CQuilloMainMenuTask; });
    }
} theMenuSubTask;

} // namespace
