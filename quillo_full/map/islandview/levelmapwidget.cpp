/*
 * Shows one island of the level map and answers the mouse on it. SwitchIsland clears the old
 * sprites, effects and boxes, then rebuilds everything from the stored levels and connections.
 * Update draws the path after a delay and moves the effects on. A click goes through ClickLevel,
 * and its outcome is left in myActionText. Swings and fades share myEffects and act on the same
 * sprites, so Fade has to look at what already runs on a sprite. In map editing, buttons laid over
 * the boxes change positions and connections in the widget's own lists.
 */
#include "quillo_full/map/islandview/levelmapwidget.h"

#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/solutionrecords.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/connections/connectionlines.h"
#include "quillo_full/map/islandview/levelboxrules.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/stars/stardisplay.h"
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "kest/gfx/sprites/collection/spritecollection.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"

#include <algorithm>

namespace quillo {

const char* const MAP_ARROW_FILE = "data/gfx/ui/map_arrow.xml";
const char* const MAP_ALT_TEXT_FILE = "data/gfx/ui/map_alt_text.xml";
const char* const MAP_ALT_BACKGROUND_FILE = "data/gfx/ui/map_alt_background.xml";
const char* const SEA_THUMB_FILE = "data/gfx/ui/sea_thumb.png";
const char* const MAP_BIG_STAR_FILE = "data/gfx/ui/map_big_star.xml";

namespace {

const char* const MAP_EDIT_BUTTON_FILE = "data/gfx/ui/map_unreachables.png";
const int EDIT_BUTTON_SIZE = 58;
const unsigned EFFECT_STEP_MS = 16;
const unsigned LEAVE_FADE_MS = 1400;

// The function-local static is built on first use, so an opener can be set at any time, even
// during static initialisation. Until then it is empty, which OnLevelClicked tests for.
LevelSolutionsOpener& Opener()
{
    static LevelSolutionsOpener opener;
    return opener;
}

// The result may be empty, so callers test Get() before they touch the sprite.
kest::CSpritePtr Load(const std::string& file)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

bool MapEditing() { return CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing; }

CVector2<float> F(const CVector2<int>& p) { return CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y)); }

// An effect on the sprite that runs back and forth without end.
void Swing(CSimpleUpdatableList& effects, const kest::CSpritePtr& sprite, ISimpleAnimation* motion,
           unsigned ms)
{
    CSimpleUpdatable* effect = effects.Add(sprite);
    effect->SetAnimation(motion, ms);
    // The flag also tells Fade that this is an endless motion, which has to be ended before a fade
    // can begin.
    effect->myPingPong = true;
}

} // namespace

void SetLevelSolutionsOpener(LevelSolutionsOpener opener) { Opener() = std::move(opener); }

// An island of -1 means that levels are not filtered by island, and a myDragPress of -1 that no
// edit button is held.
CLevelMapWidget::CLevelMapWidget()
    : myHidden(false), myLeaving(false), myLeaveTime(0), myEffectsTime(0), myPlayback(false), myIsland(-1),
      myPathDelay(PATH_DELAY_MS), myIslandDrawing(nullptr), myMouseController(new CCheapMouseController(&myBoxes)),
      myDrawingCache(nullptr), myDragPress(-1)
{
}

CLevelMapWidget::~CLevelMapWidget()
{
    // The controller works on myBoxes through a pointer, so it has to go before the boxes are
    // cleared.
    DeleteMapPopUp();
    myEffects.Clear();
    myMouseController.reset();
    myBoxes.Clear();
}

void CLevelMapWidget::LoadIslandDrawing(int island)
{
    myIslandDrawing = nullptr;
    if (!myDrawingCache) return;
    kest::CSpritePtr sprite = CreateIslandDrawingSprite(*myDrawingCache, island);
    CDrawingResource* resource = myDrawingCache->GetDrawingResource(GetIslandDrawingFileName(island), true);
    // The drawing belongs to the cached resource; the widget only points to it and never deletes
    // it.
    if (resource) myIslandDrawing = resource->drawing.Get();
    if (sprite.Get()) {
        sprite->SetLayer(59);
        myDrawingSprites.push_back(sprite);
    }
}

// Only the lists change. Boxes, flags and lines show the old state until they are rebuilt, for
// instance by SwitchIsland.
void CLevelMapWidget::SetLevels(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections)
{
    myLevels = levels;
    myConnections = connections;
}

