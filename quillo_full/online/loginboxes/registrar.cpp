// Makes the login, connecting, register and play-offline boxes the pop-up
// handler's before main; an OBJECT library so that no linker drops it.
#include "quillo_full/online/loginboxes/loginboxes.h"

namespace {

const bool theLoginBoxes = (quillo::InstallLoginBoxes(), true);

} // namespace
