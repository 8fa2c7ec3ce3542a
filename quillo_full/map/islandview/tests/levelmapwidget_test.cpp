// The island view on a small map of two islands, with sprites on fake
// surfaces, a hand-stepped clock and the shipped sprite files and
// thumbnails (the test runs in the source root).
#include "quillo_full/map/islandview/levelmapwidget.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/thumbnails/levelthumbnails.h"

#include "kest/gfx/sprites/collection/spritecollection.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/linecatcher.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

using namespace quillo;
using quillo_test::MapEntry;
using quillo_test::MakeTextKeeper;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Island 2: exit boat 0, first_roll 1 (completed), two_heights 2 (open),
// a closed node 3, a level out of reach 4; island 3: one level 5.
std::vector<LevelEntry> Levels()
{
    return {MapEntry("", 3, 2, true, 150),
            MapEntry("data/levels/first_roll.xml", 0, 2, true, 300),
            MapEntry("data/levels/two_heights.xml", 0, 2, false, 500),
            MapEntry("data/levels/mind_the_gap.xml", 2, 2, false, 700),
            MapEntry("data/levels/pin_and_rope.xml", 0, 2, false, 900),
            MapEntry("data/levels/wake_up.xml", 0, 3, false, 300)};
}
// The pairs are indices into Levels(). The last road joins level 5 of island 3 to the boat of
// island 2, so it must not be drawn when island 2 is shown. Level 4 is on no road, which keeps it
// out of reach.
std::vector<Connection> Roads() { return {Connection(0, 1), Connection(1, 2), Connection(2, 3), Connection(5, 0)}; }

// Gives each test a view with a ball and a drawing cache over a known level list. The level list,
// solution manager, sprite factory and debug options are singletons shared by the tests, so
// whatever a test or SetUp changes in them has to be undone in TearDown.
class LevelMapWidgetTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        quillo_test::AddMapBoxImages(*myFactory);
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", &MakeTextKeeper);
        CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
        list->myLevels.assign(1, LevelListEntry());
        list->myLevels.push_back(LevelListEntry("data/levels/first_roll.xml", "First Roll", true, 2));
        list->myLevels.push_back(LevelListEntry("data/levels/two_heights.xml", "Two Heights", false, 2));
        CSolutionManager::Delete();
        myBall = new CBallRoller;
        myBall->Init(Levels(), Roads(), 1);
        myView.SetBall(myBall);
        myView.SetDrawingCache(&myDrawings);
    }
    // The fixture's members are destroyed after this returns, so the view's destructor runs when
    // the level list and the solution manager have already been deleted. The debug switches are
    // reset here rather than in the test, so that a failed ASSERT cannot leave map editing on for
    // the next one.
    void TearDown() override
    {
        CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing = false;
        CGlobalOptions::GetSingletonPtr()->myDebug->mapEditingRedrawConnections = false;
        DeleteMapPopUp();
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", nullptr);
        CSolutionManager::Delete();
        CQuilloLevelList::Delete();
        kest_test::CSpriteTest::TearDown();
    }
    // The island is chosen first because BuildLevelBoxes takes no island of its own: it is handed
    // all the levels and makes boxes for the island already shown.
    void Build(int island = 2)
    {
        myView.SwitchIsland(island, false);
        myView.BuildLevelBoxes(Levels(), Roads());
    }
    // Moves the shared fake clock on in frames of 17 ms, with one Update after each. The time is
    // rounded up to whole frames: 400 takes 24 steps and passes 408 ms, 200 takes 12 and passes
    // 204 ms. Keep a frame's margin when testing near a delay.
    static void Run(CLevelMapWidget& view, unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            view.Update();
        }
    }

    // Declared before the view on purpose: members are destroyed in reverse order, so the cache,
    // which the view holds as a plain pointer, outlives it.
    CQuilloDrawingResourceManager myDrawings;
    kest::CSmartPtr<CBallRoller> myBall;
    CLevelMapWidget myView;
};

} // namespace

