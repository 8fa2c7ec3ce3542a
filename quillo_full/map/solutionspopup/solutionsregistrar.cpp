// Installs the level solutions pop-up before main; built as an OBJECT
// library (quillo_solutionspopup_registrar) so no linker drops it.
#include "quillo_full/map/solutionspopup/levelsolutions.h"

namespace {

struct SLevelSolutionsInstaller
{
    SLevelSolutionsInstaller() { quillo::InstallLevelSolutionsPopUp(); }
} theLevelSolutionsInstaller;

} // namespace
