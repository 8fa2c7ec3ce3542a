/*
 * Decides whether a file name from outside may be used. CheckDataFileName first judges the text of
 * the name, then the file it resolves to, since a link can lead elsewhere under a harmless name.
 * DataFileNameOr adds the fallback and the warning.
 */
#include "quillo_full/base/utils/filenames.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace quillo {

namespace {

const char DATA_FOLDER[] = "data";

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::string();
    return resolved;
}

// Both paths must be resolved already. The slash after the prefix keeps "/g/database/x" out of
// "/g/data". A folder that does not resolve is empty and would be a prefix of every absolute path,
// hence the first test.
bool IsInside(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return false;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool HasBadPart(const std::string& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    std::size_t start = 0;
    // With <=, a name ending in "/" yields one last empty part and is refused.
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string CheckDataFileName(const std::string& name)
{
    const std::string relative = kest::ConvertBackslashes(name);
    // The array's size counts its closing null: 5, the length of "data/".
    if (relative.compare(0, sizeof(DATA_FOLDER), std::string(DATA_FOLDER) + "/") != 0)
        return std::string();
    if (HasBadPart(relative)) return std::string();

    const std::string real = RealPath(kest::FindUserFile(relative));
    if (real.empty()) return std::string();
    struct stat info;
    if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();

    // FindUserFile gives the per-user copy of the folder when there is one.
    const std::string userData = RealPath(kest::FindUserFile(DATA_FOLDER));
    if (!IsInside(real, RealPath(DATA_FOLDER)) && !IsInside(real, userData)) return std::string();
    return relative;
}

bool IsUnderGameDataFolder(const std::string& name)
{
    // Resolved from the working folder directly, without FindUserFile, so a per-user copy is not
    // picked.
    const std::string real = RealPath(name);
    return !real.empty() && IsInside(real, RealPath(DATA_FOLDER));
}

std::string DataFileNameOr(const std::string& name, const std::string& fallback,
                           const std::string& caller)
{
    const std::string checked = CheckDataFileName(name);
    if (!checked.empty()) return checked;
    if (name.empty()) return fallback;
    // The name is outside text: no control character reaches the log.
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    kest::CLog::GetSingletonPtr()->Warning()
        << caller << " - refused file name: " << shown << std::endl;
    return fallback;
}

} // namespace quillo
