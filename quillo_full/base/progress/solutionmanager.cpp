/*
 * Keeps the index of saved solutions in a map from the lower-cased level name to that level's
 * records, oldest first, and answers questions about it. Records read from the index file pass
 * through AddSolution, which refuses a playback file the level already lists. The tests for kinds
 * of solution share AnySolution, which lower-cases the name it is given. HasSolution and Insert
 * take the key as it is, so their caller must have folded it. Changes stay in memory until
 * SaveToFile writes them.
 */
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlplayerfile.h"
#include "quillo_full/base/progress/starmanager.h"


namespace quillo {

const char* const CSolutionManager::INDEX_FILE = "data/solution_manager.xml";

// The first record of a playback file wins: a second one is dropped even when its counts differ.
// "Levels/A.xml" and "levels/a.xml" share one entry. The record comes by value, so setting its
// level name leaves the caller's alone.
void CSolutionManager::AddSolution(const std::string& levelFile, CLevelStats record)
{
    const std::string key = ToLowerAscii(levelFile);
    if (HasSolution(key, record.myPlaybackFile)) return;
    record.myLevelFilename = levelFile;
    Insert(key, record);
}

bool CSolutionManager::HasSolution(const std::string& levelKey, const std::string& playbackFile) const
{
    const auto found = mySolutions.find(levelKey);
    if (found == mySolutions.end()) return false;
    for (const CLevelStats& record : found->second)
        if (record.myPlaybackFile == playbackFile) return true;
    return false;
}

// Checks nothing and folds nothing: a key with capitals would be stored where the lookups by
// lower-cased name never find it.
void CSolutionManager::Insert(const std::string& levelKey, const CLevelStats& record)
{
    mySolutions[levelKey].push_back(record);
}

void CSolutionManager::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        for (const auto& level : mySolutions) {
            for (const CLevelStats& record : level.second) {
                CLevelStats copy = record;
                copy.myLevelFilename = level.first;
                // The flag is not written itself, so both directions must set it; without it the
                // file names would be left out and the record could not be matched to its
                // solution.
                copy.myWithFileNames = true;
                kest::XmlWriteChild(context, copy, "Solution");
            }
        }
        return;
    }
    mySolutions.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "Solution") continue;
        CLevelStats record;
        record.myWithFileNames = true;
        kest::XmlNodeToValue(child, record);
        // Going through AddSolution folds the key again and reduces repeated entries in the file
        // to the first.
        AddSolution(record.myLevelFilename, record);
    }
}

// One record has to pass the whole test; conditions met by two different records do not add up.
template <typename Test>
bool CSolutionManager::AnySolution(const std::string& levelFile, Test test) const
{
    const auto found = mySolutions.find(ToLowerAscii(levelFile));
    if (found == mySolutions.end()) return false;
    for (const CLevelStats& record : found->second)
        if (test(record)) return true;
    return false;
}

bool CSolutionManager::HasSingleObjectSolution(const std::string& levelFile) const
{
    return AnySolution(levelFile, [](const CLevelStats& s) {
        // A rope counts like an object: 1 + 0 and 0 + 1 pass, 0 + 0 and 1 + 1 fail. Pins are not
        // looked at.
        return s.myDrawnObjects + s.myDrawnRopes == 1 && s.myClickedBall == 0;
    });
}

bool CSolutionManager::HasNoPinsSolution(const std::string& levelFile) const
{
    return AnySolution(levelFile, [](const CLevelStats& s) { return s.myDrawnPins == 0; });
}

bool CSolutionManager::HasOldSchoolSolution(const std::string& levelFile) const
{
    return AnySolution(levelFile, [](const CLevelStats& s) {
        // None or one drawing under the ball passes, two fail.
        return s.myDrawnPins == 0 && s.myDrawingUnderTheBall < 2 && s.myClickedBall == 0;
    });
}

bool CSolutionManager::HasNoRopesSolution(const std::string& levelFile) const
{
    return AnySolution(levelFile, [](const CLevelStats& s) { return s.myDrawnRopes == 0; });
}

bool CSolutionManager::HasAwesomeSolution(const std::string& levelFile) const
{
    return AnySolution(levelFile, [](const CLevelStats& s) { return s.myHasAwesomeSolution; });
}

std::vector<CLevelStats> CSolutionManager::GetLevelSolutions(const std::string& levelFile) const
{
    const auto found = mySolutions.find(ToLowerAscii(levelFile));
    return found == mySolutions.end() ? std::vector<CLevelStats>() : found->second;
}

// The caller's record gets the flag even when the index does not list it.
void CSolutionManager::SetAwesomeMark(CLevelStats& record, bool awesome)
{
    record.myHasAwesomeSolution = awesome;
    const auto found = mySolutions.find(ToLowerAscii(record.myLevelFilename));
    if (found == mySolutions.end()) return;
    for (CLevelStats& listed : found->second)
        if (listed.myPlaybackFile == record.myPlaybackFile) {
            listed.myHasAwesomeSolution = awesome;
            return;
        }
}

int CSolutionManager::DropRecordsWithoutFile()
{
    int dropped = 0;
    // The whole index is rebuilt from what stays, in the same order.
    std::map<std::string, std::vector<CLevelStats>> kept;
    for (const auto& level : mySolutions) {
        for (const CLevelStats& record : level.second) {
            if (kest::IsReadableRegularFile(record.myPlaybackFile)) {
                // The entry is created with its first kept record, so a level that loses all its
                // records leaves the map too.
                kept[level.first].push_back(record);
                continue;
            }
            ++dropped;
            kest::CLog::GetSingletonPtr()->Debug()
                << "CSolutionManager::DropRecordsWithoutFile() - no solution file " << record.myPlaybackFile
                << " for level " << level.first << ", record dropped" << std::endl;
        }
    }
    mySolutions.swap(kept);
    return dropped;
}

bool CSolutionManager::LoadFromFile(const std::string& file)
{
    return kest::XmlPlayerFileToValue(*this, file);
}

bool CSolutionManager::SaveToFile(const std::string& file, const std::string& rootName) const
{
    return kest::XmlValueToFile(*this, file, rootName);
}

} // namespace quillo
