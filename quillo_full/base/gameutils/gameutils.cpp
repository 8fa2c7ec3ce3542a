/*
 * Hands console lines and web addresses to the engine, makes random text, fills id markers,
 * formats times and checks a downloaded update. The helpers keep no changing state of their own.
 * The update check goes from IsPendingUpdateValid, which compares versions, to CheckUpdateFiles,
 * which compares the file's hash with the one ReadFirstLine finds.
 */
#include "quillo_full/base/gameutils/gameutils.h"

#include "kest/application/application.h"
#include "kest/platform/shell/shell.h"
#include "kest/utils/console/console.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/string/string.h"
#include "quillo_full/base/options/globaloptions.h"

#include <cstdio>
#include <sstream>

namespace quillo {

void ExecuteCommand(const std::string& line)
{
    kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    // Without a console the line is dropped silently.
    if (console) console->Execute(line, false);
}

bool OpenInShell(const std::string& address)
{
    if (kest::OpenWebAddress(address)) return true;
    kest::CLog::GetSingletonPtr()->Warning() << "OpenInShell() - not opened: \"" << address << "\"" << std::endl;
    return false;
}

char RandomChar()
{
    // 62 values for 62 characters: 0 to 9 are digits, 10 to 35 capitals, 36 to 61 small letters,
    // so 35 gives 'Z' and 61 gives 'z'.
    const int n = kest::Random(0, 61);
    if (n < 10) return static_cast<char>('0' + n);
    if (n < 36) return static_cast<char>('A' + n - 10);
    return static_cast<char>('a' + n - 36);
}

std::string RandomString(int count)
{
    std::string text;
    // A count of zero or less gives an empty string.
    for (int i = 0; i < count; ++i) text += RandomChar();
    return text;
}

std::string ReplaceUidTags(const std::string& text, const std::string& id)
{
    static const std::string OPEN = "[UID]";
    static const std::string CLOSE = "[/UID]";
    std::string result = text;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t a = result.find(OPEN, start);
        if (a == std::string::npos) break;
        // The closing marker of this pair, not one that stands before it.
        const std::size_t b = result.find(CLOSE, a + OPEN.size());
        if (b == std::string::npos) break;
        result = result.substr(0, a + OPEN.size()) + id + result.substr(b);
        // The search goes on behind the closing marker, so an id that itself contains "[UID]" is
        // not filled again and the loop ends.
        start = a + OPEN.size() + id.size() + CLOSE.size();
    }
    return result;
}

kest::CAnyContainer GetScriptVariable(const std::string& name)
{
    if (name == "rocketImpactThreshold")
        return kest::CAnyContainer(CGlobalOptions::GetSingletonPtr()->myGameplay->rocketImpactThreshold);
    return kest::CAnyContainer(0);
}

std::string FormatTime(unsigned int ms)
{
    char text[40];
    // Minutes do not roll over into hours, and hundredths are cut, not rounded: 3600000 gives
    // "60:00:00" and 999 gives "00:00:99".
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", ms / 60000u, (ms % 60000u) / 1000u, (ms % 1000u) / 10u);
    return text;
}

std::string ReadFirstLine(const std::string& fileName)
{
    std::string text;
    if (!kest::ReadFileLimited(fileName, text, kest::FILE_READ_MAX_BYTES, false)) return std::string();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        line = kest::Trim(line);
        if (!line.empty()) return line;
    }
    return std::string();
}

bool CheckUpdateFiles(const UpdateInfo& info)
{
    if (!kest::FileExists(info.checksum_file) || !kest::FileExists(info.filename)) return false;
    const std::string expected = ReadFirstLine(info.checksum_file);
    // A blank or unreadable checksum file fails here before the update file is hashed.
    return !expected.empty() && expected == kest::HashFile(info.filename, 32);
}

bool IsPendingUpdateValid(const std::string& currentVersion, const UpdateInfo& info)
{
    // The running version must be the one the update starts from and not already its result; this
    // is settled before any file is read.
    if (currentVersion == info.update_version || currentVersion != info.update_from_version) return false;
    return CheckUpdateFiles(info);
}

} // namespace quillo
