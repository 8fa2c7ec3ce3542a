// Registers the task type "game" before main and makes it the root task's
// sub-task "Game"; built as an OBJECT library (quillo_game_registrar) so
// that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/flow/levelplay/gametask.h"

namespace {

const kest::CTaskRegistrar<quillo::CQuilloTask> theGameTaskRegistrar("game");

struct SGameSubTask
{
    SGameSubTask()
    {
        quillo::SetSubTaskMaker(quillo::SUBTASK_GAME, [] { return new quillo::CQuilloTask; });
    }
} theGameSubTask;

} // namespace
