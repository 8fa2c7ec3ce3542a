// The sea view on our shipped islands (1 opens at 0 stars, 2 at 2, 3 at 4)
// and sea routes, with sprites on fake surfaces and a hand-stepped clock.
#include "quillo_full/map/seaview/islandselector.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/searules.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"

#include "kest/gfx/sprites/collection/spritecollection.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/linecatcher.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace quillo;
using quillo_test::MakeTextKeeper;

namespace {

// Set up during static initialisation, before a test body asks for a user data path.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// Islands of the tests' own, opening at 2 and 4 stars: the shipped map's
// amounts change with its levels.
const char* const TEST_ISLANDS = R"(<IslandData>
  <IslandEntry island_id="1" star_amount="0" >
    <ImageFile>data/gfx/map/island1.xml</ImageFile>
    <GfxPosition x="260" y="520" />
    <LockPosition x="0" y="-40" />
    <TextPosition x="0" y="60" />
  </IslandEntry>
  <IslandEntry island_id="2" star_amount="2" >
    <ImageFile>data/gfx/map/island2.xml</ImageFile>
    <GfxPosition x="600" y="300" />
    <LockPosition x="0" y="-40" />
    <TextPosition x="0" y="60" />
  </IslandEntry>
  <IslandEntry island_id="3" star_amount="4" >
    <ImageFile>data/gfx/map/island3.xml</ImageFile>
    <GfxPosition x="900" y="560" />
    <LockPosition x="0" y="-40" />
    <TextPosition x="0" y="60" />
  </IslandEntry>
</IslandData>
)";

// Compares the whole text, so "4" does not match "14"; null sprites in the list are passed over.
bool Holds(const std::vector<kest::CSpritePtr>& sprites, const std::string& text)
{
    return std::any_of(sprites.begin(), sprites.end(),
                       [&](const kest::CSpritePtr& s) { return s.Get() && s->GetText() == text; });
}

// Gives each test a fake clock, fake images, a known star count and its own island file. The
// selectors are locals of the test bodies and hold pointers to the two caches below, so the
// caches, being members, outlive them. What SetUp and the tests change in global singletons is put
// back or deleted in TearDown.
class IslandSelectorTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        // The size matters to the click and button tests: 64 x 48 times SEA_SPRITE_STRETCH is
        // 218.8 x 164.1, which shows as 218 x 164.
        for (int i = 1; i <= 3; ++i) myFactory->images["data/gfx/map/island" + std::to_string(i) + ".png"] = {64, 48};
        myFactory->images["data/gfx/ui/map_star_lock.png"] = {80, 96};
        myFactory->images["data/gfx/ui/map_star_lock_open.png"] = {80, 96};
        myFactory->images["data/gfx/ui/map_select_seastuff.png"] = {192, 80};
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", &MakeTextKeeper);
        // A copy by value, because some tests switch showFloatingMovingBoat off; TearDown writes
        // it back.
        mySaved = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        SetStars(0, 0);
    }
    void TearDown() override
    {
        *CGlobalOptions::GetSingletonPtr()->myGameplay = mySaved;
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", nullptr);
        // SetStars rewrites the levels and stars of this singleton, so it is dropped here and the
        // next SetUp asks for it anew.
        CQuilloLevelList::Delete();
        kest_test::CSpriteTest::TearDown();
    }
    // Starts from a fresh manager, so calls do not add up: a second call in the same test replaces
    // the first count. The level list keeps just one default entry, with no levels on the islands,
    // which is why the island counts in these tests read "0 / 0".
    static void SetStars(int stars, int lastSeen)
    {
        CStarManager& manager = CQuilloLevelList::GetSingletonPtr()->myStarManager;
        manager = CStarManager();
        CQuilloLevelList::GetSingletonPtr()->myLevels.assign(1, LevelListEntry());
        LevelListEntry level("data/levels/x.xml", "", true, 1);
        for (int i = 0; i < stars; ++i) manager.AddStar(level, i);
        manager.myLastStarCount = lastSeen;
        manager.myBonusStars = 0;
    }
    // Frames of 17 ms.
    static void Run(CIslandSelector& sea, unsigned ms)
    {
        // The clock moves before each Update, so the frame sees its new time. Frames are whole:
        // Run(sea, 1000) makes 59 of them and covers 1003 ms, while Run(sea, 17) makes exactly
        // one.
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            sea.Update();
        }
    }
    void Load(CIslandSelector& sea, bool animate)
    {
        sea.SetCaches(&myXml, &myDrawings);
        // A per-user file: the map reads those before the shipped ones.
        const std::string file = "data/map/test_islands.xml";
        const std::string path = kest::GetUserDataPath(file);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed assertion here leaves only Load, not the test that called it; that test goes on
        // with a selector without islands.
        ASSERT_TRUE(kest_test::WriteText(path, TEST_ISLANDS));
        sea.LoadIslandData(file, animate);
    }

    CXmlResourceManager myXml;
    CQuilloDrawingResourceManager myDrawings;
    GameplayOptions mySaved;
};

} // namespace