// Expects myBoxes to be empty: nothing here clears it, and the last loop would connect the click
// handler a second time to boxes already there.
void CLevelMapWidget::BuildLevelBoxes(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections)
{
    myLevels = levels;
    myConnections = connections;
    myFlagRecords.clear();
    for (std::size_t i = 0; i < myLevels.size(); ++i) {
        const LevelEntry& entry = myLevels[i];
        if (myIsland != -1 && entry.island_id != myIsland) continue;
        // The index counts in the full list even when other islands are skipped, because
        // connections, box ids and clicks all refer to it. If the first ten levels belong to other
        // islands, the first box here has index 10.
        const int index = static_cast<int>(i);
        AddLevelBox(entry.LevelFilename, entry.GfxPosition, entry.completed, IsReachable(index, myLevels, myConnections),
                    index, GetShownType(entry, myIsland));
    }
    // Has to come before the background is added, since AddThumbnails empties myPictureSprites.
    if (MapEditing()) AddThumbnails();
    // Island 3 asks for "data/gfx/ui/map_island3_background.xml"; if that gives no sprite, the
    // island simply has no background.
    kest::CSpritePtr background = Load("data/gfx/ui/map_island" + std::to_string(myIsland) + "_background.xml");
    if (background.Get()) myPictureSprites.push_back(background);
    for (CCheapWidget* box : myBoxes.GetWidgets()) box->myOnClick.Connect(this, &CLevelMapWidget::OnLevelClicked);
}

void CLevelMapWidget::AddLevelBox(const std::string& file, const CVector2<int>& position, bool completed,
                                  bool reachable, int index, int type)
{
    // Loaded with the first box and then shared by the boxes; only the text differs from box to
    // box.
    if (!myAltTextSprite.Get()) {
        myAltTextSprite = Load(MAP_ALT_TEXT_FILE);
        if (myAltTextSprite.Get()) myAltTextSprite->SetUseCamera(false);
    }
    // Added before the box sprite is loaded, so a level whose sprite is missing can still be moved
    // and connected in the editor.
    if (MapEditing()) AddEditButton(position, index, type);
    kest::CSpritePtr sprite = Load(GetLevelBoxSprite(type, completed, reachable));
    if (!sprite.Get()) return;
    sprite->SetCenterPosition(F(position));
    CCheapWidget* box = myBoxes.AddWidget(sprite);
    // The id is the index into myLevels; OnLevelClicked, FindBox and StoreBoxPositions all depend
    // on that.
    box->myId = index;
    // A box that is neither completed nor reachable shows no picture and no name under the mouse.
    if (completed || reachable) {
        box->myHoverSprite = CreateAltPicture(index);
        box->myHoverEffect = CCheapWidget::HOVER_FLY;
        if (index >= 0 && index < static_cast<int>(myLevels.size())) {
            box->myInfoSprite = myAltTextSprite;
            box->myInfoText = CQuilloLevelList::GetSingletonPtr()->GetLevelName(file);
        }
    }
    const float x = static_cast<float>(position.x), y = static_cast<float>(position.y);
    if (HasLevelBoxArrow(type, completed, reachable)) {
        kest::CSpritePtr arrow = Load(MAP_ARROW_FILE);
        if (arrow.Get()) {
            // For a box at (200, 300) the arrow swings between (205, 249.5) and (205, 199.5), 500
            // ms each way.
            arrow->SetCenterPosition(CVector2<float>(x + 5, y - 50.5f));
            Swing(myEffects, arrow,
                  new animations::CMover(CVector2<float>(x + 5, y - 50.5f), CVector2<float>(x + 5, y - 100.5f),
                                         CreateNumericFilter(1), false),
                  500);
            // Kept with the drawing sprites so that it fades in and out with the island.
            myDrawingSprites.push_back(arrow);
        }
    }
    if (completed && !IsBoat(type)) AddFlags(file, position);
    // The box sprite itself rocks by 0.15 to either side. The random part puts the time of a swing
    // at about 850 to 1150 ms, so several boats do not move in step.
    if (IsBoat(type))
        Swing(myEffects, sprite, new animations::CRotator(-0.15f, 0.15f, CreateNumericFilter(1)),
              static_cast<unsigned>(1000 + kest::Random(-150, 150)));
}

