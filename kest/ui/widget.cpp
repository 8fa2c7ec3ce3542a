/*
 * Holds the widget tree and what the widgets share: the focus, the keyboard target, the mouse
 * captures and the widget under the mouse. An event enters at HandleEvent and is passed from
 * parent to child by position, front child first, until a widget accepts it. Rectangles are
 * absolute, so moving or resizing a widget is carried on to its children explicitly. Each widget
 * owns its children and a layer record, and the records number the tree so that lower layers lie
 * in front. Handlers may destroy widgets, so the routing checks that a widget is still alive
 * before using it again, and destructors clear the shared pointers.
 */
#include "kest/ui/widget.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/font/font.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/text/textsprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kest {
namespace ui {

// ---------------------------------------------------------------------------
// Global ui state

namespace {

// The serial tells two captures by the same address apart, for instance when a target releases the
// mouse and captures it again, or a new object is built where an old one was.
struct SCaptureEntry
{
    IEventBase* target;
    std::uint64_t serial;
};

// These are plain pointers that own nothing. They stay valid because ~CWidget and ~IEventBase take
// the dying object out. The keyboard target can differ from the focus widget.
struct SUiState
{
    CWidget* focus = nullptr;
    IEventBase* keyboardTarget = nullptr;
    CWidget* mouseOver = nullptr;
    std::vector<SCaptureEntry> captures;
    std::uint64_t nextSerial = 1;
    bool screenSpace = true;
};

SUiState& State()
{
    // Built on the first call, so use from another file's static initialisation finds it ready.
    static SUiState state;
    return state;
}

SliderValueSetter& TheSliderValueSetter()
{
    static SliderValueSetter setter = nullptr;
    return setter;
}

} // namespace

CVector2<int> ReadPosition(int x, int y)
{
    if (State().screenSpace) return CVector2<int>(x, y);
    return GetCamera()->TransformPoint(CVector2<int>(x, y));
}

// Only the address is compared, so this is fine at a point where the derived parts are already
// gone.
IEventBase::~IEventBase()
{
    ReleaseMouse(this);
    ReleaseKeyboardTarget(this);
}

CWidget* GetFocusWidget() { return State().focus; }

// Changes the pointers without sending focus events; SetFocus and RouteFocusEvent do that. The
// keyboard target is replaced too, even one set separately, and null clears both.
void SetFocusWidget(CWidget* widget)
{
    State().focus = widget;
    State().keyboardTarget = widget;
}

void SetKeyboardTarget(IEventBase* target) { State().keyboardTarget = target; }
IEventBase* GetKeyboardTarget() { return State().keyboardTarget; }

void ReleaseKeyboardTarget(IEventBase* target)
{
    // Only the current holder can let go, so a late release by an earlier target leaves the new
    // one in place.
    if (State().keyboardTarget == target) State().keyboardTarget = nullptr;
}

bool HasKeyboardFocus(IEventBase* target) { return State().keyboardTarget == target; }

void SendToKeyboardFocus(const CKeyboardEvent& event)
{
    if (IEventBase* target = State().keyboardTarget) target->OnKeyboardEvent(event);
}

CWidget* GetMouseOverWidget() { return State().mouseOver; }
void SetMouseOverWidget(CWidget* widget) { State().mouseOver = widget; }

void CaptureMouse(IEventBase* target)
{
    // One entry per target, so nobody gets the same event twice and ReleaseMouse can stop at the
    // first match.
    if (!target || HasMouseCapture(target)) return;
    State().captures.push_back({target, State().nextSerial++});
}

bool HasMouseCapture(IEventBase* target)
{
    for (const SCaptureEntry& entry : State().captures)
        if (entry.target == target) return true;
    return false;
}

void ReleaseMouse(IEventBase* target)
{
    std::vector<SCaptureEntry>& captures = State().captures;
    for (auto it = captures.begin(); it != captures.end(); ++it)
        if (it->target == target)
        {
            captures.erase(it);
            return;
        }
}

void SendToMouseCaptures(const CMouseEvent& event)
{
    // A snapshot, each entry checked again before its call: a handler may
    // release or destroy any target, itself included, or capture new ones
    // (which join from the next event).
    const std::vector<SCaptureEntry> snapshot = State().captures;
    for (const SCaptureEntry& entry : snapshot)
    {
        bool present = false;
        // Both address and serial must match. A target captured as 3 that is released and captured
        // again as 5 no longer fits its snapshot entry and waits for the next event.
        for (const SCaptureEntry& now : State().captures)
            if (now.target == entry.target && now.serial == entry.serial) present = true;
        if (!present) continue;
        entry.target->OnMouseEvent(event);
        if (State().captures.empty()) return;
    }
}

bool IsScreenSpace() { return State().screenSpace; }

namespace impl {
void StoreScreenSpace(bool screenSpace) { State().screenSpace = screenSpace; }
} // namespace impl

// ---------------------------------------------------------------------------
// Sprite handler

CSpriteHandler* CSpriteHandler::GetDefault()
{
    // The screen space setting is read once, at the first call; a later StoreScreenSpace does not
    // change this handler. It is not deleted, so widgets destroyed during exit can still use it.
    static CSpriteHandler* handler = new CSpriteHandler(0, ui::IsScreenSpace());
    return handler;
}

CSpritePtr CSpriteHandler::LoadSprite(const std::string& file)
{
    if (file.empty()) return CSpritePtr();
    CSpritePtr sprite(CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(file));
    // Sprites in screen space must not follow the camera, or the interface would scroll with the
    // scene.
    if (!sprite.IsNull() && myScreenSpace) sprite->SetUseCamera(false);
    return sprite;
}

void CSpriteHandler::MoveSprite(const CSpritePtr& sprite, int x, int y)
{
    if (!sprite.IsNull()) sprite->MoveTo(x, y);
}

void CSpriteHandler::ResizeSprite(const CSpritePtr& sprite, int w, int h)
{
    // Animated sprites keep their own size.
    if (sprite.IsNull() || sprite->GetSpriteType() == SPRITE_TYPE_ANIMATED) return;
    sprite->SetSize(w, h);
}

void CSpriteHandler::SetSpriteLayer(const CSpritePtr& sprite, int layer)
{
    // The offset goes in here and is not taken out by GetSpriteLayer: 5 set with an offset of 10
    // reads back as 15.
    if (!sprite.IsNull()) sprite->SetLayer(layer + myLayerOffset);
}

int CSpriteHandler::GetSpriteLayer(const CSpritePtr& sprite)
{
    return sprite.IsNull() ? 0 : sprite->GetLayer();
}

Rect CSpriteHandler::GetSpriteRect(const CSpritePtr& sprite)
{
    return sprite.IsNull() ? Rect() : sprite->GetRect();
}

void CSpriteHandler::SetSpriteText(const CSpritePtr& sprite, const std::string& text)
{
    if (!sprite.IsNull()) sprite->SetText(text);
}

void CSpriteHandler::PlayAnimation(const CSpritePtr& sprite, const std::string& name)
{
    if (!sprite.IsNull()) sprite->PlayAnimation(name);
}

void CSpriteHandler::SetSliderValue(const CSpritePtr& sprite, float value)
{
    if (sprite.IsNull() || sprite->GetSpriteType() != SPRITE_TYPE_SLIDER) return;
    // The slider is reached through a registered function; until one is set the value is dropped.
    if (SliderValueSetter setter = TheSliderValueSetter()) setter(sprite.Get(), value);
}

namespace {
// Null for a missing sprite or one of another type. The text operations below treat that as
// nothing to do, or return an empty point or index 0.
CTextSprite* AsTextSprite(const CSpritePtr& sprite)
{
    if (sprite.IsNull() || sprite->GetSpriteType() != SPRITE_TYPE_TEXT) return nullptr;
    return dynamic_cast<CTextSprite*>(sprite.Get());
}
} // namespace

void CSpriteHandler::SetSingleLine(const CSpritePtr& sprite, bool singleLine)
{
    CTextSprite* text = AsTextSprite(sprite);
    CFont* font = text ? text->GetFont() : nullptr;
    if (!font) return;
    // An editable text needs caret positions, which only an aligner gives
    // (the built-in font comes without one).
    if (!font->GetAlign()) font->SetAlign(FONT_ALIGN_LEFT);
    font->SetSingleLine(singleLine);
}

void CSpriteHandler::SetTextCursor(const CSpritePtr& sprite, int index)
{
    if (CTextSprite* text = AsTextSprite(sprite)) text->SetCursor(index);
}

Point CSpriteHandler::GetCharPosition(const CSpritePtr& sprite, int index)
{
    if (CTextSprite* text = AsTextSprite(sprite)) return text->GetCharPosition(index);
    return Point();
}

int CSpriteHandler::GetCharIndexAt(const CSpritePtr& sprite, const Point& point)
{
    if (CTextSprite* text = AsTextSprite(sprite)) return text->GetCharIndexAt(point);
    return 0;
}

void SetSliderValueSetter(SliderValueSetter setter) { TheSliderValueSetter() = setter; }

// ---------------------------------------------------------------------------
// Layers

void CWidgetLayer::SetLayer(int layer)
{
    // The number of this widget alone; Shift is what moves a whole subtree.
    myLayer = layer;
    myOwner->UpdateSpriteLayer();
}

// The span is the number of layers taken by a widget and everything under it, counted down from
// its own layer. With notify the parent moves the siblings in front to make room.
void CWidgetLayer::SetSpan(int span, bool notify)
{
    mySpan = span;
    if (notify && myOwner->GetParent()) myOwner->GetParent()->GetLayerRecord()->RestackFrom(myOwner);
}

// Moves the widget and all its descendants by the same amount, so the order and the spans inside
// the subtree stay as they were.
void CWidgetLayer::Shift(int delta)
{
    if (delta == 0) return;
    myLayer += delta;
    myOwner->UpdateSpriteLayer();
    for (CWidget* child : myOwner->GetChildren()) child->GetLayerRecord()->Shift(delta);
}

// Numbers the children downward from the layer below this one, starting with the rearmost, which
// is last in the list. At layer 10, with a rear child of span 3 and a front child of span 1, the
// rear one gets 9, the front one 6, and the span becomes 10 - 5 = 5. A widget without children has
// span 1.
void CWidgetLayer::RestackChildren(bool recurse, bool notify)
{
    int n = myLayer - 1;
    const std::list<CWidget*>& children = myOwner->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CWidgetLayer* record = (*it)->GetLayerRecord();
        // The child's subtree goes first because its span decides where the next sibling starts.
        // It does not notify, since this loop is already counting it.
        if (recurse) record->RestackChildren(true, false);
        record->Shift(n - record->GetLayer());
        n = record->GetLayer() - record->GetSpan();
    }
    mySpan = myLayer - n;
    if (notify && myOwner->GetParent()) myOwner->GetParent()->GetLayerRecord()->RestackFrom(myOwner);
}