TEST_F(LevelMapWidgetTest, TheBoxesOfTheShownIslandGetHoverPicturesArrowsAndTheRoadsTheirLines)
{
    myView.SwitchIsland(2, false);
    myView.SetConnections(Roads(), "");
    myView.BuildLevelBoxes(Levels(), Roads());
    EXPECT_EQ(myView.GetBoxes().GetWidgets().size(), 5u) << "island 2 only";
    // Switching again rebuilds the boxes from the lists the view kept. A count of 10 here would
    // mean the old boxes had not been cleared.
    myView.SwitchIsland(2, false);
    ASSERT_EQ(myView.GetBoxes().GetWidgets().size(), 5u);
    EXPECT_FALSE(myView.FindBox(5));
    // Hover pictures for completed and reachable boxes, with the level's name.
    for (int index : {0, 1, 2}) {
        ASSERT_TRUE(myView.FindBox(index)) << index;
        EXPECT_TRUE(myView.FindBox(index)->myHoverSprite.Get()) << index;
    }
    EXPECT_EQ(myView.FindBox(1)->myInfoText, "First Roll");
    for (int index : {3, 4}) EXPECT_FALSE(myView.FindBox(index)->myHoverSprite.Get()) << "out of reach: " << index;
    // The hover picture: the small thumbnail and its frame, hidden at first.
    auto* picture = dynamic_cast<kest::CSpriteCollection*>(myView.FindBox(1)->myHoverSprite.Get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetEntries().size(), 2u);
    // Arrows over the open level and the exit boat.
    int arrows = 0;
    // An arrow is recognised by its width of 40 alone, so another drawing sprite of that width
    // would be counted too. The two expected are over level 2, reached from completed level 1, and
    // over boat 0, reached from the same level.
    for (const kest::CSpritePtr& s : myView.GetDrawingSprites()) arrows += s->GetRect().w == 40;
    EXPECT_EQ(arrows, 2);
    // Roads of island 2 only: three lines, no path without a level played.
    ASSERT_TRUE(myView.GetLinesDrawing().Get());
    EXPECT_EQ(myView.GetLinesDrawing()->myDrawings.size(), 3u);
    EXPECT_TRUE(myView.GetPathDrawing()->myDrawings.empty());
}

TEST_F(LevelMapWidgetTest, TheRoadJustOpenedIsScribbledInAfterThePathDelay)
{
    Build();
    myView.SetConnections(Roads(), "data/levels/first_roll.xml");
    // Level 1 is the end of two roads, 0-1 and 1-2, but the path holds just one. Its drawing data
    // exists at once, while the sprite is made later by Update.
    ASSERT_EQ(myView.GetPathDrawing()->myDrawings.size(), 1u);
    EXPECT_FALSE(myView.GetPathSprite().Get());
    // The view's clock started with the view; the path waits for 500 ms of it.
    CLevelMapWidget later;
    later.SwitchIsland(2, false);
    later.BuildLevelBoxes(Levels(), Roads());
    later.SetConnections(Roads(), "data/levels/first_roll.xml");
    Run(later, 400);
    EXPECT_FALSE(later.GetPathSprite().Get());
    Run(later, 200);
    EXPECT_TRUE(later.GetPathSprite().Get());
}

// The hover pictures' thumbnails stay loaded in the map's cache between
// openings; boxes without a hover picture keep nothing.
TEST_F(LevelMapWidgetTest, TheHoverThumbnailsAreKeptInTheCache)
{
    const std::string played = FindThumbnailFile(GetSmallThumbnailFile("data/levels/first_roll.xml"));
    const std::string open = FindThumbnailFile(GetSmallThumbnailFile("data/levels/two_heights.xml"));
    const std::string closed = FindThumbnailFile(GetSmallThumbnailFile("data/levels/pin_and_rope.xml"));
    for (const std::string& file : {played, open, closed}) myFactory->images[file] = {256, 192};
    Build();
    EXPECT_TRUE(myDrawings.IsImageKept(played));
    EXPECT_TRUE(myDrawings.IsImageKept(open));
    EXPECT_FALSE(myDrawings.IsImageKept(closed)) << "out of reach: no hover picture";
    myDrawings.Clear();
    EXPECT_FALSE(myDrawings.IsImageKept(played));
}

