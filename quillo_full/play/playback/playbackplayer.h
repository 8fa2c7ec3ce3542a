// Replays a raw recording or a solution file (see playback.h).
#ifndef QUILLO_PLAYBACK_PLAYBACKPLAYER_H
#define QUILLO_PLAYBACK_PLAYBACKPLAYER_H

#include "quillo_full/play/playback/playback.h"

#include "kest/gfx/sprites/sprite.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace quillo {

class CLevelStats;
class CQuilloDrawingData;

class CPlaybackPlayer : public IPlayback
{
public:
    CPlaybackPlayer();
    ~CPlaybackPlayer() override;

    bool IsRecorder() const override { return false; }
    kest::CXmlNode* Load() override;
    void Tick() override;
    void Reset() override;

    // By the path's last three characters, exactly: "tmp" a raw recording,
    // "xml" a solution file; anything else loads nothing.
    void LoadFile(const std::string& path);
    void LoadRecording(const std::string& path);
    void LoadSolution(const std::string& path);
    // Seals and writes the solution file (atomically); false, with an error
    // line, when it cannot be written.
    bool SaveToFile(const std::string& path);

    // What the seal covers: the level file name, the level text's hash, the
    // statistics when held, every action's type and frame.
    std::string GetIdentityText() const;

    // Takes a copy; null drops the record.
    void SetLevelStats(const CLevelStats* stats);
    const CLevelStats* GetLevelStats() const { return myLevelStats.get(); }
    void SetLevelText(const std::string& text) { myLevelText = text; }
    const std::string& GetLevelText() const { return myLevelText; }
    const std::string& GetLevelFileName() const { return myLevelFileName; }
    const std::deque<CPlaybackAction>& GetActions() const { return myActions; }
    void AddAction(CPlaybackAction action);
    bool IsSealIntact() const { return mySealIntact; }

    bool IsPreviewing() const { return myPreviewing; }
    const kest::CSpritePtr& GetPreviewSprite() const { return myPreviewSprite; }

private:
    // The next stroke shown being drawn over the frames until it is due.
    void StartPreview();
    void ExecuteAction(CPlaybackAction& action);

    // A deque: replay takes actions from the front, one at a time.
    std::deque<CPlaybackAction> myActions;
    // Taken from the front so far: with those left, how much storage the
    // deque came to hold.
    std::size_t myPlayedActions = 0;
    std::string myLevelFileName;
    std::unique_ptr<CLevelStats> myLevelStats;
    std::string myLevelText;
    std::string myChecksum;
    bool mySealIntact = false;
    std::uint32_t myNoPreviewBefore = 0;
    bool myPreviewing = false;
    kest::CSpritePtr myPreviewSprite;
    std::unique_ptr<CQuilloDrawingData> myPreviewDrawing;
};

// A player that held at least this many actions has its storage freed on a
// worker thread: after the replay of the largest solution, freeing it gives
// tens of MB of pages back to the system, longer than a frame. A few
// thousand strokes of many points do it as much as many clicks, so any
// player that held actions goes there.
const std::size_t PLAYER_FREED_IN_BACKGROUND_FROM = 1;
// Waits until every player storage handed to the worker has been freed;
// returns how many were handed so far.
std::size_t WaitForPlayersFreed();

// How long the preview of a stroke due at frame due draws, from frame on, in
// ms (16.666666 a frame); a stroke already due previews at once (0).
unsigned StrokePreviewDuration(std::uint32_t due, std::uint32_t frame);

// The level text a solution embeds: an "xml" level's lines trimmed and
// joined, a "png" level's text chunk; empty for anything else.
std::string ReadLevelText(const std::string& levelFile);

// The seal of a text without line breaks under key, and its check: the
// sealed text, or empty when the seal does not check out. The salt is
// random unless given.
std::string MakeSolutionChecksum(const std::string& text, const std::string& key,
                                 const std::string& salt = std::string());
std::string VerifySolutionChecksum(const std::string& seal, const std::string& key);
// The key solutions are sealed with: a setting of the build, not an option.
std::string GetSolutionSealKey();

} // namespace quillo

#endif
