// Registers the task type "utils_updatelevels" before main and gives it the
// level editor; an OBJECT library
// (quillo_updatelevels_registrar) so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/online/updatelevels/editorresaver.h"
#include "quillo_full/online/updatelevels/updatelevelstask.h"

namespace {

const kest::CTaskRegistrar<quillo::CUpdateLevelsTask> theUpdateLevelsRegistrar("utils_updatelevels");

struct SResaverMaker
{
    SResaverMaker()
    {
        quillo::SetLevelResaverMaker(
            [](const std::string& emptyLevel) { return new quillo::CLevelEditorResaver(emptyLevel); });
    }
} theResaverMaker;

} // namespace
