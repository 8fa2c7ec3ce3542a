// File and folder helpers: path and name manipulation, existence tests, the
// per-user folders, whole-file reading, directory listings with wildcard
// masks, file time stamps and the printable hash behind every checksum.
//
// Paths are narrow strings with "/" as separator. Per-user files lie in
// <data folder>/Quillotopia/ (the user's own documents in
// <documents folder>/Quillotopia/); readers prefer the per-user copy and fall
// back to the working folder, where the program's own data lies.
//
// No function keeps state between calls, so any thread may call them. This
// module sits below the log: problems go to the reporter installed with
// SetFileSystemReporter (the log installs itself), else to stderr.
#ifndef KEST_UTILS_FILESYSTEM_FILESYSTEM_H
#define KEST_UTILS_FILESYSTEM_FILESYSTEM_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace kest {

// kind: 2 warning, 3 error (the log's kinds); message without a line end.
typedef void (*FileSystemReporter)(int kind, const std::string& message);
// Null restores the default (stderr). May be called at any time.
void SetFileSystemReporter(FileSystemReporter reporter);

// Shell folder ids understood by GetSpecialFolderPath.
enum ESpecialFolder : int
{
    FOLDER_DOCUMENTS = 5,
    FOLDER_APPDATA = 26
};

// Names -----------------------------------------------------------------

std::string ConvertBackslashes(const std::string& path);
// Text before the last "/"; empty when there is none.
std::string GetFolder(const std::string& path);
// Text after the last "/"; empty when the path holds no "/".
std::string GetFileName(const std::string& path);
std::string GetFileNameNoExtension(const std::string& path);
// Lower-cased text after the last "." of the whole path; empty when there is
// no "." or it is the last character.
std::string GetFileExtension(const std::string& path);
// base, or base1, base2, ... : the first for which base.extension does not
// exist. The result carries no extension.
std::string MakeUniqueFileName(const std::string& base, const std::string& extension);

// Only "*" is a wildcard; case-sensitive.
bool MatchWildcard(const std::string& name, const std::string& mask);

// Existence -------------------------------------------------------------

// A file or folder of exactly this name. With pattern true, the last part of
// the path is a MatchWildcard mask and any matching entry counts.
bool FileExists(const std::string& path, bool pattern = false);
bool PathExists(const std::string& path);
// A regular file of at most maxBytes that can be opened for reading; no
// report. A folder, a device or a pipe is not one (reading it may never end).
bool IsReadableRegularFile(const std::string& path, unsigned long long maxBytes = ~0ull);

// Folders ---------------------------------------------------------------

// Creates every missing folder of path; failures are ignored.
void CreateDirectories(const std::string& path);
// The per-user folder for FOLDER_APPDATA or FOLDER_DOCUMENTS, without a
// trailing "/"; empty for any other id. Falls back to the working folder,
// with a warning, when the environment gives no usable folder.
std::string GetSpecialFolderPath(int folderId);

// The joining functions below take a relative name. A name that is absolute
// or has a ".." part is refused: an error is reported and the result is
// empty, so no name from data or from a user reaches outside the folder.

// <data folder>/Quillotopia/name; the folders up to the file are created.
std::string GetUserDataPath(const std::string& name);
// <documents folder>/Quillotopia/name; the folders up to the file are created.
std::string GetDocumentsPath(const std::string& name);
// GetUserDataPath("temp/" + name).
std::string GetUserTempPath(const std::string& name);
// The per-user copy when it exists, else name unchanged. Creates nothing.
std::string FindUserFile(const std::string& name);
std::string FindDocumentsFile(const std::string& name);
// True when name may be joined under a per-user folder.
bool IsSafeRelativeName(const std::string& name);

// Files -----------------------------------------------------------------

// Owns a zero-filled byte array. Not copyable.
class CFileBuffer
{
public:
    CFileBuffer() : myData(nullptr), mySize(0) {}
    ~CFileBuffer() { Clear(); }
    CFileBuffer(CFileBuffer&& other) noexcept;
    CFileBuffer& operator=(CFileBuffer&& other) noexcept;

    // Frees the old data; size bytes, all zero (null data for size <= 0).
    void Allocate(int size);
    void Clear();

