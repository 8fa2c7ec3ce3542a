// The window widget: borders and cursors, resizing with its limits,
// maximise and restore, the title bar, closing and raising.
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/window.h"

using namespace kest::ui;
using namespace kest_ui_test;

namespace {

class CCursorMouse : public IMouse
{
public:
    Point GetPosition() const override { return Point(); }
    Point GetMovement() const override { return Point(); }
    int GetButtons() const override { return 0; }
    void HideCursor() override {}
    void ShowCursor() override {}
    void SetCursor(int cursor) override { cursors.push_back(cursor); }
    std::vector<int> cursors;
};

// Every test starts with one window covering x 100 to 399 and y 100 to 299 on the desktop. The far
// sides, 400 and 300, are already outside, and most numbers below are measured from these four.
class WindowTest : public CUiTest
{
protected:
    void SetUp() override
    {
        CUiTest::SetUp();
        desktop = Desktop();
        // The desktop is the parent, and a widget deletes its children in its destructor, so no
        // test deletes the window.
        window = new CWindowWidget(desktop, Rect(100, 100, 300, 200), false, "w", "");
    }

    // Sends the event in at the desktop, so it is routed through the widget tree as real input
    // would be. Drags pass 1 for the held button on their moves, a plain hover passes 0.
    void Mouse(int type, int x, int y, int buttons = BUTTON_LEFT)
    {
        CMouseEvent event(type, x, y, buttons, &mouse);
        desktop->HandleEvent(event);
    }

    CDesktopWidget* desktop = nullptr;
    CWindowWidget* window = nullptr;
    CCursorMouse mouse;
};

TEST_F(WindowTest, ChildrenFollowTheWindow)
{
    const Rect title = window->GetTitleBar()->GetRect();
    // A border of 2 px on each side: 100 + 2 = 102 and 300 - 4 = 296. The buttons are placed from
    // the right side, 400 - 25 = 375 and 400 - 50 = 350.
    EXPECT_EQ(title.x, 102);
    EXPECT_EQ(title.w, 296);
    EXPECT_EQ(window->GetCloseButton()->GetRect().x, 375);
    EXPECT_EQ(window->GetMaximizeButton()->GetRect().x, 350);
    const Rect client = window->GetClientArea()->GetRect();
    EXPECT_EQ(client.y, 122);
    EXPECT_EQ(client.h, 176);
    window->Resize(400, 300);
    // The right side is now at 500, so the close button goes to 500 - 25 = 475, and the client
    // area takes the whole 100 px of added height.
    EXPECT_EQ(window->GetCloseButton()->GetRect().x, 475);
    EXPECT_EQ(window->GetClientArea()->GetRect().h, 276);
}

TEST_F(WindowTest, BordersAndCursors)
{
    // The corners reach further along a border than the border is thick: (115, 101) is 15 px from
    // the left side yet counts as left and top, while (110, 110) lies on no border at all.
    // Opposite corners share a cursor, 8 for top left and bottom right.
    const struct
    {
        Point at;
        int edges;
        int cursor;
    } cases[] = {
        {Point(101, 150), CWindowWidget::EDGE_LEFT, 6},
        {Point(110, 110), 0, 0},
        {Point(115, 101), CWindowWidget::EDGE_LEFT | CWindowWidget::EDGE_TOP, 8},
        {Point(398, 290), CWindowWidget::EDGE_RIGHT | CWindowWidget::EDGE_BOTTOM, 8},
        {Point(398, 101), CWindowWidget::EDGE_RIGHT | CWindowWidget::EDGE_TOP, 9},
        {Point(250, 299), CWindowWidget::EDGE_BOTTOM, 7},
        {Point(400, 150), 0, 0},  // just outside
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(window->GetResizeEdges(c.at), c.edges) << c.at.x << "," << c.at.y;
        EXPECT_EQ(CWindowWidget::GetResizeCursor(c.edges), c.cursor) << c.at.x << "," << c.at.y;
    }
}

TEST_F(WindowTest, EdgesStopAtTheMinimumSize)
{
    // Left edge dragged to the right: the width stops at 100, the right edge stays.
    Mouse(EVENT_MOUSE_DOWN, 101, 150);
    EXPECT_TRUE(window->IsResizing());
    Mouse(EVENT_MOUSE_MOVE, 250, 150, 1);  // grabbed 1 px inside the edge
    EXPECT_EQ(window->GetRect().x, 249);
    EXPECT_EQ(window->GetRect().w, 151);
    // The edge would go to 389 and leave a width of 11, so the window is held at 100 wide with its
    // left side at 300.
    Mouse(EVENT_MOUSE_MOVE, 390, 150, 1);
    EXPECT_EQ(window->GetRect().w, 100);
    EXPECT_EQ(window->GetRect().x + window->GetRect().w, 400);
    Mouse(EVENT_MOUSE_UP, 390, 150);
    EXPECT_FALSE(window->IsResizing());
    EXPECT_FALSE(HasMouseCapture(window));

    // Bottom edge dragged upward stops at a height of 50.
    Mouse(EVENT_MOUSE_DOWN, 350, 299);
    Mouse(EVENT_MOUSE_MOVE, 350, 120, 1);
    EXPECT_EQ(window->GetRect().h, 50);
    EXPECT_EQ(window->GetRect().y, 100);
    Mouse(EVENT_MOUSE_UP, 350, 120);
}

TEST_F(WindowTest, MaximisedWindowsDoNotResizeButShowTheCursor)
{
    window->ToggleMaximize();
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->GetRect().w, 1024);
    EXPECT_EQ(window->GetRect().h, 768);
    Mouse(EVENT_MOUSE_MOVE, 1, 300, 0);
    // The whole list is compared, so a second SetCursor call for the same move would fail as well.
    EXPECT_EQ(mouse.cursors, (std::vector<int>{6}));
    Mouse(EVENT_MOUSE_DOWN, 1, 300);
    EXPECT_FALSE(window->IsResizing());
    Mouse(EVENT_MOUSE_UP, 1, 300);
    EXPECT_EQ(mouse.cursors.back(), 1);

