// Names, existence and folders of paths, and the reporter the log installs.
#include "kest/utils/filesystem/filesystem.h"

#include "kest/utils/filesystem/filesysteminternal.h"
#include "kest/utils/string/string.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <iostream>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kest {

namespace filesystem_impl {

namespace {

// Null means that no reporter is installed and messages go to standard error. Being atomic, it can
// be exchanged while another thread reports.
std::atomic<FileSystemReporter> theReporter{nullptr};

} // namespace

void Report(int kind, const std::string& message)
{
    // Loaded once into a local, so a reporter removed by another thread between the test and the
    // call cannot turn the call into one through null.
    FileSystemReporter reporter = theReporter.load();
    if (reporter)
        reporter(kind, message);
    else
        std::cerr << (kind >= 3 ? "Error: " : "Warning: ") << message << std::endl;
}

void ReportCannotRead(const std::string& path)
{
    Report(3, "Error! Could not open " + path + " for reading");
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool IsFolder(const std::string& path)
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder; a path that cannot be examined
    // does not.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace filesystem_impl

using namespace filesystem_impl;

void SetFileSystemReporter(FileSystemReporter reporter) { theReporter.store(reporter); }

// Names -----------------------------------------------------------------

std::string ConvertBackslashes(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string GetFolder(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    // A path without "/" has no file name here: "c.xml" gives an empty string, not "c.xml".
    // GetFileNameNoExtension builds on this and is empty for it too.
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string GetFileNameNoExtension(const std::string& path)
{
    const std::string name = GetFileName(path);
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 >= path.size()) return std::string();
    return ToLower(path.substr(dot + 1));
}

std::string MakeUniqueFileName(const std::string& base, const std::string& extension)
{
    // Only the base is returned, without the extension. With x.xml and x1.xml present the result
    // is "x2"; with no x.xml it is "x" itself.
    if (!FileExists(base + "." + extension)) return base;
    for (unsigned long i = 1;; ++i)
    {
        const std::string candidate = base + std::to_string(i);
        if (!FileExists(candidate + "." + extension)) return candidate;
    }
}

bool MatchWildcard(const std::string& name, const std::string& mask)
{
    const std::vector<std::string> pieces = Split(mask, "*");
    // With no literal text to find, every name matches. Returning here also means front() and
    // back() below are not reached for a mask that gave no pieces.
    if (pieces.empty()) return true;

    const bool freeStart = mask.front() == '*';
    const bool freeEnd = mask.back() == '*';
    std::string::size_type start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        // Pieces are taken from left to right, each at its first place after the previous one. For
        // "level_1.xml" and "level_*.xml", "level_" is found at 0 and ".xml" at 7, which ends at
        // 11, the length of the name.
        const std::string::size_type at = name.find(piece, start);
        if (at == std::string::npos) return false;
        if (i == 0 && !freeStart && at != 0) return false;
        // Without a trailing "*" the last piece must reach the end of the name: in "a.xml.bak" the
        // piece ".xml" ends at 5 of 9, so "*.xml" fails.
        if (i + 1 == pieces.size() && !freeEnd && at + piece.size() != name.size()) return false;
        start = at + piece.size();
    }
    return true;
}

// Existence -------------------------------------------------------------

bool FileExists(const std::string& path, bool pattern)
{
    if (path.empty()) return false;
    if (!pattern) return PathExists(path);

    const std::string normalised = ConvertBackslashes(path);
    const std::string::size_type slash = normalised.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : normalised.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? normalised : normalised.substr(slash + 1);
    // Only the last part is a mask. A "*" in a folder name is taken literally, and without one in
    // the last part a single lookup replaces the scan of the folder.
    if (mask.find('*') == std::string::npos) return PathExists(normalised);

    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (MatchWildcard(name, mask))
        {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool IsReadableRegularFile(const std::string& path, unsigned long long maxBytes)
{
    struct stat info;
    // The limit is inclusive. Nothing is opened, so asking about a pipe cannot wait for a writer.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<unsigned long long>(info.st_size) <= maxBytes && access(path.c_str(), R_OK) == 0;
}

// Folders ---------------------------------------------------------------

void CreateDirectories(const std::string& path)
{
    if (path.empty() || PathExists(path)) return;
    // No folder of a longer name can be made; refusing it early keeps a name
    // of very many parts from costing time and memory.
    if (path.size() >= PATH_MAX)
    {
        Report(3, "CreateDirectories() - refused a name of " + std::to_string(path.size()) +
                      " characters: longer than the system allows");
        return;
    }
    // Each folder from the top down, in one buffer cut at each "/" in turn.
    std::string buffer = path;
    // Starts at 1 so that a leading "/" is not made, and runs to size() so that the last part is.
    // "a/b" is cut at 1 to make "a", then at 3 to make "a/b".
    for (std::string::size_type i = 1; i <= buffer.size(); ++i)
    {
        if (i < buffer.size() && buffer[i] != '/') continue;
        const char kept = i < buffer.size() ? buffer[i] : '\0';
        buffer[i] = '\0';
        // After a "/" there is no new part, so "c//d/" makes just "c" and "c/d". The result of
        // mkdir is not looked at, because the upper folders usually exist already and fail here
        // while the walk must go on.
        if (buffer[i - 1] != '/') mkdir(buffer.c_str(), 0755);
        if (i < buffer.size()) buffer[i] = kept;
    }
}

bool IsSafeRelativeName(const std::string& name)
{
    // Converted first, so that "..\x" and "\etc" meet the same tests as their "/" forms.
    const std::string path = ConvertBackslashes(name);
    if (IsAbsolute(path)) return false;
    // A NUL would cut the name at the system call ("level.xml\0.png" makes
    // level.xml); control characters have no place in a file name.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::string::size_type start = 0;
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Whole parts are compared: "a/.." is refused, while "..a/b" and "a..b/c" pass. An empty
        // name goes round once with an empty part and passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

} // namespace kest
