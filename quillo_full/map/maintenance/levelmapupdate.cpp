/*
 * Brings the map data and the level list into step and writes both out, for use by developers.
 * Levels known only to the list get a map entry, then the map's levels are added to the list. The
 * same list in memory is written twice, first with the player's progress and then without it, so
 * the progress has to be set aside in between.
 */
#include "quillo_full/map/maintenance/levelmapupdate.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"

namespace quillo {

SLevelMapFiles::SLevelMapFiles()
    : mapData(MAP_DATA_FILE), playerList(CQuilloLevelList::PLAYER_LIST),
      shippedList(CQuilloLevelList::SHIPPED_LIST), createThumbnails(nullptr)
{
}

bool UpdateLevelMapData(const SLevelMapFiles& files)
{
    if (!CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug) {
        kest::CLog::GetSingletonPtr()->Warning()
            << "UpdateLevelMapData() - only with the debug option runningDebug: it rewrites shipped files"
            << std::endl;
        return false;
    }
    if (files.createThumbnails) files.createThumbnails();

    CLevelMapData map;
    // When no root comes back the map stays empty and is filled from the level list alone.
    if (kest::CXmlNode* root = ReadMapFile(files.mapData)) {
        kest::XmlNodeToValue(root, map);
        kest::CXmlNode::FreeNode(root);
    }

    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    for (int i = 0; i < list->GetLevelCount(); ++i) {
        const std::string file = list->GetLevelFilename(i);
        if (map.HasLevelFile(file)) continue;
        LevelEntry entry;
        entry.LevelFilename = file;
        // Taken before the entry is added, so a map of three levels gives the new one id 3.
        entry.id = map.GetLevelCount();
        map.myEntries.push_back(entry);
    }
    for (const LevelEntry& entry : map.myEntries) list->AddLevel(entry.LevelFilename);

    list->SaveToFile(files.playerList, "LevelList");
    // The progress comes back from memory, not from the file just written:
    // a file that could not be written must not cost the player it.
    const std::vector<LevelListEntry> levels = list->myLevels;
    const CStarManager stars = list->myStarManager;
    list->ResetProgress();
    list->SaveToFile(files.shippedList, "LevelList");
    list->myLevels = levels;
    list->myStarManager = stars;

    kest::XmlValueToFile(map, files.mapData, "MapData");
    return true;
}

} // namespace quillo
