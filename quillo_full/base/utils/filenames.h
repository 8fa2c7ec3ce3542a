// The one rule for file names that come from level data, drawings, level
// scripts, solutions or downloads: a relative name below "data/", without
// ".." or control characters, naming an existing regular file that lies (with
// symbolic links resolved) under the game's data folder or under the per-user
// copy of it. Anything else is refused, so a hostile level reaches nothing
// outside those folders. Backslashes count as "/".
#ifndef QUILLO_UTILS_FILENAMES_H
#define QUILLO_UTILS_FILENAMES_H

#include <string>

namespace quillo {

// The name in "/" form when it passes the rule, else empty. No log line.
std::string CheckDataFileName(const std::string& name);

// The checked name, or fallback with one warning line
// "<caller> - refused file name: <name>" (for a non-empty name).
std::string DataFileNameOr(const std::string& name, const std::string& fallback,
                           const std::string& caller);

// Whether the file (as the working folder sees it, links resolved) lies
// under the game's own data folder: not the per-user copy, which downloads
// can write.
bool IsUnderGameDataFolder(const std::string& name);

} // namespace quillo

#endif
