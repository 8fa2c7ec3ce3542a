// The star records of the player: one flag per star id, the id being the
// level's file name in lower case, "_s" and the star kind. Kept with the level
// list; the level map counts them and adds its bonus stars.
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
    // Records whose flag is set plus the bonus stars. Evaluating the bonus
    // belongs to the level map; until it has run the bonus is the one held.
    int GetStarCount(bool evaluateBonus) const;

    // "StarData" children with "id" and "value", in id order. Reading empties
    // the records first; the first record of an id wins.
    void Serialize(kest::CXmlSerializeContext& context);

    std::map<std::string, bool> myStars;
    int myLastStarCount;
    int myBonusStars;
};

} // namespace quillo

#endif
