// The map view on a small map of two islands, with sprites on fake
// surfaces, a hand-stepped clock and the shipped sprite, island and camera
// files (the test runs in the source root): the change between an island
// and the sea, the level start through the callback, the pen and the
// eraser, the colours, and removing a road.
#include "quillo_full/map/mapview/levelmapview.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/starmanager.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islandview/levelmapwidget.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/islandselector.h"

#include "kest/gfx/sprites/collection/spritecollection.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/input/mouse.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quillo;
using quillo_test::MapEntry;
using quillo_test::MakeTextKeeper;

namespace {

// Not read again below: the call matters, and as a global's initialiser it runs ahead of the
// tests.
kest_test::CTempHome* const theHome = kest_test::TempHome();

const char* const FIRST_ROLL = "data/levels/first_roll.xml";
const char* const TWO_HEIGHTS = "data/levels/two_heights.xml";

// Island 2: exit boat 0, first_roll 1 (completed), two_heights 2 (open);
// island 3: one level 3. The boxes stand on the line y = 100.
std::vector<LevelEntry> Levels()
{
    // An entry's index is its id in Roads and in OnLevelClicked. The boat has no file name, which
    // is why the tests click it by index 0 and never open the map at it.
    return {MapEntry("", 3, 2, true, 150), MapEntry(FIRST_ROLL, 0, 2, true, 300),
            MapEntry(TWO_HEIGHTS, 0, 2, false, 500), MapEntry("data/levels/wake_up.xml", 0, 3, false, 300)};
}
// Two roads lie within island 2; the third ties the level of island 3 to the boat of island 2.
std::vector<Connection> Roads() { return {Connection(0, 1), Connection(1, 2), Connection(3, 0)}; }

// As the game task does, it deletes the calling view first.
class CFakeCallback : public IQuilloLevelCallback
{
public:
    void LoadLevel(const std::string& levelFile) override
    {
        // Runs the hook before the text is read. If the hook deletes the view, a reference to one
        // of the view's own strings would be dead by the next line, so this order checks that the
        // view passes copies.
        if (myOnCall) myOnCall();
        myCalls.push_back("level " + levelFile);
    }
    void LoadPlayback(const std::string& playbackFile, const std::string& levelFile) override
    {
        if (myOnCall) myOnCall();
        myCalls.push_back("playback " + playbackFile + " of " + levelFile);
    }
    std::vector<std::string> myCalls;
    std::function<void()> myOnCall;
};

// Never finishes, so it stays open until DeleteMapPopUp takes it away.
class CFakePopUp : public IMapPopUp
{
public:
    bool IsFinished() const override { return false; }
    void Update() override {}
};

// Much of what the map touches is a singleton, so the fixture saves or deletes that state around
// each test. Build and BuildShipped make the view, Run moves time, and the mouse helpers either go
// through the engine's mouse or call the view directly.
class MapViewTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        // Time starts at 1000 and moves only when Run adds to it, so durations in the tests are
        // exact.
        kest_test::CFakeClock::Install(1000);
        quillo_test::AddMapBoxImages(*myFactory);
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", &MakeTextKeeper);
        CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
        // A default entry takes index 0 and the two levels follow it. The level of island 3 is not
        // in this list.
        list->myLevels.assign(1, LevelListEntry());
        list->myLevels.push_back(LevelListEntry(FIRST_ROLL, "First Roll", true, 2));
        list->myLevels.push_back(LevelListEntry(TWO_HEIGHTS, "Two Heights", false, 2));
        // Deleted at both ends of a test, so solutions found by one test do not reach the next.
        CSolutionManager::Delete();
        // A copy by value: StrokesStartOnlyOnFreeMap changes an option in the shared object, and
        // TearDown writes this copy back.
        mySavedGameplay = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        CCamera* camera = CCamera::GetSingletonPtr();
        mySavedScale = camera->GetScale();
        mySavedOffset = camera->GetOffset();
        mySavedAngle = camera->GetAngle();
    }
    void TearDown() override
    {
        // The view goes first, since its destructor still uses the cursor, the mouse, the options
        // and the XML cache.
        myView.reset();
        DeleteMapPopUp();
        CCamera* camera = CCamera::GetSingletonPtr();
        camera->SetAngle(mySavedAngle);
        camera->SetScale(mySavedScale);
        camera->SetOffset(mySavedOffset);
        *CGlobalOptions::GetSingletonPtr()->myGameplay = mySavedGameplay;
        // Takes away the maker set in SetUp, so later fixtures do not get the text keeper.
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", nullptr);
        CSolutionManager::Delete();
        CQuilloLevelList::Delete();
        CMouseCursor::ShutDown();
        kest_test::CSpriteTest::TearDown();
    }
    // Goes straight to BuildMap with the small graph, so no map file is read and no map star
    // counter is made.
    CQuilloLevelMapImpl& Build(const std::string& level = FIRST_ROLL, bool animate = false)
    {
        SMapViewArgs args;
        args.callback = &myCallback;
        args.xmlCache = &myXml;
        args.drawingCache = &myDrawings;
        args.levelName = level;
        // The new view is constructed before the old one is deleted, so for a moment two exist. A
        // reference from an earlier Build is dead after this.
        myView.reset(new CQuilloLevelMapImpl(args));
        myView->BuildMap(Levels(), Roads(), animate);
        return *myView;
    }
    // The shipped map, opened at the first level as for a new player.
    CQuilloLevelMapImpl& BuildShipped(const std::string& lastLevel = "data/levels/tutorial_draw_a_box.xml")
    {
        // Sizes for pictures the shipped map asks for, as width and height; the fake factory knows
        // them by these paths.
        myFactory->images["data/gfx/ui/map_ball.png"] = {56, 56};
        myFactory->images["data/gfx/ui/map_ball_shadow.png"] = {56, 70};
        myFactory->images["data/gfx/ui/sea_thumb.png"] = {256, 192};
        myFactory->images["data/gfx/ui/map_alt_background.png"] = {207, 159};
        SMapViewArgs args;
        args.callback = &myCallback;
        args.xmlCache = &myXml;
        args.drawingCache = &myDrawings;
        args.levelName = lastLevel;
        myView.reset(new CQuilloLevelMapImpl(args));
        // The full way in, through the file, the star counter and BuildMap, unlike Build.
        myView->LoadMap("data/map/map_data.xml", false);
        return *myView;
    }
    // The engine mouse, as the player's pointer reaches it; a frame after
    // each event, so that the boxes' controller takes it.
    void MouseTo(const CVector2<int>& p)
    {
        // Through the engine's mouse the event reaches its captures, which the hover and click of
        // a box need. Drag calls the view alone and suits strokes.
        kest::CMouse::GetSingletonPtr()->OnMouseMove(p.x, p.y);
        Run(17);
    }
    // The frame between press and release lets the controller see the button down before it comes
    // up.
    void MouseClick()
    {
        kest::CMouse::GetSingletonPtr()->OnMouseButtonDown(1);
        Run(17);
        kest::CMouse::GetSingletonPtr()->OnMouseButtonUp(1);
        Run(17);
    }
    // Time goes in whole frames of 17 ms, rounded up: Run(100) takes 6 frames and 102 ms,
    // Run(1000) takes 59 and 1003 ms.
    void Run(unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            kest::RunFakeThreads(0);
            // Uses myView on each frame, so a test whose callback deletes the view must run one
            // frame at a time and look at the pointer in between.
            myView->Update();
        }
    }
    // The screen point that shows the world point.
    static CVector2<int> ScreenOf(const CVector2<float>& world)
    {
        // Search the screen for it: the camera's own inverse is all the
        // test trusts.
        const CCamera* camera = CCamera::GetSingletonPtr();
        // Takes screen to world as a shift and a scale, which holds for an unturned camera. If
        // pixel 0 shows world x 100 and a pixel spans 0.5, world x 150 gives (150 - 100) / 0.5,
        // pixel 100. The result holds until the camera next moves.
        const CVector2<float> origin = camera->ScreenToWorld(CVector2<int>(0, 0));
        const CVector2<float> step = camera->ScreenToWorld(CVector2<int>(1, 1)) - origin;
        return CVector2<int>(static_cast<int>((world.x - origin.x) / step.x + 0.5f),
                             static_cast<int>((world.y - origin.y) / step.y + 0.5f));
    }
    // A left or right drag through the screen points.
    void Drag(int button, const std::vector<CVector2<int> >& points)
    {
        // Button events carry no position, so the pointer has to be at the first point before the
        // press; the view uses the place of its last move.
        myView->OnMouseMove(points.front().x, points.front().y);
        myView->OnMouseButtonDown(button);
        for (const CVector2<int>& p : points) myView->OnMouseMove(p.x, p.y);
        myView->OnMouseButtonUp(button);
    }
    // From one point to the other in a wave of 8 pixels, so that no
    // simplification makes a straight line of it.
    static std::vector<CVector2<int> > Line(CVector2<int> from, CVector2<int> to, int steps = 20)
    {
        // Offsets repeat every four points as 0, 8, 0, -8. From (0, 0) to (200, 0) in 20 steps
        // that starts (0, 0), (10, 8), (20, 0), (30, -8), and step 20 falls on the end point
        // exactly.
        std::vector<CVector2<int> > points;
        for (int i = 0; i <= steps; ++i)
            points.push_back(CVector2<int>(from.x + (to.x - from.x) * i / steps,
                                           from.y + (to.y - from.y) * i / steps + (i % 4 == 1 ? 8 : i % 4 == 3 ? -8 : 0)));
        return points;
    }
    CQuilloDrawingDataCollection* IslandDrawing() const { return myView->GetIslandView()->GetIslandDrawing(); }
    // Points of the island's drawings within the box of the line, widened
    // by 10.
    std::size_t PointsAlong(const CVector2<float>& a, const CVector2<float>& b) const
    {
        // Goes over all drawings of the island, so points of its coast would count too if they lay
        // in the box.
        std::size_t n = 0;
        for (const CQuilloDrawingData* d : IslandDrawing()->myDrawings)
            for (const CVector2<float>& p : d->myPoints)
                n += p.x >= std::min(a.x, b.x) - 10 && p.x <= std::max(a.x, b.x) + 10 && p.y >= std::min(a.y, b.y) - 10 &&
                     p.y <= std::max(a.y, b.y) + 10;
        return n;
    }
    bool IslandDrawingChanged()
    {
        // The resource may be missing, which counts as unchanged. The file name is that of island
        // 2, where the small map opens by default.
        CDrawingResource* resource = myDrawings.GetDrawingResource(GetIslandDrawingFileName(2), false);
        return resource && resource->changed;
    }

    // The caches and the callback are declared before myView, so they outlive it; the view holds
    // bare pointers to them.
    CXmlResourceManager myXml;
    CQuilloDrawingResourceManager myDrawings;
    CFakeCallback myCallback;
    std::unique_ptr<CQuilloLevelMapImpl> myView;
    GameplayOptions mySavedGameplay;
    float mySavedScale = 1, mySavedAngle = 0;
    CVector2<float> mySavedOffset;
    kest_test::CLogCapture myLog;
};

