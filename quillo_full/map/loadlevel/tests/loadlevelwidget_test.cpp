// The load-level widget over level lists of our own, with fake sprites and
// a hand-stepped clock (run in the source root, where its sprite files are).
#include "quillo_full/map/loadlevel/loadlevelwidget.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Keeps the received indexes in the order of the clicks. It derives from CSlotTarget so that a
// signal can be connected to it.
class CChosen : public kest::CSlotTarget
{
public:
    void Chosen(int index) { seen.push_back(index); }
    std::vector<int> seen;
};

class LoadLevelWidgetTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        // Text sprites are made by a maker that keeps their text, so the labels can be read back.
        // TearDown removes it again, since the factory is shared with other tests.
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", &quillo_test::MakeTextKeeper);
    }
    void TearDown() override
    {
        // The widget goes first, while the singletons and fakes it was built on still exist.
        myWidget.reset();
        // A fade started by Close runs out.
        for (int i = 0; i < 2000 && IsFaderRunning(); ++i) {
            // Steps of 4 ms, at most 2000 of them, allow 8000 ms for a fade of 1400. The cap turns
            // a fade that never ends into a failed check instead of a hanging test.
            kest_test::CFakeClock::Now() += 4;
            kest::RunFakeThreads(0);
        }
        EXPECT_FALSE(IsFaderRunning());
        // Drops the invented levels, so the next user of the singleton does not find them.
        CQuilloLevelList::Delete();
        kest::CSpriteFactory::GetSingletonPtr()->RegisterMaker("sprite_text", nullptr);
        kest_test::CSpriteTest::TearDown();
    }
    // A list of that many entries, entry 0 empty as the game's is.
    CLoadLevelWidget* Make(int entries)
    {
        CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
        // A test may call Make several times on the same singleton, so the entries of the earlier
        // call must go first.
        list->myLevels.clear();
        for (int i = 0; i < entries; ++i)
            list->myLevels.push_back(i == 0 ? LevelListEntry()
                                            : LevelListEntry("data/levels/level_" + std::to_string(i) + ".xml",
                                                             "", false, 1));
        // The new widget is built before reset deletes the old one; pointers from an earlier Make
        // are dead after this line.
        myWidget.reset(new CLoadLevelWidget(nullptr, kest::ui::Rect(0, 0, 1024, 768), "load_level"));
        return myWidget.get();
    }
    // Valid only when the row has a button, as front() on an empty vector is undefined; the same
    // goes for LastX.
    int FirstX() const { return myWidget->GetLevelButtons().front()->GetRect().x; }
    int LastX() const { return myWidget->GetLevelButtons().back()->GetRect().x; }
    // Presses and releases at the middle of the target, but sends both events to the outer widget,
    // so that its own dispatch has to find the button. A button must lie on screen to be hit this
    // way.
    void Click(kest::ui::CWidget* target)
    {
        const kest::ui::Rect r = target->GetRect();
        for (int type : {kest::ui::EVENT_MOUSE_DOWN, kest::ui::EVENT_MOUSE_UP}) {
            kest::ui::CMouseEvent event(type, r.x + r.w / 2, r.y + r.h / 2, kest::ui::BUTTON_LEFT, nullptr);
            myWidget->HandleEvent(event);
        }
    }

    std::unique_ptr<CLoadLevelWidget> myWidget;
};

TEST_F(LoadLevelWidgetTest, OneButtonPerLevelBetweenTheFirstAndTheLastEntry)
{
    // The number of buttons is the number of entries less two, and never below zero: the lists of
    // 0, 1 and 2 entries try that lower end.
    const struct
    {
        int entries;
        int buttons;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {12, 10}};
    for (const auto& c : cases) {
        CLoadLevelWidget* widget = Make(c.entries);
        ASSERT_EQ(static_cast<int>(widget->GetLevelButtons().size()), c.buttons) << c.entries;
        for (int i = 0; i < c.buttons; ++i) {
            kest::ui::CModifiedButtonWidget* button = widget->GetLevelButtons()[i];
            EXPECT_EQ(button->GetId(), i + 1);
            EXPECT_EQ(button->GetName(), "load_button");
            const kest::ui::Rect r = button->GetRect();
            EXPECT_EQ(r.x, 92 + 122 * i);
            EXPECT_EQ(r.y, 603);
            EXPECT_EQ(r.w, 112);
            EXPECT_EQ(r.h, 125);
        }
    }
    // The label carries the number and an end of line.
    Make(3);
    ASSERT_TRUE(myWidget->GetLevelButtons()[0]->HasSprite());
    EXPECT_EQ(myWidget->GetLevelButtons()[0]->GetSprite()->GetText(), "1\n");
    EXPECT_EQ(myWidget->GetPreviousButton()->GetRect().x, 20);
    EXPECT_EQ(myWidget->GetNextButton()->GetRect().x, 944);
    EXPECT_EQ(myWidget->GetExitButton()->GetRect().y, 85);
}