    char* GetData() { return myData; }
    const char* GetData() const { return myData; }
    int GetSize() const { return mySize; }
    bool IsEmpty() const { return mySize <= 0 || !myData; }

private:
    CFileBuffer(const CFileBuffer&) = delete;
    CFileBuffer& operator=(const CFileBuffer&) = delete;

    char* myData;
    int mySize;
};

// Length from start to end; the read position is put back.
std::streamoff GetStreamLength(std::istream& stream);
// 0 and an error when the path is no regular file (nothing is opened).
int GetFileSize(const std::string& path);
// As ReadFileLimited, of any size below 2 GiB; on failure the buffer is
// left as it was.
bool ReadWholeFile(const std::string& path, CFileBuffer& buffer);
// Every file the game reads goes through these two. A file larger than this
// is no file of ours.
const std::size_t FILE_READ_MAX_BYTES = 32u << 20;
// The bytes of a regular file of at most maxBytes; false (and a report) when
// it cannot be read, is no regular file (a pipe or a device may never end)
// or is larger. A link is followed; a link to a pipe is refused as the pipe.
// With reportUnopened false a file that cannot be opened at all (missing) is
// not reported: for a caller with a line of its own.
bool ReadFileLimited(const std::string& path, std::string& bytes,
                     std::size_t maxBytes = FILE_READ_MAX_BYTES, bool reportUnopened = true);
// The same checks for a reader that reads in pieces: a descriptor open for
// (blocking) reading and the file's size, or -1 with a report. The caller
// closes it and reads no more than size bytes.
int OpenFileLimited(const std::string& path, std::size_t maxBytes = FILE_READ_MAX_BYTES,
                    std::size_t* size = nullptr, bool reportUnopened = true);
// Writes a new temporary file next to path and renames it over path, so a
// reader finds the old file or the new one, never a part. On failure the old
// file is untouched, the result is false and error (when given) holds the
// system's reason. The new file is made with mode (less the umask) from the
// start: 0600 keeps a secret from others even for a moment.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         std::string* error = nullptr, unsigned mode = 0666);
// Writes bytes into path, emptied first or, with append, after its end: for
// files written as they grow (a recording). Every file the game writes is
// opened never through a symbolic link in its last component (one planted
// there is refused, and whatever it points to stays untouched); a linked
// folder on the way is followed. A pipe or a device is refused too. False,
// with error (when given) holding the reason, when it cannot be written.
bool WriteFileNoFollow(const std::string& path, const std::string& bytes, bool append,
                       std::string* error = nullptr);
// Last-write time as local YYMMDDhhmm; empty when the path is not found.
std::string GetFileTimeStamp(const std::string& path);
// Last-write time to the nanosecond and size, as a text that changes when
// the file is written again; empty when the path is not found. For caches
// of what was read from a file.
std::string GetFileVersion(const std::string& path);

// Text lines, LF or CRLF: std::getline without a trailing "\r".
bool GetTextLine(std::istream& stream, std::string& line);
// Every line of a text file; false (and an error) when it cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Directory listing -----------------------------------------------------

// Names of the entries of one folder that match a mask, e.g.
// "data/levels/*.xml"; folders are tested as their name with a "." appended.
// Each pass is in name order.
class CDirectoryListing
{
public:
    CDirectoryListing();
    // Lists folders only.
    explicit CDirectoryListing(const std::string& pathWithMask);

    // Folders, then files.
    void Read(const std::string& pathWithMask);
    void ReadFolders(const std::string& pathWithMask);
    void ReadFiles(const std::string& pathWithMask);

    // The name under the cursor, then the cursor moves on; empty at the end.
    std::string Next();
    bool IsEnd() const;
    bool IsEmpty() const;
    const std::vector<std::string>& GetNames() const { return myNames; }

private:
    void Scan(const std::string& pathWithMask, bool folders, bool files);

    std::vector<std::string> myNames;
    std::size_t myCursor;
};

// Hashes ----------------------------------------------------------------

// n printable characters (lower-case letters, safe in file names) computed
// from the bytes; empty for an empty buffer or n < 1.
std::string HashBuffer(const CFileBuffer& buffer, int n);
std::string HashBytes(const char* data, std::size_t size, int n);
std::string HashString(const std::string& text, int n);
// Empty, with an error, when the file cannot be opened.
std::string HashFile(const std::string& path, int n);

} // namespace kest

#endif
