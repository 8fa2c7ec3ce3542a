#include "quillo_full/base/userid/userid.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/random/random.h"
#include "kest/utils/scrambler/scrambler.h"
#include "kest/utils/string/string.h"
#include "quillo_full/base/gameutils/gameutils.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace quillo {

namespace {

const char* const USER_ID_FILE = "userid.txt";
const char* const GAME_VERSION = "00.00.55";
// A stamp that differs from the file's own passes when it lies this close
// to the reference moment (minutes).
const char* const REFERENCE_STAMP = "0901010000";
const long STAMP_TOLERANCE = 2;

std::string& TheUserId()
{
    static std::string id;
    return id;
}

// YYMMDDhhmm as minutes; the weights only need to order the stamps.
long StampMinutes(const std::string& stamp)
{
    static const long weights[] = {535680, 44640, 1440, 60, 1};
    if (stamp.size() != 10) return -1;
    long minutes = 0;
    for (int i = 0; i < 5; ++i) minutes += weights[i] * std::atol(stamp.substr(i * 2, 2).c_str());
    return minutes;
}

std::string Checksum(const std::vector<std::string>& lines)
{
    std::string text;
    for (int i = 0; i < 4; ++i) text += lines[i] + "\n";
    return kest::HashString(text, 24);
}

std::string ReadFirstFileLine(const std::string& path)
{
    std::string text;
    if (!kest::ReadFileLimited(path, text, 1 << 12, false)) return std::string();
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string MakeUserIdFile()
{
    const std::string path = kest::GetUserDataPath(USER_ID_FILE);
    kest::WriteFileNoFollow(path, "Hello world\n", false);
    std::error_code ignored;
    const auto written = std::filesystem::last_write_time(path, ignored);
    std::vector<std::string> lines;
    lines.push_back(RandomString(kest::Random(16, 32)));
    lines.push_back(kest::GetFileTimeStamp(path));
    lines.push_back(kest::HashString(path, 32));
    lines.push_back(GAME_VERSION);
    lines.push_back(Checksum(lines));
    std::string plain;
    for (std::size_t i = 0; i < lines.size(); ++i) plain += (i ? "\n" : "") + lines[i];
    const std::string id = kest::ScrambleString(plain, UserIdKey());
    kest::WriteFileNoFollow(path, id + "\n", false);
    // The second write may fall into the next minute: the file keeps the
    // stamp its text carries.
    std::filesystem::last_write_time(path, written, ignored);
    return id;
}

bool IsUserIdFileGood(const std::string& path, const std::vector<std::string>& lines)
{
    if (lines[4] != Checksum(lines) || lines[2] != kest::HashString(path, 32)) return false;
    if (lines[1] == kest::GetFileTimeStamp(path)) return true;
    const long minutes = StampMinutes(lines[1]);
    return minutes >= 0 && std::labs(minutes - StampMinutes(REFERENCE_STAMP)) <= STAMP_TOLERANCE;
}

std::string ReadOrMakeUserId()
{
    const std::string path = kest::FindUserFile(USER_ID_FILE);
    const std::string id = ReadFirstFileLine(path);
    std::vector<std::string> lines;
    for (const std::string& piece : kest::Split(kest::UnscrambleString(id, UserIdKey()), "\n"))
        if (!piece.empty()) lines.push_back(piece);
    if (lines.size() >= 5 && IsUserIdFileGood(path, lines)) return id;
    return MakeUserIdFile();
}

} // namespace

const std::string& UserIdKey()
{
    // 40 printable ASCII characters and the Latin-1 currency sign, as byte
    // escapes so no editor changes a byte. Obfuscation only.
    static const std::string key("\x47\x37\x6b\x21\x52\x32\x6d\x23\x58\x39\x71\x24\x4c\x34\x77\x25"
                                 "\x5a\x38\x65\x26\x50\x33\x74\x2a\x4e\x36\x79\x2b\x46\x31\x75\x3d"
                                 "\x48\x35\x69\x3f\x44\x30\x6f\x40\xa4");
    return key;
}

std::string GetUserId()
{
    if (TheUserId().empty()) TheUserId() = ReadOrMakeUserId();
    return TheUserId();
}

void ForgetUserIdForTests() { TheUserId().clear(); }

} // namespace quillo