TEST_F(LoadLevelWidgetTest, TheRowPagesOneButtonAtATimeAndStopsAtBothEnds)
{
    // Ten buttons: the last starts at 92 + 9 * 122 = 1190.
    Make(12);
    // The row already stands at its start, so this must change nothing.
    myWidget->ScrollBack();
    EXPECT_EQ(FirstX(), 92);
    Click(myWidget->GetNextButton());
    // One step left: 92 - 122 = -30 for the first button and 1190 - 122 = 1068 for the last.
    EXPECT_EQ(FirstX(), -30);
    EXPECT_EQ(LastX(), 1068);
    Click(myWidget->GetPreviousButton());
    EXPECT_EQ(FirstX(), 92);
    // 1190 -> 1068 -> 946 -> 824, then the last button is on screen.
    for (int i = 0; i < 6; ++i) myWidget->ScrollForward();
    EXPECT_EQ(LastX(), 824);
    // Three steps were made out of six calls, which puts the first button at 92 - 366 = -274.
    EXPECT_EQ(FirstX(), 92 - 3 * 122);
    for (int i = 0; i < 6; ++i) myWidget->ScrollBack();
    EXPECT_EQ(FirstX(), 92);
    // A short row never moves.
    Make(5);
    // Five entries make three buttons, the last at 92 + 2 * 122 = 336. That is below the limit of
    // 902, so there is nothing to scroll to.
    myWidget->ScrollForward();
    myWidget->ScrollBack();
    EXPECT_EQ(FirstX(), 92);
    // Two entries leave the row empty; both calls must return before they look for a first or last
    // button.
    Make(2);
    myWidget->ScrollForward();
    myWidget->ScrollBack();
}

TEST_F(LoadLevelWidgetTest, AClickedButtonTellsItsLevelIndex)
{
    Make(6);
    CChosen chosen;
    myWidget->myLevelChosen.Connect(&chosen, &CChosen::Chosen);
    Click(myWidget->GetLevelButtons()[2]);
    Click(myWidget->GetLevelButtons()[0]);
    // The third button stands at position 2 but carries list index 3, because entry 0 has no
    // button.
    EXPECT_EQ(chosen.seen, (std::vector<int>{3, 1}));
    EXPECT_FALSE(myWidget->IsClosing());
}

TEST_F(LoadLevelWidgetTest, CloseFadesOutOnceAndKeepsItsFirstTime)
{
    Make(4);
    // Time passes between making the widget and closing it, so a close time that was never set
    // would be caught as 0.
    kest_test::CFakeClock::Now() += 300;
    Click(myWidget->GetExitButton());
    ASSERT_TRUE(myWidget->IsClosing());
    EXPECT_TRUE(IsFaderRunning());
    const unsigned first = myWidget->GetCloseTime();
    EXPECT_GE(first, 300u);
    // Runs 400 ms of the 1400 ms fade, so the second Close comes while the screen is only partly
    // dark.
    for (int i = 0; i < 100; ++i) {
        kest_test::CFakeClock::Now() += 4;
        kest::RunFakeThreads(0);
    }
    const float brightness = GetFadeBrightness();
    EXPECT_LT(brightness, 1.0f);
    myWidget->Close();
    EXPECT_EQ(myWidget->GetCloseTime(), first);
    // Not restarted: the screen does not brighten again.
    EXPECT_LE(GetFadeBrightness(), brightness);
}

TEST(UnsignedToStringTest, DecimalWithoutSignOrPadding)
{
    EXPECT_EQ(UnsignedToString(0), "0");
    EXPECT_EQ(UnsignedToString(7), "7");
    EXPECT_EQ(UnsignedToString(1200), "1200");
    // The largest value has its top bit set and would print as a negative number if it passed
    // through a signed type.
    EXPECT_EQ(UnsignedToString(UINT_MAX), "4294967295");
}

} // namespace