TEST_F(LevelMapWidgetTest, ClosedBoxesAnswerWithTheMessageAndTheExitBoatSailsForTheSea)
{
    Build();
    kest_test::CLineCatcher game("Game");
    myView.OnLevelClicked(3);
    ASSERT_EQ(game.Lines().size(), 1u);
    EXPECT_NE(game.Lines()[0].find("You cannot get there yet."), std::string::npos);
    EXPECT_TRUE(myView.GetActionText().empty());

    myView.OnLevelClicked(0);
    EXPECT_EQ(myView.GetActionText(), "?open_seamap_exit?");
    EXPECT_TRUE(TakeSeaStuffSprite().Get()) << "the boat's sprite waits for the sea view";
    // The sprite has been handed over, but the box itself stays in the list, so FindBox still
    // returns it.
    EXPECT_FALSE(myView.FindBox(0)->mySprite.Get());
    // A start is under way: every other box says no.
    myView.OnLevelClicked(2);
    // The boat's click sent no line, so the second one comes from level 2, which would have been
    // open to a click before the boat sailed.
    EXPECT_EQ(game.Lines().size(), 2u);
    EXPECT_EQ(myView.GetActionText(), "?open_seamap_exit?");
}

TEST_F(LevelMapWidgetTest, RefreshingACompletedLevelsFlagsKeepsExactlyItsTwoFlags)
{
    CLevelStats single;
    single.myDrawnObjects = 1;
    single.myPlaybackFile = "p.xml";
    // The solution has to be stored before Build, because the flags are made along with the boxes.
    CSolutionManager::GetSingletonPtr()->AddSolution("data/levels/first_roll.xml", single);
    Build();
    EXPECT_EQ(myView.CountFlags("data/levels/first_roll.xml"), 2);
    const std::size_t sprites = myView.GetDrawingSprites().size();
    myView.RefreshLevelFlags("data/levels/first_roll.xml");
    // A second refresh shows that the flags are replaced and not piled up: both the level's flags
    // and the view's whole list of drawing sprites must keep their size. A level without flags, as
    // below, adds nothing.
    myView.RefreshLevelFlags("data/levels/first_roll.xml");
    EXPECT_EQ(myView.CountFlags("data/levels/first_roll.xml"), 2);
    EXPECT_EQ(myView.GetDrawingSprites().size(), sprites);
    myView.RefreshLevelFlags("data/levels/nothing.xml");
    EXPECT_EQ(myView.GetDrawingSprites().size(), sprites);
}

TEST_F(LevelMapWidgetTest, FadingOutStopsTheBobbingAndFadingInBringsTheBoxesBack)
{
    Build();
    myView.DrawConnections();
    Run(myView, 100);
    myView.FadeOut(500);
    EXPECT_TRUE(myView.IsHidden());
    // Runs past the 500 ms of the fade, to 714 ms, so that the alpha has reached its end value
    // when it is read.
    Run(myView, 700);
    EXPECT_EQ(myView.FindBox(1)->mySprite->GetAlpha(), 0);
    myView.FadeIn();
    Run(myView, 1600);
    EXPECT_FALSE(myView.IsHidden());
    EXPECT_EQ(myView.FindBox(1)->mySprite->GetAlpha(), 255);

    myView.LoadPlayback("My Solutions/a.xml", "data/levels/first_roll.xml");
    EXPECT_TRUE(myView.IsLeaving());
    EXPECT_TRUE(myView.IsPlayback());
    EXPECT_EQ(myView.GetActionText(), "My Solutions/a.xml");
    EXPECT_EQ(myView.GetPlaybackLevel(), "data/levels/first_roll.xml");
    // Unlike a click, this call is not refused while the view is leaving: the last one wins and
    // clears the playback mark.
    myView.LoadLevel("data/levels/two_heights.xml");
    EXPECT_FALSE(myView.IsPlayback());
    EXPECT_EQ(myView.GetActionText(), "data/levels/two_heights.xml");
}

