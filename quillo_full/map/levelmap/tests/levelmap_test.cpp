// The level map facade: star records and the counter, the map view made
// through its maker, the pop-up slot and the other process-wide slots.
#include "quillo_full/map/levelmap/levelmap.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/stars/stardisplay.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace quillo;

namespace {

// Initialised before main starts, so the call is made before gtest enters the first SetUp.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// One log shared by all the fake views of a test, so that the order of events across two views can
// be compared. SetUp empties it, and a test may clear it again to look only at what follows.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Stands in for the real map view. Creation, deletion and loading go to the shared log because
// their order matters to the tests; updates and the drawing switch are kept as plain members and
// read through the facade's view pointer.
class CFakeView : public IQuilloLevelMapView
{
public:
    // The id is the count after the increment, so the first view after a reset to 0 is number 1.
    explicit CFakeView(const SMapViewArgs& args) : myArgs(args), myId(++Count())
    {
        Events().push_back("made " + std::to_string(myId) + " at " + args.levelName);
    }
    ~CFakeView() override { Events().push_back("deleted " + std::to_string(myId)); }
    void LoadMap(const std::string& file, bool animate) override
    {
        Events().push_back("load " + file + (animate ? " animated" : ""));
    }
    void Update() override { ++myUpdates; }
    void SetDrawingEnabled(bool on) override { myDrawing = on; }
    // Returned by reference so that a test can set it back. SetUp does not reset it: a test that
    // expects fixed ids must zero it first, or compare with the present count.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    SMapViewArgs myArgs;
    int myId;
    int myUpdates = 0;
    bool myDrawing = true;
};

// Reports its own deletion through a flag of the test, since the object cannot be asked once it is
// gone. The flag must therefore outlive the pop-up.
class CFakePopUp : public IMapPopUp
{
public:
    explicit CFakePopUp(bool* deleted) : myDeleted(deleted) {}
    ~CFakePopUp() override { *myDeleted = true; }
    bool IsFinished() const override { return myFinished; }
    void Update() override { ++myUpdates; }
    bool* myDeleted;
    bool myFinished = false;
    int myUpdates = 0;
};

class LevelMapTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        ASSERT_TRUE(myFolder.Make());
        myCwd.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        // The options are global and one test switches the star counter off, so a copy is kept
        // here and put back in TearDown.
        mySavedGameplay = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        // The level list is a singleton that outlives the test; without a fresh star manager,
        // stars recorded by one test would spoil the counts of the next.
        CQuilloLevelList::GetSingletonPtr()->myStarManager = CStarManager();
        Events().clear();
        // The maker hands out a bare pointer; the facade that asked for the view deletes it.
        SetMapViewMaker([](const SMapViewArgs& args) { return new CFakeView(args); });
    }
    void TearDown() override
    {
        SetMapViewMaker(nullptr);
        *CGlobalOptions::GetSingletonPtr()->myGameplay = mySavedGameplay;
        myCwd.reset();
        kest_test::CSpriteTest::TearDown();
    }
    static CStarManager& Stars() { return CQuilloLevelList::GetSingletonPtr()->myStarManager; }
    // Moves the clock in steps of 17 ms with one Update after each, as a game loop would. The time
    // is rounded up to whole steps: 1700 ms gives exactly 100 updates, 20 ms gives two and moves
    // the clock by 34.
    static void Run(CQuilloLevelMap& map, unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            map.Update();
        }
    }

    // Declared before myCwd, so it is destroyed after it even when a failed SetUp leaves
    // TearDown's reset with nothing to do.
    kest_test::CTempFolder myFolder{"levelmap"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    GameplayOptions mySavedGameplay;
    kest_test::CLogCapture myLog;
};

} // namespace

// A star's key is the level file in lower case, then "_s" and the star's index, so one level
// spelled in two ways shares its records while its stars stay apart.
TEST_F(LevelMapTest, StarKeysIgnoreTheCaseOfTheLevelFile)
{
    EXPECT_EQ(CStarManager::MakeStarId("Levels/Bridge.png", 2), "levels/bridge.png_s2");
    EXPECT_FALSE(Stars().IsStarCollected("levels/bridge.png", 2));
    Stars().SetStarCollected("Levels/Bridge.png", 2);
    EXPECT_TRUE(Stars().IsStarCollected("levels/bridge.png", 2));
    EXPECT_FALSE(Stars().IsStarCollected("levels/bridge.png", 1));
    // Setting the star again under the other spelling must find the same key, which is why one
    // record remains.
    Stars().SetStarCollected("levels/bridge.png", 2);
    EXPECT_EQ(Stars().myStars.size(), 1u);
}

