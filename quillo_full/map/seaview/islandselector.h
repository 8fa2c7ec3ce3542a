// The sea view of the level map: every island small on the sea, locked
// ones under a star lock with the stars they need, the lock-opening
// animation when the player's stars have just opened one, and the boat that
// swims the drawn sea routes to the island the player picks. The map view
// makes it whenever it builds the map, keeps it closed while an island is
// shown, reads the chosen island every frame and resets it to -1.
//
// Drawings of the sea view are rasterised at SEA_DRAWING_SCALE and their
// sprites stretched back by SEA_SPRITE_STRETCH, to spare texture memory.
// Island pictures are rendered from the island drawings only under the
// map-editing switches, and written out only with both. Main thread only.
#ifndef QUILLO_MAP_SEAVIEW_ISLANDSELECTOR_H
#define QUILLO_MAP_SEAVIEW_ISLANDSELECTOR_H

#include "quillo_full/base/animation/simpleanimation.h"
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"
#include "quillo_full/map/islands/islanddata.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/timer/timer.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingData;
class CQuilloDrawingDataCollection;
class CXmlResourceManager;
class CQuilloDrawingResourceManager;

extern const char* const BOAT_SPRITE_FILE;       // "data/gfx/ui/map_select_seastuff.xml"
extern const char* const STAR_LOCK_FILE;         // "data/gfx/ui/map_star_lock.xml"
extern const char* const STAR_LOCK_OPEN_FILE;    // "data/gfx/ui/map_star_lock_open.xml"
extern const char* const LOCK_TEXT_FILE;         // "data/gfx/ui/map_icon_text.xml"
extern const char* const ISLAND_COUNT_TEXT_FILE; // "data/gfx/ui/island_x_of_x_text.xml"

class CIslandSelector : public kest::CSlotTarget
{
public:
    CIslandSelector();
    ~CIslandSelector() override;

    // Not owned; set before LoadIslandData.
    void SetCaches(CXmlResourceManager* xml, CQuilloDrawingResourceManager* drawings);
    void LoadIslandData(const std::string& file, bool animate);
    void BuildIslands(bool animate);
    bool HasNewlyUnlockedIsland() const;
    void ShowRoutes(int island, bool exit);
    void PlaceBoat(const CVector2<float>& position);
    void Open(unsigned ms);
    void Close();
    void OnIslandClicked(int index);
    // A stroke the player drew on the sea: the drawing joins the sea
    // drawing (owned from here on), the sprite the sea sprites. Either way
    // the sea drawing's resource is marked changed, so an erase reaches its
    // file too.
    void AddSeaDrawing(const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing);
    void Update();

    bool IsClosed() const { return myClosed; }
    bool IsUnlocking() const { return myUnlocking; }
    void SetUnlocking(bool on) { myUnlocking = on; }
    void SetPendingIsland(int island) { myPendingIsland = island; }

    int myChosenIsland;   // -1 until the sea view has decided

    const std::vector<IslandEntry>& GetIslands() const { return myIslands; }
    const std::vector<kest::CSpritePtr>& GetSeaSprites() const { return mySeaSprites; }
    const std::vector<kest::CSpritePtr>& GetIslandSprites() const { return myIslandSprites; }
    const std::vector<kest::CSpritePtr>& GetUnlockSprites() const { return myUnlockSprites; }
    const kest::CSpritePtr& GetBoatSprite() const { return myBoatSprite; }
    const CVector2<float>& GetBoatPosition() const { return myBoatPosition; }
    const std::vector<CVector2<float> >& GetRoute() const { return myRoute; }
    int GetTargetIsland() const { return myTargetIsland; }
    CCheapWidgetContainer& GetButtons() { return myButtons; }
    // Null while closed.
    CCheapMouseController* GetMouseController() const { return myController.get(); }
    CQuilloDrawingDataCollection* GetSeaDrawing() const { return mySeaDrawing; }
    const CSeaRoutesHandler& GetSeaRoutes() const { return mySeaRoutes; }
    bool HasRouteDrawing(int entry) const { return myRoutes[entry].drawing.Get() != nullptr; }
    const kest::CSpritePtr& GetRouteSprite(int entry) const { return myRoutes[entry].sprite; }

private:
    CIslandSelector(const CIslandSelector&) = delete;
    CIslandSelector& operator=(const CIslandSelector&) = delete;

    struct SRouteDrawing
    {
        kest::CSmartPtr<CQuilloDrawingDataCollection> drawing;
        kest::CSpritePtr sprite;
        unsigned showTime = 0;
    };

    kest::CSpritePtr MakeIslandPicture(const IslandEntry& island);
    void StartUnlockAnimation(const kest::CSpritePtr& lock, const CVector2<float>& at);
    // One sprite of the picture's rectangle holding the picture and the
    // members that exist, so the button moves and animates them together.
    static kest::CSpritePtr GroupIsland(const kest::CSpritePtr& picture, const std::vector<kest::CSpritePtr>& members);
    void Fade(const kest::CSpritePtr& sprite, bool out, unsigned ms);
    void AddRoute(SRouteDrawing& entry, int from, int to);
    void RenderRoute(SRouteDrawing& entry);
    int Stars() const;
    unsigned Now() const { return myClock.GetTime(); }

    bool myClosed;
    std::vector<IslandEntry> myIslands;
    std::vector<kest::CSpritePtr> mySeaSprites;
    std::vector<kest::CSpritePtr> myIslandSprites;
    std::vector<kest::CSpritePtr> myUnlockSprites;
    int myPendingIsland;
    CQuilloDrawingDataCollection* mySeaDrawing;
    bool myUnlocking;
    kest::CSpritePtr myBoatSprite;
    CVector2<float> myBoatPosition;
    CVector2<float> mySpriteVelocity;
    CVector2<float> mySpritePosition;
    std::vector<CVector2<float> > myRoute;
    int myRouteIndex;
    int myTargetIsland;
    int myCurrentIsland;
    bool myAnimate;
    SRouteDrawing myRoutes[2];
    CSeaRoutesHandler mySeaRoutes;
    kest::CTimer myClock;     // the view's clock (route show times)
    kest::CTimer myTimer;     // paces the steps; restarted by the unlock delay
    unsigned myLastStep;
    CCheapWidgetContainer myButtons;
    std::unique_ptr<CCheapMouseController> myController;
    CSimpleUpdatableList myAnimations;
    int myUnlockDelay;
    CXmlResourceManager* myXmlCache;
    CQuilloDrawingResourceManager* myDrawingCache;
};

} // namespace quillo

#endif