// Puts up to two flags on a completed level. The sprites are held both in myDrawingSprites, for
// the fades, and in the record, by which RefreshLevelFlags finds them again. A record is added
// even when no flag loads, and CountFlags then gives 0 for it.
void CLevelMapWidget::AddFlags(const std::string& file, const CVector2<int>& position)
{
    const std::pair<std::string, std::string> files = GetMapFlagFiles(file);
    SFlagRecord record;
    record.levelFile = file;
    const float angles[2] = {-0.45f, 0.45f};
    kest::CSpritePtr* slots[2] = {&record.first, &record.second};
    const std::string names[2] = {files.first, files.second};
    for (int i = 0; i < 2; ++i) {
        if (names[i].empty()) continue;
        kest::CSpritePtr flag = Load(names[i]);
        if (!flag.Get()) continue;
        // Both flags turn about the same point of their picture and stand on the same spot, 45
        // below the box centre, so the opposite angles spread them apart.
        flag->SetCenterPoint(55, 91);
        flag->SetAngle(angles[i]);
        flag->SetCenterPosition(CVector2<float>(static_cast<float>(position.x), position.y + 45.0f));
        myDrawingSprites.push_back(flag);
        *slots[i] = flag;
    }
    myFlagRecords.push_back(record);
}

// Builds the hover picture: a thumbnail with a frame around it, both centred on the origin of one
// collection. Boats and indices outside the list get the sea picture, as there is no level
// thumbnail for them. A part that fails to load is left out.
kest::CSpritePtr CLevelMapWidget::CreateAltPicture(int index)
{
    kest::CSpriteCollection* collection = new kest::CSpriteCollection;
    kest::CSpritePtr result(collection);
    std::string thumbnail = SEA_THUMB_FILE;
    if (index >= 0 && index < static_cast<int>(myLevels.size()) && !IsBoat(myLevels[static_cast<std::size_t>(index)].type))
        thumbnail = FindThumbnailFile(GetSmallThumbnailFile(myLevels[static_cast<std::size_t>(index)].LevelFilename));
    // Kept between openings: twenty thumbnails decoded anew would cost an
    // opening more than the rest of it.
    if (myDrawingCache) myDrawingCache->KeepImage(thumbnail);
    kest::CSpritePtr picture = Load(thumbnail);
    if (picture.Get()) {
        picture->SetSize(192, 144);
        picture->SetLayer(52);
        // Half of 192 x 144, the size just set. The frame below is 207 x 159, 15 larger each way,
        // and its halves are rounded down to 103 and 79.
        picture->SetCenterPoint(96, 72);
        picture->SetCenterPosition(0, 0);
        collection->AddSprite(picture);
    }
    kest::CSpritePtr frame = Load(MAP_ALT_BACKGROUND_FILE);
    if (frame.Get()) {
        frame->SetSize(207, 159);
        frame->SetLayer(53);
        frame->SetCenterPoint(103, 79);
        frame->SetCenterPosition(0, 0);
        collection->AddSprite(frame);
    }
    // Starts hidden, as the picture is only wanted while the mouse is over the box.
    collection->SetVisible(false);
    return result;
}

// Used in map editing only. It empties myPictureSprites and starts anew, so it can be called after
// each move, but other sprites in that list go too.
void CLevelMapWidget::AddThumbnails()
{
    myPictureSprites.clear();
    for (const LevelEntry& entry : myLevels) {
        if (!entry.completed || (myIsland != -1 && entry.island_id != myIsland)) continue;
        kest::CSpritePtr thumb = Load(FindThumbnailFile(GetSmallThumbnailFile(entry.LevelFilename)));
        if (!thumb.Get()) continue;
        thumb->SetAlpha(200);
        thumb->SetSize(192, 144);
        // Centres the picture above the level: for a level at (300, 400) the left edge is 204 and
        // the top 260, cut down from 260.5.
        thumb->MoveTo(entry.GfxPosition.x - 96, static_cast<int>(entry.GfxPosition.y - 139.5f));
        thumb->SetLayer(53);
        myPictureSprites.push_back(thumb);
    }
}

