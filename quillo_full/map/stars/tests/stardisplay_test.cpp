// The star count with its bonus stars and the new-star box, and the star
// display's fades, delays and big-star animations on a hand-stepped clock.
#include "quillo_full/map/stars/stardisplay.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/progress/solutionmanager.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/linecatcher.h"
#include "kest/testing/spritefakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// A single-object awesome solution without pins is all three kinds at once.
CLevelStats AllKinds()
{
    CLevelStats s;
    s.myDrawnObjects = 1;
    s.myHasAwesomeSolution = true;
    s.myPlaybackFile = "p.xml";
    return s;
}

// Levels l1.. with the given completed flags and all solution kinds where
// asked; 30 collected stars on a level of island 9.
void MakeProgress(const std::vector<std::pair<bool, bool> >& levels, int stars = 30)
{
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    list->myLevels.assign(1, LevelListEntry());
    list->myStarManager = CStarManager();
    CSolutionManager::Delete();
    int n = 0;
    for (const auto& level : levels) {
        const std::string file = "data/levels/l" + std::to_string(++n) + ".xml";
        list->myLevels.push_back(LevelListEntry(file, "", level.first, 3));
        if (level.second) CSolutionManager::GetSingletonPtr()->AddSolution(file, AllKinds());
    }
    LevelListEntry other("data/levels/other.xml", "", true, 9);
    for (int i = 0; i < stars; ++i) list->myStarManager.AddStar(other, i);
}

void AddAllKinds(int level)
{
    CSolutionManager::GetSingletonPtr()->AddSolution("data/levels/l" + std::to_string(level) + ".xml", AllKinds());
}

CStarManager& Stars() { return CQuilloLevelList::GetSingletonPtr()->myStarManager; }

// The counter's text sprite: keeps its text.
class CTextKeeper : public kest::CSprite
{
public:
    CTextKeeper() : kest::CSprite(new kest_test::CFakePixel("text", 120, 40)) {}
    void SetText(const std::string& text) override { myText = text; }
    std::string GetText() const override { return myText; }
    std::string myText;
};
kest::CSprite* MakeTextKeeper() { return new CTextKeeper; }

void Write(const std::string& file, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
}

class StarDisplayTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        ASSERT_TRUE(myFolder.Make());
        myCwd.reset(new kest_test::CWorkingFolder(myFolder.GetPath()));
        Write(STAR_DISPLAY_STAR_FILE, "<Sprite type=\"sprite_base\"><ImageFilename>star.png</ImageFilename>"
                                      "<ImageRect x=\"10\" y=\"8\" w=\"40\" h=\"38\"/></Sprite>");
        Write(STAR_DISPLAY_TEXT_FILE, "<Sprite type=\"sprite_text\"><ImageRect x=\"52\" y=\"12\" w=\"120\" h=\"40\"/></Sprite>");
        Write(BIG_STAR_FILE, "<Sprite type=\"sprite_base\"><ImageFilename>big.png</ImageFilename></Sprite>");
        myFactory->images["star.png"] = {40, 38};
        myFactory->images["big.png"] = {66, 63};
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", &MakeTextKeeper);
        MakeProgress({{true, true}, {true, true}});
    }
    void TearDown() override
    {
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", nullptr);
        myCwd.reset();
        kest_test::CSpriteTest::TearDown();
    }

    // Steps the clock by ms in frames of 17 ms, updating the display.
    static void Run(CStarDisplay& display, unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            display.Update();
        }
    }
    static std::string Text(const CStarDisplay& display) { return display.GetTextSprite()->GetText(); }
    static int StarAlpha(const CStarDisplay& display) { return display.GetStarSprite()->GetAlpha(); }

    kest_test::CTempFolder myFolder{"stardisplay"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
};

} // namespace

TEST(StarCountTest, RecordsPlusBonusStarsAndTheNewStarBox)
{
    kest_test::CLineCatcher game("Game");
    MakeProgress({{true, true}, {true, true}, {true, false}, {false, true}});
    // The first count of a fresh start stores the bonus without a box.
    EXPECT_EQ(Stars().GetStarCount(false), 30);
    EXPECT_EQ(Stars().GetStarCount(true), 32);
    EXPECT_EQ(Stars().myBonusStars, 2);
    EXPECT_TRUE(game.Lines().empty());
    // A third completed level with all kinds: 33 and one box.
    AddAllKinds(3);
    EXPECT_TRUE(Stars().CheckNewBonusStars());
    EXPECT_EQ(Stars().GetStarCount(true), 33);
    ASSERT_EQ(game.Lines().size(), 1u);
    EXPECT_NE(game.Lines()[0].find("OpenPopUp(popup_newstarbox)"), std::string::npos) << game.Lines()[0];
    // No growth, no box.
    EXPECT_FALSE(Stars().CheckNewBonusStars());
    EXPECT_EQ(game.Lines().size(), 1u);
    // Level 4 has all kinds but is not completed: it counts on its island only.
    EXPECT_EQ(CountBonusStars(), 3);
    EXPECT_EQ(CountIslandBonusStars(3), 4);
    EXPECT_EQ(CountIslandBonusStars(9), 0);
    EXPECT_EQ(CQuilloLevelList::GetSingletonPtr()->CountIslandLevels(3), 4);

    // Growing from 0 opens nothing, by a check or by a count.
    MakeProgress({{true, false}}, 0);
    EXPECT_FALSE(Stars().CheckNewBonusStars());
    AddAllKinds(1);
    EXPECT_FALSE(Stars().CheckNewBonusStars());
    EXPECT_EQ(Stars().GetStarCount(true), 1);
    EXPECT_EQ(game.Lines().size(), 1u);
}

