#include "quillo_full/base/progress/solutionrecords.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace quillo {

const char* const SOLUTION_FILE_VERSION = "1.2.0";
const char* const MAP_FLAG_SINGLE = "data/gfx/ui/map_flag_single.xml";
const char* const MAP_FLAG_NO_PINS = "data/gfx/ui/map_flag_no_pins.xml";
const char* const MAP_FLAG_AWESOME = "data/gfx/ui/map_flag_awesome.xml";
const char* const MAP_FLAG_ALL = "data/gfx/ui/map_flag_all.xml";

namespace {

// As much as the player reads of a solution before it gives up on it.
const unsigned long long SOLUTION_MAX_BYTES = 32u << 20;
const std::size_t LEVEL_NAME_MAX_BYTES = 4096;
const char* const OLDEST_VERSION = "1.2.0";

std::string TrimBlanks(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool Contains(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

// Why a level name read from a file is no use as an index key; empty when
// it is fine. Absolute names stay: a level opened from anywhere has one.
std::string LevelNameProblem(const std::string& name)
{
    if (name.empty()) return "no level name";
    if (name.size() > LEVEL_NAME_MAX_BYTES) return "a level name too long";
    const std::string::size_type relative = name.find_first_not_of('/');
    if (!kest::IsSafeRelativeName(relative == std::string::npos ? name : name.substr(relative)))
        return "a \"..\" or a control character in the level name";
    return std::string();
}

// The lines of a solution's head that name its version, level and record.
struct SSolutionHead
{
    std::string playbackLine;
    std::string levelName;
    std::string statsText;
    bool statsClosed = false;
};

// False when the file is no regular file of a size the player would read.
bool ReadSolutionHead(const std::string& file, SSolutionHead& head)
{
    // A folder, a device or a pipe named *.xml never ends or blocks.
    std::string text;
    if (!kest::IsReadableRegularFile(file, SOLUTION_MAX_BYTES) || !kest::ReadFileLimited(file, text, SOLUTION_MAX_BYTES))
        return false;
    std::istringstream in(text);
    bool inLevel = false;
    std::string line;
    while (kest::GetTextLine(in, line)) {
        if (Contains(line, "<Playback version")) head.playbackLine = line;
        if (Contains(line, "<Level>")) {
            inLevel = true;
            // Written by hand on one line: the text between the tags.
            const std::string::size_type end = line.find("</Level>");
            if (end != std::string::npos) {
                const std::string::size_type start = line.find("<Level>") + 7;
                if (end > start) head.levelName = TrimBlanks(line.substr(start, end - start));
                inLevel = false;
            }
            continue;
        }
        if (Contains(line, "</Level>"))
            inLevel = false;
        else if (inLevel) {
            const std::string name = TrimBlanks(line);
            if (!name.empty()) head.levelName = name;
        }
        if (Contains(line, "<LevelStats")) {
            head.statsText += line + "\n";
            // An empty element: nothing more to wait for.
            const std::string tag = TrimBlanks(line);
            if (tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "/>") == 0) {
                head.statsClosed = true;
                break;
            }
            continue;
        }
        if (Contains(line, "</LevelStats>")) {
            head.statsText += line + "\n";
            head.statsClosed = true;
            break;
        }
    }
    return true;
}

std::string VersionOf(const std::string& playbackLine)
{
    const std::vector<std::string> pieces = kest::Split(playbackLine, "\"");
    if (pieces.size() > 2 && pieces[1].find_first_not_of("1234567890.") == std::string::npos) return pieces[1];
    return "1.0.0";
}

// A solution is saved as "<level name> - <time><n>.xml" through a temporary
// of that name plus ".tmp" (kest::WriteFileAtomically); a save killed midway
// leaves it, and the next save picks a new name, so it would stay for good.
// Only such names, as regular files, are removed: nothing else of the
// player's.
void RemoveStaleSolutionTemporaries(const std::string& folder)
{
    kest::CDirectoryListing listing;
    listing.ReadFiles(folder + "/* - *.xml.tmp");
    for (const std::string& name : listing.GetNames()) {
        const std::string path = folder + "/" + name;
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (::unlink(path.c_str()) == 0)
            kest::CLog::GetSingletonPtr()->Debug()
                << "LoadSolutionsFromFolder() - removed the temporary of a broken-off save: " << path << std::endl;
    }
}

} // namespace

bool HasAllSolutionKinds(const std::string& levelFile, const CSolutionManager& manager)
{
    return manager.HasSingleObjectSolution(levelFile) && manager.HasOldSchoolSolution(levelFile) &&
           manager.HasAwesomeSolution(levelFile);
}

bool HasAllSolutionKinds(const std::string& levelFile)
{
    return HasAllSolutionKinds(levelFile, *CSolutionManager::GetSingletonPtr());
}

std::pair<std::string, std::string> GetMapFlagFiles(const std::string& levelFile, const CSolutionManager& manager)
{
    const bool single = manager.HasSingleObjectSolution(levelFile);
    const bool old = manager.HasOldSchoolSolution(levelFile);
    const bool awesome = manager.HasAwesomeSolution(levelFile);
    std::string first;
    std::string second;
    if (single) first = MAP_FLAG_SINGLE;
    if (old) (first.empty() ? first : second) = MAP_FLAG_NO_PINS;
    if (awesome) {
        if (first.empty())
            first = MAP_FLAG_AWESOME;
        else if (second.empty())
            second = MAP_FLAG_AWESOME;
        else {
            first = MAP_FLAG_ALL;
            second.clear();
        }
    }
    return std::make_pair(first, second);
}

std::pair<std::string, std::string> GetMapFlagFiles(const std::string& levelFile)
{
    return GetMapFlagFiles(levelFile, *CSolutionManager::GetSingletonPtr());
}

CLevelStats MakeSolutionRecord(const CLevelStats& stats, const std::string& file)
{
    CLevelStats record = stats;
    record.myPlaybackFile = file;
    record.myVersion = SOLUTION_FILE_VERSION;
    return record;
}

void LoadSolutionsFromFolder(const std::string& folder, CSolutionManager& manager)
{
    RemoveStaleSolutionTemporaries(folder);
    kest::CDirectoryListing listing;
    listing.ReadFiles(folder + "/*.xml");
    for (const std::string& name : listing.GetNames()) LoadSolutionStats(folder + "/" + name, manager);
}

bool LoadSolutionStats(const std::string& file, CSolutionManager& manager)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    SSolutionHead head;
    if (!ReadSolutionHead(file, head)) {
        log->Warning() << "LoadSolutionStats() - cannot read the solution file " << file << std::endl;
        return false;
    }
    const std::string version = VersionOf(head.playbackLine);
    if (version < OLDEST_VERSION) {
        log->Warning() << "Can't load solution: " << file << ", because it's of too old verion" << std::endl;
        return false;
    }
    // A solution saved without statistics is not indexed when it is saved
    // either; a cut-off one would count as drawn with nothing.
    kest::CXmlNode* root = head.statsClosed ? kest::XmlReadString(head.statsText) : nullptr;
    if (!root || root->GetName() != "LevelStats") {
        if (root) kest::CXmlNode::FreeNode(root);
        log->Warning() << "LoadSolutionStats() - no complete LevelStats in " << file << std::endl;
        return false;
    }
    CLevelStats record;
    kest::XmlNodeToValue(root, record);
    kest::CXmlNode::FreeNode(root);

    // The writer escapes the name as element text.
    const std::string level = kest::XmlDecodeEntities(head.levelName);
    const std::string problem = LevelNameProblem(level);
    if (!problem.empty()) {
        log->Warning() << "LoadSolutionStats() - " << problem << " in " << file << std::endl;
        return false;
    }
    record.myVersion = version;
    record.myPlaybackFile = file;
    record.myLevelFilename = level;
    manager.AddSolution(level, record);
    return true;
}

} // namespace quillo