// Repairs the numbers after the span of one child changed, then does the same one level up until
// the root. Only siblings in front of the child move; those behind it are unaffected. With the
// parent at 10 and the rear child at 9 growing from span 1 to 3, a front sibling goes from 8 to 6
// and the parent's span from 3 to 5.
void CWidgetLayer::RestackFrom(CWidget* child)
{
    CWidgetLayer* record = this;
    CWidget* from = child;
    while (record)
    {
        const std::list<CWidget*>& children = record->myOwner->GetChildren();
        auto it = std::find(children.begin(), children.end(), from);
        int n = from->GetLayerRecord()->GetLayer() - from->GetLayerRecord()->GetSpan();
        if (it != children.end())
        {
            while (it != children.begin())
            {
                --it;
                CWidgetLayer* sibling = (*it)->GetLayerRecord();
                sibling->Shift(n - sibling->GetLayer());
                n = sibling->GetLayer() - sibling->GetSpan();
            }
        }
        record->mySpan = record->myLayer - n;
        from = record->myOwner;
        record = from->GetParent() ? from->GetParent()->GetLayerRecord() : nullptr;
    }
}

void CWidgetLayer::MoveChildToFront(CWidget* child)
{
    std::list<CWidget*>& children = myOwner->myChildren;
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    children.erase(it);
    children.push_front(child);
    // A new order leaves the sum of the spans the same, so the parent's span holds and its
    // ancestors need no notice.
    RestackChildren(false, false);
}

