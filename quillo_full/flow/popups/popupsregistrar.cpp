// Makes the pop-up handler of this folder the root task's before main;
// built as an OBJECT library (quillo_popups_registrar) so no linker drops it.
#include "quillo_full/flow/popups/popuphandler.h"

namespace {

struct SPopUpHandlerInstaller
{
    SPopUpHandlerInstaller() { quillo::InstallPopUpHandler(); }
} thePopUpHandlerInstaller;

} // namespace
