// The level map behind the game task's seam: the facade, with the game
// task's callback as its level callback. Installed as the game task's map
// maker by gamemapregistrar.cpp.
#ifndef QUILLO_MAP_GAMEMAP_GAMELEVELMAP_H
#define QUILLO_MAP_GAMEMAP_GAMELEVELMAP_H

#include "quillo_full/flow/levelplay/gamemap.h"
#include "quillo_full/map/levelmap/levelmap.h"

namespace quillo {

// Works in both directions: the game task's IGameMap calls go down to myMap, and the requests
// myMap makes through IQuilloLevelCallback come back up through LoadLevel and LoadPlayback.
class CGameLevelMap : public IGameMap, public IQuilloLevelCallback
{
public:
    explicit CGameLevelMap(IGameMapCallback* callback);
    ~CGameLevelMap() override;

    void SetLevelName(const std::string& levelFile) override { myMap.SetLevelName(levelFile); }
    void OpenMap(bool animate) override { myMap.OpenMap(animate); }
    // No separate flag is kept: the view counts as open while myMap has a view object.
    bool IsMapViewOpen() const override { return myMap.GetMapView() != nullptr; }
    void CloseMapView() override { myMap.CloseMapView(); }
    void Update() override { myMap.Update(); }
    void SetDrawingEnabled(bool on) override { myMap.SetDrawingEnabled(on); }
    void UpdateStarCounterHover(int x, int y) override { myMap.UpdateStarCounterHover(CVector2<int>(x, y)); }
    bool IsStarAnimationPlaying() const override { return myMap.IsStarAnimationPlaying(); }
    void ShowStarCounter() override { myMap.ShowStarCounter(); }
    void ReloadMapDrawings() override { myMap.ReloadMapDrawings(); }
    void SetCurrentLevel(const std::string& levelFile) override { myMap.SetCurrentLevel(levelFile); }

    void LoadLevel(const std::string& levelFile) override;
    void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) override;

    // The reference is valid only as long as this object lives.
    CQuilloLevelMap& GetMap() { return myMap; }

private:
    // Built before myCallback is set, so the constructor hands it this object only in its body,
    // when both members are ready.
    CQuilloLevelMap myMap;
    // Not owned and may be null; otherwise it must outlive the requests forwarded to it.
    IGameMapCallback* myCallback;
};

} // namespace quillo

#endif
