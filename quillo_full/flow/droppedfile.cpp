/*
 * Tells what a dropped file is by searching its bytes for marker text, and digs keyed text out of
 * PNG files. Both jobs load the file through one capped reader, so a file that is missing, too
 * large or cut short ends as unknown or as an empty string. The command line helper uses the same
 * type test to decide whether a bare first argument is a file to open. The web id check stands
 * apart and looks only at the string it is given.
 */
#include "quillo_full/flow/droppedfile.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace quillo {

const char* const LEVEL_MARKER = "<Level version=\"";
const char* const SOLUTION_MARKER = "<Playback version=\"";
const char* const WEB_ID_KEY = "WebId";

namespace {

// The whole file, when it can be opened and is not above the cap.
bool ReadCapped(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in.is_open()) return false;
    const std::streamoff length = kest::GetStreamLength(in);
    if (length < 0) return false;
    if (length > MAX_DROPPED_FILE_BYTES)
    {
        kest::CLog::GetSingletonPtr()->Warning()
            << "GetDroppedFileType() - file of " << static_cast<long long>(length)
            << " bytes is above the cap of " << MAX_DROPPED_FILE_BYTES << ", not read: " << path
            << std::endl;
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    if (length > 0) in.read(bytes.data(), length);
    // A short read counts as a failure, so callers never search a partly filled buffer.
    return in.gcount() == length;
}

int XmlFileType(const std::vector<char>& bytes)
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
        data = lineEnd + 1;
    }
    return DROPPED_UNKNOWN;
}

// Each byte is widened to unsigned before its shift, so a high first byte cannot run into a sign
// bit. Bytes 0, 0, 1, 2 give 258.
std::uint32_t ReadBigEndian(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

} // namespace

int GetDroppedFileType(const std::string& path)
{
    const std::string extension = kest::GetFileExtension(path);
    if (extension != "xml" && extension != "png") return DROPPED_UNKNOWN;
    std::vector<char> bytes;
    if (!ReadCapped(path, bytes)) return DROPPED_UNKNOWN;
    if (extension == "xml") return XmlFileType(bytes);

    // Here the order of the tests decides, not the place in the file: a level marker anywhere wins
    // over a solution marker before it.
    const int length = static_cast<int>(bytes.size());
    if (kest::ContainsStringInBuffer(LEVEL_MARKER, bytes.data(), length)) return DROPPED_LEVEL;
    if (kest::ContainsStringInBuffer(SOLUTION_MARKER, bytes.data(), length)) return DROPPED_SOLUTION;
    if (kest::ContainsStringInBuffer(WEB_ID_KEY, bytes.data(), length)) return DROPPED_WEB_LEVEL;
    return DROPPED_UNKNOWN;
}

std::string ReadPngTextChunk(const std::string& path, const std::string& key)
{
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<char> bytes;
    if (!ReadCapped(path, bytes) || bytes.size() < 8 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0)
        return std::string();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 8;
    // Each chunk: length, type, data, CRC.
    while (at + 12 <= bytes.size())
    {
        const std::uint32_t length = ReadBigEndian(data + at);
        // Comparing against the bytes left avoids an overflowing sum, and the loop condition keeps
        // the subtraction from wrapping. With 100 bytes and at = 8, a length above 80 ends the
        // search.
        if (length > bytes.size() - at - 12) break;
        const unsigned char* type = data + at + 4;
        const char* body = bytes.data() + at + 8;
        if (std::memcmp(type, "tEXt", 4) == 0)
        {
            const char* nul = static_cast<const char*>(std::memchr(body, '\0', length));
            // The first chunk with the key wins; its value runs to the chunk's end and may be
            // empty.
            if (nul && std::string(body, nul) == key) return std::string(nul + 1, body + length);
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        // The 12 covers length, type and CRC: a 13-byte body at 8 puts the next chunk at 33.
        at += 12 + length;
    }
    return std::string();
}

// Removes what it takes from args. The value after "--open" is returned untested, while a bare
// first argument must have a known type. An "--open" in last place has no value and is not matched
// by the loop.
std::string TakeFileToOpen(std::vector<std::string>& args)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--open")
        {
            const std::string file = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return file;
        }
    if (!args.empty() && GetDroppedFileType(args[0]) != DROPPED_UNKNOWN)
    {
        const std::string file = args[0];
        args.erase(args.begin());
        return file;
    }
    return std::string();
}

// Accepts 1 to 32 ASCII letters, digits, underscores or hyphens; "ab_9-x" passes, "a/b" does not.
// The explicit ranges keep the result independent of the locale.
bool IsValidWebId(const std::string& id)
{
    if (id.empty() || id.size() > 32) return false;
    for (char c : id)
    {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

} // namespace quillo
