// The widget base: layout expressions, resize modes, routing of mouse and
// focus events, layers and the capture list.
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/widgetfactory.h"
#include "kest/ui/window.h"

#include "kest/utils/signalslot/cssobject.h"

#include <memory>

using namespace kest::ui;
using namespace kest_ui_test;

namespace {

// Checks what widgets share: working out rectangles from numbers or expressions, following a
// resized parent, and routing events to the right child. The trees are mostly built under a root
// on the stack, which deletes its children, and events sent to that root travel down to recording
// widgets whose log shows who got what and in which order. Focus, mouse-over and the capture list
// are shared by all trees, so several tests check that deleting or releasing a widget leaves
// nothing of it there. The last test makes widgets by class name through the factory.
class WidgetTest : public CUiTest
{
};

TEST(LayoutExpressionTest, TellsExpressionsFromNumbers)
{
    const struct
    {
        const char* text;
        bool expression;
    } cases[] = {
        {"10", false},         {" 12 ", false},   {"-5", false}, {"+5", false},
        {"", false},           {"   ", false},    {"7.9", false}, {"1.2.3", false},
        {"-", true},           {"+", true},       {"parent.w", true}, {"20 - 4", true},
        {"-parent.x", true},   {"--5", true},
    };
    // One leading sign still belongs to a number, but a sign alone or two signs make an
    // expression. Blank text counts as a number, and so does "1.2.3", so a number here need not be
    // well formed.
    for (const auto& c : cases) EXPECT_EQ(IsLayoutExpression(c.text), c.expression) << c.text;
}

TEST_F(WidgetTest, RectangleFromNumbersOrExpressions)
{
    const struct
    {
        const char *x, *y, *w, *h;
        Rect parent;
        Rect expected;
        // Whether the widget still holds its expressions after the layout, to use them again
        // later.
        bool keepsExpressions;
    } cases[] = {
        {"10", "20", "30", "40", Rect(5, 5, 100, 100), Rect(10, 20, 30, 40), false},
        {"-5", "+5", "", "7.9", Rect(5, 5, 100, 100), Rect(-5, 5, 0, 7), false},
        {"10", "parent.y + 22", "30", "40", Rect(0, 100, 50, 50), Rect(10, 122, 30, 40), true},
        {"parent.x + 2", "parent.y + 2", "parent.w - 4", "20", Rect(100, 50, 300, 200),
         Rect(102, 52, 296, 20), true},
        {"parent.x + parent.w - 25", "parent.y", "20", "parent.h - 24", Rect(-10, -20, 400, 200),
         Rect(365, -20, 20, 176), true},
        {"parent.x + ( parent.w / 2 - ( parent.w * 0.9 / 2 ) )", "0", "parent.w * 0.9", "1",
         Rect(0, 0, 1000, 10), Rect(50, 0, 900, 1), true},
        // The widget's rectangle before the layout: here (0, 0, 0, 0) from construction.
        {"this.x + 7", "this.w + 1", "parent.w / 3", "2 * 3 + 1", Rect(0, 0, 100, 0),
         Rect(7, 1, 33, 7), true},
        // What the calculator cannot read is 0.
        {"parent.q", "nonsense", "parent.w / 0", "1", Rect(0, 0, 100, 100), Rect(0, 0, 0, 1), true},
    };
    for (const auto& c : cases)
    {
        // Made anew for each row. The parent deletes the child at the end of the round, so no
        // earlier rectangle affects "this.x".
        CWidget parent(nullptr, c.parent, false, "parent", "");
        CWidget* child = new CWidget(&parent, Rect(), false, "child", "");
        // Results are absolute: "10" in a parent at x 5 gives x 10, not 15. Fractions are cut off,
        // so "7.9" gives 7 and 100 / 3 gives 33. In the fifth row x is -10 + 400 - 25 = 365.
        child->SetRectExpressions(c.x, c.y, c.w, c.h);
        const Rect r = child->GetRect();
        EXPECT_EQ(r.x, c.expected.x) << c.x;
        EXPECT_EQ(r.y, c.expected.y) << c.y;
        EXPECT_EQ(r.w, c.expected.w) << c.w;
        EXPECT_EQ(r.h, c.expected.h) << c.h;
        // One expression among the four texts is enough to keep them, as the second "30", "40" row
        // shows.
        EXPECT_EQ(child->GetLayoutExpressions() != nullptr, c.keepsExpressions) << c.x;
    }
}

TEST_F(WidgetTest, ExpressionsFollowTheResizedParent)
{
    CWidget parent(nullptr, Rect(0, 0, 100, 100), false, "parent", "");
    CWidget* child = new CWidget(&parent, Rect(), false, "child", "");
    child->SetRectExpressions("parent.x + 2", "parent.y + 22", "parent.w - 4", "parent.h - 24");
    EXPECT_EQ(child->GetRect().w, 96);
    // The expressions are worked out again from the new size: 200 - 4 = 196 and 150 - 24 = 126.
    parent.Resize(200, 150);
    EXPECT_EQ(child->GetRect().w, 196);
    EXPECT_EQ(child->GetRect().h, 126);

    // Four numbers drop the expressions again.
    child->SetResizeMode(CWidget::RESIZE_KEEP);
    child->SetRectExpressions("1", "2", "3", "4");
    parent.Resize(300, 300);
    // A left-over "parent.w - 4" would give 296 here. RESIZE_KEEP makes sure the resize mode does
    // not change the width either.
    EXPECT_EQ(child->GetRect().w, 3);
    EXPECT_EQ(child->GetRect().x, 1);
}

TEST_F(WidgetTest, ResizeModesFollowTheParent)
{
    const struct
    {
        int mode;
        Rect oldParent;
        Point newSize;
        Rect expected;
    } cases[] = {
        // Scale: relative (100, 50), 200 x 100 in a parent halved.
        {CWidget::RESIZE_SCALE, Rect(0, 0, 800, 600), Point(400, 300), Rect(50, 25, 100, 50)},
        // Centre: the size stays, the absolute centre (200, 100) is halved.
        {CWidget::RESIZE_MOVE_CENTRE, Rect(0, 0, 800, 600), Point(400, 300),
         Rect(0, 0, 200, 100)},
        {CWidget::RESIZE_KEEP, Rect(0, 0, 800, 600), Point(400, 300), Rect(100, 50, 200, 100)},
        {7, Rect(0, 0, 800, 600), Point(400, 300), Rect(100, 50, 200, 100)},
        // A parent that had no width: no scaling, no division by 0.
        {CWidget::RESIZE_SCALE, Rect(0, 0, 0, 600), Point(400, 300), Rect(100, 50, 200, 100)},
        {CWidget::RESIZE_MOVE_CENTRE, Rect(0, 0, 800, 0), Point(400, 300),
         Rect(100, 50, 200, 100)},
    };
    for (const auto& c : cases)
    {
        CWidget parent(nullptr, c.oldParent, false, "parent", "");
        // The parent is at (0, 0), so absolute and relative positions are the same in every row.
        CWidget* child = new CWidget(&parent, Rect(100, 50, 200, 100), false, "child", "");
        child->SetResizeMode(c.mode);
        // Scaling halves all four numbers. For the centre mode the centre (200, 100) becomes (100,
        // 50), and taking off half the size, (100, 50), gives (0, 0). The unknown mode 7 acts like
        // keep. If the old parent had no width or no height, both axes are left alone.
        parent.Resize(c.newSize.x, c.newSize.y);
        const Rect r = child->GetRect();
        EXPECT_EQ(r.x, c.expected.x) << "mode " << c.mode;
        EXPECT_EQ(r.y, c.expected.y) << "mode " << c.mode;
        EXPECT_EQ(r.w, c.expected.w) << "mode " << c.mode;
        EXPECT_EQ(r.h, c.expected.h) << "mode " << c.mode;
    }
}

TEST_F(WidgetTest, DesktopKeepsChildrenInsideAndGrandchildrenFollowTheShortenedMove)
{
    CDesktopWidget* desktop = Desktop(800, 600);
    CWidget* left = new CWidget(desktop, Rect(-50, 10, 100, 100), false, "left", "");
    CWidget* right = new CWidget(desktop, Rect(750, 550, 100, 100), false, "right", "");
    // The desktop pushes children back inside: -50 becomes 0, and a child 100 wide at 750 goes to
    // 800 - 100 = 700.
    EXPECT_EQ(left->GetRect().x, 0);
    EXPECT_EQ(left->GetRect().y, 10);
    EXPECT_EQ(right->GetRect().x, 700);
    EXPECT_EQ(right->GetRect().y, 500);

    // The fourth argument, true, makes the position relative to the parent, so the widget starts
    // at (710, 510).
    CWidget* inner = new CWidget(right, Rect(10, 10, 5, 5), true, "inner", "");
    right->MoveBy(50, -20);  // only the y move fits
    EXPECT_EQ(right->GetRect().x, 700);
    EXPECT_EQ(right->GetRect().y, 480);
    // The grandchild gets the move that was really made, (0, -20), and not the requested (50,
    // -20); otherwise it would drift out of its parent.
    EXPECT_EQ(inner->GetRect().x, 710);
    EXPECT_EQ(inner->GetRect().y, 490);

    desktop->SetClipping(false);
    CWidget* free = new CWidget(desktop, Rect(-50, 10, 100, 100), false, "free", "");
    // Without clipping the child may hang over the edge.
    EXPECT_EQ(free->GetRect().x, -50);
}

TEST_F(WidgetTest, PressesReachTheFrontChildThatTakesThem)
{
    std::vector<std::string> log;
    CWidget root(nullptr, Rect(0, 0, 200, 200), false, "root", "");
    CRecorder* back = new CRecorder(&root, Rect(0, 0, 100, 100), "back", &log);
    CRecorder* front = new CRecorder(&root, Rect(50, 50, 100, 100), "front", &log);

    // The point (60, 60) lies in both children. The one added last is in front and gets the press.
    Send(&root, EVENT_MOUSE_DOWN, 60, 60);
    EXPECT_EQ(log.back(), "front:4");

    back->BringToFront();
    Send(&root, EVENT_MOUSE_DOWN, 60, 60);
    EXPECT_EQ(log.back(), "back:4");

    // The front one refuses presses: the next one under the point gets it,
    // and the parent when none is left.
    back->SetIgnoreEvent(EVENT_MOUSE_DOWN, true);
    Send(&root, EVENT_MOUSE_DOWN, 60, 60);
    EXPECT_EQ(log.back(), "front:4");
    front->SetIgnoreEvent(EVENT_MOUSE_DOWN, true);
    log.clear();
    Send(&root, EVENT_MOUSE_DOWN, 60, 60);
    // The root takes it (and records nothing); front, the last one to get a
    // press, is told the pointer left it.
    EXPECT_EQ(log, (std::vector<std::string>{"front:2"}));
    EXPECT_EQ(GetMouseOverWidget(), &root);
}

TEST_F(WidgetTest, PointerOutAndOverOnlyWhenTheWidgetChanges)
{
    std::vector<std::string> log;
    CWidget root(nullptr, Rect(0, 0, 300, 100), false, "root", "");
    CRecorder* a = new CRecorder(&root, Rect(0, 0, 100, 100), "a", &log);
    new CRecorder(&root, Rect(100, 0, 100, 100), "b", &log);

    Send(&root, EVENT_MOUSE_MOVE, 10, 10, 0);
    Send(&root, EVENT_MOUSE_MOVE, 150, 10, 0);
    Send(&root, EVENT_MOUSE_MOVE, 160, 20, 0);
    // Out (2) goes to the old widget before over (3) goes to the new one, and over comes before
    // the move (1). The third move stays within the same widget and adds only a 1.
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "a:1", "a:2", "b:3", "b:1", "b:1"}));

    // Outside the root: dropped, the mouse-over widget stays.
    CWidget* over = GetMouseOverWidget();
    Send(&root, EVENT_MOUSE_MOVE, 500, 10, 0);
    EXPECT_EQ(GetMouseOverWidget(), over);

    // A widget that refuses "over" still becomes the mouse-over widget.
    log.clear();
    a->SetIgnoreEvent(EVENT_MOUSE_OVER, true);
    a->SetIgnoreEvent(EVENT_MOUSE_OVER, true);
    // The event list refuses "over", so the widget gets the move without a 3 before it.
    Send(&root, EVENT_MOUSE_MOVE, 10, 10, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:1"}));
    EXPECT_EQ(GetMouseOverWidget(), a);
    // The event was refused twice above, yet one call takes the refusal back, so it must be stored
    // only once.
    a->SetIgnoreEvent(EVENT_MOUSE_OVER, false);
    a->SetIgnoreEvent(EVENT_MOUSE_MOVE + 40, false);  // not in the list: nothing
    EXPECT_FALSE(a->IgnoresEvent(EVENT_MOUSE_OVER));
    EXPECT_TRUE(a->IgnoresEvent(EVENT_FOCUS_GAINED));
}