void CLevelMapWidget::AddEditButton(const CVector2<int>& position, int index, int type)
{
    const char* file = IsBoat(type) ? LEVEL_BOX_BOAT_SPRITE : MAP_EDIT_BUTTON_FILE;
    // The level's index becomes the button's id, by which HandleEvent and StoreBoxPositions find
    // the level again.
    kest::ui::CModifiedButtonWidget* button = new kest::ui::CModifiedButtonWidget(
        this, kest::ui::Rect(position.x - EDIT_BUTTON_SIZE / 2, position.y - EDIT_BUTTON_SIZE / 2, EDIT_BUTTON_SIZE,
                             EDIT_BUTTON_SIZE),
        false, "load_button", file, index);
    button->SetDraggable(true);
    // The right button drags, which leaves the left one free for drawing connections in
    // HandleEvent.
    button->SetDragButtons(kest::ui::BUTTON_RIGHT);
    button->myDragEnded.Connect(this, &CLevelMapWidget::StoreBoxPositions);
    myEditButtons.push_back(button);
}

void CLevelMapWidget::DeleteEditButtons()
{
    for (kest::ui::CModifiedButtonWidget* button : myEditButtons) delete button;
    myEditButtons.clear();
    // A press still noted would refer to a button that no longer exists.
    myDragPress = -1;
}

kest::ui::CModifiedButtonWidget* CLevelMapWidget::FindEditButtonAt(const CVector2<int>& point) const
{
    // Where buttons overlap, the one added first wins.
    for (kest::ui::CModifiedButtonWidget* button : myEditButtons)
        if (button->IsDraggable() && Contains(button->GetRect(), kest::ui::Point(point.x, point.y))) return button;
    return nullptr;
}

// Joins two levels in map editing: a left press on one button notes its id, and a left release on
// another adds the connection. Pressing on 4 and releasing on 7 calls AddConnection(7, 4). A
// release on the same button or on empty ground adds nothing.
void CLevelMapWidget::HandleEvent(kest::ui::IEvent& event)
{
    kest::ui::CWidget::HandleEvent(event);
    // Edit buttons are created only in map editing, so normal play ends here.
    if (myEditButtons.empty()) return;
    const int type = event.GetType();
    if (type != kest::ui::EVENT_MOUSE_DOWN && type != kest::ui::EVENT_MOUSE_UP) return;
    const kest::ui::CMouseEvent* mouse = dynamic_cast<const kest::ui::CMouseEvent*>(&event);
    if (!mouse || !mouse->Matches(kest::ui::BUTTON_LEFT)) return;
    kest::ui::CModifiedButtonWidget* button = FindEditButtonAt(mouse->GetPosition());
    if (type == kest::ui::EVENT_MOUSE_DOWN) {
        if (button) myDragPress = button->GetId();
        return;
    }
    if (myDragPress != -1 && button && button->GetId() != myDragPress) AddConnection(button->GetId(), myDragPress);
    // Any left release ends the press, whether or not it hit a button.
    myDragPress = -1;
}

void CLevelMapWidget::AddConnection(int released, int pressed)
{
    // The pressed level becomes the first end. The lines are redrawn only when the call reports
    // that something was added.
    if (AddConnectionOnce(myConnections, pressed, released)) DrawConnections();
}

// Runs when a drag ends and takes over the places of all buttons, not just the one that moved,
// then moves boxes and thumbnails after them.
void CLevelMapWidget::StoreBoxPositions()
{
    for (kest::ui::CModifiedButtonWidget* button : myEditButtons) {
        const int index = button->GetId();
        if (index < 0 || index >= static_cast<int>(myLevels.size())) continue;
        const kest::ui::Rect r = button->GetRect();
        // Undoes the offset of AddEditButton: a level at x 300 has its button at 300 - 29 = 271,
        // and 271 + 29 gives 300 again.
        myLevels[static_cast<std::size_t>(index)].GfxPosition = CVector2<int>(r.x + r.w / 2, r.y + r.h / 2);
    }
    for (CCheapWidget* box : myBoxes.GetWidgets()) {
        // A boat's box has lost its sprite once the boat was parked, so the sprite is tested as
        // well as the id.
        if (box->myId < 0 || box->myId >= static_cast<int>(myLevels.size()) || !box->mySprite.Get()) continue;
        box->mySprite->SetCenterPosition(F(myLevels[static_cast<std::size_t>(box->myId)].GfxPosition));
    }
    AddThumbnails();
    if (CGlobalOptions::GetSingletonPtr()->myDebug->mapEditingRedrawConnections) DrawConnections();
}

CCheapWidget* CLevelMapWidget::FindBox(int index) const
{
    for (CCheapWidget* box : myBoxes.GetWidgets())
        if (box->myId == index) return box;
    return nullptr;
}