// ---------------------------------------------------------------------------
// Widget

CWidget::CWidget()
    : myParent(nullptr), myRect(), mySpriteHandler(CSpriteHandler::GetDefault()),
      myResizeMode(RESIZE_SCALE), myLayout(nullptr), myLayer(nullptr),
      myLife(std::make_shared<char>(0))
{
    myLayer = new CWidgetLayer(this);
    // Focus is opt-in: a widget that wants it, such as the text field, clears these two marks in
    // its own constructor.
    SetIgnoreEvent(EVENT_FOCUS_LOST, true);
    SetIgnoreEvent(EVENT_FOCUS_GAINED, true);
}

CWidget::CWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                 const std::string& spriteFile)
    : myParent(nullptr), myRect(), mySpriteHandler(nullptr), myName(name),
      myResizeMode(RESIZE_SCALE), myLayout(nullptr), myLayer(nullptr),
      myLife(std::make_shared<char>(0))
{
    Construct(parent, rect, relative, spriteFile);
}

void CWidget::Construct(CWidget* parent, const Rect& rect, bool relative,
                        const std::string& spriteFile)
{
    // Comes before LoadSprite, which goes through this handler.
    mySpriteHandler = parent ? parent->mySpriteHandler : CSpriteHandler::GetDefault();
    myParent = parent;
    mySprite = mySpriteHandler->LoadSprite(spriteFile);
    Rect r = rect;
    if (relative && parent)
    {
        // Stored rectangles are absolute: (10, 20) relative to a parent at (100, 100) becomes
        // (110, 120).
        r.x += parent->myRect.x;
        r.y += parent->myRect.y;
    }
    if (parent) r = parent->TransformRect(r);
    // The base's own operation: a subclass is not built yet.
    CWidget::SetRect(r);
    // The record must exist before AddChild, whose restacking asks every child for it.
    myLayer = new CWidgetLayer(this);
    if (parent) parent->AddChild(this);
    SetIgnoreEvent(EVENT_FOCUS_LOST, true);
    SetIgnoreEvent(EVENT_FOCUS_GAINED, true);
}