TEST_F(WidgetTest, FocusGoesToTheOutermostWidgetThatAcceptsIt)
{
    std::vector<std::string> log;
    CWidget root(nullptr, Rect(0, 0, 300, 300), false, "root", "");
    CRecorder* box = new CRecorder(&root, Rect(0, 0, 200, 200), "box", &log);
    CRecorder* field = new CRecorder(box, Rect(10, 10, 50, 50), "field", &log);
    CRecorder* other = new CRecorder(&root, Rect(250, 250, 50, 50), "other", &log);
    // The box around the field keeps its default refusal, so the request passes it by and reaches
    // the field.
    field->SetIgnoreEvent(EVENT_FOCUS_GAINED, false);
    field->SetIgnoreEvent(EVENT_FOCUS_LOST, false);
    other->SetIgnoreEvent(EVENT_FOCUS_GAINED, false);

    CFocusEvent request(EVENT_FOCUS_GAINED, 20, 20);
    root.HandleEvent(request);
    EXPECT_TRUE(request.IsConsumed());
    EXPECT_EQ(GetFocusWidget(), field);
    EXPECT_TRUE(HasKeyboardFocus(field));

    CFocusEvent again(EVENT_FOCUS_GAINED, 20, 20);
    root.HandleEvent(again);
    // The field already has the focus, so the request is consumed without a second "gained" in the
    // log.
    EXPECT_TRUE(again.IsConsumed());
    EXPECT_EQ(log, (std::vector<std::string>{"field:8"}));

    CFocusEvent toOther(EVENT_FOCUS_GAINED, 260, 260);
    root.HandleEvent(toOther);
    // The old widget is told of its loss before the new one is told of its gain.
    EXPECT_EQ(log, (std::vector<std::string>{"field:8", "field:9", "other:8"}));
    EXPECT_EQ(GetFocusWidget(), other);

    // Directly: lost, then gained, also to the widget that has it already.
    log.clear();
    root.SetFocus(other);
    EXPECT_EQ(log, (std::vector<std::string>{"other:8"}));  // other refuses "lost"
    root.SetFocus(nullptr);
    // Null does not clear the focus through this call; it leaves it as it was.
    EXPECT_EQ(GetFocusWidget(), other);

    // Destroying the focused widget: no focus, no "lost".
    log.clear();
    // The widget also has to leave its parent's list here, or the root would delete it again at
    // the end of the test.
    delete other;
    EXPECT_EQ(GetFocusWidget(), nullptr);
    EXPECT_TRUE(HasKeyboardFocus(nullptr));
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetTest, LayersFollowTheTree)
{
    CWidget desktop;
    CWidget* a = new CWidget(&desktop, Rect(), false, "a", "");
    // The first child gets layer 24. Numbers go down towards the front.
    EXPECT_EQ(a->GetLayer(), 24);
    // The span counts the widget itself and everything below it: here the root and one child.
    EXPECT_EQ(desktop.GetLayerRecord()->GetSpan(), 2);
    CWidget* a1 = new CWidget(a, Rect(), false, "a1", "");
    EXPECT_EQ(a1->GetLayer(), 23);
    EXPECT_EQ(a->GetLayerRecord()->GetSpan(), 2);
    EXPECT_EQ(desktop.GetLayerRecord()->GetSpan(), 3);
    CWidget* b = new CWidget(&desktop, Rect(), false, "b", "");
    EXPECT_EQ(a->GetLayer(), 24);
    EXPECT_EQ(a1->GetLayer(), 23);
    // A new sibling goes in front of the whole subtree of the first one, which takes up 24 and 23.
    EXPECT_EQ(b->GetLayer(), 22);
    EXPECT_EQ(desktop.GetLayerRecord()->GetSpan(), 4);

    // Sprites follow their widget's layer.
    CRecordingSprite* sprite = GiveSprite(a1);
    EXPECT_EQ(sprite->GetLayer(), 23);
    // The whole subtree moves: the other child drops back to 24, and this widget and its own child
    // close up to 23 and 22.
    a->BringToFront();
    EXPECT_EQ(b->GetLayer(), 24);
    EXPECT_EQ(a->GetLayer(), 23);
    EXPECT_EQ(a1->GetLayer(), 22);
    EXPECT_EQ(sprite->GetLayer(), 22);

    delete a;
    // Deleting the widget took its child along, leaving the root and one child.
    EXPECT_EQ(desktop.GetLayerRecord()->GetSpan(), 2);
    EXPECT_EQ(desktop.FindByName("a1"), nullptr);
    EXPECT_EQ(desktop.FindByName("b"), b);
}

