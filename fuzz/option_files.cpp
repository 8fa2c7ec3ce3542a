// The player's option files (debug, gameplay, game): the input as each of
// the three per-user files, read by the options store as at start-up (a
// broken file set aside), the gameplay snapshot put back, and all three
// written again as at the game's stop.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/options/optionrecords.h"

#include <filesystem>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string folder;
    for (const quillo::COptionFiles* files :
         {&quillo::DEBUG_OPTION_FILES, &quillo::GAMEPLAY_OPTION_FILES, &quillo::GAME_OPTION_FILES}) {
        const std::string path = kest::GetUserDataPath(files->userFile);
        kest_fuzz::WriteFile(path, bytes);
        folder = kest::GetFolder(path);
    }
    quillo::CGlobalOptions* options = quillo::CGlobalOptions::GetSingletonPtr();
    options->RestoreGameplayOptions();
    quillo::CGlobalOptions::ShutDown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
