/*
 * Keeps the recorded solutions of each level in a map from the lower-cased level file name to a
 * list of records, and moves that map to and from XML. Additions and loaded records both go
 * through AddSolution, so a level holds a playback file once.
 */
#include "quillo_full/progress/solutionmanager.h"

#include "kest/utils/xml/xmlplayerfile.h"
#include "quillo_full/progress/starmanager.h"

namespace quillo {

const char* const CSolutionManager::INDEX_FILE = "data/solution_manager.xml";

// The record is taken by value so its level name can be set to the caller's spelling; only the key
// is lower-cased.
void CSolutionManager::AddSolution(const std::string& levelFile, CLevelStats record)
{
    const std::string key = ToLowerAscii(levelFile);
    if (HasSolution(key, record.myPlaybackFile)) return;
    record.myLevelFilename = levelFile;
    Insert(key, record);
}

// Expects a key already in lower case: "Data/A.xml" would miss the entry "data/a.xml".
bool CSolutionManager::HasSolution(const std::string& levelKey, const std::string& playbackFile) const
{
    const auto found = mySolutions.find(levelKey);
    if (found == mySolutions.end()) return false;
    for (const CLevelStats& record : found->second)
        if (record.myPlaybackFile == playbackFile) return true;
    return false;
}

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
                // The key is written as the name, so the original spelling does not survive saving
                // and loading.
                copy.myLevelFilename = level.first;
                copy.myWithFileNames = true;
                kest::XmlWriteChild(context, copy, "Solution");
            }
        }
        return;
    }
    // Reading replaces the current content, and a missing node leaves it empty.
    mySolutions.clear();
    const kest::CXmlNode* node = context.GetCurrentNode();
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (!child || child->GetName() != "Solution") continue;
        CLevelStats record;
        record.myWithFileNames = true;
        kest::XmlNodeToValue(child, record);
        AddSolution(record.myLevelFilename, record);
    }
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