TEST_F(LevelMapTest, ANewStarIsRecordedAndCountedOnceAndNoRealLevelRecordsNone)
{
    CQuilloLevelMap map;
    EXPECT_EQ(GetCurrentLevelMap(), &map);
    ASSERT_TRUE(map.GetStarCounter());
    EXPECT_EQ(GetCurrentStarCounter(), map.GetStarCounter());
    // Taken as the base for the later checks, so the test does not depend on the number the
    // counter starts with.
    const int before = map.GetStarCounter()->GetStarCount();

    // The capital letter is deliberate: the star is looked up below in lower case.
    map.SetCurrentLevel("data/levels/Bridge.xml");
    map.OnCollected(1, CVector2<float>(300, 200));
    EXPECT_TRUE(Stars().IsStarCollected("data/levels/bridge.xml", 1));
    EXPECT_EQ(map.GetStarCounter()->GetStarCount(), before + 1);
    EXPECT_TRUE(map.IsStarAnimationPlaying());
    EXPECT_EQ(map.GetStarCounter()->GetState(), CStarDisplay::SHOWN);
    // Lets the first animation run out, so that the one seen after the second collection can only
    // come from that collection.
    Run(map, 1700);
    EXPECT_FALSE(map.IsStarAnimationPlaying());

    // The same star again only plays the plain animation.
    map.OnCollected(1, CVector2<float>(300, 200));
    EXPECT_EQ(map.GetStarCounter()->GetStarCount(), before + 1);
    EXPECT_TRUE(map.IsStarAnimationPlaying());
    EXPECT_EQ(Stars().myStars.size(), 1u);

    // Neither the playback name nor an empty name counts as a real level. Star 0 has not been
    // taken before, so a wrongly made record would raise the size to 2.
    for (const char* level : {"?playback?", ""}) {
        map.SetCurrentLevel(level);
        map.OnCollected(0, CVector2<float>(10, 10));
        EXPECT_EQ(Stars().myStars.size(), 1u) << level;
        EXPECT_EQ(map.GetStarCounter()->GetStarCount(), before + 1) << level;
    }
}

TEST_F(LevelMapTest, WithoutTheStarCounterStarsChangeNothingAndNoAnimationPlays)
{
    // Set before the facade is constructed, because the counter is expected to be absent as soon
    // as the constructor returns.
    CGlobalOptions::GetSingletonPtr()->myGameplay->showStarCounter = false;
    CQuilloLevelMap map;
    EXPECT_FALSE(map.GetStarCounter());
    EXPECT_FALSE(GetCurrentStarCounter());
    map.SetCurrentLevel("data/levels/a.xml");
    map.OnCollected(0, CVector2<float>(0, 0));
    EXPECT_TRUE(Stars().myStars.empty());
    EXPECT_FALSE(map.IsStarAnimationPlaying());
    // With no counter these calls have nothing to act on; the test asks only that they return
    // without touching a null pointer.
    map.UpdateStarCounterHover(CVector2<int>(0, 0));
    map.ShowStarCounter();
    map.Update();
}

TEST_F(LevelMapTest, TheCornerShowsTheCounterOnlyWhileHoveredUnlessItWasShownOutright)
{
    CQuilloLevelMap map;
    CStarDisplay* counter = map.GetStarCounter();
    ASSERT_TRUE(counter);
    // The corner includes x 199 and y 79 and ends before 200 and 80. The moves run in order on one
    // counter, so each move out follows a move in and has something to hide.
    const struct { int x, y, state; } moves[] = {
        {199, 79, CStarDisplay::SHOWN_BY_HOVER}, {200, 79, CStarDisplay::HIDDEN},
        {0, 0, CStarDisplay::SHOWN_BY_HOVER},    {199, 80, CStarDisplay::HIDDEN},
    };
    for (const auto& m : moves) {
        map.UpdateStarCounterHover(CVector2<int>(m.x, m.y));
        EXPECT_EQ(counter->GetState(), m.state) << m.x << "," << m.y;
    }
    // Outright showing outranks hovering: entering and leaving the corner afterwards must not turn
    // SHOWN into a hover state or hide the counter.
    map.ShowStarCounter();
    map.UpdateStarCounterHover(CVector2<int>(10, 10));
    map.UpdateStarCounterHover(CVector2<int>(500, 10));
    EXPECT_EQ(counter->GetState(), CStarDisplay::SHOWN);
}

