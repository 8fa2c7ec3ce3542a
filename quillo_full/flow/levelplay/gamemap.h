// The level map as the game task sees it. The map lives in a higher room:
// its module installs the maker before main; a build without one plays on
// without a map (the next level loads where the map would open).
#ifndef QUILLO_GAME_GAMEMAP_H
#define QUILLO_GAME_GAMEMAP_H

#include <functional>
#include <string>

namespace quillo {

// What the map calls, once, when the player has picked a level or a
// solution and the screen has faded to black.
class IGameMapCallback
{
public:
    virtual ~IGameMapCallback() {}
    virtual void StartLevelFromMap(const std::string& levelFile) = 0;
    virtual void StartPlaybackFromMap(const std::string& playbackFile, const std::string& levelFile) = 0;
};

class IGameMap
{
public:
    virtual ~IGameMap() {}
    // The level the next OpenMap centres on.
    virtual void SetLevelName(const std::string& levelFile) = 0;
    // animate: after a finished level or playback (star and unlock shows).
    virtual void OpenMap(bool animate) = 0;
    virtual bool IsMapViewOpen() const = 0;
    virtual void CloseMapView() = 0;
    virtual void Update() = 0;
    virtual void SetDrawingEnabled(bool on) = 0;
    virtual void UpdateStarCounterHover(int x, int y) = 0;
    virtual bool IsStarAnimationPlaying() const = 0;
    virtual void ShowStarCounter() = 0;
    virtual void ReloadMapDrawings() = 0;
    // The level being played: stars collected are recorded for it.
    virtual void SetCurrentLevel(const std::string& levelFile) = 0;
};

typedef std::function<IGameMap*(IGameMapCallback* callback)> GameMapMaker;
// An empty maker removes it.
void SetGameMapMaker(GameMapMaker maker);
// Null without a maker.
IGameMap* MakeGameMap(IGameMapCallback* callback);

} // namespace quillo

#endif