TEST_F(StarDisplayTest, ShowsFadesInAndHidesItselfAfterFiveSeconds)
{
    CStarDisplay display;
    EXPECT_EQ(display.GetStarCount(), 32);
    Run(display, 20);
    display.Show();
    ASSERT_FALSE(display.GetStarSprite().IsNull());
    ASSERT_FALSE(display.GetTextSprite().IsNull());
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN);
    EXPECT_EQ(Text(display), "x 32");
    EXPECT_FALSE(display.GetStarSprite()->GetUseCamera());
    Run(display, 1100);
    EXPECT_EQ(StarAlpha(display), 255);
    // A second show renews the hide time only.
    display.Show();
    const unsigned hideAt = display.GetHideTime();
    Run(display, 4900);
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN);
    Run(display, 150);
    EXPECT_EQ(display.GetState(), CStarDisplay::HIDDEN);
    EXPECT_EQ(display.GetHideTime(), 0u);
    EXPECT_GT(hideAt, 0u);
    Run(display, 1100);
    EXPECT_EQ(StarAlpha(display), 0);
}

TEST_F(StarDisplayTest, HideDuringTheFadeInTurnsItBack)
{
    CStarDisplay display;
    Run(display, 20);
    display.Show();
    Run(display, 600);
    const int reached = StarAlpha(display);
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 255);
    display.Hide();
    Run(display, 200);
    EXPECT_LT(StarAlpha(display), reached);
    Run(display, 600);
    EXPECT_EQ(StarAlpha(display), 0);
}

TEST_F(StarDisplayTest, HoverShowsAndLeavingHidesOnlyWhatTheHoverShowed)
{
    CStarDisplay display;
    display.OnHoverEnter();
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN_BY_HOVER);
    display.OnHoverLeave();
    EXPECT_EQ(display.GetState(), CStarDisplay::HIDDEN);

    display.Show();
    display.OnHoverEnter();
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN);
    display.OnHoverLeave();
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN);

    // Shown for good: no automatic hide, on layer 1.
    display.ShowPermanently();
    EXPECT_EQ(display.GetHideTime(), 0u);
    EXPECT_EQ(display.GetStarSprite()->GetLayer(), 1);
    Run(display, 6000);
    EXPECT_EQ(display.GetState(), CStarDisplay::SHOWN);
}

TEST_F(StarDisplayTest, TheTextFollowsACountChangeLater)
{
    CStarDisplay display;
    Run(display, 20);
    display.Show();
    display.IncrementCount();
    EXPECT_EQ(display.GetStarCount(), 33);
    Run(display, 357);
    EXPECT_EQ(Text(display), "x 32");
    Run(display, 34);
    EXPECT_EQ(Text(display), "x 33");

    // A recount reads the records again, 25 ms later on the text.
    MakeProgress({{true, true}}, 40);
    display.Recount(false);
    EXPECT_EQ(display.GetStarCount(), 41);
    EXPECT_EQ(Text(display), "x 33");
    Run(display, 51);
    EXPECT_EQ(Text(display), "x 41");
}

TEST_F(StarDisplayTest, AwardedAndOwnedStarsAnimateForTheirTime)
{
    kest_test::CLineCatcher audio("Audio");
    CStarDisplay display;
    Run(display, 20);
    display.Show();
    const size_t fades = display.GetAnimations().Size();
    display.AwardStar(CVector2<float>(400, 300));
    EXPECT_TRUE(display.IsAnimating());
    // Three on the flying star, three on the pulse.
    EXPECT_EQ(display.GetAnimations().Size(), fades + 6);
    kest_test::CFakeClock::Now() += 1649;
    EXPECT_TRUE(display.IsAnimating());
    kest_test::CFakeClock::Now() += 1;
    EXPECT_FALSE(display.IsAnimating());
    // The animations step 16 ms a frame whatever the frame rate, so slow
    // frames leave them running; enough frames end them all.
    Run(display, 40 * 17 * 17);
    EXPECT_TRUE(display.GetAnimations().IsEmpty());

    display.AnimateOwnedStar(CVector2<float>(400, 300));
    kest_test::CFakeClock::Now() += 1499;
    EXPECT_TRUE(display.IsAnimating());
    kest_test::CFakeClock::Now() += 1;
    EXPECT_FALSE(display.IsAnimating());
    EXPECT_EQ(audio.Lines().size(), 2u);
}