// Map editing: every level gets a draggable edit button; a left drag joins
// two levels once, a right drag's drop stores the places.
TEST_F(LevelMapWidgetTest, MapEditingJoinsBoxesOnceAndStoresWhereTheyWereDropped)
{
    DebugOptions& debug = *CGlobalOptions::GetSingletonPtr()->myDebug;
    debug.mapEditing = true;
    debug.mapEditingRedrawConnections = true;
    Build();
    // Map editing overrides the island asked for: -1 stands for no single island, which is why
    // level 5 of island 3 gets a button too.
    EXPECT_EQ(myView.GetIsland(), -1);
    const auto& buttons = myView.GetEditButtons();
    ASSERT_EQ(buttons.size(), Levels().size()) << "every island's levels";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const kest::ui::Rect r = buttons[i]->GetRect();
        EXPECT_EQ(buttons[i]->GetId(), static_cast<int>(i));
        EXPECT_EQ(buttons[i]->GetName(), "load_button");
        EXPECT_TRUE(buttons[i]->IsDraggable());
        EXPECT_EQ(r.w, 58);
        // The button is 58 wide and centred on its level, so half of it, 29, is added to the left
        // edge: level 2 at x 500 has its button from 471.
        EXPECT_EQ(r.x + 29, Levels()[i].GfxPosition.x);
        EXPECT_EQ(r.y + 29, Levels()[i].GfxPosition.y);
    }
    // The points come from the unchanged Levels(), so drags must be done before a button is moved
    // further down. Levels 1 and 5 are both made with x 300, and a press there is expected to find
    // level 1.
    const auto drag = [this](int from, int to) {
        const CVector2<int> a = Levels()[static_cast<std::size_t>(from)].GfxPosition;
        const CVector2<int> b = Levels()[static_cast<std::size_t>(to)].GfxPosition;
        kest::ui::CMouseEvent down(kest::ui::EVENT_MOUSE_DOWN, a.x, a.y, kest::ui::BUTTON_LEFT, nullptr);
        myView.HandleEvent(down);
        kest::ui::CMouseEvent up(kest::ui::EVENT_MOUSE_UP, b.x, b.y, kest::ui::BUTTON_LEFT, nullptr);
        myView.HandleEvent(up);
    };
    const std::size_t roads = myView.GetConnections().size();
    const struct
    {
        // Roads() has four roads, so the count goes 5, 5, 5, 5, 6. The second case is the first
        // road backwards, the third joins a level to itself, and the fourth is the road 1-2 from
        // the other end.
        int from, to;
        bool added;
    } cases[] = {{1, 4, true}, {4, 1, false}, {2, 2, false}, {2, 1, false}, {3, 0, true}};
    std::size_t expected = roads;
    for (const auto& c : cases) {
        drag(c.from, c.to);
        expected += c.added ? 1 : 0;
        ASSERT_EQ(myView.GetConnections().size(), expected) << c.from << " -> " << c.to;
        if (c.added) {
            // The pressed level is stored first, although AddConnection takes the released one as
            // its first argument.
            EXPECT_EQ(myView.GetConnections().back().id_first, c.from);
            EXPECT_EQ(myView.GetConnections().back().id_second, c.to);
        }
    }
    // A release after no press joins nothing.
    kest::ui::CMouseEvent up(kest::ui::EVENT_MOUSE_UP, 500, 100, kest::ui::BUTTON_LEFT, nullptr);
    myView.HandleEvent(up);
    EXPECT_EQ(myView.GetConnections().size(), expected);

    // Dropped 40 px right and 21 px down: the level, its box and its lines
    // follow; with redrawing off the old lines stay.
    buttons[2]->MoveBy(40, 21);
    // MoveBy only shifts the button; the signal stands in for the drop that makes the view store
    // the places. Level 2 goes from (500, 100) to (540, 121), and the others, stored along with
    // it, must come out unchanged.
    buttons[2]->myDragEnded.Emit();
    EXPECT_EQ(myView.GetLevels()[2].GfxPosition, CVector2<int>(540, 121));
    EXPECT_EQ(myView.GetLevels()[1].GfxPosition, Levels()[1].GfxPosition);
    ASSERT_TRUE(myView.FindBox(2));
    EXPECT_EQ(myView.FindBox(2)->mySprite->GetCenterPosition(), CVector2<float>(540, 121));
    // Holding a reference keeps the old sprite alive, so its address cannot be reused by a new one
    // and comparing the pointers below is reliable.
    kest::CSpritePtr lines = myView.GetLinesSprite();
    debug.mapEditingRedrawConnections = false;
    buttons[2]->MoveBy(-40, 0);
    buttons[2]->myDragEnded.Emit();
    EXPECT_EQ(myView.GetLevels()[2].GfxPosition, CVector2<int>(500, 121));
    EXPECT_EQ(myView.GetLinesSprite().Get(), lines.Get());
    debug.mapEditingRedrawConnections = true;
    myView.StoreBoxPositions();
    EXPECT_NE(myView.GetLinesSprite().Get(), lines.Get());

    // Off map editing there are none.
    debug.mapEditing = false;
    Build();
    EXPECT_TRUE(myView.GetEditButtons().empty());
}