// The order matters. Clearing the focus sends no lost event, so no handler runs on a half
// destroyed widget. Each deleted child takes itself out of myChildren through RemoveChild, which
// is what ends the loop and still uses this widget's layer record. The widget leaves its own
// parent before that record is deleted, because the parent's restacking reads the records of all
// listed children.
CWidget::~CWidget()
{
    if (State().mouseOver == this) State().mouseOver = nullptr;
    if (State().focus == this) SetFocusWidget(nullptr);
    while (!myChildren.empty()) delete myChildren.front();
    if (myParent) myParent->RemoveChild(this);
    delete myLayout;
    myLayout = nullptr;
    delete myLayer;
    myLayer = nullptr;
    mySprite = nullptr;
    myConnections.DisconnectAll();
    myLife.reset();
}

// The right and bottom sides are outside: x 100 with width 300 covers 100 to 399, so neighbours
// that touch do not both claim a point.
bool CWidget::Contains(const Rect& rect, const Point& point)
{
    if (rect.w <= 0 || rect.h <= 0) return false;
    return point.x >= rect.x && point.x < rect.x + rect.w && point.y >= rect.y &&
           point.y < rect.y + rect.h;
}

Rect CWidget::GetRelativeRect() const
{
    if (!myParent) return myRect;
    return Rect(myRect.x - myParent->myRect.x, myRect.y - myParent->myRect.y, myRect.w, myRect.h);
}

// Steps through the widgets at a point, front to back, when each result is passed in again as
// after. With children A and B both under the point the calls give A, B, this widget and then
// null. Only direct children are looked at; callers go deeper through HandleEvent.
CWidget* CWidget::FindChildAt(const Point& point, CWidget* after)
{
    if (!Contains(myRect, point)) return nullptr;
    if (!myChildren.empty())
    {
        bool candidate = after == nullptr;
        for (CWidget* child : myChildren)
        {
            if (!candidate)
            {
                if (child == after) candidate = true;
                continue;
            }
            if (Contains(child->myRect, point)) return child;
        }
    }
    return after == this ? nullptr : this;
}

// Takes the front child at each level and does not turn back, and ignored events play no part
// here.
CWidget* CWidget::FindDeepestAt(const Point& point)
{
    if (!Contains(myRect, point)) return nullptr;
    CWidget* current = this;
    for (;;)
    {
        CWidget* next = nullptr;
        for (CWidget* child : current->myChildren)
            if (Contains(child->myRect, point))
            {
                next = child;
                break;
            }
        if (!next) return current;
        current = next;
    }
}

