// The player's level list ("data/player_level_list.xml" in the per-user
// folder) over a shipped list: read as at start-up (a broken copy set
// aside), asked what the level map and the game ask, advanced, completed,
// and written back as at the game's stop.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/progress/levellist.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

const char* const SHIPPED =
    "<LevelList version=\"2\" show_map=\"1\">\n"
    "  <Level position=\"1\" filename=\"data/levels/first_roll.xml\" level_name=\"First Roll\" completed=\"0\" "
    "island_id=\"1\"/>\n"
    "  <Level position=\"2\" filename=\"data/levels/two_heights.xml\" level_name=\"\" completed=\"0\" "
    "island_id=\"1\"/>\n"
    "  <Level position=\"3\" filename=\"data/levels/wake_up.xml\" level_name=\"Wake Up\" completed=\"0\" "
    "island_id=\"2\"/>\n"
    "</LevelList>\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    std::filesystem::create_directories("data");
    kest_fuzz::WriteFile(quillo::CQuilloLevelList::SHIPPED_LIST, SHIPPED);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kest::GetUserDataPath(quillo::CQuilloLevelList::PLAYER_LIST);
    kest_fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    quillo::CQuilloLevelList* list = quillo::CQuilloLevelList::GetSingletonPtr();
    for (int i = 0; i < list->GetLevelCount(); ++i) {
        const std::string file = list->GetLevelFilename(i);
        list->GetLevelName(file);
        list->IsLevelCompleted(i);
        list->CountCompletedIslandLevels(list->myLevels[static_cast<size_t>(i)].myIslandId);
    }
    list->myStarManager.GetStarCount(false);
    list->SetCurrentLevel(list->GetCurrentLevel());
    list->AdvanceToNextLevel();
    list->CompleteAllLevels();
    quillo::CQuilloLevelList::ShutDown();
    std::error_code error;
    std::filesystem::remove_all(kest::GetFolder(path), error);
    return 0;
}
