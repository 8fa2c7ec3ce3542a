/*
 * Runs the map screen from its making to the start of a level. LoadMap reads the level graph and
 * hands it to BuildMap, which makes the island view, the sea selector, the ball and the camera;
 * from then on Update is called once a frame and moves them. A change to the sea begins when the
 * ball arrives at a boat box, and the way back begins when the selector reports a chosen island.
 * Mouse events come in separately and share the active-view flag, which names the view a stroke
 * belongs to. The level callback may delete the whole object, so it is called at the very end of
 * Update.
 */
#include "quillo_full/map/mapview/levelmapview.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/islandview/levelmapwidget.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/islandselector.h"
#include "quillo_full/map/seaview/searules.h"
#include "quillo_full/map/stars/stardisplay.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/input/mouse.h"
#include "kest/utils/math/geometry.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"

namespace quillo {

const char* const MAP_COLORS_FILE = "data/map/map_colors.xml";
const char* const MAP_BACKGROUND_FILE = "data/gfx/ui/quillo_map_background.xml";

namespace {

// Action texts a box can carry in place of a level file name. Update compares the island view's
// action with them to choose between the sea change and a level start; the second one also sets
// the exit argument of GoToSea.
const char* const OPEN_SEAMAP = "?open_seamap?";
const char* const OPEN_SEAMAP_EXIT = "?open_seamap_exit?";
// The cursor of the map: the pen.
const int MAP_CURSOR = 1;
const int CANVAS_Z = 58;
const int STROKE_Z = 59;
const int EVENT_ISLAND_CHOSEN = 1;
const int EVENT_TO_SEA = 2;

// The values are single bits, but the handlers compare with ==, so an event is expected to carry
// one button; 3, for left and middle together, would match nothing.
enum EButton
{
    BUTTON_LEFT = 1,
    BUTTON_MIDDLE = 2,
    BUTTON_RIGHT = 4,
    BUTTON_WHEEL_UP = 8,
    BUTTON_WHEEL_DOWN = 16
};

// Dereferences the options singleton unchecked, and the destructor calls it too, so the options
// must exist before the view and outlive it.
DebugOptions& Debug() { return *CGlobalOptions::GetSingletonPtr()->myDebug; }

bool IsSeaAction(const std::string& action) { return action == OPEN_SEAMAP || action == OPEN_SEAMAP_EXIT; }

int StarsWithBonus() { return CQuilloLevelList::GetSingletonPtr()->myStarManager.GetStarCount(true); }

} // namespace

// The scene is still empty after this: the island view, the selector, the ball and the camera come
// with BuildMap. The pointers in args are kept, not owned.
CQuilloLevelMapImpl::CQuilloLevelMapImpl(const SMapViewArgs& args)
    : myLevelCallback(args.callback), myLevelName(args.levelName), myMouseScreen(0, 0), myMouseWorld(0, 0),
      myDrawing(false), myErasing(false), myActiveIsIsland(true), myUnlockWaitsForLight(false), myHints(args.hints), myXmlCache(args.xmlCache),
      myDrawingCache(args.drawingCache)
{
    // Undone in the destructor, or the mouse would go on sending events to a deleted view. The
    // cursor push below has its matching pop there as well.
    kest::CMouse::GetSingletonPtr()->AddCapture(this);
    myDrawingController.myCanvas->SetCanvasZ(CANVAS_Z);
    myDrawingController.myCanvas->SetStrokeZ(STROKE_Z);
    // Must come before SetDrawingColor, which takes its colour from this collection. Without an
    // XML cache the collection stays as its default constructor made it.
    if (myXmlCache) myXmlCache->ReadValue(myColors, MAP_COLORS_FILE, "ColorScheme");
    CMouseCursor::GetSingletonPtr()->PushCursor(MAP_CURSOR);
    SetDrawingColor(myColors.GetCurrentColor());
}

CQuilloLevelMapImpl::~CQuilloLevelMapImpl()
{
    CMouseCursor::GetSingletonPtr()->PopCursor(MAP_CURSOR);
    kest::CMouse::GetSingletonPtr()->RemoveCapture(this);
    if (myXmlCache) {
        // The colour the player stepped to is there next time.
        if (CXmlResource* colors = myXmlCache->GetResource(MAP_COLORS_FILE, true)) {
            colors->node = types::CXmlNodePtr(kest::XmlValueToNode(myColors, "ColorScheme"));
            colors->changed = true;
        }
    }
    // Only LoadMap sets myMapFile, so a map made through BuildMap alone writes nothing. The edited
    // graph goes beside the source and leaves it as it was: map_data.xml gives map_data.xml_out.
    if (Debug().mapEditing && !myMapFile.empty()) {
        kest::CXmlNode* root = kest::XmlValueToNode(CLevelMapData(), "MapData");
        if (myIslandView) {
            CLevelMapData data;
            data.myEntries = myIslandView->GetLevels();
            data.myConnections = myIslandView->GetConnections();
            SpreadIslandIds(data.myEntries, data.myConnections);
            // The empty default tree is freed before it is replaced, so one FreeNode after writing
            // is enough on either path.
            kest::CXmlNode::FreeNode(root);
            root = kest::XmlValueToNode(data, "MapData");
        }
        kest::WriteXmlFile(root, myMapFile + "_out");
        kest::CXmlNode::FreeNode(root);
    }
    // Cleared only while the shared pointer is still ours, since a later view may have put its own
    // counter there. It has to happen before myStarDisplay is reset, or the pointer would outlive
    // its object.
    if (GetMapViewStarCounter() == myStarDisplay.get()) SetMapViewStarCounter(nullptr);
    // The camera manager was given the address of myLevels. Members die in reverse order of
    // declaration, so myLevels would go before it; the explicit reset here ends the manager while
    // the levels still exist.
    myCameraManager.reset();
    myBall = kest::CSmartPtr<CBallRoller>();
    myStarDisplay.reset();
    myIslandSelector.reset();
    myIslandView.reset();
}

// Prepares what BuildMap expects to find: a level name, the star counter in its shared place, and
// the graph from the file.
void CQuilloLevelMapImpl::LoadMap(const std::string& mapFile, bool animate)
{
    if (myLevelName.empty()) myLevelName = TUTORIAL_START_LEVEL;
    myMapFile = mapFile;
    myStarDisplay.reset(new CStarDisplay);
    // Set before BuildMap, which reaches the counter through GetMapViewStarCounter to recount the
    // stars.
    SetMapViewStarCounter(myStarDisplay.get());
    myStarDisplay->ShowPermanently();
    std::vector<LevelEntry> levels;
    std::vector<Connection> connections;
    // If the file gives no root, both lists stay empty and BuildMap still runs: it finds no
    // current level, uses island 0 and makes neither ball nor camera.
    if (kest::CXmlNode* root = ReadMapFile(mapFile)) {
        ReadLevelMapGraph(root, Debug().mapEditing, levels, connections);
        kest::CXmlNode::FreeNode(root);
    }
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    for (const LevelEntry& entry : levels) list->SetIslandId(entry.LevelFilename, entry.island_id);
    BuildMap(levels, connections, animate);
    WriteCameraBoundsReport(levels);
}

// Looks up the current level, then builds the parts in order: island view, sea selector, ball,
// camera. The unlock, the hint and the star counters come last because they act on finished parts.
void CQuilloLevelMapImpl::BuildMap(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections,
                                   bool animate)
{
    myLevels = levels;
    myConnections = connections;
    int current = -1;
    // The first match wins if a file name occurs twice. For the entries boat, first_roll,
    // two_heights and the name first_roll, current becomes 1 and island takes that entry's id.
    for (std::size_t i = 0; i < myLevels.size() && current < 0; ++i)
        if (myLevels[i].LevelFilename == myLevelName) current = static_cast<int>(i);
    const int island = current >= 0 ? myLevels[static_cast<std::size_t>(current)].island_id : 0;

    myBackground = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(MAP_BACKGROUND_FILE));

