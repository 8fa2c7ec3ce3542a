// The level map facade: the one object through which the game reaches the
// level map. Its owner (the game task, or the map task) keeps it for its
// whole life, also while levels are played: it hears every star the ball
// collects, keeps the star records and owns the star counter. The map view
// exists only while the map is on screen; the facade makes it through the
// map view maker (the map view's module installs it) and keeps, across
// openings, the star counter, the two resource caches, the map hints and
// the level callback.
//
// Process-wide slots, each cleared by whoever deletes what it points to:
// the live facade (for the collectable), its star counter and the map
// view's star counter (recounted by the view and the island view), the boat
// sprite parked by the island view for the sea view, and the map pop-up
// that the island view opens and Update drives and deletes. Main thread
// only; one facade at a time.
#ifndef QUILLO_MAP_LEVELMAP_LEVELMAP_H
#define QUILLO_MAP_LEVELMAP_LEVELMAP_H

#include "quillo_full/map/hints/maphints.h"
#include "quillo_full/world/objects/collectable.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <functional>
#include <string>

namespace quillo {

class CStarDisplay;
class CXmlResourceManager;
class CQuilloDrawingResourceManager;

extern const char* const TUTORIAL_START_LEVEL;  // "data/levels/tutorial_draw_a_box.xml"
extern const char* const PLAYBACK_LEVEL_NAME;   // "?playback?"

// How a level or a solution picked on the map reaches the game: once, when
// the screen has faded to black.
class IQuilloLevelCallback
{
public:
    virtual ~IQuilloLevelCallback() {}
    virtual void LoadLevel(const std::string& levelFile) = 0;
    virtual void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) = 0;
};

// A pop-up of the map (the level solutions) run by the facade's Update.
class IMapPopUp
{
public:
    virtual ~IMapPopUp() {}
    virtual bool IsFinished() const = 0;
    virtual void Update() = 0;
};

// The map view as the facade drives it.
class IQuilloLevelMapView
{
public:
    virtual ~IQuilloLevelMapView() {}
    // Loads the map file and builds the map around the current level (the
    // level to open at, or the tutorial level when that is empty).
    virtual void LoadMap(const std::string& mapFile, bool animate) = 0;
    virtual void Update() = 0;
    virtual void SetDrawingEnabled(bool on) = 0;
    // Map editing: drops the connection nearest the pointer.
    virtual void RemovePathAtMousePos() {}
};

struct SMapViewArgs
{
    IQuilloLevelCallback* callback = nullptr;
    CXmlResourceManager* xmlCache = nullptr;
    CQuilloDrawingResourceManager* drawingCache = nullptr;
    CMapHints* hints = nullptr;
    std::string levelName;   // the level to open at
};

typedef std::function<IQuilloLevelMapView*(const SMapViewArgs&)> MapViewMaker;
// An empty maker removes it; the facade then opens no view (one log line).
void SetMapViewMaker(MapViewMaker maker);

class CQuilloLevelMap : public ICollectableListener
{
public:
    CQuilloLevelMap();
    ~CQuilloLevelMap() override;

    // A star taken by the ball: a new one is recorded and awarded, one
    // already owned (or any while no real level plays) only animated.
    void OnCollected(int index, const CVector2<float>& position) override;

    void SetLevelName(const std::string& levelFile) { myLevelToOpenAt = levelFile; }
    void OpenMap(bool animate);
    void Update();
    void SetDrawingEnabled(bool on);
    // The star counter shows while the mouse is within (0..199, 0..79).
    void UpdateStarCounterHover(const CVector2<int>& mouse);
    // Deletes the map view and writes the caches' changed entries.
    void CloseMapView();
    void RemovePathAtMousePos();
    void ShowStarCounter();
    bool IsStarAnimationPlaying() const;
    // Writes back and drops both caches, then reopens an open map at the
    // tutorial level.
    void ReloadMapDrawings();

    void SetLevelCallback(IQuilloLevelCallback* callback) { myLevelCallback = callback; }
    void SetCurrentLevel(const std::string& levelFile) { myCurrentLevel = levelFile; }
    const std::string& GetCurrentLevel() const { return myCurrentLevel; }
    IQuilloLevelMapView* GetMapView() const { return myMapView; }
    CStarDisplay* GetStarCounter() const { return myStarCounter; }
    CXmlResourceManager* GetXmlCache() const { return myXmlCache; }
    CQuilloDrawingResourceManager* GetDrawingCache() const { return myDrawingCache; }

private:
    CQuilloLevelMap(const CQuilloLevelMap&) = delete;
    CQuilloLevelMap& operator=(const CQuilloLevelMap&) = delete;

    IQuilloLevelMapView* myMapView;
    CStarDisplay* myStarCounter;
    CXmlResourceManager* myXmlCache;
    CQuilloDrawingResourceManager* myDrawingCache;
    kest::CSmartPtr<CMapHints> myHints;
    IQuilloLevelCallback* myLevelCallback;
    std::string myLevelToOpenAt;
    std::string myCurrentLevel;
};

// The slots.
CQuilloLevelMap* GetCurrentLevelMap();
CStarDisplay* GetCurrentStarCounter();
CStarDisplay* GetMapViewStarCounter();
void SetMapViewStarCounter(CStarDisplay* display);
// The boat the island view parks for the sea view; Take empties the slot.
void ParkSeaStuffSprite(const kest::CSpritePtr& sprite);
kest::CSpritePtr TakeSeaStuffSprite();
IMapPopUp* GetMapPopUp();
// The slot takes the pop-up; a pop-up already there is deleted first.
void SetMapPopUp(IMapPopUp* popUp);
// Deletes the pop-up in the slot and clears it.
void DeleteMapPopUp();

} // namespace quillo

#endif