TEST_F(IslandSelectorTest, LocksStandOnIslandsBeyondTheStarsAndTheJustOpenedOneAnimatesOnce)
{
    // Two stars with one last seen put the islands in three states: island 1 (amount 0) is open,
    // island 2 (amount 2) is just opening, and island 3 (amount 4) is locked.
    SetStars(2, 1);
    CIslandSelector sea;
    Load(sea, true);
    ASSERT_EQ(sea.GetIslands().size(), 3u);
    ASSERT_EQ(sea.GetButtons().GetWidgets().size(), 3u);
    EXPECT_TRUE(sea.HasNewlyUnlockedIsland());
    EXPECT_TRUE(sea.IsUnlocking()) << "island 2 opens before the player's eyes";
    // Island 3 keeps its lock and star number; island 2's title and count
    // wait for its lock to go; island 1 shows them.
    EXPECT_TRUE(Holds(sea.GetIslandSprites(), "4"));
    EXPECT_FALSE(Holds(sea.GetIslandSprites(), "2"));
    EXPECT_EQ(sea.GetUnlockSprites().size(), 2u);
    EXPECT_TRUE(Holds(sea.GetUnlockSprites(), "0 / 0"));
    // Seven in all, two fewer than the nine the second selector holds below. The difference
    // matches the two sprites that wait in GetUnlockSprites while island 2 opens.
    EXPECT_EQ(sea.GetIslandSprites().size(), 3u + 1u + 3u);
    EXPECT_FALSE(sea.GetSeaSprites().empty()) << "the sea drawing";
    // The lock rises and fades once its delay has passed.
    Run(sea, 1000);
    EXPECT_TRUE(Holds(sea.GetIslandSprites(), "4"));

    // Once the unlock is seen, the same stars open without a show.
    SetStars(2, 2);
    CIslandSelector again;
    // Animation is still asked for, so it is the last seen count of 2 alone that keeps the show
    // from playing again.
    Load(again, true);
    EXPECT_FALSE(again.HasNewlyUnlockedIsland());
    EXPECT_FALSE(again.IsUnlocking());
    EXPECT_TRUE(again.GetUnlockSprites().empty());
    EXPECT_EQ(again.GetIslandSprites().size(), 9u);
}

// Clicks are given by index from 0, while myChosenIsland holds the island's id from 1, with -1 for
// none: a click on 2 means island 3, and a click on 1 chooses island 2. With the boat switched
// off, an open island is chosen within the click itself.
TEST_F(IslandSelectorTest, ALockedIslandOpensOnlyTheMessageBoxAndAnOpenOneIsChosen)
{
    CGlobalOptions::GetSingletonPtr()->myGameplay->showFloatingMovingBoat = false;
    SetStars(2, 2);
    // Made before the clicks, so that it catches the Game line a locked island sends out.
    kest_test::CLineCatcher game("Game");
    CIslandSelector sea;
    Load(sea, false);
    sea.ShowRoutes(1, false);
    sea.Open(1500);
    sea.OnIslandClicked(2);
    ASSERT_EQ(game.Lines().size(), 1u);
    EXPECT_NE(game.Lines()[0].find("\"popup_messagebox\", \"Sorry - you have to have 4 stars"), std::string::npos)
        << game.Lines()[0];
    EXPECT_EQ(sea.myChosenIsland, -1);
    EXPECT_FALSE(sea.IsClosed());
    // An index beyond the three islands must be ignored: nothing is chosen and, as the last check
    // shows, no further line is sent.
    sea.OnIslandClicked(7);
    EXPECT_EQ(sea.myChosenIsland, -1);
    sea.OnIslandClicked(1);
    EXPECT_EQ(sea.myChosenIsland, 2);
    EXPECT_TRUE(sea.IsClosed());
    EXPECT_EQ(game.Lines().size(), 1u);
}