// Counts the flags that actually loaded, so a level's record adds 0, 1 or 2.
int CLevelMapWidget::CountFlags(const std::string& levelFile) const
{
    int n = 0;
    for (const SFlagRecord& record : myFlagRecords)
        if (record.levelFile == levelFile) n += (record.first.Get() ? 1 : 0) + (record.second.Get() ? 1 : 0);
    return n;
}

void CLevelMapWidget::SetConnections(const std::vector<Connection>& connections, const std::string& levelName)
{
    myConnections = connections;
    myLevelName = levelName;
    DrawConnections();
}

// Builds the drawings of the lines and the path, but only the lines get their sprite at once, with
// the drawing animation off. The path sprite is left empty, which is the sign for Update to create
// it.
void CLevelMapWidget::DrawConnections()
{
    SConnectionDrawings drawings = BuildConnectionDrawings(myLevels, myConnections, myIsland, myLevelName);
    myLinesDrawing = drawings.lines;
    myPathDrawing = drawings.path;
    SetDrawingAnimation(false, 2000);
    myLinesSprite = myLinesDrawing->IsEmpty() ? kest::CSpritePtr() : CreateDrawing(myLinesDrawing.Get(), 0, 1);
    if (myLinesSprite.Get()) {
        myLinesSprite->SetAlpha(128);
        myLinesSprite->SetLayer(59);
    }
    myPathSprite = kest::CSpritePtr();
}

// The order matters: the old content goes first, the island number is set before anything is
// loaded by it, and the lines come last because they need the levels.
void CLevelMapWidget::SwitchIsland(int island, bool placeBall)
{
    myDrawingSprites.clear();
    myEffects.Clear();
    myIslandDrawing = nullptr;
    // Map editing shows the levels of all islands together, whichever one was asked for.
    myIsland = MapEditing() ? -1 : island;
    LoadIslandDrawing(myIsland);
    // The controller points to myBoxes, so the old one goes before the boxes are cleared and a new
    // one follows afterwards.
    myMouseController.reset();
    myBoxes.Clear();
    DeleteEditButtons();
    myMouseController.reset(new CCheapMouseController(&myBoxes));
    myActionText.clear();
    myPictureSprites.clear();
    myLinesSprite = myPathSprite = kest::CSpritePtr();
    myLinesDrawing = myPathDrawing = kest::CSmartPtr<CQuilloDrawingDataCollection>();
    myLeaving = myPlayback = false;
    myHidden = false;
    if (myBall.Get() && placeBall) {
        // The ball is put on the island's way to the sea. If there are several, the last one
        // counts; if there is none, it gets -1.
        int harbour = -1;
        for (std::size_t i = 0; i < myLevels.size(); ++i)
            if (myLevels[i].type == LevelEntry::TYPE_TO_SEA && myLevels[i].island_id == myIsland)
                harbour = static_cast<int>(i);
        myBall->Stop();
        myBall->SetLevel(harbour);
    }
    // BuildLevelBoxes assigns its arguments to myLevels and myConnections, so it is given copies
    // and not references to those same members.
    const std::vector<LevelEntry> levels = myLevels;
    const std::vector<Connection> connections = myConnections;
    BuildLevelBoxes(levels, connections);
    myLevelName.clear();
    DrawConnections();
}

void CLevelMapWidget::Update()
{
    const unsigned now = myTimer.GetTime();
    // The empty sprite makes this happen once per DrawConnections, as soon as the delay has passed
    // and there is a path to draw.
    if (!myPathSprite.Get() && now > static_cast<unsigned>(myPathDelay) && myPathDrawing.Get() &&
        !myPathDrawing->IsEmpty()) {
        const unsigned duration = CGlobalOptions::GetSingletonPtr()->myGameplay->drawingAnimationDuration;
        // A duration of 0 in the options shows the path complete at once. The setting is switched
        // back afterwards so that later drawings are not animated as well.
        SetDrawingAnimation(duration != 0, duration);
        myPathSprite = CreateDrawing(myPathDrawing.Get(), 0, 1);
        SetDrawingAnimation(false, 2000);
        if (myPathSprite.Get()) myPathSprite->SetLayer(58);
    }
    // At most one step of 16 ms is made per call, and lost time is not made up: after a pause of
    // 50 ms the effects still move on by 16 ms.
    if (now > myEffectsTime + EFFECT_STEP_MS) {
        myEffectsTime = now;
        myEffects.Update(static_cast<int>(EFFECT_STEP_MS));
    }
    // Without a controller (the sea is shown) a hover picture still flies out.
    if (myMouseController)
        myMouseController->Update();
    else
        myBoxes.UpdateEffects();
}

