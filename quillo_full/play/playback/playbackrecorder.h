// Records the player's actions into the raw recording (see playback.h).
#ifndef QUILLO_PLAYBACK_PLAYBACKRECORDER_H
#define QUILLO_PLAYBACK_PLAYBACKRECORDER_H

#include "quillo_full/play/controller/mousecontrollerlistener.h"
#include "quillo_full/play/playback/playback.h"

namespace quillo {

class CPlaybackRecorder : public IPlayback, public IMouseControllerListener
{
public:
    CPlaybackRecorder() = default;
    ~CPlaybackRecorder() override;

    bool IsRecorder() const override { return true; }
    // Starts a new raw recording for the level.
    void SetFileName(const std::string& levelFile) override;
    void SetMouseController(CMouseController* controller) override;
    void Reset() override;
    // Turns the raw recording into a file in "My Solutions" and indexes it
    // with the solution manager. The raw recording stays as it is.
    void SaveSolution(CPhysicsTask* physics) override;
    void OnLevelReset() override;

    void OnMousePath(const CMousePath& stroke, const kest::CColor<unsigned char>& color) override;
    void OnRightClick(const CVector2<int>& point) override;
    void OnLeftClick(const CVector2<int>& point) override;

    // One line appended to the raw recording (opened and closed each time).
    void WriteAction(int action, std::uint32_t frame, const CVector2<int>& position,
                     const std::string& strokeFile, const kest::CColor<unsigned char>& color);

    const std::string& GetRecordingPath() const { return myRecordingPath; }

    // The name a script gave the recording ("RecordingStart( name )").
    std::string myRecordingName = "solution";
    // The file the last SaveSolution wrote, or empty.
    const std::string& GetLastSolutionFile() const { return myLastSolutionFile; }

private:
    unsigned int myStrokeCounter = 0;
    std::string myLevelFileName;
    std::string myRecordingPath;
    std::string myLastSolutionFile;
};

} // namespace quillo

#endif
