// The open-menu and stop buttons: where they rest, slide and hover for
// each mouseOnlyMenu value, hiding and showing, and clicks kept until
// taken.
#include "quillo_full/flow/overlays/menubuttons.h"

#include "kest/testing/logcapture.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/flow/overlays/tests/overlaytest.h"

#include <gtest/gtest.h>

namespace {

using quillo::CEdgeButton;
using quillo::COpenMenuButton;
using quillo::CStopMenuButton;

class MenuButtonTest : public quillo_test::COverlayTest
{
protected:
    void SetUp() override
    {
        quillo_test::COverlayTest::SetUp();
        mySaved = Gameplay().mouseOnlyMenu;
    }
    void TearDown() override
    {
        Gameplay().mouseOnlyMenu = mySaved;
        quillo_test::COverlayTest::TearDown();
    }
    static quillo::GameplayOptions& Gameplay() { return *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay; }

    // Steps of 21 ms until the button rests.
    static void Settle(CEdgeButton& button)
    {
        for (int i = 0; i < 40; ++i)
        {
            Advance(21);
            button.Update();
        }
    }
    static kest::ui::Point At(const CEdgeButton& button)
    {
        const kest::ui::Rect& r = button.GetWidget()->GetRect();
        return kest::ui::Point(r.x, r.y);
    }

    int mySaved = 0;
    kest_test::CLogCapture log;
};

TEST_F(MenuButtonTest, TheOpenMenuButtonRestsAsTheOptionSays)
{
    Gameplay().mouseOnlyMenu = 0;
    {
        COpenMenuButton none;
        EXPECT_EQ(none.GetWidget(), nullptr);
        none.OnMouseMove(900, 10);
        none.Hide();
        none.Show();
        Settle(none);
        EXPECT_FALSE(none.WasClicked());
        EXPECT_FALSE(log.Has("Show called"));
    }
    struct SCase
    {
        int option;
        int restY;
    };
    for (const SCase& c : {SCase{1, -28}, SCase{2, -100}})
    {
        SCOPED_TRACE(c.option);
        Gameplay().mouseOnlyMenu = c.option;
        COpenMenuButton button;
        ASSERT_NE(button.GetWidget(), nullptr);
        EXPECT_EQ(button.GetWidget()->GetName(), "MenuButton");
        EXPECT_EQ(button.GetWidget()->GetRect(), kest::ui::Rect(889, -100, 116, 84));
        EXPECT_EQ(button.GetWidget()->myButton->GetRect(), kest::ui::Rect(889, -100, 116, 84));
        Settle(button);
        EXPECT_EQ(At(button), kest::ui::Point(886, c.restY));
        // The hover area starts at -28 whatever the rest.
        button.OnMouseMove(900, 43);
        Settle(button);
        EXPECT_EQ(At(button), kest::ui::Point(886, 0));
        button.OnMouseMove(900, 44);
        Settle(button);
        EXPECT_EQ(At(button), kest::ui::Point(886, c.restY));
    }
}

// Half the distance every step of more than 20 ms, landing when closer than
// about 0.7 pixels.
TEST_F(MenuButtonTest, TheButtonSlidesHalfWayEachStep)
{
    Gameplay().mouseOnlyMenu = 1;
    COpenMenuButton button;
    Advance(20);
    button.Update();
    EXPECT_EQ(At(button), kest::ui::Point(889, -100));
    Advance(1);
    button.Update();
    EXPECT_EQ(At(button), kest::ui::Point(887, -64));  // (887.5, -64)
    Advance(21);
    button.Update();
    EXPECT_EQ(At(button), kest::ui::Point(886, -46));  // (886.75, -46)
    Settle(button);
    EXPECT_FALSE(button.GetWidget()->myMoving);
    EXPECT_EQ(button.GetWidget()->myPosition.y, -28.0f);
}

// Hidden, the mouse is ignored; shown again, the button rests until the
// mouse leaves and comes back. Only the open-menu button logs its show.
TEST_F(MenuButtonTest, HideAndShow)
{
    Gameplay().mouseOnlyMenu = 1;
    COpenMenuButton open;
    CStopMenuButton stop;
    ASSERT_NE(stop.GetWidget(), nullptr);
    EXPECT_EQ(stop.GetWidget()->GetName(), "StopButton");
    EXPECT_EQ(stop.GetWidget()->myButton->GetRect(), kest::ui::Rect(847, 723, 110, 102));
    EXPECT_TRUE(stop.GetWidget()->GetSpriteHandler()->IsScreenSpace());
    open.OnMouseMove(900, 10);
    stop.OnMouseMove(830, 700);
    Settle(open);
    Settle(stop);
    EXPECT_EQ(At(open), kest::ui::Point(886, 0));
    EXPECT_EQ(At(stop), kest::ui::Point(824, 662));

    open.Hide();
    stop.Hide();
    Settle(open);
    Settle(stop);
    EXPECT_EQ(At(open), kest::ui::Point(886, -100));
    EXPECT_EQ(At(stop), kest::ui::Point(824, 718));
    open.OnMouseMove(0, 400);
    open.OnMouseMove(900, 10);
    EXPECT_TRUE(open.IsHovered());

    open.Show();
    stop.Show();
    EXPECT_EQ(log.Count("Show called: -28\n"), 1);
    EXPECT_EQ(log.Count("Show called"), 1);
    Settle(open);
    EXPECT_EQ(At(open), kest::ui::Point(886, -28));
    open.OnMouseMove(900, 10);  // still inside: nothing new
    Settle(open);
    EXPECT_EQ(At(open), kest::ui::Point(886, -28));
    open.OnMouseMove(0, 400);
    open.OnMouseMove(900, 10);
    Settle(open);
    EXPECT_EQ(At(open), kest::ui::Point(886, 0));
}

TEST_F(MenuButtonTest, AClickIsKeptUntilItIsTaken)
{
    CStopMenuButton stop;
    EXPECT_FALSE(stop.WasClicked());
    stop.GetWidget()->myButton->myClicked.Emit();
    stop.GetWidget()->myButton->myClicked.Emit();
    EXPECT_TRUE(stop.WasClicked());
    EXPECT_FALSE(stop.WasClicked());
}

// As the program ends the widget task may go first, deleting the desktop
// with every widget on it: the buttons then have no widget left to delete.
TEST_F(MenuButtonTest, TheDesktopMayGoFirst)
{
    Gameplay().mouseOnlyMenu = 1;
    std::unique_ptr<COpenMenuButton> open(new COpenMenuButton);
    std::unique_ptr<CStopMenuButton> stop(new CStopMenuButton);
    kest::CStaticSingleton<kest::ui::CDesktopWidget>::Delete();
    EXPECT_EQ(open->GetWidget(), nullptr);
    EXPECT_FALSE(stop->WasClicked());
    open->Hide();
    open->Show();
    open->Update();
    open.reset();
    stop.reset();
}

} // namespace
