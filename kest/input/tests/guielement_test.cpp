// The mouse-target sprite: hit within its wrapped sprite, dragged with the
// left button (also outside its rectangle), gone from the mouse when deleted.
#include "kest/input/guielement.h"
#include "kest/input/mouse.h"

#include <gtest/gtest.h>

namespace {

using kest::CMouse;
using kest::CRect;
using kest::CSprite;
using kest::zelgui::CGuiElement;

// Each test starts with a new mouse and sends its events through the bridge, so the path from
// bridge to mouse to element is tested as a whole.
class GuiElementTest : public ::testing::Test
{
protected:
    void SetUp() override { CMouse::Delete(); }
    void TearDown() override { CMouse::Delete(); }

    static CSprite* MakeSprite()
    {
        CSprite* sprite = new CSprite();
        // Covers x 100 to 139 and y 100 to 129, so (110, 105) hits the sprite and (300, 300)
        // misses it.
        sprite->SetRect(CRect<int>(100, 100, 40, 30));
        sprite->SetLayer(7);
        return sprite;
    }

    void Move(int x, int y) { kest::CEventBridge::GetSingletonPtr()->MouseMove(x, y, 0, 0); }
    void Down(int button) { kest::CEventBridge::GetSingletonPtr()->MouseButtonDown(button); }
    void Up(int button) { kest::CEventBridge::GetSingletonPtr()->MouseButtonUp(button); }
};

TEST_F(GuiElementTest, TakesTheRectangleAndLayerOfItsSprite)
{
    CGuiElement empty;
    EXPECT_EQ(empty.GetMouseRect(), CRect<int>());
    EXPECT_EQ(empty.GetLayer(), 0);
    EXPECT_FALSE(empty.IsDraggable());

    CGuiElement element(MakeSprite());
    EXPECT_EQ(element.GetMouseRect(), CRect<int>(100, 100, 40, 30));
    EXPECT_EQ(element.GetRect(), CRect<int>(100, 100, 40, 30));
    EXPECT_EQ(element.GetMousePriority(), 7);
    EXPECT_TRUE(element.ConsumesEvents());
    EXPECT_TRUE(element.IsDraggable());
}

TEST_F(GuiElementTest, LeftDragFollowsThePointerWithTheOffsetOfThePress)
{
    CGuiElement element(MakeSprite());
    CSprite* sprite = element.GetSprite();

    Move(110, 105);
    Down(4);  // the right button does not drag
    EXPECT_FALSE(element.IsDragging());
    Move(300, 300);
    EXPECT_EQ(sprite->GetX(), 100);
    Up(4);

    // The pointer is 10 right of and 5 below the sprite's corner. The drag keeps that offset, so
    // moving to (500, 400) puts the corner at (490, 395).
    Move(110, 105);
    Down(1);
    EXPECT_TRUE(element.IsDragging());
    Move(500, 400);  // far outside its old rectangle
    EXPECT_EQ(sprite->GetX(), 490);
    EXPECT_EQ(sprite->GetY(), 395);
    // AddCapture does not check for doubles and RemoveCapture takes out one occurrence, so a
    // doubled capture would outlast the single release below.
    Down(1);  // a second press during the drag captures it only once
    Up(1);
    EXPECT_FALSE(element.IsDragging());
    Move(600, 600);
    EXPECT_EQ(sprite->GetX(), 490);
}

TEST_F(GuiElementTest, DeletedWhileDraggedLeavesTheMouseAndFreesItsSprite)
{
    // Counted before the sprite is made, so an equal count after the delete shows that the element
    // freed it.
    const int before = CSprite::GetLiveCount();
    CGuiElement* element = new CGuiElement(MakeSprite());
    Move(110, 105);
    Down(1);
    ASSERT_TRUE(element->IsDragging());
    delete element;
    EXPECT_EQ(CSprite::GetLiveCount(), before);
    EXPECT_EQ(CMouse::GetSingletonPtr()->GetPressedTarget(), nullptr);
    // The element is gone, so this move and the release would call a dead target if the mouse
    // still had it in a list or pointer.
    Move(500, 400);
    Up(1);
}

TEST_F(GuiElementTest, SpriteHeldElsewhereOutlivesTheElement)
{
    // A second handle besides the element's; it keeps the sprite alive past the inner block, so
    // its position can still be read there.
    kest::CSpritePtr held(MakeSprite());
    {
        CGuiElement element(held.Get());
        Move(110, 105);
        EXPECT_EQ(CMouse::GetSingletonPtr()->GetHoverTarget(), &element);
    }
    EXPECT_EQ(held->GetX(), 100);
    EXPECT_EQ(CMouse::GetSingletonPtr()->GetHoverTarget(), nullptr);
}

} // namespace
