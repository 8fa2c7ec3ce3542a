/*
 * Turns mouse events into dragging of the wrapped sprite. A left press stores the distance from
 * the pointer to the sprite and joins the mouse's captures, each move then places the sprite at
 * pointer plus distance, and the left release ends both drag and capture. Rectangle and layer are
 * read from the sprite on each call, so the hit area moves along with it.
 */
#include "kest/input/guielement.h"

#include "kest/input/mouse.h"

#include <algorithm>
#include <climits>

namespace kest {
namespace zelgui {

namespace {

// Sums of positions and offsets, kept within int.
int ClampedSum(long long a, long long b)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, a + b)));
}

} // namespace

CGuiElement::CGuiElement()
    : mySprite(), myDragging(false), myDragOffsetX(0), myDragOffsetY(0), myDraggable(false)
{
}

CGuiElement::CGuiElement(CSprite* sprite)
    : mySprite(sprite), myDragging(false), myDragOffsetX(0), myDragOffsetY(0), myDraggable(true)
{
    if (CMouse* mouse = CMouse::GetSingletonPtr()) mouse->AddMouseable(this);
}

CGuiElement::~CGuiElement()
{
    if (CMouse::Exists()) CMouse::GetSingletonPtr()->ForgetMouseable(this);
    mySprite = nullptr;
}

void CGuiElement::OnMouseMove(int x, int y)
{
    if (myDragging && mySprite.IsValid())
        mySprite->MoveTo(ClampedSum(x, myDragOffsetX), ClampedSum(y, myDragOffsetY));
}

void CGuiElement::OnMouseLeave(int, int) {}

void CGuiElement::OnMouseButtonDown(int button)
{
    if (button != MOUSE_BUTTON_LEFT || !myDraggable) return;
    CMouse* mouse = CMouse::GetSingletonPtr();
    if (!mouse) return;
    if (mySprite.IsValid())
    {
        // With the sprite at 100 and the pointer at 130 the offset is -30, so a move to 150 puts
        // the sprite at 120. The pointer is widened before it is negated because -INT_MIN does not
        // fit in an int.
        myDragOffsetX = ClampedSum(mySprite->GetX(), -static_cast<long long>(mouse->GetX()));
        myDragOffsetY = ClampedSum(mySprite->GetY(), -static_cast<long long>(mouse->GetY()));
    }
    // A second press during a drag must not capture the element twice.
    if (!myDragging) mouse->AddCapture(this);
    myDragging = true;
}

void CGuiElement::OnMouseButtonUp(int button)
{
    if (button != MOUSE_BUTTON_LEFT || !myDraggable) return;
    myDragging = false;
    // A release over the sprite can arrive twice, through the capture and then through the
    // hit-tested walk; the second finds no capture and changes nothing.
    if (CMouse::Exists()) CMouse::GetSingletonPtr()->RemoveCapture(this);
}

CRect<int> CGuiElement::GetMouseRect()
{
    return GetRect();
}

int CGuiElement::GetMousePriority()
{
    return GetLayer();
}

CRect<int> CGuiElement::GetRect() const
{
    return mySprite.IsValid() ? mySprite->GetRect() : CRect<int>();
}

int CGuiElement::GetLayer() const
{
    return mySprite.IsValid() ? mySprite->GetLayer() : 0;
}

} // namespace zelgui
} // namespace kest
