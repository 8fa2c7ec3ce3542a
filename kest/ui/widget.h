// Widgets: the engine's user interface is a tree of CWidget, each a rectangle
// with a parent, an ordered list of children it owns (front first), an
// optional sprite that shows it, a name, the event types it refuses, a
// drawing layer derived from its place in the tree and, optionally, four
// layout expressions ("parent.x + parent.w - 25", layoutexpression.h) that recompute its
// rectangle whenever the parent is resized. Mouse events go down the tree to
// the front-most widget under the pointer that takes them, focus requests to
// the outermost widget under a click that accepts focus, key events to the
// one keyboard target (event.h).
//
// Ownership: a widget made with a parent belongs to it; one made without
// (the desktop, factory widgets) belongs to its maker. Destroying a widget
// destroys its children, releases its sprite and disconnects every signal
// connection that reaches it. Widgets that emit signals check, after each
// emission, that the slot did not destroy them (IsAlive / CLifeGuard).
// Main thread only.
#ifndef KEST_UI_WIDGET_H
#define KEST_UI_WIDGET_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/ui/event.h"
#include "kest/ui/layoutexpression.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/signalslot/signal.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace kest {
namespace ui {

// Places, sizes and layers the widgets' sprites. A widget takes its parent's
// handler; the game's menus install their own with a layer offset.
class CSpriteHandler
{
public:
    CSpriteHandler(int layerOffset = 0, bool screenSpace = true)
        : myLayerOffset(layerOffset), myScreenSpace(screenSpace)
    {
    }
    virtual ~CSpriteHandler() {}

    // Made on first use (offset 0, the screen-space flag of that moment).
    static CSpriteHandler* GetDefault();

    // Empty file name: no sprite.
    virtual CSpritePtr LoadSprite(const std::string& file);
    virtual void MoveSprite(const CSpritePtr& sprite, int x, int y);
    // Animated sprites keep their own size.
    virtual void ResizeSprite(const CSpritePtr& sprite, int w, int h);
    virtual void SetSpriteLayer(const CSpritePtr& sprite, int layer);
    virtual int GetSpriteLayer(const CSpritePtr& sprite);
    virtual Rect GetSpriteRect(const CSpritePtr& sprite);
    virtual void SetSpriteText(const CSpritePtr& sprite, const std::string& text);
    virtual void PlayAnimation(const CSpritePtr& sprite, const std::string& name);
    virtual void SetSliderValue(const CSpritePtr& sprite, float value);
    // A text sprite's font without an aligner gets the left one first: the
    // field needs caret positions.
    virtual void SetSingleLine(const CSpritePtr& sprite, bool singleLine);
    virtual void SetTextCursor(const CSpritePtr& sprite, int index);
    virtual Point GetCharPosition(const CSpritePtr& sprite, int index);
    virtual int GetCharIndexAt(const CSpritePtr& sprite, const Point& point);

    int GetLayerOffset() const { return myLayerOffset; }
    void SetLayerOffset(int offset) { myLayerOffset = offset; }
    bool IsScreenSpace() const { return myScreenSpace; }
    void SetScreenSpace(bool screenSpace) { myScreenSpace = screenSpace; }

private:
    int myLayerOffset;
    bool myScreenSpace;
};

// The slider sprite lives in its own module; it hands the ui its value setter
// here (null: slider values are not shown).
typedef void (*SliderValueSetter)(CSprite* sprite, float value);
void SetSliderValueSetter(SliderValueSetter setter);

// A widget's drawing layer: its own number and the span of numbers its
// subtree takes. Lower numbers are drawn in front.
class CWidgetLayer
{
public:
    explicit CWidgetLayer(CWidget* owner) : myLayer(25), mySpan(1), myOwner(owner) {}

    int GetLayer() const { return myLayer; }
    int GetSpan() const { return mySpan; }
    void SetLayer(int layer);
    void SetSpan(int span, bool notify);
    void Shift(int delta);
    void RestackChildren(bool recurse, bool notify);
    void RestackFrom(CWidget* child);
    void MoveChildToFront(CWidget* child);

private:
    int myLayer;
    int mySpan;
    CWidget* myOwner;
};

class CWidget : public IEventBase
{
public:
    // Resize modes: how a widget follows a resized parent without expressions.
    enum EResizeMode : int
    {
        RESIZE_KEEP = 0,
        RESIZE_SCALE = 1,
        RESIZE_MOVE_CENTRE = 2
    };