// Free map on island 2: well below the boxes. The strokes' waves stay
// within the box of the two points widened by 10 (PointsAlong).
const CVector2<float> FREE_FROM(250, 400), FREE_TO(450, 420);

// The sea shown at once; a screen point with no island under it.
CVector2<int> OpenSea(CQuilloLevelMapImpl& view)
{
    // The unlock's way to the sea serves as a shortcut, since it opens the selector without a
    // click or a ball's journey.
    view.OpenSeaForUnlock(2);
    EXPECT_FALSE(view.GetIslandSelector()->IsClosed());
    for (int y = 5; y < 768; y += 40)
        for (int x = 5; x < 1024; x += 40) {
            const CVector2<float> world = CCamera::GetSingletonPtr()->ScreenToWorld(CVector2<int>(x, y));
            // No frame runs between this test and its use, so the camera maps the point for the
            // view just as it did here.
            if (!view.GetIslandSelector()->GetButtons().FindWidgetAt(world)) return CVector2<int>(x, y);
        }
    // Without this a crowded sea would return (0, 0), and the tests on it would fail for a reason
    // hard to see.
    ADD_FAILURE() << "the sea is all islands";
    return CVector2<int>(0, 0);
}

} // namespace

TEST_F(MapViewTest, TheMapOpensOnTheIslandOfItsLevelWithTheBallThereAndAnUnknownLevelShowsTheSeaIslandAlone)
{
    CQuilloLevelMapImpl& view = Build();
    ASSERT_TRUE(view.GetIslandView());
    EXPECT_EQ(view.GetIslandView()->GetIsland(), 2);
    ASSERT_TRUE(view.GetBall().Get());
    EXPECT_EQ(view.GetBall()->GetCurrentLevel(), 1);
    EXPECT_TRUE(view.GetCameraManager());
    ASSERT_TRUE(view.GetIslandSelector());
    EXPECT_TRUE(view.GetIslandSelector()->IsClosed());

    // The file is in no entry, so the index search fails: island 0 is used, and neither ball nor
    // camera is made. The first view is deleted here, so view must not be used any more.
    CQuilloLevelMapImpl& lost = Build("data/levels/nowhere.xml");
    EXPECT_EQ(lost.GetIslandView()->GetIsland(), 0);
    EXPECT_FALSE(lost.GetBall().Get());
    EXPECT_FALSE(lost.GetCameraManager());
}