    // Emptied first, so that the old widget is gone before the new one is constructed; a plain
    // reset with the new object would have both alive for a moment. The selector below is replaced
    // the same way.
    myIslandView.reset();
    myIslandView.reset(new CLevelMapWidget);
    myIslandView->SetName("loadgame Window");
    myIslandView->SetDrawingCache(myDrawingCache);
    // The boxes and the island's background are built once, by the switch.
    myIslandView->SetLevels(myLevels, myConnections);
    myIslandView->SwitchIsland(Debug().mapEditing ? -1 : island, false);
    myIslandView->SetConnections(myConnections, myLevelName);

    myIslandSelector.reset();
    myIslandSelector.reset(new CIslandSelector);
    myIslandSelector->SetCaches(myXmlCache, myDrawingCache);
    myIslandSelector->LoadIslandData(ISLAND_DATA_FILE, animate);

    // Asked before myLastStarCount is raised further down, and kept, so that both tests below see
    // the same answer.
    const bool unlocked = myIslandSelector->HasNewlyUnlockedIsland();
    if (current >= 0) {
        myBall = kest::CSmartPtr<CBallRoller>(new CBallRoller);
        myBall->Init(myLevels, myConnections, current);
        myIslandSelector->ShowRoutes(island, false);
        const CVector2<int>& at = myLevels[static_cast<std::size_t>(current)].GfxPosition;
        // An unlock leaves for the sea at once, so the star animation on the island is left out
        // then.
        if (!unlocked && animate)
            myIslandView->DoStarAnimation(CVector2<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
        myIslandView->SetBall(myBall);
        // Takes the address of myLevels, not of the parameter: the member lives as long as this
        // view, while the caller's list may be a temporary.
        myCameraManager.reset(new CCameraManager(&myLevels));
        if (myXmlCache) myCameraManager->ReadCameraTable(*myXmlCache);
        myCameraManager->myBall = myBall;
        myCameraManager->Init(island);
    }
    if (Debug().mapEditing && myCameraManager) myCameraManager->SwitchIsland(0, SEA_CHANGE_MS);
    if (unlocked && animate) {
        OpenSeaForUnlock(island);
        // Brings the stored count up to date now that the unlock is on show: with 5 stored and 6
        // collected it becomes 6.
        CQuilloLevelList::GetSingletonPtr()->myStarManager.myLastStarCount = StarsWithBonus();
        myIslandView->SetPathDelay(CLevelMapWidget::UNLOCK_PATH_DELAY_MS);
    }
    if (myHints) myHints->ShowHint(myLevelName, StarsWithBonus());
    // Asked once and passed to both counters, so they agree on the pulse. Either may be missing,
    // for instance when BuildMap was called without LoadMap.
    const bool pulse = CQuilloLevelList::GetSingletonPtr()->myStarManager.CheckNewBonusStars();
    if (CStarDisplay* display = GetMapViewStarCounter()) display->Recount(pulse);
    if (CStarDisplay* display = GetCurrentStarCounter()) display->Recount(pulse);
}

void CQuilloLevelMapImpl::OpenSeaForUnlock(int island)
{
    // Leaving without a fade: the level start below waits for a level
    // action, and the sea change is none.
    myIslandView->StartLeaving(false);
    if (!myCameraManager) return;
    // 1 ms instead of SEA_CHANGE_MS: the sea has to be in place from the start, not glide in.
    myCameraManager->SwitchIsland(0, 1);
    // Faded out first: the fade leaves the hovered box while the controller lives.
    myIslandView->FadeOut(1);
    myIslandView->DeleteMouseController();
    myIslandSelector->Open(1);
    myIslandSelector->SetPendingIsland(island);
    myUnlockWaitsForLight = true;
}

void CQuilloLevelMapImpl::GoToSea(bool exit)
{
    myIslandView->StartLeaving(false);
    if (myCameraManager) {
        // Camera, island fade and sea get the same duration, so the three changes end together.
        myCameraManager->SwitchIsland(0, SEA_CHANGE_MS);
        myIslandView->FadeOut(SEA_CHANGE_MS);
        // Besides ending the clicks, this keeps UpdateLevelStart from acting on the boat's action,
        // since it returns when there is no controller.
        myIslandView->DeleteMouseController();
        if (myIslandSelector) {
            myIslandSelector->Open(SEA_CHANGE_MS);
            myIslandSelector->ShowRoutes(myIslandView->GetIsland(), exit);
            // The boat takes over at the ball's place, so this comes before the ball is hidden
            // below.
            if (myBall.Get()) myIslandSelector->PlaceBoat(myBall->GetPosition());
        }
        if (myBall.Get()) myBall->Hide();
    }
    if (myHints) myHints->OnEvent(EVENT_TO_SEA);
}

void CQuilloLevelMapImpl::Update()
{
    if (myHints) myHints->Update();
    if (myStarDisplay) myStarDisplay->Update();
    // The map of a finished level opens under the fade from black: the lock
    // opens, and the sea goes, only once the player can see them.
    if (myUnlockWaitsForLight && GetFadeBrightness() >= 1.0f) myUnlockWaitsForLight = false;
    if (myIslandSelector && !myUnlockWaitsForLight) {
        myIslandSelector->Update();
        const int chosen = myIslandSelector->myChosenIsland;
        if (chosen != -1 && myIslandView) {
            // -1 means no choice. Putting it back here makes one choice lead to one island change.
            myIslandSelector->myChosenIsland = -1;
            bool placeBall = true;
            if (myIslandSelector->IsUnlocking()) {
                if (CCheapMouseController* controller = myIslandSelector->GetMouseController())
                    controller->SetEnabled(true);
                myIslandSelector->SetUnlocking(false);
                placeBall = false;
            }
            myIslandView->SwitchIsland(chosen, placeBall);
            if (myCameraManager) {
                myCameraManager->SwitchIsland(chosen, SEA_CHANGE_MS);
                // Back from an unlock the ball stays on the level just
                // played: the camera goes back to it, not to the overview,
                // where the ball may lie off the screen.
                if (!placeBall) myCameraManager->myFollowedLevel = -1;
            }
            myIslandView->FadeIn();
            myIslandSelector->Close();
            if (myHints) myHints->OnEvent(EVENT_ISLAND_CHOSEN);
        }
    }
    if (!myIslandView) return;
    // An open pop-up stops the island view alone; camera, ball and level start still run.
    if (!GetMapPopUp()) myIslandView->Update();
    if (myCameraManager) myCameraManager->Update();
    if (myBall.Get()) {
        myBall->Update();
        // The leaving test keeps the change from starting again on later frames while the ball
        // still counts as arrived.
        if (myBall->myArrived && !myIslandView->IsLeaving() && !Debug().mapEditing) {
            const std::string& action = myIslandView->GetActionText();
            if (IsSeaAction(action))
                GoToSea(action == OPEN_SEAMAP_EXIT);
            else
                myIslandView->StartLeaving(true);
        }
    }
    // Stays last: the callback inside may delete this view, and nothing after it may touch a
    // member.
    UpdateLevelStart();
}

void CQuilloLevelMapImpl::UpdateLevelStart()
{
    CLevelMapWidget& view = *myIslandView;
    // The wait must be exceeded, not just reached: for a leave at 5000 ms, 6400 still returns and
    // 6401 goes on.
    if (!view.IsLeaving() || view.GetTime() - view.GetLeaveTime() <= LEVEL_START_MS || !myLevelCallback ||
        !view.GetMouseController())
        return;
    if (IsSeaAction(view.GetActionText())) {
        view.DeleteMouseController();
        return;
    }
    // Once. The game task deletes this view inside the call: what it is
    // given must not be the island view's own texts.
    IQuilloLevelCallback* callback = myLevelCallback;
    // Cleared before the call, because afterwards the member may no longer exist.
    myLevelCallback = nullptr;
    const std::string action = view.GetActionText();
    const std::string level = view.GetPlaybackLevel();
    if (view.IsPlayback())
        callback->LoadPlayback(action, level);
    else
        callback->LoadLevel(action);
}

// Works on a copy of the connections and hands the result back whole. With the mouse controller
// gone, as on the sea, it does nothing.
void CQuilloLevelMapImpl::RemovePathAtMousePos()
{
    if (!myIslandView || !myIslandView->GetMouseController()) return;
    const std::vector<LevelEntry>& levels = myIslandView->GetLevels();
    std::vector<Connection> connections = myIslandView->GetConnections();
    int nearest = -1;
    // Starting at the limit makes it double as the range test, and a tie keeps the earlier
    // connection. From the pointer at (420, 140), a road from (300, 100) to (500, 100) has its
    // closest point at (420, 100), so its distance is 40.
    float best = REMOVE_PATH_DISTANCE;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const int a = connections[i].id_first, b = connections[i].id_second;
        // The ids are indexes into levels; a connection pointing outside is passed over and stays
        // in the list.
        if (a < 0 || b < 0 || a >= static_cast<int>(levels.size()) || b >= static_cast<int>(levels.size())) continue;
        const CVector2<int>& pa = levels[static_cast<std::size_t>(a)].GfxPosition;
        const CVector2<int>& pb = levels[static_cast<std::size_t>(b)].GfxPosition;
        const CVector2<float> closest = kest::ClosestPointOnLineSegment(
            CVector2<float>(static_cast<float>(pa.x), static_cast<float>(pa.y)),
            CVector2<float>(static_cast<float>(pb.x), static_cast<float>(pb.y)), myMouseWorld);
        const float distance = (closest - myMouseWorld).Length();
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    if (nearest < 0) return;
    // The last connection fills the gap, so the order of the list changes; code must not keep
    // indexes across this call.
    connections[static_cast<std::size_t>(nearest)] = connections.back();
    connections.pop_back();
    myIslandView->SetConnections(connections, myLevelName);
}

bool CQuilloLevelMapImpl::IslandViewShown() const { return myIslandView && !myIslandView->IsHidden(); }

bool CQuilloLevelMapImpl::SeaShown() const { return myIslandSelector && !myIslandSelector->IsClosed(); }

// Moves the pointer in the widgets first, so the hover test uses the present position and not that
// of an earlier frame. While both views show, free ground on either is enough, but the sea counts
// only with its option on.
bool CQuilloLevelMapImpl::CanStartOnMap()
{
    if (myDrawing || myErasing) return false;
    bool allowed = false;
    if (IslandViewShown()) {
        CCheapWidgetContainer& boxes = myIslandView->GetBoxes();
        boxes.MouseMove(myMouseWorld);
        allowed = !boxes.GetHovered() && !GetMapPopUp();
    }
    if (SeaShown()) {
        CCheapWidgetContainer& islands = myIslandSelector->GetButtons();
        islands.MouseMove(myMouseWorld);
        if (!islands.GetHovered())
            allowed = allowed || CGlobalOptions::GetSingletonPtr()->myGameplay->mapCanWeDrawOnZoomOut;
    }
    return allowed;
}

// Called with false when a stroke or erase begins and with true when it ends. It goes by
// myActiveIsIsland, fixed at the press, so the view that was switched off is the one switched on
// again.
void CQuilloLevelMapImpl::SetActiveViewInput(bool enabled)
{
    // The camera neither scrolls nor glides under the pen.
    if (myCameraManager) myCameraManager->myEnabled = enabled && !Debug().mapEditing;
    CCheapMouseController* controller = nullptr;
    CCheapWidgetContainer* widgets = nullptr;
    if (myActiveIsIsland && myIslandView) {
        controller = myIslandView->GetMouseController();
        widgets = &myIslandView->GetBoxes();
    } else if (!myActiveIsIsland && myIslandSelector) {
        controller = myIslandSelector->GetMouseController();
        widgets = &myIslandSelector->GetButtons();
    }
    if (controller) controller->SetEnabled(enabled);
    // A press the controller saw before the stroke began is forgotten.
    if (!enabled && widgets) {
        // A point far outside the map leaves no widget hovered.
        widgets->MouseMove(CVector2<float>(-100000.0f, -100000.0f));
        widgets->SetButtonDown(false);
    }
}

void CQuilloLevelMapImpl::OnMouseMove(int x, int y)
{
    myMouseScreen = CVector2<int>(x, y);
    myMouseWorld = CCamera::GetSingletonPtr()->ScreenToWorld(myMouseScreen);
    if (myDrawing) myDrawingController.StrokeTo(myMouseScreen, myMouseWorld);
    if (myErasing) myDrawingController.EraseTo(myMouseWorld);
}

// Colour steps are handled before the check for free map, so they work over boxes and during a
// stroke too.
void CQuilloLevelMapImpl::OnMouseButtonDown(int button)
{
    if (button == BUTTON_MIDDLE || button == BUTTON_WHEEL_UP) {
        NextDrawingColor();
        return;
    }
    if (button == BUTTON_WHEEL_DOWN) {
        PrevDrawingColor();
        return;
    }
    if (button != BUTTON_LEFT && button != BUTTON_RIGHT) return;
    if (!CanStartOnMap()) return;
    // The island wins while both views are shown. The value must be set before SetActiveViewInput
    // reads it.
    myActiveIsIsland = IslandViewShown();
    if (button == BUTTON_LEFT) {
        myDrawing = true;
        SetActiveViewInput(false);
        myDrawingController.BeginStroke(myMouseScreen, myMouseWorld);
        return;
    }
    myErasing = true;
    SetActiveViewInput(false);
    if (myActiveIsIsland)
        myDrawingController.SetEraserTarget(myIslandView->GetDrawingSprites(), myIslandView->GetIslandDrawing(), 1.0f);
    else
        myDrawingController.SetEraserTarget(myIslandSelector->GetSeaSprites(), myIslandSelector->GetSeaDrawing(),
                                            SEA_DRAWING_SCALE);
    myDrawingController.BeginErase(myMouseWorld);
}

void CQuilloLevelMapImpl::OnMouseButtonUp(int button)
{
    if (button == BUTTON_LEFT && myDrawing) {
        myDrawing = false;
        // Path and colour are taken before FinishStroke ends the stroke. The views take over this
        // object when they are given it; the other branches delete it.
        CQuilloDrawingData* drawing = new CQuilloDrawingData(
            myDrawingController.myMousePath.GetPathPoints(), myDrawingController.myCanvas->GetColor(), CVector2<int>(0, 0));
        kest::CSpritePtr sprite = myDrawingController.FinishStroke();
        if (sprite.Get()) {
            // Kept at zoom 1, so the stroke keeps its place and size on the
            // map whatever the zoom.
            const float zoom = CCamera::GetSingletonPtr()->GetScale();
            // The sprite's rectangle is in screen pixels. At zoom 2 a width of 101 becomes 51, as
            // 50.5 plus 0.5 is cut to a whole number, while the corner is cut without rounding.
            const kest::CRect<int> rect = sprite->GetRect();
            const CVector2<float> corner = CCamera::GetSingletonPtr()->ScreenToWorld(CVector2<int>(rect.x, rect.y));
            sprite->MoveTo(static_cast<int>(corner.x), static_cast<int>(corner.y));
            sprite->SetSize(static_cast<int>(rect.w / zoom + 0.5f), static_cast<int>(rect.h / zoom + 0.5f));
            if (myActiveIsIsland && myIslandView)
                myIslandView->AddIslandDrawing(sprite, drawing);
            else if (myIslandSelector)
                myIslandSelector->AddSeaDrawing(sprite, drawing);
            else
                delete drawing;
        } else {
            delete drawing;
        }
        SetActiveViewInput(true);
        return;
    }
    if (button == BUTTON_RIGHT && myErasing) {
        myErasing = false;
        myDrawingController.EndErase();
        // The eraser has already worked on the view's own sprites and data; the empty pair only
        // reports that they changed.
        if (myActiveIsIsland && myIslandView)
            myIslandView->AddIslandDrawing(kest::CSpritePtr(), nullptr);
        else if (myIslandSelector)
            myIslandSelector->AddSeaDrawing(kest::CSpritePtr(), nullptr);
        SetActiveViewInput(true);
    }
}

void CQuilloLevelMapImpl::SetDrawingColor(const CColorCollection::Color& color)
{
    // Our canvas and the cursor's tint both take red first: the stroke
    // shows the ink the pencil shows.
    myDrawingController.myCanvas->SetColor(color);
    CMouseCursor::GetSingletonPtr()->SetColor(color);
}

// The step is kept in myColors, which the destructor puts back into the XML cache.
void CQuilloLevelMapImpl::NextDrawingColor() { SetDrawingColor(myColors.NextColor()); }

void CQuilloLevelMapImpl::PrevDrawingColor() { SetDrawingColor(myColors.PrevColor()); }

} // namespace quillo