// Captures a mouse event target that, when called, destroys or releases
// another one.
class CCapturer : public IEventBase
{
public:
    explicit CCapturer(std::vector<std::string>* log, const std::string& name)
        : myLog(log), myName(name)
    {
    }
    // The capture dispatch calls OnMouseEvent, so nothing needs to happen here.
    void HandleEvent(IEvent&) override {}
    void OnMouseEvent(const CMouseEvent&) override
    {
        myLog->push_back(myName);
        if (destroy)
        {
            // The member is cleared before the delete, so a later event cannot delete the same
            // object twice.
            IEventBase* victim = destroy;
            destroy = nullptr;
            delete victim;
        }
        if (release) ReleaseMouse(release);
        if (releaseSelf) ReleaseMouse(this);
    }

    // Deleted on the next mouse event, so it must point to an object made with new.
    IEventBase* destroy = nullptr;
    IEventBase* release = nullptr;
    bool releaseSelf = false;

private:
    std::vector<std::string>* myLog;
    std::string myName;
};

TEST_F(WidgetTest, CaptureDispatchSkipsWhatEarlierHandlersReleasedOrDestroyed)
{
    std::vector<std::string> log;
    CCapturer first(&log, "first");
    // On the heap, because the first target deletes it during the dispatch.
    CCapturer* second = new CCapturer(&log, "second");
    CCapturer third(&log, "third");
    CCapturer fourth(&log, "fourth");
    CaptureMouse(&first);
    CaptureMouse(second);
    CaptureMouse(&third);
    CaptureMouse(&third);  // once only
    CaptureMouse(&fourth);

    first.destroy = second;
    first.release = &third;
    fourth.releaseSelf = true;
    // The first target changes the list while it is being walked: the second is destroyed without
    // a release and the third is released. Neither may be called, and the fourth must not be
    // skipped because of the gap. It then takes itself off the list from inside its own call.
    SendToMouseCaptures(Mouse(EVENT_MOUSE_MOVE, 1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "fourth"}));
    EXPECT_TRUE(HasMouseCapture(&first));
    // It was captured twice but released once, which shows that the second capture added no entry.
    EXPECT_FALSE(HasMouseCapture(&third));
    EXPECT_FALSE(HasMouseCapture(&fourth));
    // This target lives on the stack, so its capture is ended before it goes out of scope.
    ReleaseMouse(&first);
}

