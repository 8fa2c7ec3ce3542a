// Cheap widgets: hit order, state animations and signals, the hover
// effects on a hand-stepped clock, and the controller's rules (a press and
// a release in one frame, the desktop's child limit, effects only in quiet
// frames).
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/spritefakes.h"
#include "kest/ui/desktop.h"
#include "quillo_full/base/camera/camera.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quillo;
using kest::CSpritePtr;

namespace {

kest_test::CTempHome* const gHome = kest_test::TempHome();

// A sprite that writes down the animations it is asked to play.
class CJournalSprite : public kest::CSprite
{
public:
    CJournalSprite(int w, int h, std::vector<std::string>* journal)
        : kest::CSprite(new kest_test::CFakePixel("s", w, h)), myJournal(journal)
    {
    }
    void PlayAnimation(const std::string& name) override { myJournal->push_back(name); }
    void SetText(const std::string& text) override { myText = text; }
    std::string GetText() const override { return myText; }
    std::vector<std::string>* myJournal;
    std::string myText;
};

// Counts the emissions of the widget signals.
class CListener : public kest::CSlotTarget
{
public:
    void Click(int id) { clicks.push_back(id); }
    void Over(int id) { overs.push_back(id); }
    void Out(int id) { outs.push_back(id); }
    void Drag(int x, int y) { drags.push_back(CVector2<int>(x, y)); }
    std::vector<int> clicks, overs, outs;
    std::vector<CVector2<int>> drags;
};

class CheapWidgetTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        CCamera::GetSingletonPtr()->SetOffset(CVector2<float>(512, 384));
        CCamera::GetSingletonPtr()->SetScale(1);
        CCamera::GetSingletonPtr()->SetAngle(0);
    }

    CCheapWidget* AddButton(int x, int y, int w, int h)
    {
        CSpritePtr sprite(new CJournalSprite(w, h, &myJournal));
        sprite->MoveTo(x, y);
        CCheapWidget* widget = myContainer.AddWidget(sprite);
        widget->myOnClick.Connect(&myListener, &CListener::Click);
        widget->myOnMouseOver.Connect(&myListener, &CListener::Over);
        widget->myOnMouseOut.Connect(&myListener, &CListener::Out);
        widget->myOnDrag.Connect(&myListener, &CListener::Drag);
        return widget;
    }

    static void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }

    // The container's timer starts on the hand-stepped clock.
    struct SClock
    {
        SClock() { kest_test::CFakeClock::Install(1000); }
    } myClock;
    std::vector<std::string> myJournal;
    CListener myListener;
    CCheapWidgetContainer myContainer;
};

TEST_F(CheapWidgetTest, HitOrderAndRemoval)
{
    CCheapWidget* a = AddButton(0, 0, 100, 100);
    CCheapWidget* b = AddButton(50, 50, 100, 100);
    CCheapWidget* c = AddButton(60, 60, 100, 100);
    CCheapWidget* none = myContainer.AddWidget(CSpritePtr());
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(70, 70)), a);  // earlier wins
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(100, 100)), b);
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(155, 155)), c);
    // Half-open on the right and bottom edges.
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(160, 100)), nullptr);
    EXPECT_FALSE(none->IsInside(CVector2<float>(0, 0)));

    // The last widget takes the removed one's place.
    myContainer.RemoveWidget(a);
    ASSERT_EQ(myContainer.GetWidgets().size(), 3u);
    EXPECT_EQ(myContainer.GetWidgets()[0], none);
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(70, 70)), b);
    myContainer.RemoveWidget(c);
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(155, 155)), nullptr);
    EXPECT_EQ(myContainer.FindWidgetAt(CVector2<float>(140, 140)), b);

    // A screen-space sprite is hit where it is on the screen, whatever the
    // view: the controller hands on ScreenToWorld of the pointer.
    CCheapWidget* screen = AddButton(400, 300, 50, 50);
    screen->mySprite->SetUseCamera(false);
    CCamera* camera = CCamera::GetSingletonPtr();
    const struct
    {
        float x, y, zoom, angle;
    } views[] = {{612, 384, 1, 0}, {530, 360, 1.1f, 0}, {500, 400, 0.9f, 0.05f}};
    for (const auto& v : views)
    {
        camera->SetOffset(CVector2<float>(v.x, v.y));
        camera->SetScale(v.zoom);
        camera->SetAngle(v.angle);
        EXPECT_TRUE(screen->IsInside(camera->ScreenToWorld(CVector2<int>(420, 310)))) << v.x << "," << v.y;
        EXPECT_TRUE(screen->IsInside(camera->ScreenToWorld(CVector2<int>(445, 345)))) << v.x << "," << v.y;
        EXPECT_FALSE(screen->IsInside(camera->ScreenToWorld(CVector2<int>(380, 310)))) << v.x << "," << v.y;
        EXPECT_FALSE(screen->IsInside(camera->ScreenToWorld(CVector2<int>(420, 360)))) << v.x << "," << v.y;
    }
    camera->SetScale(1);
    camera->SetAngle(0);
}