// Looks at the widget itself, then at each child's subtree from front to back, so with duplicate
// names the first one met is returned.
CWidget* CWidget::FindByName(const std::string& name)
{
    if (myName == name) return this;
    for (CWidget* child : myChildren)
        if (CWidget* found = child->FindByName(name)) return found;
    return nullptr;
}

void CWidget::HandleEvent(IEvent& event)
{
    switch (event.GetType())
    {
    case EVENT_MOUSE_MOVE:
    case EVENT_MOUSE_DOWN:
    case EVENT_MOUSE_UP:
        RouteMouseEvent(static_cast<const CMouseEvent&>(event));
        break;
    case EVENT_FOCUS_GAINED:
        RouteFocusEvent(static_cast<CFocusEvent&>(event));
        break;
    default:
        break;
    }
}

// Offers the event to the front child first. A child that ignores the type is passed over with its
// whole subtree, and the next widget behind it is tried. A child that does not ignore it takes
// over through its own HandleEvent, so the event is delivered by the deepest widget reached.
void CWidget::RouteMouseEvent(const CMouseEvent& event)
{
    CWidget* after = nullptr;
    for (;;)
    {
        CWidget* target = FindChildAt(event.GetPosition(), after);
        if (!target) return;
        if (target->IgnoresEvent(event.GetType()))
        {
            if (target == this) return;
            after = target;
            continue;
        }
        if (target != this)
        {
            target->HandleEvent(const_cast<CMouseEvent&>(event));
            // Nothing is touched after the child returns, since its handler may have destroyed
            // this widget.
            return;
        }
        break;
    }

    CLifeGuard guard(this);
    // The old widget hears that the mouse left before this one hears that it came. Either handler
    // may destroy this widget, hence the check after each.
    CWidget* over = State().mouseOver;
    if (over != this)
    {
        if (over && !over->IgnoresEvent(EVENT_MOUSE_OUT))
        {
            over->OnMouseEvent(CMouseEvent(EVENT_MOUSE_OUT, event));
            if (!guard.IsAlive()) return;
        }
        if (!IgnoresEvent(EVENT_MOUSE_OVER))
        {
            OnMouseEvent(CMouseEvent(EVENT_MOUSE_OVER, event));
            if (!guard.IsAlive()) return;
        }
    }
    // Set before the handler runs. If that destroys this widget, the destructor clears the
    // pointer; set afterwards it would point at freed memory.
    State().mouseOver = this;
    OnMouseEvent(event);
}

// Looks for the first widget at the point that accepts the focus. A child is asked itself before
// its subtree is searched, and this widget comes last, after all its children.
void CWidget::RouteFocusEvent(CFocusEvent& event)
{
    CLifeGuard guard(this);
    CWidget* target = FindChildAt(event.GetPosition(), nullptr);
    while (target)
    {
        if (target == State().focus)
        {
            // Already focused: the event is used up without a lost and gained pair.
            event.SetConsumed(true);
            return;
        }
        if (!target->IgnoresEvent(EVENT_FOCUS_GAINED))
        {
            CLifeGuard targetGuard(target);
            CWidget* old = State().focus;
            if (old && !old->IgnoresEvent(EVENT_FOCUS_LOST))
            {
                CFocusEvent lost(EVENT_FOCUS_LOST);
                old->OnFocusEvent(lost);
            }
            if (targetGuard.IsAlive())
            {
                target->OnFocusEvent(event);
                // The focus is recorded after the handler and only if the target survived it.
                if (targetGuard.IsAlive()) SetFocusWidget(target);
            }
            // Consumed even when the target died, so that the callers further up stop searching.
            event.SetConsumed(true);
            return;
        }
        if (target != this)
        {
            target->HandleEvent(event);
            if (event.IsConsumed() || !guard.IsAlive()) return;
        }
        target = FindChildAt(event.GetPosition(), target);
    }
}

// Gives the focus without a click, so the gained event carries no position from the mouse. The
// target's ignore marks are not consulted, and a target that already has the focus gets both
// events again if it does not ignore the lost one.
void CWidget::SetFocus(CWidget* target)
{
    if (!target) return;
    CLifeGuard targetGuard(target);
    CWidget* old = State().focus;
    if (old && !old->IgnoresEvent(EVENT_FOCUS_LOST))
    {
        CFocusEvent lost(EVENT_FOCUS_LOST);
        old->OnFocusEvent(lost);
        if (!targetGuard.IsAlive()) return;
    }
    CFocusEvent gained(EVENT_FOCUS_GAINED);
    target->OnFocusEvent(gained);
    if (targetGuard.IsAlive()) SetFocusWidget(target);
}

