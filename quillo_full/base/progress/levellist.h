// The game's levels in order, the player's progress through them and the star
// records. Made on first use from the shipped "data/level_list.xml" and the
// player's copy "data/player_level_list.xml" in the per-user folder (a player
// copy that cannot be read is set aside, never overwritten). Progress reaches
// the disk when a level is advanced and when the game stops (SaveAtStop);
// the destructor saves only if that did not happen. Main thread only.
#ifndef QUILLO_PROGRESS_LEVELLIST_H
#define QUILLO_PROGRESS_LEVELLIST_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/progress/starmanager.h"

#include <string>
#include <vector>

namespace quillo {

struct LevelListEntry
{
    LevelListEntry() : myCompleted(false), myIslandId(0) {}
    LevelListEntry(const std::string& file, const std::string& name, bool completed, int island)
        : myFilename(file), myLevelName(name), myCompleted(completed), myIslandId(island)
    {
    }

    std::string myFilename;
    std::string myLevelName;
    bool myCompleted;
    int myIslandId;
};

class CQuilloLevelList : public kest::CStaticSingleton<CQuilloLevelList>
{
public:
    static const char* const SHIPPED_LIST;   // "data/level_list.xml"
    static const char* const PLAYER_LIST;    // "data/player_level_list.xml"
    static const int MAX_POSITION = 9999;

    CQuilloLevelList();
    ~CQuilloLevelList() override;

    std::string GetLevelFilename(int index) const;
    // Entry 0, always empty, included.
    int GetLevelCount() const { return static_cast<int>(myLevels.size()); }
    bool IsLevelCompleted(int index) const;
    bool IsLevelFileCompleted(const std::string& file) const;
    // The level name, or the file name when the entry has none; "" when unknown.
    std::string GetLevelName(const std::string& file) const;
    void SetCurrentLevel(const std::string& file);
    std::string GetCurrentLevel() const { return myLastPlayedLevel; }
    void SetLevelCompleted(const std::string& file, bool completed);
    void SetIslandId(const std::string& file, int island);
    int CountIslandLevels(int island) const;
    int CountCompletedIslandLevels(int island) const;
    void AddLevel(const std::string& file);
    // Completes the current level, moves on, saves the player's copy and
    // answers the next level's file name ("" after the last).
    std::string AdvanceToNextLevel();
    void ResetProgress();
    // Every entry, entry 0 included, completed with stars 0 to 4; answers
    // the number of entries.
    int CompleteAllLevels();

    void Serialize(kest::CXmlSerializeContext& context);
    bool LoadFromFile(const std::string& file);
    bool SaveToFile(const std::string& file, const std::string& rootName) const;

    // The player's copy in the per-user folder, written atomically.
    bool SavePlayerList();
    // The game's stop: saves, and the destructor then leaves the file alone.
    bool SaveAtStop();
    // Program teardown: SaveAtStop and delete, when the list was made.
    static void ShutDown();

    std::vector<LevelListEntry> myLevels;
    int myCurrentLevel;
    CStarManager myStarManager;
    std::string myLastPlayedLevel;
    int myVersion;
    bool myShowMap;

private:
    int FindLevel(const std::string& file) const;

    bool mySavedAtStop;
};

} // namespace quillo

#endif