TEST_F(WidgetTest, EveryWidgetClassIsRegisteredByName)
{
    CWidgetFactory* factory = kest::CStaticSingleton<CWidgetFactory>::GetSingletonPtr();
    for (const char* name : {"CWidget", "CButtonWidget", "CModifiedButtonWidget", "CCheckboxWidget",
                             "CSliderWidget", "CTextInputWidget", "CWindowWidget"})
    {
        // The caller owns what the factory makes. The widget has no parent to delete it, so the
        // unique_ptr does so after each name.
        std::unique_ptr<CWidget> made(factory->Create(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->GetParent(), nullptr) << name;
    }
    // The desktop is the exception: the factory returns the shared singleton, which must not be
    // put into a unique_ptr.
    EXPECT_EQ(factory->Create("CDesktopWidget"),
              kest::CStaticSingleton<CDesktopWidget>::GetSingletonPtr());
    EXPECT_EQ(factory->Create("CNoSuchWidget"), nullptr);
    EXPECT_EQ(kest::css::CSSObject<CWindowWidget>::GetSingletonPtr()->myClassName, "CWindowWidget");

    // A taken name keeps its first maker.
    EXPECT_FALSE(factory->Register<CWindowWidget>("CWidget"));
    std::unique_ptr<CWidget> plain(factory->Create("CWidget"));
    // Had the second registration replaced the maker, this would be a window; the null cast shows
    // that "CWidget" still makes the plain class.
    EXPECT_EQ(dynamic_cast<CWindowWidget*>(plain.get()), nullptr);
}

} // namespace
