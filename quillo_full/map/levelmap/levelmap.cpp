/*
 * Keeps the level map's long-lived parts together and hands them to whichever map view is open.
 * The CQuilloLevelMap object owns the caches, hints, star counter and view, while a file-wide set
 * of slots lets free functions reach the current ones. OpenMap builds a view through the
 * registered maker, Update drives it along with the pop-up and the counter, and CloseMapView
 * deletes it and saves the drawings. The maker has to be set before OpenMap is called, and a view
 * has to go before the caches it was given.
 */
#include "quillo_full/map/levelmap/levelmap.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/stars/stardisplay.h"

#include "kest/ui/event.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

namespace quillo {

const char* const TUTORIAL_START_LEVEL = "data/levels/tutorial_draw_a_box.xml";
// Stars collected under this name are animated but not recorded; see OnCollected.
const char* const PLAYBACK_LEVEL_NAME = "?playback?";

namespace {

// Of the raw pointers only popUp is owned by its slot. The level map and its star counter are
// entered by CQuilloLevelMap, which clears them again in its destructor.
struct SSlots
{
    CQuilloLevelMap* levelMap = nullptr;
    CStarDisplay* starCounter = nullptr;
    CStarDisplay* mapViewStarCounter = nullptr;
    kest::CSpritePtr seaStuff;
    IMapPopUp* popUp = nullptr;
    MapViewMaker maker;
};

// Built on the first call, so the setters also work from another file's static initialisers.
SSlots& Slots()
{
    static SSlots slots;
    return slots;
}

} // namespace

void SetMapViewMaker(MapViewMaker maker) { Slots().maker = std::move(maker); }
CQuilloLevelMap* GetCurrentLevelMap() { return Slots().levelMap; }
CStarDisplay* GetCurrentStarCounter() { return Slots().starCounter; }
CStarDisplay* GetMapViewStarCounter() { return Slots().mapViewStarCounter; }
void SetMapViewStarCounter(CStarDisplay* display) { Slots().mapViewStarCounter = display; }
void ParkSeaStuffSprite(const kest::CSpritePtr& sprite) { Slots().seaStuff = sprite; }

// Empties the slot as it hands the sprite over, so a second call without a new ParkSeaStuffSprite
// returns an empty pointer.
kest::CSpritePtr TakeSeaStuffSprite()
{
    kest::CSpritePtr sprite = Slots().seaStuff;
    Slots().seaStuff = kest::CSpritePtr();
    return sprite;
}

IMapPopUp* GetMapPopUp() { return Slots().popUp; }

// Takes ownership and deletes the previous pop-up. Setting the same pointer again must not delete
// it, hence the comparison.
void SetMapPopUp(IMapPopUp* popUp)
{
    if (Slots().popUp != popUp) DeleteMapPopUp();
    Slots().popUp = popUp;
}

void DeleteMapPopUp()
{
    // Cleared before the delete: a pop-up that looks at the slot while it
    // goes finds it empty.
    IMapPopUp* popUp = Slots().popUp;
    Slots().popUp = nullptr;
    delete popUp;
}

CQuilloLevelMap::CQuilloLevelMap()
    : myMapView(nullptr), myStarCounter(nullptr), myXmlCache(nullptr), myDrawingCache(nullptr),
      myLevelCallback(nullptr)
{
    Slots().levelMap = this;
    SetCollectableListener(this);
    const CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    if (options->myGameplay->showStarCounter) myStarCounter = new CStarDisplay;
    Slots().starCounter = myStarCounter;
    myXmlCache = new CXmlResourceManager;
    myDrawingCache = new CQuilloDrawingResourceManager;
    // Map editing lays widgets out in world space.
    if (options->myDebug->mapEditing) kest::ui::SetScreenSpace(false);
    myHints = new CMapHints;
    // Without the file the map has no hints and works as ever.
    kest::XmlFileToValue(*myHints, MAP_HINTS_FILE, "MapHints");
}

CQuilloLevelMap::~CQuilloLevelMap()
{
    Slots().mapViewStarCounter = nullptr;
    Slots().starCounter = nullptr;
    Slots().seaStuff = kest::CSpritePtr();
    // The view goes before the caches and hints, because it was given plain pointers to them in
    // OpenMap.
    delete myMapView;
    myMapView = nullptr;
    // The player's drawings on the map reach their files here.
    myDrawingCache->SaveChanged();
    myXmlCache->SaveChanged();
    // Cleared only if still ours, so a level map created later stays registered.
    if (Slots().levelMap == this) Slots().levelMap = nullptr;
    if (GetCollectableListener() == this) SetCollectableListener(nullptr);
    myHints = kest::CSmartPtr<CMapHints>();
    delete myDrawingCache;
    delete myXmlCache;
    delete myStarCounter;
}

void CQuilloLevelMap::OnCollected(int index, const CVector2<float>& position)
{
    if (!myStarCounter) return;
    CStarManager& stars = CQuilloLevelList::GetSingletonPtr()->myStarManager;
    // Read before SetStarCollected below, which would make every star look owned. A star already
    // owned, or one with no real level behind it, gets the animation but leaves the count alone.
    const bool owned = stars.IsStarCollected(myCurrentLevel, index);
    if (myCurrentLevel.empty() || myCurrentLevel == PLAYBACK_LEVEL_NAME || owned) {
        myStarCounter->AnimateOwnedStar(position);
    } else {
        stars.SetStarCollected(myCurrentLevel, index);
        myStarCounter->AwardStar(position);
        myStarCounter->IncrementCount();
    }
    ShowStarCounter();
}

// Without a maker the open view and the requested level stay as they were. Otherwise
// myLevelToOpenAt serves one opening and is then cleared.
void CQuilloLevelMap::OpenMap(bool animate)
{
    if (!Slots().maker) {
        kest::CLog::GetSingletonPtr()->Warning() << "CQuilloLevelMap::OpenMap - no map view in this build" << std::endl;
        return;
    }
    SMapViewArgs args;
    args.callback = myLevelCallback;
    args.xmlCache = myXmlCache;
    args.drawingCache = myDrawingCache;
    args.hints = myHints.Get();
    args.levelName = myLevelToOpenAt;
    // The new view first, then the old one goes.
    IQuilloLevelMapView* view = Slots().maker(args);
    delete myMapView;
    myMapView = view;
    myLevelToOpenAt.clear();
    if (myMapView) myMapView->LoadMap(MAP_DATA_FILE, animate);
}

void CQuilloLevelMap::Update()
{
    if (myMapView) myMapView->Update();
    // The slot is read after the view's update, so a pop-up the view has just set is handled in
    // the same step.
    if (IMapPopUp* popUp = Slots().popUp) {
        if (popUp->IsFinished())
            DeleteMapPopUp();
        else
            popUp->Update();
    }
    if (myStarCounter) myStarCounter->Update();
}

void CQuilloLevelMap::SetDrawingEnabled(bool on)
{
    if (myMapView) myMapView->SetDrawingEnabled(on);
}

void CQuilloLevelMap::UpdateStarCounterHover(const CVector2<int>& mouse)
{
    if (!myStarCounter) return;
    // The hover area is the top left 200 by 80 pixels: (199, 79) enters, (200, 79) leaves.
    if (mouse.x > 199 || mouse.y > 79)
        myStarCounter->OnHoverLeave();
    else
        myStarCounter->OnHoverEnter();
}

void CQuilloLevelMap::CloseMapView()
{
    const bool wasOpen = myMapView != nullptr;
    delete myMapView;
    myMapView = nullptr;
    if (myHints.Get()) myHints->HideHint();
    // What the player drew on the map is on disk before the level starts:
    // a crash in the level keeps it.
    if (wasOpen) {
        myDrawingCache->SaveChanged();
        myXmlCache->SaveChanged();
    }
}

void CQuilloLevelMap::RemovePathAtMousePos()
{
    if (myMapView) myMapView->RemovePathAtMousePos();
}

void CQuilloLevelMap::ShowStarCounter()
{
    if (myStarCounter) myStarCounter->Show();
}

bool CQuilloLevelMap::IsStarAnimationPlaying() const
{
    return myStarCounter && (myStarCounter->IsAnimating() || myStarCounter->IsBlocking());
}

void CQuilloLevelMap::ReloadMapDrawings()
{
    *kest::CLog::GetSingletonPtr() << "WE DID IT! Map Drawings" << std::endl;
    // A level in play keeps playing: the map comes back only when it was up.
    const bool wasOpen = myMapView != nullptr;
    CloseMapView();
    // CloseMapView saves only when a view was open, so with the map closed this call is what
    // writes the XML changes before the cache goes.
    myXmlCache->SaveChanged();
    delete myXmlCache;
    myXmlCache = new CXmlResourceManager;
    // Deleting the drawing cache writes its changed drawings first.
    delete myDrawingCache;
    myDrawingCache = new CQuilloDrawingResourceManager;
    if (wasOpen) OpenMap(false);
}

} // namespace quillo