TEST_F(MapViewTest, TheBoatLeadsToTheSeaAndAnIslandChosenThereComesBackWithoutStartingAnything)
{
    CQuilloLevelMapImpl& view = Build();
    // Index 0 is the boat. Its action is a sea text, so Update must take the GoToSea branch and
    // not the one for levels.
    view.GetIslandView()->OnLevelClicked(0);
    Run(100);
    CLevelMapWidget* island = view.GetIslandView();
    EXPECT_TRUE(island->IsHidden());
    EXPECT_FALSE(view.GetIslandSelector()->IsClosed());
    // Longer than both the sea change of 1500 ms and the level wait of 1400 ms, so a boat wrongly
    // taken for a level would have reached the callback by the next checks.
    Run(2000);
    EXPECT_FALSE(island->GetMouseController()) << "the sea change ends the island's clicks";
    EXPECT_TRUE(myCallback.myCalls.empty());

    // Written where the selector leaves a choice, so the test needs no click on the sea. One frame
    // must use it up, putting back -1.
    view.GetIslandSelector()->myChosenIsland = 3;
    Run(17);
    EXPECT_EQ(view.GetIslandSelector()->myChosenIsland, -1);
    EXPECT_EQ(island->GetIsland(), 3);
    EXPECT_FALSE(island->IsHidden());
    EXPECT_FALSE(island->IsLeaving());
    EXPECT_TRUE(view.GetIslandSelector()->IsClosed());
    // The leave begun at the boat must be over: if it were still counting, its time would run out
    // in here and call the callback.
    Run(3000);
    EXPECT_TRUE(myCallback.myCalls.empty());
}

