/*
 * Wraps POSIX calls and standard streams into helpers for names, per-user folders, whole files,
 * directory listings and printable hashes. A per-user name first passes IsSafeRelativeName, is
 * then joined under the folder that GetSpecialFolderPath finds, and only after that touches the
 * disk. Reading functions send their failures through Report, while WriteFileAtomically hands its
 * reason back to the caller. HashFile reads through ReadWholeFile into a CFileBuffer, and the
 * other hash functions likewise end in HashBytes. The state shared between calls is the reporter
 * pointer and the once-per-run warning flags, all atomic.
 */
#include "kest/utils/filesystem/filesystem.h"

#include "kest/utils/string/string.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kest {

namespace {

// Carries a slash at both ends, so the folder before it comes without a trailing one and the name
// after it is appended directly.
const char* const PRODUCT_FOLDER = "/Quillotopia/";

std::atomic<FileSystemReporter> theReporter{nullptr};

// Loads the pointer once into a local. Testing and calling the atomic separately would let another
// thread store null between the two steps.
void Report(int kind, const std::string& message)
{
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

// Keeps the last remaining character, so "/data//" becomes "/data" but the root "/" stays "/"
// instead of turning into an empty path.
std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An absolute folder named by an environment variable, else empty.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // A relative value counts as unset. Otherwise the per-user folder would move with whatever
    // folder the program was started from.
    if (!value || !IsAbsolute(value)) return std::string();
    return StripTrailingSlashes(value);
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    // getcwd fails when the path does not fit the buffer or the folder has been removed; "." still
    // gives callers something that joins into a usable relative path.
    if (getcwd(buffer.data(), buffer.size())) return StripTrailingSlashes(buffer.data());
    return ".";
}

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
    // examined counts as none.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Case-insensitive name order with a byte-wise tie break, so listings are the
// same on every run and every file system.
bool NameLess(const std::string& a, const std::string& b)
{
    // "Alpha" and "alpha" are equal once lowered, so the raw bytes decide and "Alpha" comes first.
    // Without the second comparison std::sort could leave such a pair in either order.
    const std::string la = ToLower(a), lb = ToLower(b);
    if (la != lb) return la < lb;
    return a < b;
}

// Names from levels, downloads or users must stay inside the per-user folder.
bool AcceptName(const std::string& name, const char* operation)
{
    if (IsSafeRelativeName(name)) return true;
    Report(3, std::string(operation) + " - refused the name \"" + name +
                  "\": it must be relative, without \"..\" parts or control characters");
    return false;
}

// Joins a checked relative name under a per-user folder, or gives empty.
std::string JoinUserPath(int folderId, const std::string& name, const char* operation)
{
    // The check must come before the join: once the folder is in front, an absolute name would
    // look like a harmless relative part. Empty is the refusal signal that MakeUserPath and
    // FindInUserFolder test for.
    if (!AcceptName(name, operation)) return std::string();
    return GetSpecialFolderPath(folderId) + PRODUCT_FOLDER + ConvertBackslashes(name);
}

std::string MakeUserPath(int folderId, const std::string& name, const char* operation)
{
    const std::string path = JoinUserPath(folderId, name, operation);
    // GetFolder cuts off the last part, so only the folders above the file are made, not the file
    // itself. A name ending in "/" therefore has its whole folder created.
    if (!path.empty()) CreateDirectories(GetFolder(path));
    return path;
}

std::string FindInUserFolder(int folderId, const std::string& name, const char* operation)
{
    const std::string path = JoinUserPath(folderId, name, operation);
    if (path.empty()) return path;
    // Three results are possible: empty for a refused name, the per-user path when something
    // exists there, else the name as given, which then resolves against the working folder.
    return FileExists(path) ? path : name;
}

} // namespace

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
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// Builds on GetFileName, so a path without "/" gives an empty result here too. Only the last
// extension goes: "data/a.b.xml" becomes "a.b".
std::string GetFileNameNoExtension(const std::string& path)
{
    const std::string name = GetFileName(path);
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    // Covers both "no dot" and "dot at the very end", so the substr below has at least one
    // character to take.
    if (dot == std::string::npos || dot + 1 >= path.size()) return std::string();
    return ToLower(path.substr(dot + 1));
}