bool CWidget::IgnoresEvent(int type) const
{
    return std::find(myIgnoredEvents.begin(), myIgnoredEvents.end(), type) != myIgnoredEvents.end();
}

// A type is listed at most once, so a single erase is enough to allow it again.
void CWidget::SetIgnoreEvent(int type, bool ignore)
{
    auto it = std::find(myIgnoredEvents.begin(), myIgnoredEvents.end(), type);
    if (ignore)
    {
        if (it == myIgnoredEvents.end()) myIgnoredEvents.push_back(type);
    }
    else if (it != myIgnoredEvents.end())
    {
        myIgnoredEvents.erase(it);
    }
}

void CWidget::MoveTo(const Point& position)
{
    MoveBy(Point(position.x - myRect.x, position.y - myRect.y));
}

void CWidget::MoveBy(const Point& delta)
{
    if (delta.x == 0 && delta.y == 0) return;
    Rect r(myRect.x + delta.x, myRect.y + delta.y, myRect.w, myRect.h);
    if (myParent) r = myParent->TransformRect(r);
    // The parent's TransformRect may change the wish, and the children follow the distance really
    // moved: if 50 was asked and 20 granted, they move by 20.
    const Point actual(r.x - myRect.x, r.y - myRect.y);
    if (actual.x == 0 && actual.y == 0) return;
    SetRect(r);
    // A copy, so the loop stays valid if a child's move changes the order of myChildren.
    const std::list<CWidget*> children = myChildren;
    for (CWidget* child : children) child->MoveBy(actual);
}

void CWidget::Resize(const Point& size)
{
    if (size.x == myRect.w && size.y == myRect.h) return;
    Rect r(myRect.x, myRect.y, size.x, size.y);
    if (myParent) r = myParent->TransformRect(r);
    if (r.w == myRect.w && r.h == myRect.h) return;
    // Kept for the children, which work out their scale from the old size and read the new one
    // from the parent.
    const Rect old = myRect;
    SetRect(r);
    const std::list<CWidget*> children = myChildren;
    for (CWidget* child : children) child->OnParentResize(old);
}

void CWidget::Resize(int w, int h) { Resize(Point(w, h)); }

// Places this widget only; MoveBy and Resize are the ones that carry a change on to the children.
void CWidget::SetRect(const Rect& rect)
{
    myRect = rect;
    UpdateSprite();
}

void CWidget::UpdateSprite()
{
    if (mySprite.IsNull()) return;
    mySpriteHandler->MoveSprite(mySprite, myRect.x, myRect.y);
    mySpriteHandler->ResizeSprite(mySprite, myRect.w, myRect.h);
}

void CWidget::UpdateSpriteLayer()
{
    if (mySprite.IsNull()) return;
    mySpriteHandler->SetSpriteLayer(mySprite, GetLayer());
}

void CWidget::OnParentResize(const Rect& old)
{
    if (!myParent) return;
    const Rect& p = myParent->myRect;
    // Layout expressions win over the resize mode and are worked out afresh from the parent's new
    // rectangle.
    if (myLayout)
    {
        const Rect r = myLayout->Evaluate(this, myParent);
        MoveBy(Point(r.x - myRect.x, r.y - myRect.y));
        Resize(r.w, r.h);
        return;
    }
    const int mode = GetResizeMode();
    if (mode == RESIZE_SCALE || mode == RESIZE_MOVE_CENTRE)
    {
        // Scaling by a parent that had no width or height would divide by 0.
        if (old.w == 0 || old.h == 0) return;
        const double sx = static_cast<double>(p.w) / old.w;
        const double sy = static_cast<double>(p.h) / old.h;
        if (mode == RESIZE_SCALE)
        {
            // Size and place relative to the parent both scale. When the parent goes from 200 to
            // 400 wide, a child at 10 with width 50 ends at 20 with width 100. Fractions are cut
            // off.
            const int w = TruncateToInt(myRect.w * sx);
            const int h = TruncateToInt(myRect.h * sy);
            const Rect rel = GetRelativeRect();
            const int x = TruncateToInt(sx * rel.x);
            const int y = TruncateToInt(sy * rel.y);
            MoveBy(Point(x - rel.x, y - rel.y));
            Resize(Point(w, h));
        }
        else
        {
            const int cx = myRect.x + myRect.w / 2;
            const int cy = myRect.y + myRect.h / 2;
            MoveBy(Point(TruncateToInt(cx * sx - cx), TruncateToInt(cy * sy - cy)));
        }
    }
    else if (mode == RESIZE_KEEP)
    {
        const Rect r = myParent->TransformRect(myRect);
        const Rect rel = GetRelativeRect();
        MoveBy(Point(r.x - rel.x, r.y - rel.y));
        Resize(Point(r.w, r.h));
    }
}