// Each case runs twice: first with a callback that leaves the view alive, to count the calls and
// time them, then with one that deletes the view.
TEST_F(MapViewTest, APickedLevelOrSolutionStartsOnceThroughTheCallback1400MsAfterTheFadeBegan)
{
    struct SCase
    {
        const char* name;
        std::function<void(CLevelMapWidget&)> pick;
        std::string call;
    };
    // A click and a playback begin in different methods of the island view but must share one wait
    // and one callback, and differ in the method called.
    const std::vector<SCase> cases = {
        {"an open level clicked", [](CLevelMapWidget& island) { island.OnLevelClicked(2); },
         std::string("level ") + TWO_HEIGHTS},
        {"a solution from the pop-up",
         [](CLevelMapWidget& island) { island.LoadPlayback("My Solutions/roll.xml", FIRST_ROLL); },
         std::string("playback My Solutions/roll.xml of ") + FIRST_ROLL},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        myCallback.myCalls.clear();
        CQuilloLevelMapImpl& view = Build();
        c.pick(*view.GetIslandView());
        Run(17);
        ASSERT_TRUE(view.GetIslandView()->IsLeaving());
        // The wait is measured from here, not from the click, as the leave starts when the view is
        // updated.
        const unsigned began = view.GetIslandView()->GetLeaveTime();
        while (view.GetIslandView()->GetTime() - began < CQuilloLevelMapImpl::LEVEL_START_MS - 20) Run(17);
        // The loop ends at the first frame from 1380 ms on, so at 1396 at the latest: still below
        // 1400, whatever the frames add up to.
        EXPECT_TRUE(myCallback.myCalls.empty());
        Run(100);
        EXPECT_EQ(myCallback.myCalls, std::vector<std::string>{c.call});
        EXPECT_FALSE(view.HasLevelCallback());
        // Over two more waits pass, in which a second start would show.
        Run(3000);
        EXPECT_EQ(myCallback.myCalls.size(), 1u);

        // The game closes the map inside the call.
        myCallback.myCalls.clear();
        // The recorded texts are read after this deletion, so the case also covers the copies made
        // before the call.
        myCallback.myOnCall = [this] { myView.reset(); };
        c.pick(*Build().GetIslandView());
        // At most 200 frames, 3400 ms, so a callback that never comes fails the check below
        // instead of hanging the test.
        for (int i = 0; i < 200 && myView; ++i) Run(17);
        EXPECT_FALSE(myView);
        EXPECT_EQ(myCallback.myCalls, std::vector<std::string>{c.call});
        // Taken off again, or the first half of the next case would lose its view in the middle of
        // the checks.
        myCallback.myOnCall = nullptr;
    }
}