// With shot.png and shot1.png present, base "shot" and extension "png" give "shot2". Nothing is
// created here, so a second call before the caller writes its file gives the same name again.
std::string MakeUniqueFileName(const std::string& base, const std::string& extension)
{
    if (!FileExists(base + "." + extension)) return base;
    for (unsigned long i = 1;; ++i)
    {
        const std::string candidate = base + std::to_string(i);
        if (!FileExists(candidate + "." + extension)) return candidate;
    }
}

// Looks for the literal pieces between the stars from left to right, each one starting after the
// end of the one before. For "level*.xml" and "level1.xml", "level" is found at 0, the search
// resumes at 5, ".xml" is found at 6, and 6 + 4 equals the name's length of 10.
bool MatchWildcard(const std::string& name, const std::string& mask)
{
    const std::vector<std::string> pieces = Split(mask, "*");
    // With no literal text there is nothing to compare. Returning here also means front() and
    // back() below are not called on an empty mask.
    if (pieces.empty()) return true;

    // A star at either end of the mask lifts the demand that the first piece sit at position 0 or
    // that the last one reach the end of the name.
    const bool freeStart = mask.front() == '*';
    const bool freeEnd = mask.back() == '*';
    std::string::size_type start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        const std::string::size_type at = name.find(piece, start);
        if (at == std::string::npos) return false;
        if (i == 0 && !freeStart && at != 0) return false;
        if (i + 1 == pieces.size() && !freeEnd && at + piece.size() != name.size()) return false;
        // Moving past the matched piece keeps two pieces from sharing characters: "ab*bc" does not
        // match "abc".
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
    // The slash stays on the folder, so a mask directly under the root opens "/" and not an empty
    // name.
    const std::string folder =
        slash == std::string::npos ? std::string(".") : normalised.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? normalised : normalised.substr(slash + 1);
    // Without a star the last part is a plain name, and one stat answers the question without
    // reading the folder.
    if (mask.find('*') == std::string::npos) return PathExists(normalised);

    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // These two entries are in every ordinary folder; counting them would make a mask such as
        // "*" succeed even in an empty one.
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
    // The type and size come from stat, so a pipe or device is turned down without being opened.
    // The unsigned cast matches the type of maxBytes, whose default lets any size through.
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<unsigned long long>(info.st_size) <= maxBytes && access(path.c_str(), R_OK) == 0;
}

// Folders ---------------------------------------------------------------

void CreateDirectories(const std::string& path)
{
    // The early return covers the common case of folders that are already there, and also the
    // empty folder part of a name without "/".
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
    // For "/a/b" the buffer is cut at 2, making "/a", and at 4, making "/a/b". Starting at 1 skips
    // a leading slash, and running up to size() handles the last part, which has no slash after
    // it.
    for (std::string::size_type i = 1; i <= buffer.size(); ++i)
    {
        if (i < buffer.size() && buffer[i] != '/') continue;
        const char kept = i < buffer.size() ? buffer[i] : '\0';
        buffer[i] = '\0';
        // A slash just before the cut means a doubled or trailing one, with no new folder to make.
        // mkdir also fails for folders that already exist, which is expected, so its result is not
        // examined.
        if (buffer[i - 1] != '/') mkdir(buffer.c_str(), 0755);
        if (i < buffer.size()) buffer[i] = kept;
    }
}

std::string GetSpecialFolderPath(int folderId)
{
    const char* variable = nullptr;
    const char* underHome = nullptr;
    // One flag for each kind of folder, so a warning about the data folder does not silence the
    // one about the documents folder.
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

    // The specific variable wins over HOME, and the working folder is the last resort. With only
    // HOME=/home/u set, the data folder is /home/u/.local/share.
    std::string folder = AbsoluteFromEnvironment(variable);
    if (!folder.empty()) return folder;
    const std::string home = AbsoluteFromEnvironment("HOME");
    // A HOME of "/" is dropped before joining, giving "/.local/share" and not a path with two
    // leading slashes.
    if (!home.empty()) return (home == "/" ? std::string() : home) + underHome;

    // Warn once per run: the per-user paths are asked for all the time.
    folder = WorkingFolder();
    // exchange returns the old value and sets the flag in one step, so when several threads arrive
    // together just one of them reports.
    if (!warned[slot].exchange(true))
        Report(2, std::string("GetSpecialFolderPath() - neither ") + variable +
                      " nor HOME names an absolute folder, using the working folder " + folder);
    return folder;
}

