// Small helpers that many parts of the game call: running a console line,
// opening a web page, random names, putting ids into "[UID]" markers, the
// values level scripts ask for by name, the time format of the level
// statistics, and the check of a downloaded game update.
//
// IsPendingUpdateValid, CheckUpdateFiles and ReadFirstLine only read files
// and may run on the update downloader's worker thread; the rest is main
// thread only.
#ifndef QUILLO_GAMEUTILS_GAMEUTILS_H
#define QUILLO_GAMEUTILS_GAMEUTILS_H

#include "kest/utils/anycontainer/anycontainer.h"
#include "quillo_full/base/gameutils/updateinfo.h"

#include <string>

namespace quillo {

// Runs the line on the application's console, unlogged; the result is
// dropped. "Game::OpenPopUp(popup_newstarbox)" reaches the task "Game".
void ExecuteCommand(const std::string& line);

// Opens an "http://" or "https://" address in the user's browser; anything
// else (a file name, another scheme) is refused with a log line.
bool OpenInShell(const std::string& address);

// 0-9, A-Z or a-z, evenly.
char RandomChar();
std::string RandomString(int count);

// The id between every "[UID]" and the "[/UID]" after it; the markers stay.
std::string ReplaceUidTags(const std::string& text, const std::string& id);

// "rocketImpactThreshold" gives the gameplay option (a float); every other
// name the int 0.
kest::CAnyContainer GetScriptVariable(const std::string& name);

// Minutes, seconds and hundredths, two digits at least each: 73210 gives
// "01:13:21".
std::string FormatTime(unsigned int ms);

// Whether an update downloaded before may be applied to the running version.
bool IsPendingUpdateValid(const std::string& currentVersion, const UpdateInfo& info);
// Both files exist and the checksum file's first line is the update file's
// 32-character hash.
bool CheckUpdateFiles(const UpdateInfo& info);
// The first line that is not empty once trimmed; empty at the end of the
// file or when it cannot be opened.
std::string ReadFirstLine(const std::string& fileName);

} // namespace quillo

#endif