// A new sprite knows nothing of the widget, so place, size and layer are all applied again. Null
// just removes the old one.
void CWidget::SetSprite(const CSpritePtr& sprite)
{
    mySprite = sprite;
    if (mySprite.IsNull()) return;
    mySpriteHandler->MoveSprite(mySprite, myRect.x, myRect.y);
    mySpriteHandler->ResizeSprite(mySprite, myRect.w, myRect.h);
    UpdateSpriteLayer();
}

void CWidget::SetSpriteHandler(CSpriteHandler* handler)
{
    mySpriteHandler = handler ? handler : CSpriteHandler::GetDefault();
    // Applies the sprite again because the new handler may use another layer offset. Children keep
    // the handler they have.
    SetSprite(mySprite);
}

void CWidget::SetRectExpressions(const std::string& x, const std::string& y,
                                 const std::string& w, const std::string& h)
{
    // One expression among the four is enough to keep all of them as a layout, which
    // OnParentResize evaluates again later. With four plain numbers an earlier layout is dropped,
    // or it would override them at the next resize of the parent.
    if (IsLayoutExpression(x) || IsLayoutExpression(y) || IsLayoutExpression(w) ||
        IsLayoutExpression(h))
    {
        if (!myLayout)
            myLayout = new CLayoutExpressions(x, y, w, h);
        else
            *myLayout = CLayoutExpressions(x, y, w, h);
        SetRect(myLayout->Evaluate(this, myParent));
        return;
    }
    delete myLayout;
    myLayout = nullptr;
    auto read = [](const std::string& text) {
        std::istringstream in(text);
        int value = 0;
        // Text without a leading number, or one too large for an int, counts as 0, while "12px"
        // reads as 12.
        if (!(in >> value)) value = 0;
        return value;
    };
    SetRect(Rect(read(x), read(y), read(w), read(h)));
}

// The newest child goes to the front. The child's own parent pointer is not set here; Construct
// and SetParent do that first.
void CWidget::AddChild(CWidget* child)
{
    if (!child) return;
    myChildren.push_front(child);
    myLayer->RestackChildren(false, true);
}

void CWidget::RemoveChild(CWidget* child)
{
    auto it = std::find(myChildren.begin(), myChildren.end(), child);
    if (it != myChildren.end()) myChildren.erase(it);
    // The record is null once the destructor has deleted it. The child itself is neither deleted
    // nor changed.
    if (myLayer) myLayer->RestackChildren(false, true);
}

void CWidget::SetParent(CWidget* parent)
{
    if (parent == this) return;
    // Going under its own subtree would make a loop that the walks up the parents could not leave.
    for (CWidget* up = parent; up; up = up->myParent)
        if (up == this) return;  // a widget cannot go under its own subtree
    // Must come before the pointer changes, or the old parent would keep the widget in its list.
    // Setting the same parent again therefore brings the widget to the front.
    if (myParent) myParent->RemoveChild(this);
    myParent = parent;
    if (parent) SetRect(parent->TransformRect(myRect));
    if (parent) parent->AddChild(this);
}

void CWidget::BringToFront()
{
    // Changes the order among siblings only; a window behind others stays there when one of its
    // children is raised.
    if (myParent) myParent->myLayer->MoveChildToFront(this);
}

void CWidget::PlayAnimation(const std::string& name)
{
    if (!mySprite.IsNull()) mySpriteHandler->PlayAnimation(mySprite, name);
}

} // namespace ui
} // namespace kest