bool IsSafeRelativeName(const std::string& name)
{
    // Converted first so that "a\..\b" is split into parts exactly like "a/../b", matching the
    // conversion JoinUserPath makes later.
    const std::string path = ConvertBackslashes(name);
    if (IsAbsolute(path)) return false;
    // A NUL would cut the name at the system call ("level.xml\0.png" makes
    // level.xml); control characters have no place in a file name.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::string::size_type start = 0;
    // The bound includes size(), so the part after the last slash is examined as well. An empty
    // name passes and stands for the per-user folder itself.
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Only a whole part equal to ".." is refused; "a..b" and "..." are ordinary names.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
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
    // Checked before the prefix goes on: "/x" is absolute and refused here, but "temp//x" would
    // pass the later check as a relative name.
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

// Files -----------------------------------------------------------------

CFileBuffer::CFileBuffer(CFileBuffer&& other) noexcept : myData(other.myData), mySize(other.mySize)
{
    // The array now belongs to the new object. Leaving the pointer in both would make the two
    // destructors free it twice.
    other.myData = nullptr;
    other.mySize = 0;
}

CFileBuffer& CFileBuffer::operator=(CFileBuffer&& other) noexcept
{
    // Moving a buffer onto itself would otherwise free the data in Clear and then go on with
    // nothing.
    if (this != &other)
    {
        Clear();
        myData = other.myData;
        mySize = other.mySize;
        other.myData = nullptr;
        other.mySize = 0;
    }
    return *this;
}

void CFileBuffer::Allocate(int size)
{
    // Clearing first means a size of zero or less leaves a valid empty buffer. Pointers taken from
    // GetData earlier are dangling after this call.
    Clear();
    if (size <= 0) return;
    myData = new char[size]();
    mySize = size;
}

void CFileBuffer::Clear()
{
    delete[] myData;
    myData = nullptr;
    mySize = 0;
}

std::streamoff GetStreamLength(std::istream& stream)
{
    // A stream in a failed state has no position and counts as length 0. The position is
    // remembered so that the seeks to both ends can be undone.
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) return 0;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    const std::istream::pos_type begin = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || begin == std::istream::pos_type(-1)) return 0;
    return end - begin;
}

int GetFileSize(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
    // On Linux a folder can be opened for reading, so the stream test alone would let one through.
    if (!file || IsFolder(path))
    {
        ReportCannotRead(path);
        return 0;
    }
    return static_cast<int>(GetStreamLength(file));
}

bool ReadWholeFile(const std::string& path, CFileBuffer& buffer)
{
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
    if (!file || IsFolder(path))
    {
        ReportCannotRead(path);
        return false;
    }
    const std::streamoff length = GetStreamLength(file);
    // Allocate takes an int, so a longer file is refused before the cast. The buffer has not been
    // touched yet and keeps its old content on this path.
    if (length < 0 || length > 0x7fffffff)
    {
        ReportCannotRead(path);
        return false;
    }
    buffer.Allocate(static_cast<int>(length));
    // An empty file is a success with an empty buffer, whose data pointer is null, so there is
    // nothing to read into.
    if (length > 0) file.read(buffer.GetData(), length);
    return true;
}

