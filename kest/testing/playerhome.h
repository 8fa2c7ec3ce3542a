// A per-user folder in which the game has run before: the player's three
// option files exist (empty records, so every option keeps its default). A
// real program started there loads its options without the error lines of a
// first start, so tests that expect a clean log can run it.
#ifndef KEST_TESTING_PLAYERHOME_H
#define KEST_TESTING_PLAYERHOME_H

#include "kest/testing/files.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace kest_test {

// home is what HOME and XDG_DATA_HOME of the run point at.
inline bool WritePlayerOptionFiles(const std::string& home)
{
    const std::string folder = home + "/Quillotopia/data/dev/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return WriteText(folder + "debugoptions.xml", "<DebugOptions/>\n") &&
           WriteText(folder + "gameplayoptions.xml", "<GameplayOptions/>\n") &&
           WriteText(folder + "gameoptions.xml", "<GameOptions/>\n");
}

} // namespace kest_test

#endif