// The star that reaches island 2's count (6) takes the map out to the sea
// by itself, as the level's map opens: the island gives way at once and the
// camera shows the sea's overview, and both stay so while the lock opens;
// then the map comes back to the island, the ball where it was. The map of
// a finished level opens under the fade from black: the lock waits until
// the screen is lit, or the player would see none of it.
TEST_F(MapViewTest, TheStarThatOpensAnIslandShowsTheSeaUntilTheLockHasOpened)
{
    // 0 is a map under a lit screen, where the lock may start at once; 3000 is one that opens in
    // the dark and must hold the selector back.
    for (const unsigned fade : {0u, 3000u}) {
        SCOPED_TRACE(fade);
        CStarManager& stars = CQuilloLevelList::GetSingletonPtr()->myStarManager;
        for (int i = 0; i < 6; ++i) stars.SetStarCollected("data/levels/solved_" + std::to_string(i) + ".xml", 0);
        // Set on each round: the first round leaves 6 here, and with 6 stars collected nothing
        // would be new in the second.
        stars.myLastStarCount = 5;
        // Starts before the view exists, so the very first Update already finds the screen dark.
        if (fade) FadeFromBlack(static_cast<int>(fade));
        CQuilloLevelMapImpl& view = Build(FIRST_ROLL, true);
        CIslandSelector& sea = *view.GetIslandSelector();
        CLevelMapWidget& island = *view.GetIslandView();
        ASSERT_TRUE(sea.IsUnlocking());
        // BuildMap has raised the stored count although the lock has yet to open.
        EXPECT_EQ(stars.myLastStarCount, 6);
        ASSERT_TRUE(view.GetCameraManager());
        CCameraManager& cameras = *view.GetCameraManager();
        CCamera& camera = *CCamera::GetSingletonPtr();
        // The same checks serve two moments, right after opening and midway through the lock. The
        // overview target is asked for anew on each call, and the camera must sit on it rather
        // than be under way.
        const auto atSea = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_FALSE(sea.IsClosed());
            EXPECT_TRUE(sea.IsUnlocking());
            EXPECT_TRUE(island.IsHidden());
            EXPECT_EQ(cameras.myCurrentIsland, 0);
            const CCameraTarget overview = cameras.myCamera.GetOverviewTarget();
            EXPECT_NEAR(camera.GetScale(), overview.Scale, 0.001f);
            EXPECT_NEAR(camera.GetOffset().x, overview.Offset.x, 0.5f);
            EXPECT_NEAR(camera.GetOffset().y, overview.Offset.y, 0.5f);
        };
        Run(100);
        atSea("at once");
        // The fade's length is added because the lock starts after it. In both rounds the selector
        // has then had about 1600 ms of running time: 100 and 1500, or 4600 less the 3000 of the
        // fade.
        Run(fade + 1500);
        atSea("while the lock opens");
        EXPECT_TRUE(myCallback.myCalls.empty());

        // By about 2600 ms the lock must have opened and the selector chosen the island, which
        // Update turns into the way back.
        Run(1000);
        EXPECT_TRUE(sea.IsClosed());
        EXPECT_FALSE(sea.IsUnlocking());
        EXPECT_FALSE(island.IsHidden());
        EXPECT_EQ(island.GetIsland(), 2);
        EXPECT_EQ(cameras.myCurrentIsland, 2);
        // Still the level just played: Update passes false for placing the ball after an unlock.
        EXPECT_EQ(view.GetBall()->GetCurrentLevel(), 1);
        Run(3000);
        EXPECT_TRUE(myCallback.myCalls.empty());
    }
}

TEST_F(MapViewTest, RemovePathAtMousePosDropsTheNearestRoadWithin500)
{
    CQuilloLevelMapImpl& view = Build();
    // Just below the road between first_roll (300) and two_heights (500).
    const CVector2<int> near = ScreenOf(CVector2<float>(420, 140));
    view.OnMouseMove(near.x, near.y);
    view.RemovePathAtMousePos();
    // A copy, as the view's list may be replaced. The pointer is 40 from the road 1 to 2, while
    // the other two end at x = 300 and are about 126 away.
    std::vector<Connection> left = view.GetIslandView()->GetConnections();
    ASSERT_EQ(left.size(), 2u);
    for (const Connection& c : left) EXPECT_FALSE(c.id_first == 1 && c.id_second == 2);

    // 600 below every road: nothing goes.
    const CVector2<int> far = ScreenOf(CVector2<float>(300, 700));
    // The roads lie at y = 100 and the pointer at 700, past the limit of 500, so the two that
    // remain must stay.
    view.OnMouseMove(far.x, far.y);
    view.RemovePathAtMousePos();
    EXPECT_EQ(view.GetIslandView()->GetConnections().size(), 2u);
}