bool ReadFileLimited(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // fstat looks at the open descriptor, not at the name, so type and size belong to the very
    // file that is read below, even if the path is replaced meanwhile.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        ReportCannotRead(path);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        Report(3, "Error! " + path + " is larger than " + std::to_string(maxBytes) + " bytes");
        return false;
    }
    std::string data;
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    bool failed = false;
    // A file that grows while it is read is cut at the size it had.
    while (done < data.size()) {
        const ssize_t got = ::read(fd, &data[done], data.size() - done);
        // A signal can interrupt a read before it delivers anything; that is no error, and the
        // same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        // Zero means the file ended early. If it had 100 bytes and was cut to 60, the loop stops
        // at 60 and the call still succeeds with those 60 bytes.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (failed) {
        ReportCannotRead(path);
        return false;
    }
    data.resize(done);
    // The caller's string is replaced only here, so each failure above leaves it unchanged.
    bytes.swap(data);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    if (path.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    // Same folder means same file system, which rename needs in order to replace the target in a
    // single step.
    const std::string temporary = path + ".tmp";
    // The temporary is always a new file of ours: a stale one (left by a
    // killed write, or planted as a link that would lead the write outside)
    // is removed first, and the open neither follows a link nor reuses a file.
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // Holds the first errno. The clean-up calls further down may overwrite errno itself, and the
    // caller should get the original reason.
    int failure = 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !failure) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure = errno;
            break;
        }
        // write may accept fewer bytes than asked, so the loop moves on by what was taken until
        // nothing is left.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The data is on disk before the old file is replaced.
    if (!failure && ::fsync(fd) != 0) failure = errno;
    // The descriptor is closed whatever happened before. A failing close can be the first sign of
    // a write that did not reach the disk, so it also stops the rename.
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        if (error) *error = std::strerror(failure);
        return false;
    }
    std::string folder = GetFolder(path);
    // GetFolder gives empty both for "/name" and for "name"; the first lies in the root, the
    // second in the working folder.
    if (folder.empty()) folder = path.compare(0, 1, "/") == 0 ? "/" : ".";
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place by now, so a failure here does not change the result.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string GetFileTimeStamp(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::string();
    // Linux keeps no creation time; the status-change time stands in for it.
    std::time_t when = info.st_mtime;
    if (when == 0) when = info.st_ctime;
    if (when == 0) when = info.st_atime;
    std::tm local;
    if (!localtime_r(&when, &local)) return std::string();
    // Adding 100 before the second remainder keeps years before 2000 positive: a tm_year of 99
    // gives -1 and then 99, while 124 gives 24.
    const int year = ((local.tm_year + 1900 - 2000) % 100 + 100) % 100;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d%02d%02d%02d%02d", year, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

bool GetTextLine(std::istream& stream, std::string& line)
{
    if (!std::getline(stream, line)) return false;
    // Takes off one "\r" at most, so "a\r\n" and "a\n" both give "a". A final line without a line
    // end is still returned.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
    if (!file || IsFolder(path))
    {
        ReportCannotRead(path);
        return false;
    }
    // Cleared only once the file is open, so a failed call leaves the caller's lines alone.
    lines.clear();
    std::string line;
    while (GetTextLine(file, line)) lines.push_back(line);
    return true;
}

// Directory listing -----------------------------------------------------

CDirectoryListing::CDirectoryListing() : myCursor(0) {}

CDirectoryListing::CDirectoryListing(const std::string& pathWithMask) : myCursor(0)
{
    ReadFolders(pathWithMask);
}

void CDirectoryListing::Read(const std::string& pathWithMask) { Scan(pathWithMask, true, true); }

void CDirectoryListing::ReadFolders(const std::string& pathWithMask)
{
    Scan(pathWithMask, true, false);
}

void CDirectoryListing::ReadFiles(const std::string& pathWithMask)
{
    Scan(pathWithMask, false, true);
}

void CDirectoryListing::Scan(const std::string& pathWithMask, bool folders, bool files)
{
    // Each scan starts over: old names go and the cursor returns to the front, so one object can
    // be used for several folders.
    myNames.clear();
    myCursor = 0;

    std::string path = pathWithMask == "." ? std::string("./*.*") : pathWithMask;
    path = ConvertBackslashes(path);
    const std::string::size_type first = path.find_first_not_of(" \t");
    const std::string::size_type last = path.find_last_not_of(" \t");
    path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);

    // The folder to enumerate (the search path without its "*.*") and the mask.
    std::string folder;
    std::string mask;
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        // A path without a slash is all mask, applied to the working folder.
        folder = "./";
        mask = path;
    }
    else
    {
        folder = path.substr(0, slash);
        if (folder.empty() || folder.back() != '/') folder += "/";
        const std::string tail = path.substr(slash + 1);
        // A last part without a dot is dropped in favour of "*.*", so "data/levels" lists what
        // lies in "data", not in "levels".
        mask = tail.find('.') != std::string::npos ? tail : std::string("*.*");
    }

    std::vector<std::string> folderNames;
    std::vector<std::string> fileNames;
    // A folder that cannot be opened gives an empty listing without a report.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.empty() || name == "." || name == "..") continue;
            // The test follows links, so a link to a folder is listed with the folders. A link
            // whose target is gone fails the test and is treated as a file.
            if (IsFolder(folder + name))
            {
                // The added dot lets a folder "maps" match "*.*", which needs a dot somewhere. A
                // file gets no such help: "README" does not match "*.*".
                if (folders && MatchWildcard(name + ".", mask)) folderNames.push_back(name);
            }
            else if (files && MatchWildcard(name, mask))
            {
                fileNames.push_back(name);
            }
        }
        closedir(dir);
    }
    // The two groups are sorted apart and then joined, which keeps all folders ahead of all files.
    std::sort(folderNames.begin(), folderNames.end(), NameLess);
    std::sort(fileNames.begin(), fileNames.end(), NameLess);
    myNames = folderNames;
    myNames.insert(myNames.end(), fileNames.begin(), fileNames.end());
}