    // It follows the desktop while maximised, and restores exactly.
    desktop->Resize(800, 600);
    EXPECT_EQ(window->GetRect().w, 800);
    // The desktop gets its first size back before the restore, and the window must return to the
    // rectangle from SetUp, not to one scaled by the two resizes.
    desktop->Resize(1024, 768);
    window->ToggleMaximize();
    EXPECT_EQ(window->GetRect().x, 100);
    EXPECT_EQ(window->GetRect().y, 100);
    EXPECT_EQ(window->GetRect().w, 300);
    EXPECT_EQ(window->GetRect().h, 200);
}

TEST_F(WindowTest, TitleBarMovesRaisesAndMaximises)
{
    CWindowWidget* other = new CWindowWidget(desktop, Rect(150, 150, 300, 200), false, "o", "");
    // A lower layer is nearer the front, and a new child goes in front of its siblings.
    EXPECT_LT(other->GetLayer(), window->GetLayer());
    // A press in the client area of the window behind raises it first.
    Mouse(EVENT_MOUSE_DOWN, 120, 200);
    Mouse(EVENT_MOUSE_UP, 120, 200);
    EXPECT_LT(window->GetLayer(), other->GetLayer());

    // Title bar dragged by (50, 30): the window and its children follow.
    Mouse(EVENT_MOUSE_DOWN, 200, 110);
    Mouse(EVENT_MOUSE_MOVE, 250, 140, 1);
    Mouse(EVENT_MOUSE_UP, 250, 140);
    EXPECT_EQ(window->GetRect().x, 150);
    EXPECT_EQ(window->GetRect().y, 130);
    EXPECT_EQ(window->GetClientArea()->GetRect().y, 152);

    // The maximise button and the close button.
    const Rect max = window->GetMaximizeButton()->GetRect();
    Mouse(EVENT_MOUSE_DOWN, max.x + 5, max.y + 5);
    Mouse(EVENT_MOUSE_UP, max.x + 5, max.y + 5);
    EXPECT_TRUE(window->IsMaximized());
    window->ToggleMaximize();
    // Read only after the restore, since the button moves with the right side of the window.
    const Rect close = window->GetCloseButton()->GetRect();
    // The second round clicks the same place once the window has closed. The window must still be
    // there to be asked, and must keep its size.
    for (int i = 0; i < 2; ++i)
    {
        Mouse(EVENT_MOUSE_DOWN, close.x + 5, close.y + 5);
        Mouse(EVENT_MOUSE_UP, close.x + 5, close.y + 5);
    }
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(window->GetRect().w, 300);
}

} // namespace