TEST_F(MapViewTest, ALeftStrokeOnFreeMapStaysOnTheIslandAndTheRightButtonErasesIt)
{
    CQuilloLevelMapImpl& view = Build();
    // Counted beforehand because the island has drawings of its own; the checks below look for one
    // more, not for one.
    const std::size_t sprites = view.GetIslandView()->GetDrawingSprites().size();
    ASSERT_TRUE(IslandDrawing());
    const std::size_t drawings = IslandDrawing()->myDrawings.size();
    const std::vector<CVector2<int> > stroke = Line(ScreenOf(FREE_FROM), ScreenOf(FREE_TO));
    // The steps of Drag written out, so that IsDrawing can be checked between press and release.
    myView->OnMouseMove(stroke.front().x, stroke.front().y);
    myView->OnMouseButtonDown(1);
    EXPECT_TRUE(view.IsDrawing());
    for (const CVector2<int>& p : stroke) myView->OnMouseMove(p.x, p.y);
    myView->OnMouseButtonUp(1);
    EXPECT_FALSE(view.IsDrawing());

    ASSERT_TRUE(IslandDrawing());
    ASSERT_EQ(IslandDrawing()->myDrawings.size(), drawings + 1) << "beside the island's coast";
    const CQuilloDrawingData* drawn = IslandDrawing()->myDrawings.back();
    EXPECT_GT(drawn->myPoints.size(), 5u);
    // The tolerance covers the way through whole screen pixels, since ScreenOf rounds to the
    // nearest one.
    EXPECT_NEAR(drawn->myPoints.front().x, FREE_FROM.x, 2.0f);
    EXPECT_NEAR(drawn->myPoints.front().y, FREE_FROM.y, 2.0f);
    EXPECT_EQ(view.GetIslandView()->GetDrawingSprites().size(), sprites + 1);
    EXPECT_TRUE(IslandDrawingChanged());
    EXPECT_GT(PointsAlong(FREE_FROM, FREE_TO), 5u);

    CDrawingResource* resource = myDrawings.GetDrawingResource(GetIslandDrawingFileName(2), false);
    // The stroke has already set this flag; cleared here, it can only be set again by the eraser.
    resource->changed = false;
    // Button 4 is the right one. It retraces the points of the stroke, so nothing of the line
    // should be out of its reach.
    Drag(4, stroke);
    EXPECT_FALSE(view.IsErasing());
    EXPECT_TRUE(IslandDrawingChanged());
    EXPECT_EQ(PointsAlong(FREE_FROM, FREE_TO), 0u) << "the eraser went along the whole stroke";
}

TEST_F(MapViewTest, AStrokeDrawnAtZoomTwoIsStoredAtHalfItsScreenSize)
{
    CQuilloLevelMapImpl& view = Build();
    // A reference to the view's own list, so its size and last element follow the strokes drawn
    // below.
    const std::vector<kest::CSpritePtr>& sprites = view.GetIslandView()->GetDrawingSprites();
    // Screen points, used unchanged for both strokes: the same movement of the hand at two zooms.
    const std::vector<CVector2<int> > stroke = Line(CVector2<int>(600, 650), CVector2<int>(720, 700));
    const std::size_t before = sprites.size();
    Drag(1, stroke);
    ASSERT_EQ(sprites.size(), before + 1);
    const kest::CRect<int> atOne = sprites.back()->GetRect();
    // Where the stroke's corner was on the screen.
    const CVector2<int> screenCorner = ScreenOf(CVector2<float>(static_cast<float>(atOne.x), static_cast<float>(atOne.y)));

    // No frame is run after this, so the camera manager has no chance to set another scale before
    // the stroke.
    CCamera::GetSingletonPtr()->SetScale(2.0f);
    Drag(1, stroke);
    ASSERT_EQ(sprites.size(), before + 2);
    const kest::CRect<int> atTwo = sprites.back()->GetRect();
    // The size shown: the surface's times the sprite's scale.
    const CVector2<float> scale = sprites.back()->GetScale();
    // The same rounding as in OnMouseButtonUp: a width of 121 must come out as 61.
    EXPECT_EQ(std::lround(atTwo.w * scale.x), static_cast<int>(atOne.w / 2.0f + 0.5f));
    EXPECT_EQ(std::lround(atTwo.h * scale.y), static_cast<int>(atOne.h / 2.0f + 0.5f));
    // The corner keeps its screen place but has another world place under the new zoom. One unit
    // of tolerance covers the cut to whole numbers.
    const CVector2<float> corner = CCamera::GetSingletonPtr()->ScreenToWorld(screenCorner);
    EXPECT_NEAR(atTwo.x, corner.x, 1.0f);
    EXPECT_NEAR(atTwo.y, corner.y, 1.0f);
}

