/*
 * Sorts a file by what its bytes hold: a level, a solution, a web level or nothing known.
 * ReadDroppedFile and DroppedFileTypeOf let only xml and png extensions through and then share
 * FileType, so bytes kept from an earlier read are judged by the same rules as fresh ones.
 * TakeFileToOpen relies on ReadDroppedFile to decide whether a first argument is a file to open.
 * IsValidWebId stands apart and checks only the form of an id.
 */
#include "quillo_full/flow/root/droppedfile.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/string/string.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include <cstring>
#include <vector>

namespace quillo {

const char* const LEVEL_MARKER = "<Level version=\"";
const char* const SOLUTION_MARKER = "<Playback version=\"";
const char* const WEB_ID_KEY = "WebId";

namespace {

int XmlFileType(const std::string& bytes)
{
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    while (data < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(data, '\n', end - data));
        if (!lineEnd) lineEnd = end;
        const int length = static_cast<int>(lineEnd - data);
        if (kest::ContainsStringInBuffer(LEVEL_MARKER, data, length)) return DROPPED_LEVEL;
        if (kest::ContainsStringInBuffer(SOLUTION_MARKER, data, length)) return DROPPED_SOLUTION;
        // After a last line without a newline this lies beyond end, which ends the loop.
        data = lineEnd + 1;
    }
    return DROPPED_UNKNOWN;
}

int FileType(const std::string& path, const std::string& extension, const std::string& bytes)
{
    if (extension == "xml") return XmlFileType(bytes);
    const int length = static_cast<int>(bytes.size());
    if (kest::ContainsStringInBuffer(LEVEL_MARKER, bytes.data(), length)) return DROPPED_LEVEL;
    if (kest::ContainsStringInBuffer(SOLUTION_MARKER, bytes.data(), length)) return DROPPED_SOLUTION;
    if (!kest::ContainsStringInBuffer(WEB_ID_KEY, bytes.data(), length)) return DROPPED_UNKNOWN;
    // A level whose text is compressed shows no marker: taken for a link
    // to itself, a downloaded level would ask for its own id again and again.
    return HasLevelText(path, bytes) ? DROPPED_LEVEL : DROPPED_WEB_LEVEL;
}

} // namespace

int ReadDroppedFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const std::string extension = kest::GetFileExtension(path);
    if (extension != "xml" && extension != "png") return DROPPED_UNKNOWN;
    // A pipe, a device or a file above the cap is refused with a log line.
    const int kind =
        kest::ReadFileLimited(path, bytes, MAX_DROPPED_FILE_BYTES) ? FileType(path, extension, bytes) : DROPPED_UNKNOWN;
    if (kind == DROPPED_UNKNOWN) bytes.clear();
    return kind;
}

int DroppedFileTypeOf(const std::string& path, const std::string& bytes)
{
    const std::string extension = kest::GetFileExtension(path);
    if (extension != "xml" && extension != "png") return DROPPED_UNKNOWN;
    return FileType(path, extension, bytes);
}

int GetDroppedFileType(const std::string& path)
{
    std::string bytes;
    return ReadDroppedFile(path, bytes);
}

std::string TakeFileToOpen(std::vector<std::string>& args, std::string* bytes)
{
    // Adding 1 to i, not taking 1 from size(), keeps an empty list from wrapping round. An
    // "--open" that is the last word has no file after it and is passed over.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--open")
        {
            // Copied before the erase, which moves or destroys the element.
            const std::string file = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return file;
        }
    std::string read;
    if (!args.empty() && ReadDroppedFile(args[0], read) != DROPPED_UNKNOWN)
    {
        const std::string file = args[0];
        args.erase(args.begin());
        // The swap hands over the buffer without copying what may be megabytes.
        if (bytes) bytes->swap(read);
        return file;
    }
    return std::string();
}

bool IsValidWebId(const std::string& id)
{
    if (id.empty() || id.size() > 32) return false;
    // Plain ranges do not depend on the locale as isalnum does, and a byte of a UTF-8 letter
    // outside ASCII fails them.
    for (char c : id)
    {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

} // namespace quillo
