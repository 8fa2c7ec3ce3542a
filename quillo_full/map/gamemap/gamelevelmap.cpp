/*
 * Passes the map's requests to start a level or a playback on to the game task's callback, and
 * drops them when that callback is null.
 */
#include "quillo_full/map/gamemap/gamelevelmap.h"

namespace quillo {

CGameLevelMap::CGameLevelMap(IGameMapCallback* callback) : myCallback(callback) { myMap.SetLevelCallback(this); }

CGameLevelMap::~CGameLevelMap() {}

void CGameLevelMap::LoadLevel(const std::string& levelFile)
{
    if (myCallback) myCallback->StartLevelFromMap(levelFile);
}

void CGameLevelMap::LoadPlayback(const std::string& playbackFile, const std::string& levelFile)
{
    if (myCallback) myCallback->StartPlaybackFromMap(playbackFile, levelFile);
}

} // namespace quillo