    CWidget();
    // Relative: the rectangle's x, y count from the parent's. An empty sprite
    // file loads no sprite.
    CWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
            const std::string& spriteFile);
    ~CWidget() override;

    void HandleEvent(IEvent& event) override;
    virtual bool IsEmpty() const { return myChildren.empty(); }
    virtual void MoveTo(const Point& position);
    virtual void MoveBy(const Point& delta);
    virtual void Resize(const Point& size);
    virtual void Resize(int w, int h);
    virtual int GetResizeMode() const { return myResizeMode; }
    virtual bool IgnoresEvent(int type) const;
    virtual void SetIgnoreEvent(int type, bool ignore);
    // Acts on the global focus, whatever widget it is called on.
    virtual void SetFocus(CWidget* target);
    // How this widget, as a parent, adjusts a child's rectangle.
    virtual Rect TransformRect(const Rect& rect) const { return rect; }
    virtual void SetRect(const Rect& rect);
    virtual void UpdateSprite();
    virtual void UpdateSpriteLayer();
    // The parent's rectangle before its resize.
    virtual void OnParentResize(const Rect& oldParentRect);

    void MoveTo(int x, int y) { MoveTo(Point(x, y)); }
    void MoveBy(int dx, int dy) { MoveBy(Point(dx, dy)); }
    bool IgnoresEvent(const IEvent& event) const { return IgnoresEvent(event.GetType()); }

    const Rect& GetRect() const { return myRect; }
    Rect GetRelativeRect() const;
    const std::string& GetName() const { return myName; }
    void SetName(const std::string& name) { myName = name; }
    CWidget* GetParent() const { return myParent; }
    int GetLayer() const { return myLayer->GetLayer(); }
    CWidgetLayer* GetLayerRecord() const { return myLayer; }
    void SetResizeMode(int mode) { myResizeMode = mode; }

    CSpritePtr GetSprite() const { return mySprite; }
    bool HasSprite() const { return !mySprite.IsNull(); }
    void SetSprite(const CSpritePtr& sprite);
    CSpriteHandler* GetSpriteHandler() const { return mySpriteHandler; }
    // Not owned; null means the default handler.
    void SetSpriteHandler(CSpriteHandler* handler);

    // Four numbers set the rectangle at once; any expression among them keeps
    // all four as layout expressions, evaluated now and on parent resizes.
    void SetRectExpressions(const std::string& x, const std::string& y, const std::string& w,
                            const std::string& h);
    const CLayoutExpressions* GetLayoutExpressions() const { return myLayout; }

    void AddChild(CWidget* child);
    void RemoveChild(CWidget* child);
    void SetParent(CWidget* parent);
    void BringToFront();
    const std::list<CWidget*>& GetChildren() const { return myChildren; }

    // The first child (front first) containing the point that comes after
    // `after` in the walk; this widget when none does (null when after is this).
    CWidget* FindChildAt(const Point& point, CWidget* after);
    CWidget* FindDeepestAt(const Point& point);
    CWidget* FindByName(const std::string& name);

    // Signal connections that reach this widget (disconnected on destruction).
    CSignal& GetIncomingConnections() { return myConnections; }

    // A weak mark that expires when the widget is destroyed: a widget keeps
    // one across a signal emission to learn whether the slot deleted it.
    std::weak_ptr<void> GetLifeMark() const { return myLife; }

    static bool Contains(const Rect& rect, const Point& point);

protected:
    // What a slot that destroyed the widget leaves behind.
    class CLifeGuard
    {
    public:
        explicit CLifeGuard(const CWidget* widget) : myMark(widget->GetLifeMark()) {}
        bool IsAlive() const { return !myMark.expired(); }

    private:
        std::weak_ptr<void> myMark;
    };

    void PlayAnimation(const std::string& name);
    void RouteMouseEvent(const CMouseEvent& event);
    void RouteFocusEvent(CFocusEvent& event);

    CSignal myConnections;
    std::list<CWidget*> myChildren;
    CWidget* myParent;
    Rect myRect;
    CSpritePtr mySprite;
    CSpriteHandler* mySpriteHandler;
    std::string myName;
    std::vector<int> myIgnoredEvents;
    int myResizeMode;
    CLayoutExpressions* myLayout;
    CWidgetLayer* myLayer;

private:
    friend class CWidgetLayer;  // reorders the children it stacks

    void Construct(CWidget* parent, const Rect& rect, bool relative, const std::string& spriteFile);

    std::shared_ptr<char> myLife;
};

} // namespace ui
} // namespace kest

#endif
