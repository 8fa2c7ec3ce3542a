/*
 * Keeps the levels in a vector whose index is the level's position, with an empty entry at 0. The
 * constructor reads the shipped list and then the player's file through the same Serialize, which
 * compares the two versions to decide whether entries are replaced or only progress is carried
 * over. Callers name levels by file and FindLevel turns that into an index, while myCurrentLevel
 * holds an index directly, -1 meaning none. Changes stay in memory until one of the save methods
 * runs.
 */
#include "quillo_full/base/progress/levellist.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlplayerfile.h"

namespace quillo {

const char* const CQuilloLevelList::SHIPPED_LIST = "data/level_list.xml";
const char* const CQuilloLevelList::PLAYER_LIST = "data/player_level_list.xml";

// The vector starts with one empty entry because real positions begin at 1. The current level is
// that entry until SetCurrentLevel is called, so a first advance leads to position 1.
CQuilloLevelList::CQuilloLevelList()
    : myLevels(1), myCurrentLevel(0), myVersion(2), myShowMap(true), mySavedAtStop(false)
{
    // Must come before the player's file: it sets the version and the entries that the second
    // reading is measured against.
    LoadFromFile(SHIPPED_LIST);
    // An answer equal to PLAYER_LIST itself is read only if such a file exists relative to the
    // working directory.
    const std::string player = kest::FindUserFile(PLAYER_LIST);
    // No player copy yet is the first start, not a problem worth a log line.
    if (player != PLAYER_LIST || kest::FileExists(player))
        kest::XmlPlayerFileToValue(*this, player);
}

CQuilloLevelList::~CQuilloLevelList()
{
    if (!mySavedAtStop) SavePlayerList();
}

// The first match wins. An empty name finds entry 0, whose file name is empty, and not -1.
int CQuilloLevelList::FindLevel(const std::string& file) const
{
    for (size_t i = 0; i < myLevels.size(); ++i)
        if (myLevels[i].myFilename == file) return static_cast<int>(i);
    return -1;
}

std::string CQuilloLevelList::GetLevelFilename(int index) const
{
    // Indexes out of range are normal here: -1 when no level is current, and the count itself
    // after the last level was advanced.
    if (index < 0 || index >= GetLevelCount()) return std::string();
    return myLevels[static_cast<size_t>(index)].myFilename;
}

bool CQuilloLevelList::IsLevelCompleted(int index) const
{
    if (index < 0 || index >= GetLevelCount()) return false;
    return myLevels[static_cast<size_t>(index)].myCompleted;
}

bool CQuilloLevelList::IsLevelFileCompleted(const std::string& file) const
{
    const int i = FindLevel(file);
    return i >= 0 && myLevels[static_cast<size_t>(i)].myCompleted;
}

std::string CQuilloLevelList::GetLevelName(const std::string& file) const
{
    const int i = FindLevel(file);
    if (i < 0) return std::string();
    const LevelListEntry& entry = myLevels[static_cast<size_t>(i)];
    return entry.myLevelName.empty() ? entry.myFilename : entry.myLevelName;
}

// The empty name is caught before the search, which would answer 0 for it.
void CQuilloLevelList::SetCurrentLevel(const std::string& file)
{
    // A level from outside the list (a dropped file, a solution) leaves
    // none current: its end must not complete the level played before.
    myCurrentLevel = file.empty() ? -1 : FindLevel(file);
}

void CQuilloLevelList::SetLevelCompleted(const std::string& file, bool completed)
{
    const int i = FindLevel(file);
    if (i >= 0) myLevels[static_cast<size_t>(i)].myCompleted = completed;
}

void CQuilloLevelList::SetIslandId(const std::string& file, int island)
{
    const int i = FindLevel(file);
    if (i >= 0) myLevels[static_cast<size_t>(i)].myIslandId = island;
}

// Entries without a file name are skipped, since entry 0 and gaps in the positions have island 0
// and would add to that island.
int CQuilloLevelList::CountIslandLevels(int island) const
{
    int count = 0;
    for (const LevelListEntry& entry : myLevels)
        if (entry.myIslandId == island && !entry.myFilename.empty()) ++count;
    return count;
}

int CQuilloLevelList::CountCompletedIslandLevels(int island) const
{
    int count = 0;
    for (const LevelListEntry& entry : myLevels)
        if (entry.myIslandId == island && !entry.myFilename.empty() && entry.myCompleted) ++count;
    return count;
}

void CQuilloLevelList::AddLevel(const std::string& file)
{
    // A file already listed is left as it is. A new one goes to the end, so its position is the
    // old count.
    if (FindLevel(file) < 0) myLevels.push_back(LevelListEntry(file, std::string(), false, 0));
}

std::string CQuilloLevelList::AdvanceToNextLevel()
{
    // With five entries, 0 to 4, and level 4 current, entry 4 is completed, the index becomes 5
    // and the answer is "". A further call completes nothing but still saves.
    if (myCurrentLevel >= 0 && myCurrentLevel < GetLevelCount()) {
        myLevels[static_cast<size_t>(myCurrentLevel)].myCompleted = true;
        ++myCurrentLevel;
    }
    SavePlayerList();
    return GetLevelFilename(myCurrentLevel);
}

// Works on memory only: the player's file keeps the old progress until the next save.
void CQuilloLevelList::ResetProgress()
{
    for (LevelListEntry& entry : myLevels) entry.myCompleted = false;
    myStarManager.myStars.clear();
}

int CQuilloLevelList::CompleteAllLevels()
{
    for (LevelListEntry& entry : myLevels) {
        entry.myCompleted = true;
        for (int kind = 0; kind <= 4; ++kind) myStarManager.AddStar(entry, kind);
    }
    return GetLevelCount();
}

void CQuilloLevelList::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        kest::XmlSerializeAttribute(context, myVersion, "version");
        kest::XmlSerializeAttribute(context, myShowMap, "show_map");
        kest::XmlWriteChild(context, myLastPlayedLevel, "LastPlayedLevel");
        // The index is written as the position, entry 0 included; reading drops that one again.
        for (size_t i = 0; i < myLevels.size(); ++i) {
            const LevelListEntry& entry = myLevels[i];
            context.BeginChild("Level");
            context.AddAttribute("position", kest::CAnyContainer(static_cast<int>(i)));
            context.AddAttribute("filename", kest::CAnyContainer(entry.myFilename));
            context.AddAttribute("level_name", kest::CAnyContainer(entry.myLevelName));
            context.AddAttribute("completed", kest::CAnyContainer(entry.myCompleted));
            context.AddAttribute("island_id", kest::CAnyContainer(entry.myIslandId));
            context.EndChild("Level");
        }
        kest::XmlWriteChild(context, myStarManager, "StarManager");
        return;
    }

    // Taken before the file's own version is read. With a list of version 2, a player's file of
    // version 1 counts as older.
    const int listVersion = myVersion;
    int fileVersion = listVersion;
    kest::XmlSerializeAttribute(context, fileVersion, "version");
    kest::XmlSerializeAttribute(context, myShowMap, "show_map");
    if (context.HasChild("LastPlayedLevel"))
        kest::XmlReadChild(context, myLastPlayedLevel, "LastPlayedLevel");

    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int c = 0; node && c < node->GetChildCount(); ++c) {
        const kest::CXmlNode* child = node->GetChild(c);
        if (!child || child->GetName() != "Level") continue;
        int position = 0;
        LevelListEntry entry;
        // An entry needs both a position and a file name; the other three attributes may be
        // missing.
        if (!kest::XmlReadAttribute(child, "position", position) ||
            !kest::XmlReadAttribute(child, "filename", entry.myFilename))
            continue;
        kest::XmlReadAttribute(child, "level_name", entry.myLevelName);
        kest::XmlReadAttribute(child, "completed", entry.myCompleted);
        kest::XmlReadAttribute(child, "island_id", entry.myIslandId);
        // Matches by file name and ignores the position, so progress follows a level that moved in
        // the list, and levels the list no longer has are dropped.
        if (fileVersion < listVersion) {
            // An older player copy only carries its progress over.
            SetLevelCompleted(entry.myFilename, entry.myCompleted);
            SetIslandId(entry.myFilename, entry.myIslandId);
            continue;
        }
        // Keeps entry 0 empty and limits how far a number in a file can grow the vector.
        if (position < 1 || position > MAX_POSITION) continue;
        // Position 7 in a list of 3 entries grows it to 8, leaving 3 to 6 as empty entries until
        // the file fills them.
        if (myLevels.size() < static_cast<size_t>(position) + 1) myLevels.resize(static_cast<size_t>(position) + 1);
        myLevels[static_cast<size_t>(position)] = entry;
    }
    if (context.HasChild("StarManager")) kest::XmlReadChild(context, myStarManager, "StarManager");
    myVersion = fileVersion;
}

bool CQuilloLevelList::LoadFromFile(const std::string& file)
{
    return kest::XmlFileToValue(*this, file);
}

bool CQuilloLevelList::SaveToFile(const std::string& file, const std::string& rootName) const
{
    return kest::XmlValueToFile(*this, file, rootName);
}

bool CQuilloLevelList::SavePlayerList()
{
    const std::string path = kest::GetUserDataPath(PLAYER_LIST);
    if (path.empty()) return false;
    return SaveToFile(path, "LevelList");
}

bool CQuilloLevelList::SaveAtStop()
{
    // Set before saving, so the destructor does not try again even when this save fails.
    mySavedAtStop = true;
    return SavePlayerList();
}

void CQuilloLevelList::ShutDown()
{
    // Without this check GetSingletonPtr would make a list just to save and delete it.
    if (!Exists()) return;
    GetSingletonPtr()->SaveAtStop();
    Delete();
}

} // namespace quillo