TEST_F(LevelMapTest, OpeningMakesTheNewViewBeforeTheOldGoesAndTheLevelToOpenAtIsUsedOnce)
{
    // The expected events name views 1 and 2, so the count must start from 0 whichever tests ran
    // before.
    CFakeView::Count() = 0;
    CQuilloLevelMap map;
    EXPECT_FALSE(map.GetMapView());
    map.SetDrawingEnabled(false);   // nothing to switch
    map.SetLevelName("data/levels/wake_up.xml");
    map.OpenMap(true);
    map.OpenMap(false);
    // The second view gets an empty name because the first opening used the name up. View 1 is
    // deleted once view 2 exists but before view 2 loads the map, so both are alive for a moment.
    EXPECT_EQ(Events(), (std::vector<std::string>{"made 1 at data/levels/wake_up.xml",
                                                  "load data/map/map_data.xml animated", "made 2 at ",
                                                  "deleted 1", "load data/map/map_data.xml"}));
    CFakeView* view = dynamic_cast<CFakeView*>(map.GetMapView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->myArgs.xmlCache, map.GetXmlCache());
    EXPECT_EQ(view->myArgs.drawingCache, map.GetDrawingCache());
    EXPECT_TRUE(view->myArgs.hints);
    map.Update();
    EXPECT_EQ(view->myUpdates, 1);
    map.SetDrawingEnabled(false);
    EXPECT_FALSE(view->myDrawing);

    Events().clear();
    map.CloseMapView();
    EXPECT_FALSE(map.GetMapView());
    EXPECT_EQ(Events(), (std::vector<std::string>{"deleted 2"}));

    // An empty maker must leave the facade without a view and add one log line, not fail on the
    // call.
    SetMapViewMaker(nullptr);
    map.OpenMap(false);
    EXPECT_FALSE(map.GetMapView());
    EXPECT_EQ(myLog.Count("CQuilloLevelMap::OpenMap - no map view in this build"), 1);
}

// The shipped hints reach the map view: the first level's page on the map
// after level 2, gone after its six seconds; the boat's and the island's
// pages when 10 stars are reached, gone on their events or after 15 s.
TEST_F(LevelMapTest, TheMapViewGetsTheShippedHintsWithTheirTimeouts)
{
    // The hints file is put in place before the facade is made, so it is there by the time the
    // hints are loaded.
    std::filesystem::create_directories(myFolder.GetPath() + "/data/tutorials");
    ASSERT_TRUE(kest_test::WriteText(myFolder.GetPath() + "/" + MAP_HINTS_FILE,
                                     kest_test::ReadText(std::string(KEST_DATA) + "/tutorials/map_hints.xml")));
    CQuilloLevelMap map;
    map.OpenMap(false);
    CFakeView* view = dynamic_cast<CFakeView*>(map.GetMapView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->myArgs.hints);
    const std::vector<CMapHint>& hints = view->myArgs.hints->myHints;
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].myLevelFilename, "data/levels/first_roll.xml");
    EXPECT_EQ(hints[1].myStarAmount, 10);
    ASSERT_EQ(hints[0].myPages.size(), 1u);
    ASSERT_EQ(hints[1].myPages.size(), 2u);
    // Flattens the pages of both hints into one row, in file order, to match the table below. The
    // asserts above fix the sizes at 1 and 2, so the index never passes the table's three rows.
    std::vector<const CMapTutorialPage*> pages;
    for (const CMapHint& hint : hints)
        for (const CMapTutorialPage& page : hint.myPages) pages.push_back(&page);
    const struct
    {
        int timeout;
        int event;
    } expected[] = {{6000, MAP_EVENT_NONE}, {15000, MAP_EVENT_CLICK_ON_BOAT}, {15000, MAP_EVENT_SELECT_ISLAND}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const CMapTutorialPage& page = *pages[i];
        EXPECT_TRUE(page.myUseTimeout) << page.myImageFilename;
        EXPECT_EQ(page.myTimeout, expected[i].timeout) << page.myImageFilename;
        EXPECT_EQ(page.myEventTrigger, expected[i].event) << page.myImageFilename;
    }
}

