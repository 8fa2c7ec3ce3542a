#include "quillo_full/base/progress/solutionrecords.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"

#include <algorithm>
#include <cerrno>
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
// The head (root tag, level name, statistics) comes first and is short; a
// file shared by someone else need not be, so no more is read.
const std::size_t HEAD_MAX_BYTES = 1u << 20;
const std::size_t HEAD_LINE_MAX_BYTES = 64u << 10;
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

enum ELineRead
{
    LINE_END = 0,   // nothing more
    LINE_READ = 1,
    LINE_TOO_LONG = 2
};

// One line, LF or CRLF, of at most max bytes; the bytes taken are counted.
ELineRead ReadHeadLine(std::streambuf& in, std::string& line, std::size_t max, std::size_t& taken)
{
    line.clear();
    bool any = false;
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        any = true;
        ++taken;
        if (c == '\n') break;
        if (line.size() >= max) return LINE_TOO_LONG;
        line.push_back(static_cast<char>(c));
    }
    if (!any) return LINE_END;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LINE_READ;
}

// The reason when the file gives no head to read; empty when it does.
std::string ReadSolutionHead(const std::string& file, SSolutionHead& head)
{
    // A folder, a device or a pipe named *.xml never ends or blocks.
    if (!kest::IsReadableRegularFile(file, SOLUTION_MAX_BYTES))
        return "it is no readable file of at most " + std::to_string(SOLUTION_MAX_BYTES >> 20) + " MB";
    // Only the head is read: the rest of a big solution is its actions.
    std::size_t size = 0;
    const int fd = kest::OpenFileLimited(file, SOLUTION_MAX_BYTES, &size);
    if (fd < 0) return "it cannot be opened";
    std::string text;
    text.resize(std::min<std::size_t>(size, HEAD_MAX_BYTES + 1));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, &text[done], text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(done);
    std::istringstream in(text);
    bool inLevel = false;
    std::string line;
    std::size_t taken = 0;
    for (;;) {
        if (taken >= HEAD_MAX_BYTES)
            return "its head does not end within the first " + std::to_string(HEAD_MAX_BYTES >> 10) + " KB";
        const ELineRead read = ReadHeadLine(*in.rdbuf(), line, HEAD_LINE_MAX_BYTES, taken);
        if (read == LINE_END) break;
        if (read == LINE_TOO_LONG)
            return "a line of its head is longer than " + std::to_string(HEAD_LINE_MAX_BYTES >> 10) + " KB";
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
    return std::string();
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

bool ReadSolutionRecord(const std::string& file, CLevelStats& out)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    const auto refuse = [log, &file](const std::string& reason) {
        log->Warning() << "Can't load solution: " << file << ", because " << reason << std::endl;
        return false;
    };
    SSolutionHead head;
    const std::string unreadable = ReadSolutionHead(file, head);
    if (!unreadable.empty()) return refuse(unreadable);
    // Compared as text, as the game always has: "1.10.0" counts as older.
    const std::string version = VersionOf(head.playbackLine);
    if (version < OLDEST_VERSION) return refuse("it's of too old verion");
    // A solution saved without statistics is not indexed when it is saved
    // either; a cut-off one would count as drawn with nothing.
    kest::CXmlNode* root = head.statsClosed ? kest::XmlReadString(head.statsText) : nullptr;
    if (!root || root->GetName() != "LevelStats") {
        if (root) kest::CXmlNode::FreeNode(root);
        return refuse("it holds no complete LevelStats");
    }
    CLevelStats record;
    kest::XmlNodeToValue(root, record);
    kest::CXmlNode::FreeNode(root);

    // The writer escapes the name as element text.
    const std::string level = kest::XmlDecodeEntities(head.levelName);
    const std::string problem = LevelNameProblem(level);
    if (!problem.empty()) return refuse("it has " + problem);
    record.myVersion = version;
    record.myPlaybackFile = file;
    record.myLevelFilename = level;
    out = record;
    return true;
}

bool LoadSolutionStats(const std::string& file, CSolutionManager& manager)
{
    CLevelStats record;
    if (!ReadSolutionRecord(file, record)) return false;
    manager.AddSolution(record.myLevelFilename, record);
    return true;
}

} // namespace quillo
