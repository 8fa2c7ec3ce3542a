/*
 * Assembles a framed window from child widgets and lets its border be dragged to resize it. Build
 * places the title bar, buttons and client area by expressions and connects their signals to this
 * window's slots. In OnMouseEvent a press on the border fixes the edges and captures the mouse,
 * moves feed ResizeByEdges, and the release ends the capture. Maximizing turns border resizing off
 * until the next toggle.
 */
#include "kest/ui/window.h"

#include "kest/ui/widgetfactory.h"
#include "kest/utils/signalslot/cssobject.h"

namespace kest {
namespace ui {

CWindowWidget::CWindowWidget() : CWidget() { Build(); }

CWindowWidget::CWindowWidget(CWidget* parent, const Rect& rect, bool relative,
                             const std::string& name, const std::string& spriteFile)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    Build();
}

// Runs in the constructor bodies because the children need the finished base part as their parent.
// Title bar and client area stay two pixels inside the window's outline, which leaves a frame
// where the pointer reaches the window itself.
void CWindowWidget::Build()
{
    myClosed = false;
    myResizable = true;
    myMaximized = false;
    myRestoreRect = Rect();
    myResizeEdges = 0;
    myResizeButtons = BUTTON_LEFT;
    myResizing = false;
    myResizeOffset = Point();
    myCursorChanged = false;
    myMinWidth = 100;
    myMinHeight = 50;

    // Placeholder that each SetRectExpressions call replaces at once. With the window at x 0 and
    // 300 wide, the maximize button covers x 250 to 269 and the close button 275 to 294.
    const Rect start(0, 0, 1, 1);
    myTitleBar = new CButtonWidget(this, start, false, "", TITLEBAR_SPRITE);
    myTitleBar->SetRectExpressions("parent.x + 2", "parent.y + 2", "parent.w - 4", "20");
    myMaximizeButton = new CButtonWidget(this, start, false, "", MAXIMIZE_SPRITE);
    myMaximizeButton->SetRectExpressions("parent.x + parent.w - 50", "parent.y + 2", "20", "20");
    myCloseButton = new CButtonWidget(this, start, false, "", CLOSE_SPRITE);
    myCloseButton->SetRectExpressions("parent.x + parent.w - 25", "parent.y + 2", "20", "20");

    myMaximizeButton->SetDoubleClickEnabled(false);
    myMaximizeButton->SetDraggable(false);
    myCloseButton->SetDoubleClickEnabled(false);
    myCloseButton->SetDraggable(false);
    myTitleBar->SetDraggable(true);
    myTitleBar->SetDragButtons(BUTTON_LEFT);

    myTitleBar->myClicked.Connect(this, &CWindowWidget::Raise);
    myTitleBar->myDragged.Connect(this, &CWindowWidget::DragBy);
    myTitleBar->myDoubleClicked.Connect(this, &CWindowWidget::ToggleMaximize);
    myMaximizeButton->myClicked.Connect(this, &CWindowWidget::ToggleMaximize);
    myCloseButton->myClicked.Connect(this, &CWindowWidget::Close);

    myClientArea = new CWidget(this, start, false, "", "");
    myClientArea->SetRectExpressions("parent.x + 2", "parent.y + 22", "parent.w - 4",
                                     "parent.h - 24");
    myResizeMode = RESIZE_KEEP;
}

void CWindowWidget::HandleEvent(IEvent& event)
{
    // Raised before the event is passed on, so that a press on a child counts too, and because a
    // slot run by it may destroy the window.
    if (event.GetType() == EVENT_MOUSE_DOWN) BringToFront();
    CWidget::HandleEvent(event);
}

void CWindowWidget::ShowCursor(const CMouseEvent& event, int cursor)
{
    if (IMouse* mouse = event.GetSource()) mouse->SetCursor(cursor);
}

void CWindowWidget::OnMouseEvent(const CMouseEvent& event)
{
    const Point p = event.GetPosition();
    switch (event.GetType())
    {
    case EVENT_MOUSE_DOWN:
    {
        if (!myResizable || !event.Matches(myResizeButtons)) break;
        const int edges = GetResizeEdges(p);
        if (edges == 0) break;
        myResizing = true;
        // Added to a later pointer position, this gives the old origin plus the distance dragged:
        // x 100 pressed at 102 stores -2, and a pointer at 92 gives 90.
        myResizeOffset = Point(myRect.x - p.x, myRect.y - p.y);
        CaptureMouse(this);
        myResizeEdges = edges;
        break;
    }
    case EVENT_MOUSE_MOVE:
    {
        if (myResizing)
        {
            ResizeByEdges(myResizeEdges, p.x + myResizeOffset.x, p.y + myResizeOffset.y);
            break;
        }
        const int edges = GetResizeEdges(p);
        if (edges != 0)
        {
            ShowCursor(event, GetResizeCursor(edges));
            myCursorChanged = true;
        }
        else if (myCursorChanged)
        {
            ShowCursor(event, CURSOR_ARROW);
            myCursorChanged = false;
        }
        break;
    }
    case EVENT_MOUSE_UP:
        if (myResizable && event.Matches(myResizeButtons))
        {
            myResizing = false;
            ReleaseMouse(this);
        }
        if (myCursorChanged)
        {
            ShowCursor(event, CURSOR_ARROW);
            myCursorChanged = false;
        }
        break;
    case EVENT_MOUSE_OUT:
        // The pointer may run ahead of the border during a resize, and the resize cursor has to
        // stay until the release.
        if (myResizing) break;
        if (myCursorChanged) ShowCursor(event, CURSOR_ARROW);
        myCursorChanged = false;
        break;
    default:
        break;
    }
}

// Takes pointer plus myResizeOffset. A left or top drag moves the origin and the size absorbs the
// difference: x 100, w 200 dragged to x 90 gives w 210, right edge still at 300. A right or bottom
// drag removes the offset again and sizes up to the pointer.
void CWindowWidget::ResizeByEdges(int edges, int x, int y)
{
    Rect r = myRect;
    const int oldX = r.x;
    const int oldY = r.y;
    if (edges & EDGE_LEFT) r.x = x;
    if (edges & EDGE_TOP) r.y = y;
    if (edges & EDGE_RIGHT) r.w = x - myResizeOffset.x - r.x;
    if (edges & EDGE_BOTTOM) r.h = y - myResizeOffset.y - r.y;
    // Clamped before the origin shift is added, so a right or bottom drag that goes too small
    // keeps its origin; the later clamp would move it.
    if (r.w < myMinWidth) r.w = myMinWidth;
    if (r.h < myMinHeight) r.h = myMinHeight;
    r.w += oldX - r.x;
    r.h += oldY - r.y;
    if (myParent) r = myParent->TransformRect(r);
    if (r.w < myMinWidth)
    {
        r.x -= myMinWidth - r.w;
        r.w = myMinWidth;
    }
    if (r.h < myMinHeight)
    {
        r.y -= myMinHeight - r.h;
        r.h = myMinHeight;
    }
    MoveTo(r.x, r.y);
    Resize(r.w, r.h);
}

// The outer three pixels decide whether there is a hit; after that, corners widen to 20 pixels. In
// a 300 by 200 window at 100, 100, point 110, 101 gives top and left, while 110, 110 gives 0.
int CWindowWidget::GetResizeEdges(const Point& point) const
{
    if (!Contains(myRect, point)) return 0;
    const int left = myRect.x, right = myRect.x + myRect.w;
    const int top = myRect.y, bottom = myRect.y + myRect.h;
    int edges = 0;
    if (point.x >= left && point.x < left + 3) edges |= EDGE_LEFT;
    if (point.x >= right - 3 && point.x < right) edges |= EDGE_RIGHT;
    if (point.y >= top && point.y < top + 3) edges |= EDGE_TOP;
    if (point.y >= bottom - 3 && point.y < bottom) edges |= EDGE_BOTTOM;
    if (edges == 0) return 0;
    if (point.x < left + 20) edges |= EDGE_LEFT;
    if (point.x >= right - 20) edges |= EDGE_RIGHT;
    if (point.y < top + 20) edges |= EDGE_TOP;
    if (point.y >= bottom - 20) edges |= EDGE_BOTTOM;
    return edges;
}

int CWindowWidget::GetResizeCursor(int edges)
{
    switch (edges)
    {
    case EDGE_LEFT:
    case EDGE_RIGHT: return CURSOR_RESIZE_HORIZONTAL;
    case EDGE_TOP:
    case EDGE_BOTTOM: return CURSOR_RESIZE_VERTICAL;
    case EDGE_LEFT | EDGE_TOP:
    case EDGE_RIGHT | EDGE_BOTTOM: return CURSOR_RESIZE_DIAGONAL_MAIN;
    case EDGE_RIGHT | EDGE_TOP:
    case EDGE_LEFT | EDGE_BOTTOM: return CURSOR_RESIZE_DIAGONAL_ANTI;
    default: return 0;
    }
}

void CWindowWidget::ToggleMaximize()
{
    myMaximized = !myMaximized;
    if (myMaximized)
    {
        // Saved before MoveTo and Resize change myRect. Without a parent the rectangle stays as it
        // is and only the flags and resize mode change.
        myRestoreRect = myRect;
        myResizable = false;
        myResizeMode = RESIZE_SCALE;
        if (myParent)
        {
            MoveTo(myParent->GetRect().x, myParent->GetRect().y);
            Resize(myParent->GetRect().w, myParent->GetRect().h);
        }
    }
    else
    {
        myResizable = true;
        myResizeMode = RESIZE_KEEP;
        Resize(myRestoreRect.w, myRestoreRect.h);
        MoveTo(myRestoreRect.x, myRestoreRect.y);
    }
    if (myParent) OnParentResize(myParent->GetRect());
}

void CWindowWidget::Register(const std::string& name)
{
    CStaticSingleton<CWidgetFactory>::GetSingletonPtr()->Register<CWindowWidget>(name);
    css::CSSObject<CWindowWidget>::GetSingletonPtr()->myClassName = name;
}

} // namespace ui
} // namespace kest
