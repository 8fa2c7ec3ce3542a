// Reading and writing whole files and text lines.
#include "kest/utils/filesystem/filesystem.h"

#include "kest/utils/filesystem/filesysteminternal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kest {

using namespace filesystem_impl;

CFileBuffer::CFileBuffer(CFileBuffer&& other) noexcept : myData(other.myData), mySize(other.mySize)
{
    other.myData = nullptr;
    other.mySize = 0;
}

CFileBuffer& CFileBuffer::operator=(CFileBuffer&& other) noexcept
{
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
    // Asked of the name only: opening a pipe would wait for a writer.
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > 0x7fffffff)
    {
        ReportCannotRead(path);
        return 0;
    }
    return static_cast<int>(info.st_size);
}

int OpenFileLimited(const std::string& path, std::size_t maxBytes, std::size_t* size, bool reportUnopened)
{
    // Without O_NONBLOCK opening a pipe waits for a writer that may never
    // come; the type is known only once the file is open.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0) ::close(fd);
        if (reportUnopened) ReportCannotRead(path);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        Report(3, "Error! " + path + " is no regular file, not read");
        return -1;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        Report(3, "Error! " + path + " is larger than " + std::to_string(maxBytes) + " bytes");
        return -1;
    }
    // Reads block as usual (a file on a slow disk is waited for).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<std::size_t>(info.st_size);
    return fd;
}

namespace {

// Up to size bytes into data and closes fd: how many came (a file that grows
// while it is read is cut at the size it had), or -1 with a report.
long long ReadAndClose(int fd, char* data, std::size_t size, const std::string& path)
{
    std::size_t done = 0;
    bool failed = false;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (!failed) return static_cast<long long>(done);
    ReportCannotRead(path);
    return -1;
}

} // namespace

bool ReadFileLimited(const std::string& path, std::string& bytes, std::size_t maxBytes, bool reportUnopened)
{
    std::size_t size = 0;
    const int fd = OpenFileLimited(path, maxBytes, &size, reportUnopened);
    if (fd < 0) return false;
    std::string data;
    data.resize(size);
    const long long done = ReadAndClose(fd, &data[0], size, path);
    if (done < 0) return false;
    data.resize(static_cast<std::size_t>(done));
    bytes.swap(data);
    return true;
}

bool ReadWholeFile(const std::string& path, CFileBuffer& buffer)
{
    // Any size a buffer can hold (an update package may be large).
    std::size_t size = 0;
    const int fd = OpenFileLimited(path, 0x7fffffff, &size);
    if (fd < 0) return false;
    CFileBuffer read;
    read.Allocate(static_cast<int>(size));
    const long long done = ReadAndClose(fd, read.GetData(), size, path);
    if (done < 0) return false;
    if (static_cast<std::size_t>(done) == size) {
        buffer = std::move(read);
        return true;
    }
    buffer.Allocate(static_cast<int>(done));
    if (done > 0) std::memcpy(buffer.GetData(), read.GetData(), static_cast<std::size_t>(done));
    return true;
}

namespace {

// 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

bool WriteFileNoFollow(const std::string& path, const std::string& bytes, bool append, std::string* error)
{
    // O_NONBLOCK: opening a pipe for writing waits for a reader otherwise.
    const int fd = path.empty() ? -1
                                : ::open(path.c_str(),
                                         O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                             (append ? O_APPEND : O_TRUNC),
                                         0666);
    if (fd < 0) {
        if (error) *error = path.empty() ? "no file name" : std::strerror(errno);
        return false;
    }
    struct stat info;
    int failure = ::fstat(fd, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EINVAL : 0;
    if (!failure) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        failure = WriteAll(fd, bytes);
    }
    if (::close(fd) != 0 && !failure) failure = errno;
    if (failure && error) *error = failure == EINVAL ? "no regular file" : std::strerror(failure);
    return !failure;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error, unsigned mode)
{
    if (path.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    const std::string temporary = path + ".tmp";
    // The temporary is always a new file of ours: a stale one (left by a
    // killed write, or planted as a link that would lead the write outside)
    // is removed first, and the open neither follows a link nor reuses a file.
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    int failure = WriteAll(fd, bytes);
    // The data is on disk before the old file is replaced.
    if (!failure && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        if (error) *error = std::strerror(failure);
        return false;
    }
    std::string folder = GetFolder(path);
    if (folder.empty()) folder = path.compare(0, 1, "/") == 0 ? "/" : ".";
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
    const int year = ((local.tm_year + 1900 - 2000) % 100 + 100) % 100;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d%02d%02d%02d%02d", year, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string GetFileVersion(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::string();
    std::ostringstream text;
    text << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << '/' << info.st_size;
    return text.str();
}

bool GetTextLine(std::istream& stream, std::string& line)
{
    if (!std::getline(stream, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!ReadFileLimited(path, bytes)) return false;
    std::istringstream file(bytes);
    lines.clear();
    std::string line;
    while (GetTextLine(file, line)) lines.push_back(line);
    return true;
}

} // namespace kest
