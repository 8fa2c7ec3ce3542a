// Installs the level map's developer tools behind the root task's commands
// DevCreateThumbnails and DevUpdateLevelMap before main; an OBJECT library
// (quillo_mapdevcommands_registrar) so that no linker drops it.
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/map/maintenance/levelmapupdate.h"
#include "quillo_full/map/thumbnails/levelthumbnails.h"

namespace {

struct SMapDeveloperCommands
{
    SMapDeveloperCommands()
    {
        quillo::SetDeveloperAction("DevCreateThumbnails", [] { quillo::CreateLevelThumbnails(); });
        quillo::SetDeveloperAction("DevUpdateLevelMap", [] {
            quillo::SLevelMapFiles files;
            files.createThumbnails = &quillo::CreateLevelThumbnails;
            quillo::UpdateLevelMapData(files);
        });
    }
} theMapDeveloperCommands;

} // namespace
