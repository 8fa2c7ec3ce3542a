// Puts the web service's entries into the game flow before main.
#include "quillo_full/online/webinterface/webinterface.h"

namespace {

const bool theWebFlowServices = (quillo::InstallWebFlowServices(), true);

} // namespace
