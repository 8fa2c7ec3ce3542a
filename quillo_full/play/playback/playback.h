// Solution recording and playback. A play is a list of timed player actions
// (strokes, clicks, level reloads) counted in fixed steps ("frames"). The
// recorder hears them from the mouse controller and appends each at once to
// a raw recording in the per-user folder, so a crash loses nothing; a solved
// level turns that into a solution file (the level's text embedded, sealed).
// The player reads either back and feeds the actions to the controller at
// the same frames. The gameplay object holds at most one of them and ticks
// it once per fixed step. Main thread only.
#ifndef QUILLO_PLAYBACK_PLAYBACK_H
#define QUILLO_PLAYBACK_PLAYBACK_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kest {
class CXmlNode;
}

namespace quillo {

class CMouseController;
class CMousePath;
class CPhysicsTask;

class IPlayback
{
public:
    IPlayback() = default;
    virtual ~IPlayback() {}
    IPlayback(const IPlayback&) = delete;
    IPlayback& operator=(const IPlayback&) = delete;

    virtual bool IsRecorder() const = 0;
    virtual std::string GetText() const { return std::string(); }
    // The level document this object carries, as a new tree the caller
    // frees; null when there is none.
    virtual kest::CXmlNode* Load() { return nullptr; }
    virtual void SetFileName(const std::string& levelFile) { (void)levelFile; }
    virtual void SetMouseController(CMouseController* controller) { myMouseController = controller; }
    virtual void Tick() { ++myFrame; }
    virtual void Reset() { myFrame = 0; }
    virtual void SaveSolution(CPhysicsTask* physics) { (void)physics; }
    virtual void OnLevelReset() {}

    std::uint32_t GetFrame() const { return myFrame; }
    CMouseController* GetMouseController() const { return myMouseController; }

protected:
    std::uint32_t myFrame = 0;
    CMouseController* myMouseController = nullptr;
};

// One recorded action.
struct CPlaybackAction
{
    enum EType
    {
        RIGHT_CLICK = 1,
        STROKE = 2,
        NEXT_LEVEL = 3,
        LEFT_CLICK = 4,
        RESET = 5
    };

    CPlaybackAction();
    ~CPlaybackAction();
    CPlaybackAction(CPlaybackAction&&) noexcept;
    CPlaybackAction& operator=(CPlaybackAction&&) noexcept;

    std::uint32_t time = 0;
    std::int32_t action = 0;
    CVector2<int> position;
    std::unique_ptr<CMousePath> mousePath;
    // Alpha 0: no colour.
    kest::CColor<unsigned char> color;
};

// Per-user names of the raw recording and its stroke files.
extern const char* const RAW_RECORDING_FILE;
std::string StrokeFileName(unsigned int n);
// Whether path is a stroke file of the raw recording: inside the per-user
// recording folder and named by the stroke pattern. Recordings are files a
// user can edit, and a stroke file is read from the name they hold.
bool IsRecordingStrokeFile(const std::string& path);

} // namespace quillo

#endif
