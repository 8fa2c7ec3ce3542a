/*
 * Fills a player in the constructor or on a thread, raises myDone as the last act of loading, and
 * lets TakePlayer hand the player over once that flag is seen.
 */
#include "quillo_full/play/playback/playbackloader.h"

#include "kest/utils/log/log.h"

#include <sys/stat.h>

namespace quillo {

CPlaybackLoader::CPlaybackLoader(const std::string& path, std::size_t workerFrom, std::function<void()> onWorker)
    : myPath(path), myPlayer(new CPlaybackPlayer), myDone(false)
{
    struct stat info;
    // What cannot be looked at is for LoadFile to refuse, at once.
    const bool large = ::stat(path.c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) >= workerFrom;
    // A hook forces the thread even for a small file.
    if (!large && !onWorker) {
        myPlayer->LoadFile(myPath);
        myDone.store(true, std::memory_order_release);
        return;
    }
    kest::CLog::GetSingletonPtr()->Debug() << "CPlaybackLoader - reading " << path << " in the background"
                                           << std::endl;
    CPlaybackPlayer* player = myPlayer.get();
    myWorker = std::thread([this, player, onWorker]() {
        if (onWorker) onWorker();
        player->LoadFile(myPath);
        // Release pairs with the acquire in IsDone, so whoever sees true also sees the filled
        // player.
        myDone.store(true, std::memory_order_release);
    });
}

CPlaybackLoader::~CPlaybackLoader()
{
    if (myWorker.joinable()) myWorker.join();
}

std::unique_ptr<CPlaybackPlayer> CPlaybackLoader::TakePlayer()
{
    if (!IsDone()) return std::unique_ptr<CPlaybackPlayer>();
    // The flag can be up shortly before the thread has ended.
    if (myWorker.joinable()) myWorker.join();
    return std::move(myPlayer);
}

} // namespace quillo