std::string CDirectoryListing::Next()
{
    // Scan stores no empty names, so an empty result can only mean the end.
    if (myCursor >= myNames.size()) return std::string();
    return myNames[myCursor++];
}

bool CDirectoryListing::IsEnd() const { return myCursor >= myNames.size(); }

bool CDirectoryListing::IsEmpty() const { return myNames.empty(); }

// Hashes ----------------------------------------------------------------

namespace {

// Fixed for good: every checksum and seal ever written is compared with one
// computed again from these.
const std::uint32_t HASH_SEED_A = 0x5A17C3E9u;
const std::uint32_t HASH_SEED_B = 0x1F3D5B79u;
const std::uint32_t HASH_MODULUS = 26;  // 'a' .. 'z': safe in file names
const char HASH_OFFSET = 'a';

} // namespace

// Keeps n words of state and walks over them, one step for each input byte, with the state itself
// choosing where to go next. Each word finally becomes one letter. Any change to the arithmetic
// changes the text for the same bytes, which breaks comparison with stored results.
std::string HashBytes(const char* data, std::size_t size, int n)
{
    if (!data || size == 0 || n < 1) return std::string();

    // Words are signed 32-bit; arithmetic runs unsigned so wrap-around is defined.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        // The index goes into both halves so that the start value depends on the word's place. The
        // subtraction wraps below zero, which is well defined for unsigned values.
        words[i] = (index + HASH_SEED_A) ^ (index - HASH_SEED_B);
    }

    const std::uint64_t count = static_cast<std::uint64_t>(n);
    std::uint64_t position = 0;
    for (std::size_t k = 0; k < size; ++k)
    {
        // The explicit signed cast gives the same values on platforms where plain char is
        // unsigned.
        const std::int32_t byte = static_cast<signed char>(data[k]);
        // The result lies between 1 and 16385, so even a zero byte changes its word. The byte 65
        // gives 65 * 65 + 1 = 4226.
        const std::int32_t s = byte * byte + 1;
        words[position] += static_cast<std::uint32_t>(s);
        // The position is not used after the last byte, so the final step is skipped.
        if (k + 1 == size) break;
        const std::int32_t e = static_cast<std::int32_t>(
            words[(position + 1) % count] ^ static_cast<std::uint32_t>(s));
        // The step is at least 1: 5 stays 5, 0 becomes 1 and -3 becomes 4. Working in 64 bits lets
        // the most negative 32-bit value be negated without overflow.
        const std::int64_t step = e > 0 ? static_cast<std::int64_t>(e) : 1 - static_cast<std::int64_t>(e);
        // The remainder wraps the walk around the words: with 8 words, position 6 and step 5 give
        // 11 % 8 = 3.
        position = (position + static_cast<std::uint64_t>(step)) % count;
    }

    std::string text(words.size(), HASH_OFFSET);
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::int32_t word = static_cast<std::int32_t>(words[i]);
        // Negating as unsigned also works for the most negative word, which has no positive 32-bit
        // signed counterpart. A magnitude of 27 leaves 1 and becomes 'b'.
        const std::uint32_t magnitude =
            word < 0 ? 0u - static_cast<std::uint32_t>(word) : static_cast<std::uint32_t>(word);
        text[i] = static_cast<char>(HASH_OFFSET + magnitude % HASH_MODULUS);
    }
    return text;
}

std::string HashBuffer(const CFileBuffer& buffer, int n)
{
    if (buffer.IsEmpty()) return std::string();
    return HashBytes(buffer.GetData(), static_cast<std::size_t>(buffer.GetSize()), n);
}

std::string HashString(const std::string& text, int n) { return HashBytes(text.data(), text.size(), n); }

std::string HashFile(const std::string& path, int n)
{
    CFileBuffer buffer;
    // An empty result has several causes: a file that could not be read, which has been reported,
    // or an empty file or n below 1, which have not.
    if (!ReadWholeFile(path, buffer)) return std::string();
    return HashBuffer(buffer, n);
}

} // namespace kest
