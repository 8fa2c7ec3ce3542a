/*
 * Builds the islands, locks and texts of the sea from the island list, then runs the view until
 * one island is chosen. LoadIslandData fills the list and BuildIslands makes sprites and buttons
 * from it; ShowRoutes and PlaceBoat come after that, because building reads the sea routes and
 * drops the boat. Open fades the sprites in and starts taking clicks, and Update drives the
 * animations, the boat and the drawing of routes. A click, the boat's arrival or a pending island
 * ends in myChosenIsland being set and Close being called. Animation steps run on myTimer, which
 * the unlock delay restarts, while the show times of routes run on myClock, which nothing here
 * restarts.
 */
#include "quillo_full/map/seaview/islandselector.h"

#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/searules.h"
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "kest/gfx/sprites/collection/spritecollection.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>

namespace quillo {

const char* const BOAT_SPRITE_FILE = "data/gfx/ui/map_select_seastuff.xml";
const char* const STAR_LOCK_FILE = "data/gfx/ui/map_star_lock.xml";
const char* const STAR_LOCK_OPEN_FILE = "data/gfx/ui/map_star_lock_open.xml";
const char* const LOCK_TEXT_FILE = "data/gfx/ui/map_icon_text.xml";
const char* const ISLAND_COUNT_TEXT_FILE = "data/gfx/ui/island_x_of_x_text.xml";

namespace {

const float TEXT_SCALE = 2.5641026f;
const unsigned STEP_MS = 16;
const unsigned PENDING_MS = 1850;

kest::CSpritePtr Load(const std::string& file)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

CVector2<float> Origin(const kest::CSpritePtr& sprite)
{
    const kest::CRect<int> r = sprite->GetRect();
    return CVector2<float>(static_cast<float>(r.x), static_cast<float>(r.y));
}

void Stretch(const kest::CSpritePtr& sprite)
{
    const kest::CRect<int> r = sprite->GetRect();
    sprite->SetSize(static_cast<int>(r.w * SEA_SPRITE_STRETCH), static_cast<int>(r.h * SEA_SPRITE_STRETCH));
}

// Rendered small and stretched back; the drawing is left scaled down.
kest::CSpritePtr RenderSmall(CQuilloDrawingData* drawing)
{
    // The bounds are brought up to date first because their minimum is the fixed point of the
    // scaling: the top left corner stays in place while the rest shrinks towards it. A caller that
    // keeps the drawing has to scale it back around that same point.
    drawing->UpdateBounds();
    drawing->ScaleAround(CVector2<float>(SEA_DRAWING_SCALE, SEA_DRAWING_SCALE), drawing->GetMinPoint());
    kest::CSpritePtr sprite = CreateDrawing(drawing, 0, 1);
    if (sprite.Get()) Stretch(sprite);
    return sprite;
}

// A collection that keeps the size it is given: the island button is hit
// within its picture as shown.
class CIslandGroup : public kest::CSpriteCollection
{
public:
    void SetSize(int w, int h) override
    {
        // Only the rectangle of the group changes; the sprites inside keep their own sizes.
        myRect.w = w;
        myRect.h = h;
    }
};

void WriteIslandButtonFiles(const kest::CSpritePtr& picture, const IslandEntry& island)
{
    const std::string image = "data/gfx/ui/map_island_button_" + std::to_string(island.island_id) + ".png";
    // Without the image there is nothing for the sprite file to name, so that file is not written
    // either.
    if (!SaveSpriteSurface(picture, image)) {
        kest::CLog::GetSingletonPtr()->Warning() << "CIslandSelector - cannot write " << image << std::endl;
        return;
    }
    // Loaded back, the sprite names the image it shows.
    kest::CSpritePtr saved = Load(image);
    if (!saved.Get()) return;
    const kest::CRect<int> r = picture->GetRect();
    saved->SetSize(r.w, r.h);
    saved->MoveTo(r.x, r.y);
    saved->SetLayer(picture->GetLayer());
    const std::string out = island.ImageFile + "_out";
    if (!kest::XmlValueToFile(*saved, out, "Sprite"))
        kest::CLog::GetSingletonPtr()->Warning() << "CIslandSelector - cannot write " << out << std::endl;
}

void Hide(const kest::CSpritePtr& sprite, bool hidden)
{
    // A hidden sprite stays in its list and in its button at alpha 0, from where a later Fade can
    // bring it up.
    if (sprite.Get()) sprite->SetAlpha(hidden ? 0 : 255);
}

const DebugOptions& Debug() { return *CGlobalOptions::GetSingletonPtr()->myDebug; }
const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

} // namespace

CIslandSelector::CIslandSelector()
    : myChosenIsland(-1), myClosed(true), myPendingIsland(-1), mySeaDrawing(nullptr), myUnlocking(false),
      myRouteIndex(0), myTargetIsland(-1), myCurrentIsland(-1), myAnimate(false), myLastStep(0),
      myUnlockDelay(0), myXmlCache(nullptr), myDrawingCache(nullptr)
{
}

CIslandSelector::~CIslandSelector()
{
    // The controller holds a pointer to myButtons, so it goes before the buttons are cleared.
    myController.reset();
    myAnimations.Clear();
    myButtons.Clear();
}

void CIslandSelector::SetCaches(CXmlResourceManager* xml, CQuilloDrawingResourceManager* drawings)
{
    myXmlCache = xml;
    myDrawingCache = drawings;
}

int CIslandSelector::Stars() const { return GetPlayerStarCount(); }

void CIslandSelector::LoadIslandData(const std::string& file, bool animate)
{
    CIslandList list;
    // Without a cache, or when the file has no tree, the list stays empty and the sea is built
    // without islands; the islands of an earlier load are replaced in either case.
    if (myXmlCache) myXmlCache->ReadValue(list, file, "IslandData");
    myIslands = list.myIslands;
    BuildIslands(animate);
}

kest::CSpritePtr CIslandSelector::MakeIslandPicture(const IslandEntry& island)
{
    const DebugOptions& debug = Debug();
    kest::CSpritePtr picture;
    if ((debug.mapEditing || debug.mapCreateIslandPng) && myDrawingCache) {
        // LoadDrawing builds a new collection apart from the cached drawing, so removing strokes,
        // jittering and shrinking it do not reach what SaveChanged writes.
        std::unique_ptr<CQuilloDrawingDataCollection> copy(
            myDrawingCache->LoadDrawing(GetIslandDrawingFileName(island.island_id)));
        if (copy && !copy->IsEmpty()) {
            RemoveErasableDrawings(copy.get());
            JitterDrawing(copy.get(), 1.5f);
            picture = RenderSmall(copy.get());
        }
        // A map maker's tool: the rendered picture becomes the island's
        // button image, and a sprite file showing it is written beside the
        // island's own, for the map maker to put in its place.
        if (picture.Get() && debug.mapEditing && debug.mapCreateIslandPng)
            WriteIslandButtonFiles(picture, island);
    }
    // Reached with no picture when the switches are off, when there is no drawing cache, or when
    // the island's drawing is empty or could not be rendered.
    if (!picture.Get()) {
        picture = Load(island.ImageFile);
        if (picture.Get()) Stretch(picture);
    }
    return picture;
}

void CIslandSelector::BuildIslands(bool animate)
{
    // As in the destructor, the controller must not outlive the widgets it points to; Open makes a
    // new one.
    myController.reset();
    myButtons.Clear();
    myIslandSprites.clear();
    myUnlockSprites.clear();
    mySeaSprites.clear();
    myRoute.clear();
    mySpriteVelocity = CVector2<float>(0, 0);
    myRouteIndex = 0;
    myBoatSprite = kest::CSpritePtr();
    myAnimate = animate;

    mySeaDrawing = nullptr;
    if (myDrawingCache) {
        CDrawingResource* sea = myDrawingCache->GetDrawingResource(SEA_DRAWING_FILE, true);
        if (sea && sea->drawing.Get() && !sea->drawing->IsEmpty()) {
            mySeaDrawing = sea->drawing.Get();
            mySeaDrawing->UpdateBounds();
            // Taken before rendering, so that both scalings use the same fixed point. A point at
            // min + d goes to min + d * SEA_DRAWING_SCALE and returns to min + d, which needs
            // SEA_SPRITE_STRETCH to be 1 / SEA_DRAWING_SCALE.
            const CVector2<float> min = mySeaDrawing->GetMinPoint();
            kest::CSpritePtr sprite = RenderSmall(mySeaDrawing);
            // The cached drawing goes back to its own size for the player's strokes.
            mySeaDrawing->ScaleAround(CVector2<float>(SEA_SPRITE_STRETCH, SEA_SPRITE_STRETCH), min);
            if (sprite.Get()) {
                sprite->SetLayer(59);
                Hide(sprite, myClosed);
                mySeaSprites.push_back(sprite);
            }
        }
    }

    const int stars = Stars();
    const int lastSeen = CQuilloLevelList::GetSingletonPtr()->myStarManager.myLastStarCount;
    for (std::size_t i = 0; i < myIslands.size(); ++i) {
        const IslandEntry& island = myIslands[i];
        kest::CSpritePtr picture = MakeIslandPicture(island);
        // An island without a picture gets no button, lock or text at all.
        if (!picture.Get()) continue;
        const CVector2<float> origin = Origin(picture);
        const EIslandLock lock = GetIslandLock(stars, lastSeen, island.star_amount, animate);
        // The island's button: its picture with what stands on it.
        std::vector<kest::CSpritePtr> members;
        // A locked island shows lock and number, an open one title and count. An island just
        // opening takes both branches: its lock and number animate away while its title and count
        // wait hidden.
        if (lock != ISLAND_OPEN) {
            kest::CSpritePtr lockSprite = Load(lock == ISLAND_OPENING ? STAR_LOCK_OPEN_FILE : STAR_LOCK_FILE);
            const CVector2<float> at = origin + SEA_SPRITE_STRETCH * island.LockPosition;
            kest::CSpritePtr number = Load(LOCK_TEXT_FILE);
            if (lockSprite.Get()) {
                Stretch(lockSprite);
                lockSprite->SetCenterPosition(at);
                lockSprite->SetLayer(58);
            }
            if (number.Get()) {
                number->SetScale(TEXT_SCALE, TEXT_SCALE);
                number->SetText(std::to_string(island.star_amount));
                // The offsets equal 36 and 28 times TEXT_SCALE, so they follow the scale set on
                // the number above.
                number->MoveTo(static_cast<int>(at.x - 92.30769f), static_cast<int>(at.y - 71.794876f));
                number->SetLayer(58);
            }
            members.push_back(lockSprite);
            members.push_back(number);
            // The lock and number of an opening island are kept out of myIslandSprites, so Open
            // does not fade them in again. Both run for 1500 and wait for the same unlock delay,
            // since myAnimations advances them together.
            if (lock == ISLAND_OPENING) {
                if (lockSprite.Get()) StartUnlockAnimation(lockSprite, at);
                if (number.Get()) Fade(number, true, 1500);
            } else {
                for (const kest::CSpritePtr& s : {lockSprite, number}) {
                    if (!s.Get()) continue;
                    Hide(s, myClosed);
                    myIslandSprites.push_back(s);
                }
            }
        }
        if (lock != ISLAND_LOCKED) {
            kest::CSpritePtr title = Load("data/gfx/ui/island_text_" + std::to_string(island.island_id) + ".xml");
            kest::CSpritePtr count = Load(ISLAND_COUNT_TEXT_FILE);
            CVector2<float> corner = origin + SEA_SPRITE_STRETCH * island.TextPosition;
            if (title.Get()) {
                Stretch(title);
                title->MoveTo(static_cast<int>(corner.x), static_cast<int>(corner.y));
                title->SetLayer(58);
                // The count goes directly below the title; when the title is missing it takes the
                // title's place.
                corner.y += static_cast<float>(title->GetRect().h);
            }
            if (count.Get()) {
                count->SetScale(TEXT_SCALE, TEXT_SCALE);
                count->SetText(MakeIslandCountText(island.island_id));
                count->MoveTo(static_cast<int>(corner.x), static_cast<int>(corner.y));
                count->SetLayer(58);
            }
            members.push_back(title);
            members.push_back(count);
            for (const kest::CSpritePtr& s : {title, count}) {
                if (!s.Get()) continue;
                // The title and count of an opening island start hidden even when the view is
                // already open, and go to the separate list that Open treats differently.
                const bool hidden = lock == ISLAND_OPENING || myClosed;
                Hide(s, hidden);
                (lock == ISLAND_OPENING ? myUnlockSprites : myIslandSprites).push_back(s);
            }
        }
        picture->SetLayer(59);
        Hide(picture, myClosed);
        myIslandSprites.push_back(picture);
        CCheapWidget* button = myButtons.AddWidget(GroupIsland(picture, members));
        // The id is the place in myIslands, not the number of the button: if the second of three
        // islands has no picture, the two buttons carry 0 and 2.
        button->myId = static_cast<int>(i);
    }

    mySeaRoutes.Clear();
    // Read from the file at each build, not through the caches. ShowRoutes and the boat look their
    // routes up in this collection, so it has to be filled first.
    kest::XmlFileToValue(mySeaRoutes, SEA_ROUTES_FILE, "SeaRoutesHandler");
    for (CCheapWidget* button : myButtons.GetWidgets()) button->myOnClick.Connect(this, &CIslandSelector::OnIslandClicked);
}

kest::CSpritePtr CIslandSelector::GroupIsland(const kest::CSpritePtr& picture,
                                              const std::vector<kest::CSpritePtr>& members)
{
    CIslandGroup* group = new CIslandGroup;
    kest::CSpritePtr result(group);
    // The picture is shown stretched: the button takes the size it shows.
    const kest::CRect<int> r = picture->GetRect();
    const CVector2<float> scale = picture->GetScale();
    group->MoveTo(r.x, r.y);
    // Rounded, not cut off: a width of 101 at scale 2.5 gives 252.5 and so 253, where a plain cast
    // would give 252.
    group->SetSize(static_cast<int>(std::lround(r.w * scale.x)), static_cast<int>(std::lround(r.h * scale.y)));
    group->AddSprite(picture);
    for (const kest::CSpritePtr& member : members)
        if (member.Get()) group->AddSprite(member);
    return result;
}

void CIslandSelector::StartUnlockAnimation(const kest::CSpritePtr& lock, const CVector2<float>& at)
{
    myUnlocking = true;
    // One delay serves every lock of this build: a second opening island sets it to 250 again
    // instead of adding to it. myUnlocking stays set until SetUnlocking clears it.
    myUnlockDelay = 250;
    INumericFilter* filter = CreateNumericFilter(1);
    const kest::CRect<int> r = lock->GetRect();
    const CVector2<float> size(static_cast<float>(r.w), static_cast<float>(r.h));
    // Three entries for the same sprite run side by side, so the lock fades, grows to 2.5 times
    // its size and moves by 750 at once. The start size is read after the caller has stretched the
    // lock.
    myAnimations.Add(lock)->SetAnimation(new animations::CAlphaSetter(255, 0, filter), 1500);
    myAnimations.Add(lock)->SetAnimation(new animations::CResizer(size, 2.5f * size, filter), 1500);
    myAnimations.Add(lock)->SetAnimation(
        new animations::CMover(at, at - CVector2<float>(0, 750), filter, false), 1500);
}

bool CIslandSelector::HasNewlyUnlockedIsland() const
{
    std::vector<int> amounts;
    for (const IslandEntry& island : myIslands) amounts.push_back(island.star_amount);
    // The quillo:: is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return quillo::HasNewlyUnlockedIsland(Stars(), CQuilloLevelList::GetSingletonPtr()->myStarManager.myLastStarCount,
                                          amounts, Debug().mapEditing);
}

