// The star records of the player: one flag per star id, the id being the
// level's file name in lower case, "_s" and the star kind. Kept with the level
// list. The star count adds one bonus star per completed level of the level
// list that has all three kinds of solution; a bonus star earned on top of
// others announces itself with the new-star box.
#ifndef QUILLO_PROGRESS_STARMANAGER_H
#define QUILLO_PROGRESS_STARMANAGER_H

#include "kest/utils/xml/xmlserialize.h"

#include <map>
#include <string>

namespace quillo {

struct LevelListEntry;

// Only the letters A to Z are folded; every other byte stays.
std::string ToLowerAscii(const std::string& text);

struct StarData
{
    StarData() : myValue(false) {}
    void Serialize(kest::CXmlSerializeContext& context);

    std::string myId;
    bool myValue;
};

class CStarManager
{
public:
    CStarManager() : myLastStarCount(0), myBonusStars(0) {}

    static std::string MakeStarId(const std::string& levelFile, int kind);
    void AddStar(const LevelListEntry& level, int kind);
    bool HasStar(const std::string& id) const;
    // The record of star index of the level (key MakeStarId): collected
    // when it exists with its flag set.
    bool IsStarCollected(const std::string& levelFile, int index) const;
    void SetStarCollected(const std::string& levelFile, int index);
    // Records whose flag is set plus the stored bonus count. With the check,
    // a bonus not counted yet (0) is counted first (CheckNewBonusStars).
    int GetStarCount(bool checkNewBonusStars);
    // Stores CountBonusStars(); when that grew from a non-zero count, runs
    // "Game::OpenPopUp(popup_newstarbox)" and answers true. Growth from 0
    // (a fresh start, or the first bonus star) opens nothing.
    bool CheckNewBonusStars();

    // "StarData" children with "id" and "value", in id order. Reading empties
    // the records first; the first record of an id wins.
    void Serialize(kest::CXmlSerializeContext& context);

    std::map<std::string, bool> myStars;
    int myLastStarCount;
    int myBonusStars;   // the stored bonus count; 0 also means not counted yet
};

extern const char* const NEW_STAR_BOX_LINE;   // "Game::OpenPopUp(popup_newstarbox)"

// The player's star count, with the check: the level list's star manager's
// GetStarCount(true).
int GetPlayerStarCount();
// Levels of the level list marked completed that have all solution kinds.
int CountBonusStars();
// Entries of that island with a file name and all solution kinds, completed
// or not (the sea map's island text; CQuilloLevelList::CountIslandLevels
// gives its level count).
int CountIslandBonusStars(int island);

} // namespace quillo

#endif