TEST_F(LevelMapTest, ReloadingTheDrawingsWritesThePlayersStrokesAndReopensAtTheTutorial)
{
    CQuilloLevelMap map;
    map.SetLevelName("data/levels/wake_up.xml");
    map.OpenMap(false);
    CDrawingResource* drawing = map.GetDrawingCache()->GetDrawingResource(GetIslandDrawingFileName(2), true);
    ASSERT_TRUE(drawing);
    drawing->drawing->AddDrawingData(new CQuilloDrawingData(
        {CVector2<float>(10, 10), CVector2<float>(50, 40)}, kest::CColor<unsigned char>(0, 0, 0, 255),
        CVector2<int>(0, 0)));
    // The cache writes back changed entries, so a stroke added straight to the drawing needs the
    // flag set by hand to be saved.
    drawing->changed = true;
    Events().clear();
    map.ReloadMapDrawings();
    EXPECT_TRUE(myLog.Has("WE DID IT! Map Drawings"));
    EXPECT_TRUE(kest::FileExists(kest::FindUserFile(GetIslandDrawingFileName(2))));
    ASSERT_GE(Events().size(), 3u);
    // rfind with position 0 can match only at the very start, so this asks whether the event
    // begins with "deleted". Unlike a second OpenMap, reloading deletes the old view before the
    // new one is made.
    EXPECT_EQ(Events()[0].rfind("deleted", 0), 0u);
    // The latest count is the id of the newest view, so this holds without a reset of the count.
    EXPECT_EQ(Events()[1], "made " + std::to_string(CFakeView::Count()) + " at ");
    // The view takes the tutorial level for an empty name.
    EXPECT_STREQ(TUTORIAL_START_LEVEL, "data/levels/tutorial_draw_a_box.xml");

    // During a level the map stays closed.
    map.CloseMapView();
    map.ReloadMapDrawings();
    EXPECT_FALSE(map.GetMapView());
}

TEST_F(LevelMapTest, ClosingTheMapWritesThePlayersStrokesAtOnce)
{
    CQuilloLevelMap map;
    map.OpenMap(false);
    CDrawingResource* drawing = map.GetDrawingCache()->GetDrawingResource(SEA_DRAWING_FILE, true);
    ASSERT_TRUE(drawing);
    drawing->drawing->AddDrawingData(new CQuilloDrawingData(
        {CVector2<float>(10, 10), CVector2<float>(50, 40)}, kest::CColor<unsigned char>(0, 0, 0, 255),
        CVector2<int>(0, 0)));
    drawing->changed = true;
    const std::string file = kest::GetUserDataPath(SEA_DRAWING_FILE);
    // Checked before closing, so that the file found afterwards can only come from CloseMapView.
    EXPECT_FALSE(kest::FileExists(file));
    map.CloseMapView();
    EXPECT_TRUE(kest::FileExists(file));
    // The drawing may still be read here because closing keeps the cache entries and only clears
    // their flag. After ReloadMapDrawings, which drops the caches, this pointer must not be used.
    EXPECT_FALSE(drawing->changed);
}

TEST_F(LevelMapTest, UpdateDrivesTheMapPopUpUntilItIsFinishedAndTheSlotsEmptyWithTheFacade)
{
    // Declared outside the inner block so that the flags outlive the facade and both pop-ups,
    // which write to them when deleted.
    bool firstDeleted = false, secondDeleted = false;
    {
        CQuilloLevelMap map;
        SetMapPopUp(new CFakePopUp(&firstDeleted));
        // The slot owns the pop-up; this pointer is kept only to steer it and is good until the
        // Update that finds it finished.
        CFakePopUp* second = new CFakePopUp(&secondDeleted);
        SetMapPopUp(second);
        EXPECT_TRUE(firstDeleted) << "a pop-up in the slot goes when another takes it";
        map.Update();
        map.Update();
        EXPECT_EQ(second->myUpdates, 2);
        second->myFinished = true;
        // This Update deletes the pop-up and clears the slot, so from here only the flag may be
        // read, not the object.
        map.Update();
        EXPECT_TRUE(secondDeleted);
        EXPECT_FALSE(GetMapPopUp());

        // Two more slots are filled just before the facade goes, so the checks after the block
        // show that its destructor empties them and does not merely find them empty.
        SetMapViewStarCounter(map.GetStarCounter());
        ParkSeaStuffSprite(kest::CSpritePtr(new kest::CSprite(new kest_test::CFakePixel("boat", 10, 10))));
    }
    EXPECT_FALSE(GetCurrentLevelMap());
    EXPECT_FALSE(GetCurrentStarCounter());
    EXPECT_FALSE(GetMapViewStarCounter());
    EXPECT_FALSE(TakeSeaStuffSprite().Get());
}