void CIslandSelector::AddRoute(SRouteDrawing& entry, int from, int to)
{
    // The route found belongs to the caller. Here the collection takes it over, while
    // OnIslandClicked copies the points and deletes it.
    CQuilloDrawingData* route = mySeaRoutes.FindRoute(from, to);
    if (!route) return;
    // Made only once a route exists, so an exit entry without a route keeps a null drawing, which
    // OnIslandClicked tests.
    if (!entry.drawing.Get()) entry.drawing = new CQuilloDrawingDataCollection;
    entry.drawing->AddDrawingData(route);
}

void CIslandSelector::ShowRoutes(int island, bool exit)
{
    // Entry 0 holds the routes from this island to the others the player has stars for, entry 1
    // the way from the exit to the island. Both are emptied first, so nothing of the previous
    // island stays.
    for (SRouteDrawing& entry : myRoutes) entry = SRouteDrawing();
    const int stars = Stars();
    myRoutes[0].drawing = new CQuilloDrawingDataCollection;
    for (const IslandEntry& other : myIslands)
        if (other.island_id != island && stars >= other.star_amount) AddRoute(myRoutes[0], island, other.island_id);
    myRoutes[0].showTime = Now() + 50;
    if (exit) {
        AddRoute(myRoutes[1], SeaExitOf(island), island);
        myRoutes[1].showTime = Now() + 50;
        // With an exit, the onward routes become due 2000 after the exit route, so the way out is
        // drawn first.
        myRoutes[0].showTime = Now() + 2050;
    }
    myCurrentIsland = island;
}

