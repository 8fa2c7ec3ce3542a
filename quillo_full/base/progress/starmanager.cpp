/*
 * Keeps the player's star flags by id and adds the bonus stars to their count. The ids come from
 * MakeStarId, so setting and asking agree whatever the case of the file name. The bonus count is
 * worked out from the level list and the solution index, then held in myBonusStars; it is not
 * written with the flags.
 */
#include "quillo_full/base/progress/starmanager.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/solutionrecords.h"

#include <sstream>

namespace quillo {

std::string ToLowerAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

void StarData::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerializeAttribute(context, myId, "id");
    kest::XmlSerializeAttribute(context, myValue, "value");
}

// "Levels/A.xml" with kind 2 gives "levels/a.xml_s2".
std::string CStarManager::MakeStarId(const std::string& levelFile, int kind)
{
    std::ostringstream id;
    id << ToLowerAscii(levelFile) << "_s" << kind;
    return id.str();
}

void CStarManager::AddStar(const LevelListEntry& level, int kind)
{
    myStars[MakeStarId(level.myFilename, kind)] = true;
}

// Uses find, since operator[] would add a false record for each id asked about.
bool CStarManager::HasStar(const std::string& id) const
{
    const auto found = myStars.find(id);
    return found != myStars.end() && found->second;
}

const char* const NEW_STAR_BOX_LINE = "Game::OpenPopUp(popup_newstarbox)";

bool CStarManager::IsStarCollected(const std::string& levelFile, int index) const
{
    return HasStar(MakeStarId(levelFile, index));
}

void CStarManager::SetStarCollected(const std::string& levelFile, int index)
{
    myStars[MakeStarId(levelFile, index)] = true;
}

// With 5 flags set, a stored bonus of 0 and 2 bonus levels, the check makes this 7. Once the
// stored count is not 0 it is used as it stands, until CheckNewBonusStars is called again.
int CStarManager::GetStarCount(bool checkNewBonusStars)
{
    int count = 0;
    for (const auto& star : myStars)
        if (star.second) ++count;
    if (myBonusStars == 0 && checkNewBonusStars) CheckNewBonusStars();
    return count + myBonusStars;
}

bool CStarManager::CheckNewBonusStars()
{
    const int now = CountBonusStars();
    const int old = myBonusStars;
    // Stored before the box opens and also when the count fell: 3 to 2 is silent, and a later 2 to
    // 3 opens the box.
    myBonusStars = now;
    if (old == 0 || old >= now) return false;
    ExecuteCommand(NEW_STAR_BOX_LINE);
    return true;
}

int GetPlayerStarCount() { return CQuilloLevelList::GetSingletonPtr()->myStarManager.GetStarCount(true); }

int CountBonusStars()
{
    const CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    int count = 0;
    for (int i = 0; i < list->GetLevelCount(); ++i)
        if (list->IsLevelCompleted(i) && HasAllSolutionKinds(list->GetLevelFilename(i))) ++count;
    return count;
}

int CountIslandBonusStars(int island)
{
    int count = 0;
    for (const LevelListEntry& entry : CQuilloLevelList::GetSingletonPtr()->myLevels)
        if (entry.myIslandId == island && !entry.myFilename.empty() && HasAllSolutionKinds(entry.myFilename)) ++count;
    return count;
}

void CStarManager::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const auto& star : myStars) {
            StarData data;
            data.myId = star.first;
            data.myValue = star.second;
            kest::XmlWriteChild(context, data, "StarData");
        }
        return;
    }
    myStars.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "StarData") continue;
        StarData data;
        kest::XmlNodeToValue(child, data);
        // insert leaves an id that is already there untouched; operator[] would let the last
        // record win.
        myStars.insert(std::make_pair(data.myId, data.myValue));
    }
    // Counts without the check, which would go back to the level list that holds this manager.
    myLastStarCount = GetStarCount(false);
}

} // namespace quillo
