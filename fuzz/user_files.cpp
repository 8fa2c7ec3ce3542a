// Files the game keeps in the per-user folder and reads back at start: the
// remembered log-in ("updates/userinfo.xml"), the web cache's index
// ("cache/cache_manager.xml"), the user id ("userid.txt"), an update's
// checksum file, the pending update ("updates/update_info.xml") and the
// installed version ("version.xml" in the game's folder). Anything may
// stand there (another program, a damaged disk): the first byte of the
// input picks the file, the rest is its text.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/gameutils/updateinfo.h"
#include "quillo_full/base/userid/userid.h"
#include "quillo_full/online/updater/updatedownloader.h"
#include "quillo_full/online/userinfo/userinfo.h"
#include "quillo_full/online/webcache/webfilecache.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The game's folder is the scratch folder: "version.xml" is written there.
    kest_fuzz::WorkInScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0:
        kest_fuzz::WriteFile(kest::GetUserDataPath(quillo::UserInfo::FILE_NAME), text);
        quillo::LoadUserInfo();
        break;
    case 1: {
        kest_fuzz::WriteFile(kest::GetUserDataPath(quillo::CWebFileCache::INDEX_FILE), text);
        quillo::CWebFileCache cache;
        cache.Has("level_1");
        break;
    }
    case 2:
        kest_fuzz::WriteFile(kest::GetUserDataPath("userid.txt"), text);
        quillo::ForgetUserIdForTests();
        quillo::GetUserId();
        break;
    case 3:
        kest_fuzz::WriteFile(kest::GetUserDataPath("updates/update_info.xml"), text);
        quillo::MakeUpdateCheck();
        break;
    case 4:
        kest_fuzz::WriteFile("version.xml", text);
        quillo::MakeUpdateCheck();
        break;
    default: {
        quillo::UpdateInfo info;
        info.checksum_file = kest_fuzz::WriteScratchFile(text, ".md5");
        info.filename = info.checksum_file;
        quillo::CheckUpdateFiles(info);
        break;
    }
    }
    return 0;
}