void CIslandSelector::PlaceBoat(const CVector2<float>& position)
{
    CVector2<float> at = position;
    // A sprite handed over keeps its place and the position passed in is not used: at x 100 with
    // width 50 the boat's centre is 125. The position counts only for a newly loaded boat.
    myBoatSprite = TakeSeaStuffSprite();
    if (myBoatSprite.Get()) {
        const kest::CRect<int> r = myBoatSprite->GetRect();
        at = CVector2<float>(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
    } else {
        myBoatSprite = Load(BOAT_SPRITE_FILE);
        if (myBoatSprite.Get()) myBoatSprite->SetCenterPosition(at);
    }
    // The point that travels and the sprite that follows it start together, so the boat has
    // nothing to catch up on.
    myBoatPosition = mySpritePosition = at;
    myRoute.clear();
    myRouteIndex = 0;
    // Has to be -1 along with the empty route: Update takes index 0 of an empty route as arrived
    // and would choose the target at once.
    myTargetIsland = -1;
    mySpriteVelocity = CVector2<float>(0, 0);
}

void CIslandSelector::Fade(const kest::CSpritePtr& sprite, bool out, unsigned ms)
{
    if (!sprite.Get()) return;
    CSimpleUpdatable* entry = myAnimations.Find(sprite);
    if (entry && !entry->myFinished) {
        // Half way through a fade: run it back from where it is.
        entry->myBackwards = !entry->myBackwards;
        return;
    }
    // A finished entry is used again instead of adding a second one for the sprite. The direction
    // and time asked for count only here, not for a fade still running.
    if (!entry) entry = myAnimations.Add(sprite);
    entry->SetAnimation(new animations::CAlphaSetter(out ? 255 : 0, out ? 0 : 255, CreateNumericFilter(1)), ms);
}

void CIslandSelector::Open(unsigned ms)
{
    if (!myClosed) return;
    myClosed = false;
    for (const kest::CSpritePtr& s : mySeaSprites) Fade(s, false, ms);
    for (const kest::CSpritePtr& s : myIslandSprites) Fade(s, false, ms);
    for (SRouteDrawing& entry : myRoutes) entry.sprite = kest::CSpritePtr();
    // After a build with animate, the texts of opening islands stay hidden on this first Open;
    // GetUnlockSprites gives access to them. The flag is cleared next, so a later Open fades them
    // in with the rest.
    if (!myAnimate)
        for (const kest::CSpritePtr& s : myUnlockSprites) Fade(s, false, ms);
    myAnimate = false;
    Fade(myBoatSprite, false, ms);
    myController.reset(new CCheapMouseController(&myButtons));
}

void CIslandSelector::AddSeaDrawing(const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing)
{
    CDrawingResource* sea = myDrawingCache ? myDrawingCache->GetDrawingResource(SEA_DRAWING_FILE, true) : nullptr;
    if (sprite.Get() && drawing) {
        // An empty sea drawing was not taken up when the sea was built.
        if (!mySeaDrawing && sea) mySeaDrawing = sea->drawing.Get();
        // Ownership came with the call, so a drawing with no sea drawing to join is deleted here.
        // Its sprite is still shown.
        if (mySeaDrawing)
            mySeaDrawing->AddDrawingData(drawing);
        else
            delete drawing;
        mySeaSprites.push_back(sprite);
    }
    // This flag is what the drawing cache's SaveChanged looks for; without it the stroke would
    // stay in memory and never reach the file.
    if (sea && mySeaDrawing) sea->changed = true;
}

void CIslandSelector::Close()
{
    if (myClosed) return;
    // Set at once, not when the fades end, so a second call while the sea is still fading does
    // nothing and turns no fade round.
    myClosed = true;
    for (const std::vector<kest::CSpritePtr>* list : {&mySeaSprites, &myIslandSprites, &myUnlockSprites})
        for (const kest::CSpritePtr& s : *list) Fade(s, true, 1500);
    for (SRouteDrawing& entry : myRoutes) Fade(entry.sprite, true, 1500);
    Fade(myBoatSprite, true, 750);
    myController.reset();
}

void CIslandSelector::OnIslandClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(myIslands.size())) return;
    const IslandEntry& island = myIslands[static_cast<std::size_t>(index)];
    // An empty message means that the island may be entered; otherwise the click ends in a message
    // box and the target stays as it was.
    const std::string message = MakeLockedIslandMessage(Stars(), island.star_amount);
    if (!message.empty()) {
        const std::string line = MakeMessageBoxLine(message);
        if (!line.empty()) ExecuteCommand(line);
        return;
    }
    // A second click on the island the boat is heading for skips the rest of the swim. The boat is
    // let go before Close, whose fade then finds an empty handle and leaves it alone.
    if (island.island_id == myTargetIsland) {
        myChosenIsland = island.island_id;
        myBoatSprite = kest::CSpritePtr();
        Close();
        return;
    }
    if (Gameplay().showFloatingMovingBoat) {
        myTargetIsland = island.island_id;
        myRoute.clear();
        const auto append = [this](CQuilloDrawingData* route) {
            if (!route) return;
            myRoute.insert(myRoute.end(), route->myPoints.begin(), route->myPoints.end());
            delete route;
        };
        // The points are joined in the order of travel, the way out first: 4 exit points and 6
        // onward ones make a route of 10, and the boat has arrived when myRouteIndex reaches 10.
        // If neither route is found, the route is empty and the next Update chooses the island
        // directly.
        if (myRoutes[1].drawing.Get()) append(mySeaRoutes.FindRoute(SeaExitOf(myCurrentIsland), myCurrentIsland));
        append(mySeaRoutes.FindRoute(myCurrentIsland, myTargetIsland));
        myRouteIndex = 0;
        return;
    }
    myChosenIsland = island.island_id;
    Close();
}

