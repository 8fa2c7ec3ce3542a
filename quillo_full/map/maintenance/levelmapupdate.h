// The developer's tool that brings the level list and the level map back
// into step after levels were added to either: every level of the list gets
// a node on the map (at (512, 384) on island 0, no connections), every node
// of the map an entry at the end of the list. Nothing is removed or moved.
// It then writes the player's list (with progress), the shipped list
// (without) and the map data, all in the working folder and each replaced
// whole. It changes shipped files, so it runs only with the debug option
// runningDebug on. Main thread only.
#ifndef QUILLO_MAP_MAINTENANCE_LEVELMAPUPDATE_H
#define QUILLO_MAP_MAINTENANCE_LEVELMAPUPDATE_H

#include <string>

namespace quillo {

struct SLevelMapFiles
{
    SLevelMapFiles();

    std::string mapData;      // "data/map/map_data.xml"
    std::string playerList;   // "data/player_level_list.xml"
    std::string shippedList;  // "data/level_list.xml"
    // Run first, when set: the level thumbnails are rebuilt.
    void (*createThumbnails)();
};

// False, with a log line, without runningDebug; true once the files are
// written (a file that cannot be written is logged by the writer and the
// steps after it still run). The level list in memory keeps its progress.
bool UpdateLevelMapData(const SLevelMapFiles& files = SLevelMapFiles());

} // namespace quillo

#endif
