// The files of the per-user folder and of the game's folder that the game
// reads about its player and its updates, each written where the game looks
// for it and read as the game reads it. The first byte picks the file; the
// rest is its text: the remembered log-in, the web cache's index,
// version.xml, update_info.xml (with the checksum it names), the checksum
// file of a downloaded update and userid.txt.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/userid/userid.h"
#include "quillo_full/online/updater/updatedownloader.h"
#include "quillo_full/online/userinfo/userinfo.h"
#include "quillo_full/online/webcache/webfilecache.h"

#include <cstdio>
#include <string>

namespace {

// What one input wrote goes before the next, so that each reads only its own.
void RemoveFiles()
{
    for (const char* name : {quillo::UserInfo::FILE_NAME, quillo::CWebFileCache::INDEX_FILE, "updates/update_info.xml",
                             "userid.txt"})
        std::remove(kest::GetUserDataPath(name).c_str());
    std::remove("version.xml");
}

void ReadUpdateFiles()
{
    const quillo::SUpdateCheck check = quillo::MakeUpdateCheck();
    quillo::UpdateInfo pending;
    pending.update_version = check.pendingVersion;
    pending.update_from_version = check.pendingFromVersion;
    pending.checksum_file = check.pendingChecksumFile;
    pending.filename = check.pendingFile;
    quillo::IsPendingUpdateValid(check.installedVersion, pending);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    RemoveFiles();
    switch (data[0] % 6) {
    case 0:
        kest_fuzz::WriteFile(kest::GetUserDataPath(quillo::UserInfo::FILE_NAME), text);
        quillo::LoadUserInfo();
        break;
    case 1: {
        kest_fuzz::WriteFile(kest::GetUserDataPath(quillo::CWebFileCache::INDEX_FILE), text);
        // Read, swept and written back when it goes.
        quillo::CWebFileCache cache;
        cache.Has("http://127.0.0.1/level.png");
        break;
    }
    case 2:
        kest_fuzz::WriteFile("version.xml", text);
        ReadUpdateFiles();
        break;
    case 3:
        kest_fuzz::WriteFile(kest::GetUserDataPath("updates/update_info.xml"), text);
        ReadUpdateFiles();
        break;
    case 4: {
        quillo::UpdateInfo info;
        info.checksum_file = kest_fuzz::ScratchPath("checksum.txt");
        info.filename = kest_fuzz::ScratchPath("update.bin");
        kest_fuzz::WriteFile(info.checksum_file, text);
        kest_fuzz::WriteFile(info.filename, "update");
        quillo::CheckUpdateFiles(info);
        break;
    }
    default:
        kest_fuzz::WriteFile(kest::GetUserDataPath("userid.txt"), text);
        quillo::ForgetUserIdForTests();
        quillo::GetUserId();
        break;
    }
    return 0;
}
