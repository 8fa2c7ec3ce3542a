// Puts the level map behind the game task before main; an OBJECT library
// (quillo_gamemap_registrar) so that no linker drops it.
#include "quillo_full/map/gamemap/gamelevelmap.h"

namespace {

struct SInstallGameMap
{
    SInstallGameMap()
    {
        quillo::SetGameMapMaker([](quillo::IGameMapCallback* callback) { return new quillo::CGameLevelMap(callback); });
    }
} theGameMap;

} // namespace