TEST_F(CheapWidgetTest, HoverPressAndClick)
{
    CCheapWidget* a = AddButton(0, 0, 100, 100);
    a->myId = 7;
    // Press over nothing: nothing is pressed, the release fires nothing.
    myContainer.MouseMove(CVector2<float>(500, 500));
    myContainer.MouseDown();
    EXPECT_EQ(myContainer.GetPressed(), nullptr);
    myContainer.MouseUp();

    myContainer.MouseMove(CVector2<float>(10, 10));
    EXPECT_EQ(myContainer.GetHovered(), a);
    myContainer.MouseDown();
    // Off while pressed: the pressed look goes; back on: it returns and the
    // release clicks.
    myContainer.MouseMove(CVector2<float>(200, 10));
    myContainer.MouseMove(CVector2<float>(20, 10));
    myContainer.MouseUp();
    // The pressed look comes back before the hover.
    const std::vector<std::string> expected = {"mouse_over", "mouse_down", "mouse_out",  "mouse_up",
                                               "mouse_down", "mouse_over", "mouse_up"};
    EXPECT_EQ(myJournal, expected);
    EXPECT_EQ(myListener.clicks, std::vector<int>{7});
    EXPECT_EQ(myListener.overs, (std::vector<int>{7, 7}));
    EXPECT_EQ(myListener.outs, std::vector<int>{7});

    // Released off the widget: no click.
    myContainer.MouseDown();
    myContainer.MouseMove(CVector2<float>(200, 10));
    myContainer.MouseUp();
    EXPECT_EQ(myListener.clicks.size(), 1u);

    // Selected names; a draggable widget reports where its sprite goes.
    myJournal.clear();
    a->mySelected = true;
    a->UpdateAnimation();
    myContainer.MouseMove(CVector2<float>(30, 40));
    EXPECT_EQ(myJournal, (std::vector<std::string>{"selected_mouse_out", "selected_mouse_over"}));
    a->myDraggable = true;
    myContainer.MouseDown();
    myContainer.SetButtonDown(true);
    myContainer.MouseMove(CVector2<float>(35, 50));
    ASSERT_EQ(myListener.drags.size(), 1u);
    EXPECT_EQ(myListener.drags[0], CVector2<int>(5, 10));  // the sprite's place follows the grab

    // The info line: written on entering, cleared on leaving unless another
    // widget wrote its own meanwhile.
    CSpritePtr info(new CJournalSprite(10, 10, &myJournal));
    a->myInfoSprite = info;
    a->myInfoText = "Hello";
    myContainer.MouseUp();
    myContainer.MouseMove(CVector2<float>(300, 300));
    myContainer.MouseMove(CVector2<float>(10, 10));
    EXPECT_EQ(info->GetText(), "Hello");
    info->SetText("Other");
    myContainer.MouseMove(CVector2<float>(300, 300));
    EXPECT_EQ(info->GetText(), "Other");
    myContainer.MouseMove(CVector2<float>(10, 10));
    myContainer.MouseMove(CVector2<float>(300, 300));
    EXPECT_EQ(info->GetText(), "");
}

TEST_F(CheapWidgetTest, HoverSpriteFliesInAndOutOnTheClock)
{
    kest::CScreenLayer* root = Root();
    CCheapWidget* a = AddButton(100, 600, 100, 50);  // left half, low on the screen
    CSpritePtr hover(Make("hover", 40, 20));
    hover->SetParent(root);
    hover->SetVisible(false);
    a->myHoverSprite = hover;

    myContainer.MouseMove(CVector2<float>(110, 610));
    EXPECT_NE(hover->GetParent(), nullptr);  // shown
    // Starts beyond the left edge, 300 above the widget.
    EXPECT_NEAR(hover->GetCenterPosition().x, -100, 1.5);
    EXPECT_NEAR(hover->GetCenterPosition().y, 625 - 300, 1.5);
    EXPECT_EQ(myContainer.GetEffects().Size(), 2u);

    // Effects advance only by more than 10 ms, at most 20 a step.
    Advance(10);
    myContainer.UpdateEffects();
    EXPECT_NEAR(hover->GetCenterPosition().x, -100, 1.5);
    for (int i = 0; i < 20; ++i)
    {
        Advance(500);
        myContainer.UpdateEffects();
    }
    // At rest 100 above the widget's middle (150, 625).
    EXPECT_NEAR(hover->GetCenterPosition().x, 150, 1.5);
    EXPECT_NEAR(hover->GetCenterPosition().y, 525, 1.5);
    EXPECT_TRUE(myContainer.GetEffects().IsEmpty());

    // Leaving: off to the left and hidden at the end.
    myContainer.MouseMove(CVector2<float>(500, 300));
    EXPECT_EQ(myContainer.GetEffects().Size(), 3u);
    Advance(20);
    myContainer.UpdateEffects();
    Advance(20);
    myContainer.UpdateEffects();
    const CVector2<float> midway = hover->GetCenterPosition();
    EXPECT_LT(midway.x, 150);
    // Back on before the leave ends: the fly-in starts where the sprite is.
    myContainer.MouseMove(CVector2<float>(110, 610));
    EXPECT_NEAR(hover->GetCenterPosition().x, midway.x, 1.5);
    EXPECT_NEAR(hover->GetCenterPosition().y, midway.y, 1.5);
    myContainer.MouseMove(CVector2<float>(500, 300));
    for (int i = 0; i < 30; ++i)
    {
        Advance(20);
        myContainer.UpdateEffects();
    }
    EXPECT_EQ(hover->GetParent(), nullptr);
    EXPECT_LT(hover->GetCenterPosition().x, -300);

    // A widget removed while its effects run takes them with it.
    myContainer.MouseMove(CVector2<float>(110, 610));
    myContainer.RemoveWidget(a);
    Advance(20);
    myContainer.UpdateEffects();
    EXPECT_TRUE(myContainer.GetEffects().IsEmpty());
}