// Every island of the shipped map with every level played: its boxes,
// flags and roads are drawings within the range the drawings accept, so
// none is logged as corrupted (island 3's levels went out to x 3060).
TEST_F(LevelMapWidgetTest, TheShippedIslandsDrawNothingTheDrawingsCallCorrupted)
{
    CLevelMapData map;
    ASSERT_TRUE(kest::XmlFileToValue(map, MAP_DATA_FILE, "MapData"));
    // With all levels completed, the boxes, flags and roads of each island come into play, not
    // just those a new player would see.
    for (LevelEntry& entry : map.myEntries) entry.completed = true;
    kest_test::CLogCapture log;
    for (int island = 1; island <= 3; ++island) {
        kest::CSmartPtr<CBallRoller> ball(new CBallRoller);
        ball->Init(map.myEntries, map.myConnections, 1);
        CQuilloDrawingResourceManager drawings;
        CLevelMapWidget view;
        view.SetBall(ball);
        view.SetDrawingCache(&drawings);
        view.SwitchIsland(island, false);
        view.BuildLevelBoxes(map.myEntries, map.myConnections);
        std::string last;
        // Picks the last playable level of the island as the one just played, so that
        // SetConnections gets a name that belongs to the island shown.
        for (const LevelEntry& entry : map.myEntries)
            if (entry.island_id == island && !entry.LevelFilename.empty()) last = entry.LevelFilename;
        view.SetConnections(map.myConnections, last);
        // About three seconds take the view well past its path delay of 500 ms, so anything drawn
        // late is covered by the log check as well.
        Run(view, 3000);
        for (const LevelEntry& entry : map.myEntries)
            // A boat has no box, flag or road of its own.
            if (entry.island_id == island && !entry.LevelFilename.empty()) {
                EXPECT_LE(entry.GfxPosition.x, 2048) << entry.LevelFilename;
                EXPECT_GE(entry.GfxPosition.x, -1024) << entry.LevelFilename;
            }
    }
    EXPECT_EQ(log.Count("Level structure corrupted contains #ind elements", kest::LOG_ERROR), 0);
}