// The mouse on an island's picture as the sea shows it, its middle or near
// its far corner, chooses the island.
TEST_F(IslandSelectorTest, AClickAnywhereOnAnIslandsPictureChoosesIt)
{
    CGlobalOptions::GetSingletonPtr()->myGameplay->showFloatingMovingBoat = false;
    SetStars(2, 2);
    // Both points are measured from the corner of the 218 x 164 picture: (109, 82) is its middle,
    // (210, 155) lies close to the far corner. The second lies well outside the unstretched 64 x
    // 48, so it fails if the click area does not grow with the picture.
    for (const CVector2<int> within : {CVector2<int>(109, 82), CVector2<int>(210, 155)}) {
        // A new selector for each point, since a successful click leaves the earlier one with its
        // island already chosen.
        CIslandSelector sea;
        Load(sea, false);
        sea.ShowRoutes(1, false);
        sea.Open(1);
        ASSERT_NE(sea.GetMouseController(), nullptr);
        // Island 2's picture.
        const kest::CRect<int> at = sea.GetButtons().GetWidgets()[1]->mySprite->GetRect();
        CCheapMouseController* mouse = sea.GetMouseController();
        // Move, press and release get an Update each, so the controller meets them one after the
        // other, as it would over several frames.
        mouse->OnMouseMove(at.x + within.x, at.y + within.y);
        mouse->Update();
        mouse->OnMouseButtonDown(1);
        mouse->Update();
        mouse->OnMouseButtonUp(1);
        mouse->Update();
        EXPECT_EQ(sea.myChosenIsland, 2) << within.x << ", " << within.y;
    }
}

TEST_F(IslandSelectorTest, TheBoatSwimsTheRouteToTheChosenIslandAndAClickOnItsTargetEndsTheSwim)
{
    // Four stars, all seen before, open all three islands without a show, so each of them can be a
    // target.
    SetStars(4, 4);
    CIslandSelector sea;
    Load(sea, false);
    ParkSeaStuffSprite(kest::CSpritePtr());
    sea.ShowRoutes(1, true);
    EXPECT_TRUE(sea.HasRouteDrawing(0));
    EXPECT_TRUE(sea.HasRouteDrawing(1));
    sea.Open(1);
    // Placed away from island 1's own position (260, 520), so the checks on the route can tell
    // that it starts at the boat and not at the island.
    sea.PlaceBoat(CVector2<float>(200, 570));
    ASSERT_TRUE(sea.GetBoatSprite().Get());
    sea.OnIslandClicked(1);
    EXPECT_EQ(sea.GetTargetIsland(), 2);
    EXPECT_EQ(sea.myChosenIsland, -1);
    // The exit's route, then island 1 to island 2.
    ASSERT_GT(sea.GetRoute().size(), 30u);
    EXPECT_EQ(sea.GetRoute().front(), CVector2<float>(200, 570));
    // The GfxPosition of island 2 in TEST_ISLANDS.
    EXPECT_EQ(sea.GetRoute().back(), CVector2<float>(600, 300));
    CVector2<float> last = sea.GetBoatPosition();
    // The frame limit turns a boat that never arrives into a failed check instead of an endless
    // loop. At up to 20 pixels a frame, 400 frames allow 8000 pixels, while the straight way is
    // about 483.
    for (int frame = 0; frame < 400 && sea.myChosenIsland == -1; ++frame) {
        Run(sea, 17);
        // One frame may hold no more than one boat step; the small margin takes up float rounding.
        EXPECT_LE((sea.GetBoatPosition() - last).Length(), BOAT_STEP + 1e-3f);
        last = sea.GetBoatPosition();
    }
    EXPECT_EQ(sea.myChosenIsland, 2);
    EXPECT_FALSE(sea.GetBoatSprite().Get());
    EXPECT_TRUE(sea.IsClosed());

    // A second click on the island the boat heads for chooses it at once.
    CIslandSelector quick;
    Load(quick, false);
    quick.ShowRoutes(1, false);
    quick.Open(1);
    quick.PlaceBoat(CVector2<float>(260, 520));
    quick.OnIslandClicked(2);
    EXPECT_EQ(quick.GetTargetIsland(), 3);
    // No frame runs between the two clicks, so the choice can come only from the second click and
    // not from the boat arriving.
    quick.OnIslandClicked(2);
    EXPECT_EQ(quick.myChosenIsland, 3);
}