TEST_F(CheapWidgetTest, ControllerFramesAndTheDesktopLimit)
{
    CCheapWidget* a = AddButton(500, 370, 100, 50);
    auto controller = std::make_unique<CCheapMouseController>(&myContainer);
    // A press and a release in the same frame: the press now, the release
    // (and so the click) in the next frame.
    controller->OnMouseMove(510, 380);
    controller->OnMouseButtonDown(1);
    controller->OnMouseButtonUp(1);
    controller->Update();
    EXPECT_EQ(myContainer.GetPressed(), a);
    EXPECT_TRUE(myListener.clicks.empty());
    controller->Update();
    EXPECT_EQ(myListener.clicks.size(), 1u);
    // Only the left button counts.
    controller->OnMouseButtonDown(4);
    controller->Update();
    EXPECT_EQ(myContainer.GetPressed(), nullptr);

    // Positions go through the camera: with the view moved, screen point
    // (410, 380) is world point (510, 380).
    CCamera::GetSingletonPtr()->SetOffset(CVector2<float>(412, 384));
    controller->OnMouseMove(0, 0);
    controller->Update();
    EXPECT_EQ(myContainer.GetHovered(), nullptr);
    controller->OnMouseMove(410, 380);
    controller->Update();
    EXPECT_EQ(myContainer.GetHovered(), a);
    CCamera::GetSingletonPtr()->SetOffset(CVector2<float>(512, 384));

    // With a second child on the desktop (a pop-up) the mouse is ignored;
    // a controller with a higher limit still takes it.
    kest::ui::CDesktopWidget* desktop = kest::ui::CDesktopWidget::GetSingletonPtr();
    const size_t before = desktop->GetChildren().size();
    std::vector<kest::ui::CWidget*> added;
    while (desktop->GetChildren().size() < 2)
        added.push_back(new kest::ui::CWidget(desktop, kest::ui::Rect(0, 0, 10, 10), false, "popup", ""));
    controller->OnMouseMove(0, 0);
    controller->OnMouseButtonDown(1);
    controller->Update();
    EXPECT_EQ(myContainer.GetHovered(), a);
    EXPECT_EQ(myContainer.GetPressed(), nullptr);
    CCheapMouseController wide(&myContainer, 1000);
    wide.OnMouseMove(0, 0);
    wide.Update();
    EXPECT_EQ(myContainer.GetHovered(), nullptr);
    // A pointer moved onto a widget while the pop-up is open, and resting
    // there when it closes, hovers the widget without a further move.
    controller->OnMouseMove(510, 380);
    controller->Update();
    EXPECT_EQ(myContainer.GetHovered(), nullptr);
    for (kest::ui::CWidget* w : added) delete w;
    EXPECT_EQ(desktop->GetChildren().size(), before);
    controller->Update();
    EXPECT_EQ(myContainer.GetHovered(), a);
    const size_t clicksBefore = myListener.clicks.size();
    controller->OnMouseButtonDown(1);
    controller->Update();
    controller->OnMouseButtonUp(1);
    controller->Update();
    EXPECT_EQ(myListener.clicks.size(), clicksBefore + 1);
    controller->OnMouseMove(0, 0);
    controller->Update();

    // Effects wait for a frame without mouse activity.
    CSpritePtr hover(Make("hover", 40, 20));
    a->myHoverSprite = hover;
    controller->OnMouseMove(510, 380);
    controller->Update();
    ASSERT_EQ(myContainer.GetEffects().Size(), 2u);
    const CVector2<float> start = hover->GetCenterPosition();
    Advance(50);
    controller->OnMouseMove(511, 380);
    controller->Update();
    EXPECT_EQ(hover->GetCenterPosition(), start);
    controller->Update();
    EXPECT_NE(hover->GetCenterPosition(), start);
    controller.reset();
}

} // namespace