// Fades a sprite between 0 and value, its normal alpha. A fade still under way is turned round and
// not restarted, so the alpha does not jump; it keeps its own duration, and ms is not used.
void CLevelMapWidget::Fade(const kest::CSpritePtr& sprite, bool out, int value, unsigned ms)
{
    if (!sprite.Get()) return;
    CSimpleUpdatable* entry = myEffects.Find(sprite);
    if (out && entry && entry->myPingPong) {
        // A bobbing arrow or a rocking boat stops where it is.
        myEffects.FinishAnimationsOf(sprite);
    }
    if (entry && !entry->myFinished) {
        entry->myBackwards = !entry->myBackwards;
        return;
    }
    if (!entry) entry = myEffects.Add(sprite);
    entry->SetAnimation(new animations::CAlphaSetter(out ? value : 0, out ? 0 : value, CreateNumericFilter(1)), ms);
    // A finished entry is used again and may still carry these flags from a reversal or a swing,
    // which would run the new fade backwards or without end.
    entry->myBackwards = false;
    entry->myPingPong = false;
}

void CLevelMapWidget::FadeOut(unsigned ms)
{
    // A second call would reverse the fades in progress and bring the island back.
    if (myHidden) return;
    myHidden = true;
    if (myMouseController) myMouseController->SetEnabled(false);
    // The hovered box's picture and name leave with the island.
    myBoxes.LeaveHovered();
    // 128 is the alpha DrawConnections gave the lines; the other sprites fade from 255.
    Fade(myLinesSprite, true, 128, ms);
    Fade(myPathSprite, true, 255, ms);
    for (const kest::CSpritePtr& s : myDrawingSprites) Fade(s, true, 255, ms);
    for (const kest::CSpritePtr& s : myPictureSprites) Fade(s, true, 255, ms);
    for (CCheapWidget* box : myBoxes.GetWidgets()) Fade(box->mySprite, true, 255, ms);
}

void CLevelMapWidget::FadeIn()
{
    // Guards against a repeated call in the same way as in FadeOut.
    if (!myHidden) return;
    myHidden = false;
    if (myMouseController) myMouseController->SetEnabled(true);
    const unsigned ms = 1500;
    Fade(myLinesSprite, false, 128, ms);
    Fade(myPathSprite, false, 255, ms);
    for (const kest::CSpritePtr& s : myDrawingSprites) Fade(s, false, 255, ms);
    for (const kest::CSpritePtr& s : myPictureSprites) Fade(s, false, 255, ms);
    for (CCheapWidget* box : myBoxes.GetWidgets()) Fade(box->mySprite, false, 255, ms);
}

void CLevelMapWidget::StartLeaving(bool fade)
{
    // Only the first call counts, so a later one neither moves the leaving time nor starts a
    // second fade to black.
    if (myLeaving) return;
    myLeaveTime = myTimer.GetTime();
    myLeaving = true;
    if (fade) FadeToBlack(static_cast<int>(LEAVE_FADE_MS));
}

void CLevelMapWidget::DeleteMouseController() { myMouseController.reset(); }

void CLevelMapWidget::OnLevelClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(myLevels.size())) return;
    const LevelEntry& level = myLevels[static_cast<std::size_t>(index)];
    // The type is passed as this island shows it, so the click agrees with the sprite the box was
    // given.
    const SLevelClick click = ClickLevel(myLevels, index, GetShownType(level, myIsland), myBall.Get());
    if (click.cannotAccess) {
        const std::string line = MakeCannotAccessLine();
        if (!line.empty()) ExecuteCommand(line);
        return;
    }
    if (click.parkBoat) {
        if (CCheapWidget* box = FindBox(index)) {
            ParkSeaStuffSprite(box->mySprite);
            // The box stays in the list without a sprite. This keeps the fades of this view off
            // the parked boat, since Fade skips empty pointers.
            box->mySprite = kest::CSpritePtr();
        }
    }
    // Without an opener the click still sets the action, only no pop-up appears.
    if (click.openSolutions && Opener()) SetMapPopUp(Opener()(level.LevelFilename, this));
    myActionText = click.action;
}

