// A movable, resizable window inside another widget (in practice the
// desktop): a title bar that raises it when clicked, moves it when dragged
// and maximises or restores it on a double click, a maximise and a close
// button, and a client area that holds the content. Its borders resize it
// with the left button, with the matching cursor shown while the pointer is
// on one. Closing only sets a flag that the owner polls (IsClosed).
// Main thread only.
#ifndef KEST_UI_WINDOW_H
#define KEST_UI_WINDOW_H

#include "kest/ui/button.h"
#include "kest/ui/widget.h"

namespace kest {
namespace ui {

class CWindowWidget : public CWidget
{
public:
    enum EEdge : int
    {
        EDGE_LEFT = 1,
        EDGE_RIGHT = 2,
        EDGE_TOP = 4,
        EDGE_BOTTOM = 8
    };
    static constexpr const char* TITLEBAR_SPRITE = "data/gui/titlebar.png";
    static constexpr const char* MAXIMIZE_SPRITE = "data/gui/maximize.png";
    static constexpr const char* CLOSE_SPRITE = "data/gui/close.png";

    CWindowWidget();
    CWindowWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                  const std::string& spriteFile);

    void HandleEvent(IEvent& event) override;
    void OnMouseEvent(const CMouseEvent& event) override;

    virtual CWidget* GetClientArea() const { return myClientArea; }
    CWidget* GetClientWidget() const { return GetClientArea(); }
    bool IsClosed() const { return myClosed; }
    bool IsMaximized() const { return myMaximized; }
    bool IsResizing() const { return myResizing; }

    void ToggleMaximize();
    void Close() { myClosed = true; }
    void Raise() { BringToFront(); }
    void DragBy(int dx, int dy) { MoveBy(dx, dy); }

    // 0 outside the window; else the border flags of the point (corners widen).
    int GetResizeEdges(const Point& point) const;
    static int GetResizeCursor(int edges);
    void ResizeByEdges(int edges, int x, int y);

    CButtonWidget* GetTitleBar() const { return myTitleBar; }
    CButtonWidget* GetMaximizeButton() const { return myMaximizeButton; }
    CButtonWidget* GetCloseButton() const { return myCloseButton; }
    void SetMinimumSize(int w, int h)
    {
        myMinWidth = w;
        myMinHeight = h;
    }

    // Enters the maker under the name and records it as the class name of
    // the window's slot table.
    static void Register(const std::string& name);

private:
    void Build();
    void ShowCursor(const CMouseEvent& event, int cursor);

    CButtonWidget* myMaximizeButton;
    CButtonWidget* myCloseButton;
    CButtonWidget* myTitleBar;
    CWidget* myClientArea;
    bool myClosed;
    bool myResizable;
    bool myMaximized;
    Rect myRestoreRect;
    int myResizeEdges;
    int myResizeButtons;
    bool myResizing;
    Point myResizeOffset;
    bool myCursorChanged;
    int myMinWidth;
    int myMinHeight;
};

} // namespace ui
} // namespace kest

#endif