TEST_F(IslandSelectorTest, OpeningDuringAFadeOutRunsThatFadeBack)
{
    CIslandSelector sea;
    Load(sea, false);
    sea.Open(1000);
    // Runs past the 1000 ms of the fade, so the picture is fully shown before the closing starts.
    Run(sea, 1100);
    // Holding the sprite itself lets the test follow the same picture through closing and
    // reopening.
    const kest::CSpritePtr picture = sea.GetIslandSprites().back();
    EXPECT_EQ(picture->GetAlpha(), 255);
    sea.Close();
    Run(sea, 500);
    const int half = picture->GetAlpha();
    EXPECT_LT(half, 255);
    EXPECT_GT(half, 0);
    sea.Open(1500);
    Run(sea, 200);
    // A fade begun again from zero would have to pass the old value within 200 of its 1500 ms, so
    // a higher alpha points to a fade that went on from where it stood.
    EXPECT_GT(picture->GetAlpha(), half) << "the fade turned back";
}

TEST_F(IslandSelectorTest, EachIslandButtonGroupsItsPictureWithItsLockOrItsTexts)
{
    SetStars(2, 2);
    CIslandSelector sea;
    Load(sea, false);
    const auto& buttons = sea.GetButtons().GetWidgets();
    ASSERT_EQ(buttons.size(), 3u);
    // Island 3 keeps its lock and number "4"; the open ones their count.
    const struct
    {
        int index;
        const char* text;
        bool locked;
    } cases[] = {{0, "0 / 0", false}, {1, "0 / 0", false}, {2, "4", true}};
    for (const auto& c : cases) {
        CCheapWidget* button = buttons[static_cast<std::size_t>(c.index)];
        // The button's id is the index from 0 that OnIslandClicked takes, not the island's id.
        EXPECT_EQ(button->myId, c.index);
        auto* group = dynamic_cast<kest::CSpriteCollection*>(button->mySprite.Get());
        ASSERT_TRUE(group) << c.index;
        const auto& entries = group->GetEntries();
        ASSERT_FALSE(entries.empty());
        const kest::CSpritePtr& picture = entries.front().sprite;
        // The group and the sea's list must share one sprite, not hold two copies; otherwise
        // moving the button would leave the visible picture behind.
        EXPECT_EQ(std::count(sea.GetIslandSprites().begin(), sea.GetIslandSprites().end(), picture), 1)
            << "the picture is also shown on its own";
        // The button is the picture as shown: stretched to 218 x 164.
        const kest::CRect<int> shown = picture->GetRect();
        EXPECT_EQ(group->GetRect(), kest::CRect<int>(shown.x, shown.y, 218, 164)) << c.index;
        bool text = false;
        bool lock = false;
        for (const auto& e : entries) {
            text = text || e.sprite->GetText() == c.text;
            // The image is tested for null first, since an entry such as a text may have none.
            lock = lock || (e.sprite->GetImage() && e.sprite->GetImage()->GetFileName() == "data/gfx/ui/map_star_lock.png");
        }
        EXPECT_TRUE(text) << c.index;
        EXPECT_EQ(lock, c.locked) << c.index;
    }
    // Moving the button moves what stands on the island with it.
    kest::CSpritePtr number;
    // The cast needs no check of its own here, because the loop above has already asserted that
    // each button's sprite is a collection.
    for (const auto& e : dynamic_cast<kest::CSpriteCollection*>(buttons[2]->mySprite.Get())->GetEntries())
        if (e.sprite->GetText() == "4") number = e.sprite;
    ASSERT_TRUE(number.Get());
    const kest::CRect<int> before = number->GetRect();
    const kest::CRect<int> at = buttons[2]->mySprite->GetRect();
    buttons[2]->mySprite->MoveTo(at.x + 10, at.y + 5);
    EXPECT_EQ(number->GetRect().x, before.x + 10);
    EXPECT_EQ(number->GetRect().y, before.y + 5);
}