void CLevelMapWidget::LoadLevel(const std::string& levelFile)
{
    // If the widget is already leaving, the time stays as it is but the file to load is still
    // replaced.
    StartLeaving(true);
    myActionText = levelFile;
    myPlayback = false;
}

void CLevelMapWidget::LoadPlayback(const std::string& playbackFile, const std::string& levelFile)
{
    StartLeaving(true);
    // For a playback the action text is the playback file, and the level it belongs to is kept
    // apart. myPlayback tells the two uses of the text from each other.
    myActionText = playbackFile;
    myPlaybackLevel = levelFile;
    myPlayback = true;
}

void CLevelMapWidget::DropDrawingSprite(const kest::CSpritePtr& sprite)
{
    if (!sprite.Get()) return;
    auto found = std::find(myDrawingSprites.begin(), myDrawingSprites.end(), sprite);
    if (found == myDrawingSprites.end()) return;
    *found = myDrawingSprites.back();
    myDrawingSprites.pop_back();
}

// Replaces the flags of one level, for instance after its records changed, without rebuilding the
// island. A file that is not among the levels leaves everything as it was.
void CLevelMapWidget::RefreshLevelFlags(const std::string& levelFile)
{
    const auto level = std::find_if(myLevels.begin(), myLevels.end(),
                                    [&](const LevelEntry& e) { return e.LevelFilename == levelFile; });
    if (level == myLevels.end()) return;
    for (auto i = myFlagRecords.begin(); i != myFlagRecords.end();) {
        if (i->levelFile != levelFile) {
            ++i;
            continue;
        }
        // The sprites go before the record, because only the record tells which of the drawing
        // sprites are this level's flags.
        DropDrawingSprite(i->first);
        DropDrawingSprite(i->second);
        i = myFlagRecords.erase(i);
    }
    AddFlags(levelFile, level->GfxPosition);
}

void CLevelMapWidget::RecountStars()
{
    // Asked once, so that both counters get the same answer. Either counter may be missing.
    const bool pulse = CQuilloLevelList::GetSingletonPtr()->myStarManager.CheckNewBonusStars();
    if (CStarDisplay* display = GetMapViewStarCounter()) display->Recount(pulse);
    if (CStarDisplay* display = GetCurrentStarCounter()) display->Recount(pulse);
}

void CLevelMapWidget::AddIslandDrawing(const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing)
{
    if (sprite.Get() && drawing) {
        // The drawing may not have been there when the island was loaded, so the cache is asked
        // again before the new strokes are added.
        if (!myIslandDrawing && myDrawingCache) {
            CDrawingResource* resource = myDrawingCache->GetDrawingResource(GetIslandDrawingFileName(myIsland), true);
            if (resource) myIslandDrawing = resource->drawing.Get();
        }
        // The drawing passes to this method: it is handed on to the island's drawing, or deleted
        // when there is none.
        if (myIslandDrawing) myIslandDrawing->AddDrawingData(drawing);
        else delete drawing;
        myDrawingSprites.push_back(sprite);
    }
    if (!myDrawingCache) return;
    if (CDrawingResource* resource = myDrawingCache->GetDrawingResource(GetIslandDrawingFileName(myIsland), true))
        resource->changed = true;
}

void CLevelMapWidget::DoStarAnimation(const CVector2<float>& position)
{
    *kest::CLog::GetSingletonPtr() << "CLevelMapWidget::DoStarAnimation - called" << std::endl;
    kest::CSpritePtr star = Load(MAP_BIG_STAR_FILE);
    if (!star.Get()) return;
    star->SetCenterPosition(position);
    // Invisible until the first step of the fade sets its alpha, so it does not flash up at full
    // size beforehand.
    star->SetAlpha(0);
    INumericFilter* filter = CreateNumericFilter(1);
    // Three effects run on the one sprite for the same 1500 ms: it fades from 255 to 0, grows from
    // 80 x 75 to 320 x 305 and rises by 250, from (400, 500) to (400, 250) for example. The star
    // is put in no sprite list, so the island's fades do not touch it.
    myEffects.Add(star)->SetAnimation(new animations::CAlphaSetter(255, 0, filter), 1500);
    myEffects.Add(star)->SetAnimation(
        new animations::CResizer(CVector2<float>(80, 75), CVector2<float>(320, 305), filter), 1500);
    myEffects.Add(star)->SetAnimation(new animations::CMover(position, position - CVector2<float>(0, 250), filter, false),
                                      1500);
}

} // namespace quillo