TEST_F(MapViewTest, StrokesStartOnlyOnFreeMap)
{
    struct SCase
    {
        const char* name;
        std::function<CVector2<int>(CQuilloLevelMapImpl&)> prepare;
        bool drawOnSea;
        bool starts;
    };
    // The point is worked out by prepare after the view is built, since it depends on the camera
    // and, for the sea, on where the islands lie. The last two cases differ in the option alone.
    const std::vector<SCase> cases = {
        {"free island", [](CQuilloLevelMapImpl&) { return ScreenOf(FREE_FROM); }, false, true},
        {"over a level box", [](CQuilloLevelMapImpl&) { return ScreenOf(CVector2<float>(500, 100)); }, false, false},
        {"with the solutions pop-up open",
         [](CQuilloLevelMapImpl&) {
             // Handed over to the map's pop-up slot; DeleteMapPopUp at the end of each round
             // removes it, or the next case would be blocked as well.
             SetMapPopUp(new CFakePopUp);
             return ScreenOf(FREE_FROM);
         },
         false, false},
        {"on the sea", &OpenSea, false, false},
        {"on the sea when allowed", &OpenSea, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every round, so no case inherits the option from the one before.
        CGlobalOptions::GetSingletonPtr()->myGameplay->mapCanWeDrawOnZoomOut = c.drawOnSea;
        CQuilloLevelMapImpl& view = Build();
        const CVector2<int> at = c.prepare(view);
        view.OnMouseMove(at.x, at.y);
        view.OnMouseButtonDown(1);
        EXPECT_EQ(view.IsDrawing(), c.starts);
        // The right button is pressed in all cases: while a stroke lasts it must be refused, and
        // where strokes may not start it is refused for the same reason as the left.
        view.OnMouseButtonDown(4);
        EXPECT_FALSE(view.IsErasing()) << "no erase starts while a stroke lasts or where strokes may not";
        view.OnMouseButtonUp(4);
        EXPECT_EQ(view.IsDrawing(), c.starts) << "only the left release ends a stroke";
        view.OnMouseButtonUp(1);
        EXPECT_FALSE(view.IsDrawing());
        DeleteMapPopUp();
    }
}

TEST_F(MapViewTest, TheMiddleButtonAndTheWheelStepTheMapColoursEvenDuringAStroke)
{
    CQuilloLevelMapImpl& view = Build();
    const CColorCollection& colors = view.GetColors();
    // With two colours a step forward and a step back would land on the same one, so at least
    // three are needed to tell the directions apart.
    ASSERT_GE(colors.myColors.size(), 3u) << "the shipped map colours";
    const CVector2<int> at = ScreenOf(FREE_FROM);
    view.OnMouseMove(at.x, at.y);
    view.OnMouseButtonDown(1);
    ASSERT_TRUE(view.IsDrawing());
    const int count = static_cast<int>(colors.myColors.size());
    struct SCase
    {
        int button;
        int step;
    };
    // Middle and wheel up go forward, wheel down goes back, and 32 is a button the view does not
    // know, which must change nothing.
    for (const SCase& c : {SCase{2, 1}, SCase{8, 1}, SCase{16, -1}, SCase{16, -1}, SCase{32, 0}}) {
        SCOPED_TRACE(c.button);
        const int before = colors.myCurrent;
        view.OnMouseButtonDown(c.button);
        // Wraps at both ends. With 5 colours, a step back from 0 gives -1, and adding the count
        // before the second remainder makes it 4.
        EXPECT_EQ(colors.myCurrent, ((before + c.step) % count + count) % count);
        const CColorCollection::Color shown = colors.GetCurrentColor();
        // Collection, cursor and canvas each hold the colour, so all three have to agree after a
        // step.
        EXPECT_EQ(CMouseCursor::GetSingletonPtr()->GetColor(), shown);
        EXPECT_EQ(view.GetDrawingController().myCanvas->GetColor(), shown);
    }
    EXPECT_TRUE(view.IsDrawing());
}

TEST_F(MapViewTest, NothingIsDrawnWhileDrawingIsSwitchedOff)
{
    CQuilloLevelMapImpl& view = Build();
    const std::size_t drawings = IslandDrawing()->myDrawings.size();
    // The view does not look at this switch when the button goes down; the stroke must come to
    // nothing in the drawing controller, leaving no data on the island.
    view.SetDrawingEnabled(false);
    Drag(1, Line(ScreenOf(FREE_FROM), ScreenOf(FREE_TO)));
    EXPECT_EQ(IslandDrawing()->myDrawings.size(), drawings);
    EXPECT_FALSE(IslandDrawingChanged());
}

// Some part of the hover picture is in its layer.
bool Shown(const kest::CSpritePtr& picture)
{
    // A collection is shown through its parts, so having a parent is asked of its entries; a plain
    // sprite is asked itself.
    const auto* collection = dynamic_cast<const kest::CSpriteCollection*>(picture.Get());
    if (!collection) return picture->GetParent() != nullptr;
    for (const kest::CSpriteCollection::Entry& e : collection->GetEntries())
        if (e.sprite->GetParent()) return true;
    return false;
}

// On the shipped map the player, back from island 1's last level, points
// at the boat beside it (its picture and name come up), clicks it and
// sails: on the sea nothing of the island stays, neither the boat's
// picture and name nor the ball's shadow.
TEST_F(MapViewTest, LeavingAnIslandByItsBoatTakesTheHoverPictureTheNameAndTheBallsShadowAlong)
{
    CQuilloLevelMapImpl& view = BuildShipped("data/levels/sparks.xml");
    CLevelMapWidget& island = *view.GetIslandView();
    ASSERT_EQ(island.GetIsland(), 1);
    ASSERT_TRUE(view.GetBall().Get());
    Run(500);
    CCheapWidget* boat = nullptr;
    for (CCheapWidget* box : island.GetBoxes().GetWidgets()) {
        // A box's id is the index of its level entry. Both boat types are accepted, as the two sea
        // actions are in Update.
        const LevelEntry& entry = island.GetLevels()[static_cast<std::size_t>(box->myId)];
        if (entry.type == LevelEntry::TYPE_TO_SEA || entry.type == LevelEntry::TYPE_SEA_EXIT) boat = box;
    }
    ASSERT_TRUE(boat) << "island 1 has its boat";
    ASSERT_TRUE(boat->myHoverSprite.Get());
    const CVector2<float> at = boat->mySprite->GetCenterPosition();
    // Aims at the middle of the boat's picture with the camera as it stands after the frames
    // above, through the engine's mouse so that the controller sets the hover.
    MouseTo(ScreenOf(at));
    ASSERT_EQ(island.GetBoxes().GetHovered(), boat);
    Run(500);
    EXPECT_TRUE(Shown(boat->myHoverSprite));
    // Name, hover picture and shadow are held by smart pointers, so they can still be examined
    // after the island has been left and without going through the box again.
    const kest::CSpritePtr name = boat->myInfoSprite;
    ASSERT_TRUE(name.Get());
    EXPECT_EQ(name->GetText(), boat->myInfoText);
    const kest::CSpritePtr hover = boat->myHoverSprite;
    const kest::CSpritePtr shadow = view.GetBall()->GetShadowSprite();
    ASSERT_TRUE(shadow.Get());

    MouseClick();
    // Longer than the sea change of 1500 ms, with time left for the ball to reach the boat.
    Run(2500);
    ASSERT_FALSE(view.GetIslandSelector()->IsClosed()) << "the sea is open";
    ASSERT_TRUE(island.IsHidden());
    EXPECT_FALSE(Shown(hover)) << "the boat's picture is still on the sea at " << hover->GetCenterPosition().x
                                     << ", " << hover->GetCenterPosition().y;
    EXPECT_EQ(name->GetText(), "") << "the boat's name is still written";
    // Hidden sprites are moved far off to the left, so the position shows whether Hide took both
    // the ball and its shadow.
    EXPECT_EQ(view.GetBall()->GetBallSprite()->GetX(), -100000);
    EXPECT_EQ(shadow->GetX(), -100000) << "the ball's shadow stayed behind";
}

// The island's background is one picture, drawn once.
TEST_F(MapViewTest, TheShippedIslandShowsItsBackgroundOnce)
{
    CQuilloLevelMapImpl& view = BuildShipped();
    EXPECT_EQ(view.GetIslandView()->GetPictureSprites().size(), 1u);
}

// The camera table is one of the map's files: the player's own copy of it
// wins over the shipped one, and it is parsed once however often the map
// opens.
TEST_F(MapViewTest, TheCameraTableComesThroughTheMapsXmlCacheSoThePlayersCopyWins)
{
    const std::string own = kest::GetUserDataPath(ISLANDS_AND_CAMERAS_FILE);
    // A table with a single row, pairing island 1 with the camera file of island 2, so that both
    // the row count and the file name show whose table was read.
    ASSERT_TRUE(kest_test::WriteText(own, "<IslandsAndCameras><IslandCameraData island_id=\"1\" "
                                          "camera_filename=\"data/map/camera_island2.xml\"/></IslandsAndCameras>\n"));
    // Built after the file is written, since BuildMap reads the camera table while the map opens.
    CQuilloLevelMapImpl& view = BuildShipped();
    ASSERT_TRUE(view.GetCameraManager());
    const std::vector<IslandCameraData>& table = view.GetCameraManager()->myCameraTable;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].camera_filename, "data/map/camera_island2.xml");
    EXPECT_TRUE(myXml.GetResource(ISLANDS_AND_CAMERAS_FILE, false)) << "the table is kept in the cache";
    // Removed, so that later tests find no table of the player's own.
    std::remove(own.c_str());
}
