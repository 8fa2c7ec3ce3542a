// Registers the task type "updatedownloader" before main; an OBJECT library
// (quillo_updater_registrar) so that no linker drops it.
#include "kest/tasks/taskfactory.h"
#include "quillo_full/online/updater/updatedownloader.h"

namespace {

const kest::CTaskRegistrar<quillo::CUpdateDownloaderTask> theUpdateDownloaderRegistrar("updatedownloader");

} // namespace
