// Registers the task type "editor" before main, makes it the root task's
// sub-task "Editor" and gives the editor its toolbars and menu; built as an OBJECT
// library (quillo_editor_registrar) so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/editor/menu/editormenu.h"
#include "quillo_full/editor/task/leveleditortask.h"
#include "quillo_full/editor/toolbars/editortoolbars.h"
#include "quillo_full/flow/root/quillomanagertask.h"

namespace {

const kest::CTaskRegistrar<quillo::CLevelEditorTask> theEditorTaskRegistrar("editor");

struct SEditorSubTask
{
    SEditorSubTask()
    {
        quillo::SetSubTaskMaker(quillo::SUBTASK_EDITOR, [] { return new quillo::CLevelEditorTask; });
        quillo::SetEditorToolbarsMaker(
            [](quillo::ILevelEditorCommandSet* commands) { return new quillo::CEditorToolbars(commands); });
        quillo::SetEditorMenuMaker([] { return new quillo::CEditorMenu; });
    }
} theEditorSubTask;

} // namespace
