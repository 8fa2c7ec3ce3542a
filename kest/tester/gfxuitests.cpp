// Engine tests of the text sprite, the texture manager and the widgets.
#include "kest/tester/enginetests.h"

#include "kest/gfx/core/loadreport.h"
#include "kest/gfx/sprites/text/textsprite.h"
#include "kest/ui/desktop.h"
#include "kest/ui/widget.h"
#include "kest/utils/xml/xmlserialize.h"

#include <vector>

namespace kest {
namespace ui {
namespace test {

// A widget that remembers the types of the last two mouse or focus events handed to it and counts
// the live objects of its class. The count is what lets CWidgetTest notice a widget that was not
// destroyed with its tree.
class CWidgetTester : public CWidget
{
public:
    CWidgetTester(CWidget* parent, int x, int y, int w, int h, bool relative, int value)
        : CWidget(parent, Rect(x, y, w, h), relative, std::string(), std::string()), myValue(value)
    {
        ++theLive;
    }
    ~CWidgetTester() override { --theLive; }

    void OnMouseEvent(const CMouseEvent& event) override { Record(event.GetType()); }
    void OnFocusEvent(CFocusEvent& event) override { Record(event.GetType()); }

    int myValue;
    int myLastEventType = 0;
    int myPreviousEventType = 0;
    // Counts over the whole process, so it is compared with its value at the start of a test, not
    // with zero.
    static inline int theLive = 0;

private:
    void Record(int type)
    {
        // The old type must be moved on before it is overwritten; in the other order both fields
        // would hold the new type.
        myPreviousEventType = myLastEventType;
        myLastEventType = type;
    }
};

} // namespace test
} // namespace ui

namespace tester {

namespace {

using ui::test::CWidgetTester;

// Has no parent, so the caller owns the result and has to delete it.
CWidgetTester* Root(int x, int y, int w, int h) { return new CWidgetTester(nullptr, x, y, w, h, false, 0); }

// Uses one number for both coordinates, so the events in these tests lie on the diagonal: 20 means
// the point (20, 20). The event lives on the stack and is gone once HandleEvent returns.
void Mouse(ui::CWidget* widget, int type, int at, int button)
{
    ui::CMouseEvent event(type, at, at, button, nullptr);
    widget->HandleEvent(event);
}

// Builds a lone widget, a root with eight children side by side and a chain of eight below a root.
// Only the roots are deleted, so the live count comes out level only if a widget destroys
// everything below it.
void Trees()
{
    delete Root(0, 0, 0, 0);
    CWidgetTester* root = Root(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i) new CWidgetTester(root, 0, 0, 0, 0, false, i);
    delete root;
    root = Root(0, 0, 0, 0);
    ui::CWidget* parent = root;
    // Each new widget becomes the parent of the next, which makes nine levels with the root.
    for (int i = 0; i < 8; ++i) parent = new CWidgetTester(parent, 0, 0, 0, 0, false, i);
    delete root;
}

void RectanglesAndSizes()
{
    delete Root(0, 1, 2, 3);
    CWidgetTester* root = Root(10, 10, 20, 20);
    new CWidgetTester(new CWidgetTester(root, 11, 12, 13, 14, false, 0), 21, 22, 3, 4, false, 0);
    delete root;
    // The same relative tree is built twice; the second time the root is moved, first to a point
    // and then by an offset, before it goes.
    for (int round = 0; round < 2; ++round) {
        root = Root(10, 10, 20, 20);
        new CWidgetTester(new CWidgetTester(root, 1, 2, 13, 14, true, 0), 10, 10, 3, 4, true, 0);
        if (round == 1) {
            root->MoveTo(ui::Point(0, 0));
            root->MoveBy(5, 5);
        }
        delete root;
    }
    root = Root(0, 0, 100, 1000);
    root->Resize(1000, 10000);
    CWidgetTester* child = new CWidgetTester(root, 0, 0, 10, 11, true, 0);
    child->Resize(ui::Point(100, 1000));
    // Leaves the child, now 100 by 1000, taller than its parent, which the sizes so far had
    // avoided.
    root->Resize(1000, 100);
    child->Resize(100, 100);
    root->Resize(100, 100);
    root->Resize(100, 1000);
    root->Resize(1000, 1000);
    // Ends exactly at the root's far corner, as 900 + 100 and 100 + 900 are both 1000. The next
    // resize makes the root smaller than this offset.
    new CWidgetTester(root, 900, 100, 100, 900, true, 0);
    root->Resize(100, 100);
    new CWidgetTester(child, 1, 2, 3, 4, true, 0);
    root->Resize(1000, 1000);
    delete root;
}

void OrderOfChildren()
{
    CWidgetTester* root = Root(0, 0, 1, 1);
    new CWidgetTester(new CWidgetTester(root, 0, 0, 1, 1, false, 0), 0, 0, 1, 1, false, 0);
    new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    delete root;

    root = Root(0, 0, 1, 1);
    // A child deleted on its own has to leave its parent's list, or deleting the root afterwards
    // would destroy it a second time.
    delete new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    CWidgetTester* g = new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    new CWidgetTester(g, 0, 0, 1, 1, false, 0);
    delete g;
    delete root;

    root = Root(0, 0, 1, 1);
    CWidgetTester* u = new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    CWidgetTester* v = new CWidgetTester(root, 0, 0, 1, 1, false, 0);
    u->BringToFront();
    // Repeated on purpose: the widget is already in front. The call on the root below covers a
    // widget without a parent.
    u->BringToFront();
    v->BringToFront();
    CWidgetTester* w = new CWidgetTester(u, 0, 0, 1, 1, false, 0);
    w->BringToFront();
    u->BringToFront();
    root->BringToFront();
    delete root;
}

// Tries several forms of expression, then moves and resizes the parent and checks where the child
// ended up. Answers 0, or 4 when the rectangle is wrong.
int LayoutExpressions()
{
    CWidgetTester* root = Root(0, 0, 100, 100);
    CWidgetTester* child = new CWidgetTester(root, 1, 2, 3, 4, false, 0);
    child->SetRectExpressions("parent.x + 10", "parent.y + 11", "parent.w / 10", "parent.h / 10");
    // Centres a 10 by 10 box: with the parent at 0 and 100 wide, x is 0 + (50 - 5) = 45.
    child->SetRectExpressions("parent.x + (parent.w / 2 - 5)", "parent.y + (parent.h / 2 - 5)", "10", "10");
    child->SetRectExpressions("parent.x + ( parent.w / 2 - ( parent.w * 0.9 / 2 ) )",
                              "parent.y + ( parent.h / 2 - ( parent.h * 0.9 / 2 ) )", "parent.w * 0.9",
                              "parent.h * 0.9");
    child->SetRectExpressions("parent.x + 1", "parent.y + 2", "parent.w - 3", "parent.h - 4");
    // The expressions were set with the parent at (0, 0), where x would be 1. The expected 11 is
    // reached only if they are worked out again after the parent moves.
    root->MoveTo(10, 10);
    root->MoveBy(1, 2);
    root->MoveTo(0, 1);
    root->MoveTo(10, 10);
    root->Resize(10, 10);
    root->Resize(100, 10);
    root->Resize(10, 100);
    root->Resize(100, 100);
    // Taken before the delete, because the child goes with its root.
    const ui::Rect rect = child->GetRect();
    delete root;
    // The last expressions follow the parent at (10, 10, 100, 100).
    return rect.x == 11 && rect.y == 12 && rect.w == 97 && rect.h == 96 ? 0 : 4;
}

void Events()
{
    using namespace ui;
    CWidgetTester* root = Root(0, 0, 100, 100);
    Mouse(root, EVENT_MOUSE_DOWN, 10, 1);
    Mouse(root, EVENT_MOUSE_UP, 10, 1);
    Mouse(root, EVENT_MOUSE_MOVE, 10, 1);
    delete root;

    root = Root(0, 0, 100, 100);
    CWidgetTester* child = new CWidgetTester(root, 10, 10, 80, 80, false, 1);
    CWidgetTester* grandchild = new CWidgetTester(child, 20, 20, 10, 10, false, 2);
    // Walks inwards and out again: 5 lies in the root alone, 10 on the child's corner and 20 on
    // the grandchild's corner.
    for (int at : {5, 10, 20, 5}) Mouse(root, EVENT_MOUSE_MOVE, at, 0);
    // The button press below is not among the ignored types, so the grandchild is under the
    // pointer with only some of its events switched off.
    for (int type : {EVENT_MOUSE_MOVE, EVENT_MOUSE_OUT, EVENT_MOUSE_OVER}) grandchild->SetIgnoreEvent(type, true);
    Mouse(root, EVENT_MOUSE_MOVE, 20, 0);
    Mouse(root, EVENT_MOUSE_DOWN, 20, 0);
    for (int type : {EVENT_MOUSE_MOVE, EVENT_MOUSE_OUT, EVENT_MOUSE_OVER}) grandchild->SetIgnoreEvent(type, false);
    Mouse(root, EVENT_MOUSE_MOVE, 20, 0);
    delete root;

    CDesktopWidget* desktop = CStaticSingleton<CDesktopWidget>::GetSingletonPtr();
    // The desktop is shared by the whole process, so its rectangle is kept here and put back at
    // the end.
    const Rect measured = desktop->GetRect();
    desktop->Resize(500, 500);
    CWidgetTester* widget = new CWidgetTester(desktop, 0, 0, 100, 100, false, 0);
    widget->SetIgnoreEvent(EVENT_FOCUS_GAINED, false);
    widget->SetIgnoreEvent(EVENT_FOCUS_LOST, false);
    Mouse(desktop, EVENT_MOUSE_MOVE, 5, 0);
    Mouse(desktop, EVENT_MOUSE_DOWN, 10, 1);
    // 101 is just outside the widget, which is 100 wide, but inside the desktop, so this press
    // lands beside the widget that got the last one.
    Mouse(desktop, EVENT_MOUSE_DOWN, 101, 1);
    delete widget;
    // Goes back to points the deleted widget covered; a desktop still holding a pointer to it
    // would use freed memory here.
    Mouse(desktop, EVENT_MOUSE_MOVE, 5, 0);
    Mouse(desktop, EVENT_MOUSE_DOWN, 10, 1);

    widget = new CWidgetTester(desktop, 0, 0, 100, 100, false, 0);
    CWidgetTester* inner = new CWidgetTester(widget, 10, 10, 50, 50, false, 0);
    inner->SetIgnoreEvent(EVENT_FOCUS_GAINED, false);
    inner->SetIgnoreEvent(EVENT_FOCUS_LOST, false);
    // Presses on the outer widget, the inner one and the outer one again, so focus can enter the
    // inner widget and leave it.
    for (int at : {5, 11, 5}) Mouse(desktop, EVENT_MOUSE_DOWN, at, 1);
    desktop->Resize(measured.w, measured.h);
    desktop->MoveTo(measured.x, measured.y);
    delete widget;
}

} // namespace

int CTextSpriteTest()
{
    CTextSprite* sprite = new CTextSprite;
    // The path is relative, so the file lands below the working directory of the process.
    XmlValueToFile(*sprite, "temp/textsprite.xml", "TextSprite");
    delete sprite;
    return 0;
}

int CTextureManagerTest() { return 0; }

int CWidgetTest()
{
    const bool report = D3D_ReportLoadErrors;
    D3D_ReportLoadErrors = false;
    const int live = CWidgetTester::theLive;
    Trees();
    RectanglesAndSizes();
    OrderOfChildren();
    // The result is held back, not returned at once, so that the remaining steps run and the
    // reporting flag is restored even when the layout is wrong.
    const int layout = LayoutExpressions();
    Events();
    D3D_ReportLoadErrors = report;
    // The shared default sprite handler stays: the desktop and any other live
    // widget still point at it.
    if (layout) return layout;
    // Answers 5 when widgets made by the steps above are still alive, or when more were destroyed
    // than made.
    return CWidgetTester::theLive == live ? 0 : 5;
}

} // namespace tester
} // namespace kest
