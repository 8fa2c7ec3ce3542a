// The map view: the level map while it is on screen. It builds the scene
// around the level the map is opened for (the island view with the boxes
// of that level's island, the sea view, the ball, the camera and the map's
// star counter), drives the change between an island and the sea, and
// starts the level or solution the player picked through the level
// callback, once, 1400 ms after the screen began to fade to black.
//
// It is a mouse capture target: the left button draws on the map, the
// right one erases, the middle button and the wheel step the map colours.
// Strokes are kept per island (and for the sea) in the drawing cache, which
// writes them to the player's files. The facade makes the view through the
// map view maker that this module installs (mapviewregistrar.cpp). Main
// thread only.
#ifndef QUILLO_MAP_MAPVIEW_LEVELMAPVIEW_H
#define QUILLO_MAP_MAPVIEW_LEVELMAPVIEW_H

#include "quillo_full/look/colorscheme/colorcollection.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/mapdrawing/mapdrawingcontroller.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/input/mouseable.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CBallRoller;
class CCameraManager;
class CIslandSelector;
class CLevelMapWidget;
class CStarDisplay;

extern const char* const MAP_COLORS_FILE;       // "data/map/map_colors.xml"
extern const char* const MAP_BACKGROUND_FILE;   // "data/gfx/ui/quillo_map_background.xml"

class CQuilloLevelMapImpl : public kest::CMouseableImpl, public IQuilloLevelMapView
{
public:
    // The picked level starts this long after the fade to black began.
    static const unsigned LEVEL_START_MS = 1400;
    static const unsigned SEA_CHANGE_MS = 1500;
    // Connections farther than this from the pointer are not removed.
    static constexpr float REMOVE_PATH_DISTANCE = 500.0f;

    explicit CQuilloLevelMapImpl(const SMapViewArgs& args);
    ~CQuilloLevelMapImpl() override;

    void LoadMap(const std::string& mapFile, bool animate) override;
    void Update() override;
    void SetDrawingEnabled(bool on) override { myDrawingController.myEnabled = on; }

    void BuildMap(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections, bool animate);
    // The sea at once (1 ms changes), for the island whose lock opens.
    void OpenSeaForUnlock(int island);
    // Map editing: the connection nearest the pointer (within 500) goes.
    void RemovePathAtMousePos() override;

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    // The canvas and the pencil cursor take the colour.
    void SetDrawingColor(const CColorCollection::Color& color);
    void NextDrawingColor();
    void PrevDrawingColor();

    CLevelMapWidget* GetIslandView() const { return myIslandView.get(); }
    CIslandSelector* GetIslandSelector() const { return myIslandSelector.get(); }
    CStarDisplay* GetStarDisplay() const { return myStarDisplay.get(); }
    const kest::CSmartPtr<CBallRoller>& GetBall() const { return myBall; }
    CCameraManager* GetCameraManager() const { return myCameraManager.get(); }
    const CColorCollection& GetColors() const { return myColors; }
    const CMapDrawingController& GetDrawingController() const { return myDrawingController; }
    bool IsDrawing() const { return myDrawing; }
    bool IsErasing() const { return myErasing; }
    bool HasLevelCallback() const { return myLevelCallback != nullptr; }
    const std::string& GetLevelName() const { return myLevelName; }

private:
    CQuilloLevelMapImpl(const CQuilloLevelMapImpl&) = delete;
    CQuilloLevelMapImpl& operator=(const CQuilloLevelMapImpl&) = delete;

    bool IslandViewShown() const;
    bool SeaShown() const;
    // The pointer is on free map: no box, no island, no pop-up.
    bool CanStartOnMap();
    void SetActiveViewInput(bool enabled);
    void GoToSea(bool exit);
    void UpdateLevelStart();

    std::unique_ptr<CLevelMapWidget> myIslandView;
    std::unique_ptr<CIslandSelector> myIslandSelector;
    std::unique_ptr<CStarDisplay> myStarDisplay;
    kest::CSmartPtr<CBallRoller> myBall;
    std::unique_ptr<CCameraManager> myCameraManager;
    IQuilloLevelCallback* myLevelCallback;
    std::string myLevelName;
    kest::CSpritePtr myBackground;
    std::string myMapFile;
    std::vector<LevelEntry> myLevels;
    std::vector<Connection> myConnections;
    CMapDrawingController myDrawingController;
    CVector2<int> myMouseScreen;
    CVector2<float> myMouseWorld;
    bool myDrawing;
    bool myErasing;
    // The view the stroke or erase in progress belongs to: true the island.
    bool myActiveIsIsland;
    // The sea opened for an unlock waits for the screen to be lit.
    bool myUnlockWaitsForLight;
    CColorCollection myColors;
    CMapHints* myHints;
    CXmlResourceManager* myXmlCache;
    CQuilloDrawingResourceManager* myDrawingCache;
};

} // namespace quillo

#endif
