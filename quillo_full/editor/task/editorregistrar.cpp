// Registers the task type "editor" before main and makes it the root task's
// sub-task "Editor"; built as an OBJECT library (quillo_editor_registrar)
// so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/editor/task/leveleditortask.h"
#include "quillo_full/flow/root/quillomanagertask.h"

namespace {

const kest::CTaskRegistrar<quillo::CLevelEditorTask> theEditorTaskRegistrar("editor");

struct SEditorSubTask
{
    SEditorSubTask()
    {
        quillo::SetSubTaskMaker(quillo::SUBTASK_EDITOR, [] { return new quillo::CLevelEditorTask; });
    }
} theEditorSubTask;

} // namespace
