// The per-user folders and the paths of names under them.
#include "kest/utils/filesystem/filesystem.h"

#include "kest/utils/filesystem/filesysteminternal.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace kest {

namespace {

using namespace filesystem_impl;

// Both slashes are part of the join: the folder comes without a trailing slash and the name is
// relative, so "/data" and "save.xml" give "/data/Quillotopia/save.xml".
const char* const PRODUCT_FOLDER = "/Quillotopia/";

// The size test spares the root: "/data//" becomes "/data", but "/" stays "/" instead of turning
// into the empty string that stands for no folder.
std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An absolute folder named by an environment variable, else empty.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, so that test comes first. A relative value counts
    // as unset, because its meaning would change with the working folder.
    if (!value || !IsAbsolute(value)) return std::string();
    return StripTrailingSlashes(value);
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    // getcwd fails when the path and its end do not fit the buffer or the folder is gone; "."
    // still gives a path that can be joined.
    if (getcwd(buffer.data(), buffer.size())) return StripTrailingSlashes(buffer.data());
    return ".";
}

// Names from levels, downloads or users must stay inside the per-user folder.
bool AcceptName(const std::string& name, const char* operation)
{
    if (IsSafeRelativeName(name)) return true;
    // Kind 3 is LOG_ERROR in the log that receives the report.
    Report(3, std::string(operation) + " - refused the name \"" + name +
                  "\": it must be relative, without \"..\" parts or control characters");
    return false;
}

// Joins a checked relative name under a per-user folder, or gives empty.
std::string JoinUserPath(int folderId, const std::string& name, const char* operation)
{
    if (!AcceptName(name, operation)) return std::string();
    return GetSpecialFolderPath(folderId) + PRODUCT_FOLDER + ConvertBackslashes(name);
}

std::string MakeUserPath(int folderId, const std::string& name, const char* operation)
{
    const std::string path = JoinUserPath(folderId, name, operation);
    // Makes the folders above the file, not the file itself. A refused name arrives as an empty
    // path and creates nothing.
    if (!path.empty()) CreateDirectories(GetFolder(path));
    return path;
}

std::string FindInUserFolder(int folderId, const std::string& name, const char* operation)
{
    const std::string path = JoinUserPath(folderId, name, operation);
    if (path.empty()) return path;
    // A name with no per-user file comes back unchanged, while a refused name gave an empty string
    // above, so callers can tell the two apart.
    return FileExists(path) ? path : name;
}

} // namespace

std::string GetSpecialFolderPath(int folderId)
{
    const char* variable = nullptr;
    const char* underHome = nullptr;
    static std::atomic<bool> warned[2] = {{false}, {false}};
    int slot = 0;
    if (folderId == FOLDER_APPDATA)
    {
        variable = "XDG_DATA_HOME";
        underHome = "/.local/share";
        slot = 0;
    }
    else if (folderId == FOLDER_DOCUMENTS)
    {
        variable = "XDG_DOCUMENTS_DIR";
        underHome = "/Documents";
        slot = 1;
    }
    else
    {
        return std::string();
    }

    std::string folder = AbsoluteFromEnvironment(variable);
    if (!folder.empty()) return folder;
    const std::string home = AbsoluteFromEnvironment("HOME");
    // With HOME set to "/" the result is "/.local/share", not "//.local/share".
    if (!home.empty()) return (home == "/" ? std::string() : home) + underHome;

    // Warn once per run: the per-user paths are asked for all the time.
    folder = WorkingFolder();
    // The flag is set before Report runs. Reporting may construct the log, whose constructor asks
    // for this folder again; that inner call finds the flag set and does not warn a second time.
    if (!warned[slot].exchange(true))
        Report(2, std::string("GetSpecialFolderPath() - neither ") + variable +
                      " nor HOME names an absolute folder, using the working folder " + folder);
    return folder;
}

std::string GetUserDataPath(const std::string& name)
{
    return MakeUserPath(FOLDER_APPDATA, name, "GetUserDataPath()");
}

std::string GetDocumentsPath(const std::string& name)
{
    return MakeUserPath(FOLDER_DOCUMENTS, name, "GetDocumentsPath()");
}

std::string GetUserTempPath(const std::string& name)
{
    // The bare name must be checked before the prefix goes on: "/x" is refused here, but "temp//x"
    // would look relative.
    if (!AcceptName(name, "GetUserTempPath()")) return std::string();
    return MakeUserPath(FOLDER_APPDATA, "temp/" + name, "GetUserTempPath()");
}

std::string FindUserFile(const std::string& name)
{
    return FindInUserFolder(FOLDER_APPDATA, name, "FindUserFile()");
}

std::string FindDocumentsFile(const std::string& name)
{
    return FindInUserFolder(FOLDER_DOCUMENTS, name, "FindDocumentsFile()");
}

} // namespace kest
