// Loads a solution file or raw recording for replay (CPlaybackPlayer::LoadFile)
// off the main thread when it is large: a file of the largest size the
// loader admits takes seconds to read, and the frames go on meanwhile. The
// main thread polls IsDone once a frame and then takes the player; the load
// gives the same player either way. A small file is loaded at once, in the
// constructor, so its replay starts on the same frame every time.
//
// Threads: the worker touches only the player it fills (the log, the XML
// node pool and the any-container list it reaches are guarded). Everything
// else is for the main thread; the destructor waits for the worker.
#ifndef QUILLO_PLAYBACK_PLAYBACKLOADER_H
#define QUILLO_PLAYBACK_PLAYBACKLOADER_H

#include "quillo_full/play/playback/playbackplayer.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quillo {

class CPlaybackLoader
{
public:
    // Files from this size on are read by the worker.
    static const std::size_t WORKER_FROM_BYTES = 1 << 20;

    // onWorker, when given, runs on the worker before it reads (tests hold
    // the load there).
    explicit CPlaybackLoader(const std::string& path, std::size_t workerFrom = WORKER_FROM_BYTES,
                             std::function<void()> onWorker = std::function<void()>());
    ~CPlaybackLoader();
    CPlaybackLoader(const CPlaybackLoader&) = delete;
    CPlaybackLoader& operator=(const CPlaybackLoader&) = delete;

    const std::string& GetPath() const { return myPath; }
    // Whether the worker has finished (always, for a file loaded at once).
    bool IsDone() const { return myDone.load(std::memory_order_acquire); }
    // The loaded player once done; null before that and after it was taken.
    std::unique_ptr<CPlaybackPlayer> TakePlayer();

private:
    std::string myPath;
    std::unique_ptr<CPlaybackPlayer> myPlayer;
    std::atomic<bool> myDone;
    std::thread myWorker;
};

} // namespace quillo

#endif