void CIslandSelector::RenderRoute(SRouteDrawing& entry)
{
    const unsigned duration = Gameplay().drawingAnimationDuration;
    // The setting is shared by whatever is drawn, so it is switched on just for this rendering and
    // off again right after. A duration of 0 renders the route without animation.
    SetDrawingAnimation(duration != 0, duration);
    entry.sprite = RenderSmall(entry.drawing.Get());
    SetDrawingAnimation(false, 2000);
    if (entry.sprite.Get()) entry.sprite->SetLayer(58);
}

void CIslandSelector::Update()
{
    // At most one step per call: a slow frame is not made up for, so animations and boat run
    // slower instead of jumping.
    if (myTimer.GetTime() > myLastStep + STEP_MS) {
        myLastStep = myTimer.GetTime();
        // The delay falls by 16 a step, so 250 is 10 after 15 steps and -6 after 16; the 17th step
        // sets it to 0 and is the first to move the animations. The boat below moves during the
        // delay too.
        if (myUnlockDelay < 1) {
            myUnlockDelay = 0;
            myAnimations.Update(static_cast<int>(STEP_MS));
        } else {
            // The pending island's time counts from the end of the delay.
            myUnlockDelay -= static_cast<int>(STEP_MS);
            myTimer.Reset();
            // Goes back with the timer: a last step left at 5000 would hold up the next one until
            // the restarted timer had passed 5016.
            myLastStep = 0;
        }
        if (!myRoute.empty()) StepBoatAlongRoute(myRoute, myRouteIndex, myBoatPosition);
        if (myBoatSprite.Get()) {
            StepBoatSprite(myBoatPosition, mySpritePosition, mySpriteVelocity);
            // A boat with no sideways speed swims left.
            myBoatSprite->PlayAnimation(mySpriteVelocity.x > 0 ? "swim_right" : "swim_left");
            myBoatSprite->SetCenterPosition(mySpritePosition);
        }
    }
    if (!myClosed) {
        if (myController) myController->Update();
        // A route waits for its show time and until no slow drawer is running, so two routes are
        // not started together. Its sprite then marks it as rendered.
        for (SRouteDrawing& entry : myRoutes)
            if (entry.drawing.Get() && !entry.drawing->IsEmpty() && !entry.sprite.Get() && Now() >= entry.showTime &&
                !AreSlowDrawersRunning())
                RenderRoute(entry);
    }
    // Setting a pending island does not restart myTimer; only the unlock delay does, so without an
    // unlock the time already passed counts as well.
    if (myPendingIsland != -1 && myTimer.GetTime() > PENDING_MS) {
        myChosenIsland = myPendingIsland;
        Close();
        myPendingIsland = -1;
    }
    // Both ways to arrive end here, the last point reached or no route at all. Clearing the target
    // afterwards keeps the next Update from choosing the island again.
    if (myTargetIsland != -1 && myRouteIndex >= static_cast<int>(myRoute.size())) {
        myChosenIsland = myTargetIsland;
        myBoatSprite = kest::CSpritePtr();
        Close();
        myTargetIsland = -1;
    }
}

} // namespace quillo
