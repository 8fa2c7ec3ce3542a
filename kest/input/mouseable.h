// Mouse targets: what the mouse device (mouse.h) hands pointer moves and
// button events to. A target is either hit-tested (it gets events only while
// the pointer is inside its mouse rectangle) or captured (it gets every
// event). Making a target registers nothing; destroying one takes it out of
// the mouse, so the mouse never calls a target that is gone.
//
// Coordinates are the internal screen's, buttons their mask values (1 left,
// 2 middle, 4 right, 8 wheel up, 16 wheel down). Main thread only.
#ifndef KEST_INPUT_MOUSEABLE_H
#define KEST_INPUT_MOUSEABLE_H

#include "kest/utils/math/rect.h"

namespace kest {

class IMouseable
{
public:
    IMouseable() {}
    // Leaves every list of the mouse and every target pointer it keeps.
    virtual ~IMouseable();

    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseMoveRelative(int dx, int dy) = 0;
    // The pointer left this target; (x, y) is its new position.
    virtual void OnMouseLeave(int x, int y) = 0;
    virtual void OnMouseButtonDown(int button) = 0;
    virtual void OnMouseButtonUp(int button) = 0;
    // True: hit-tested targets after this one get nothing of an event that
    // hit it.
    virtual bool ConsumesEvents() = 0;
    // Half-open: a point on the right or bottom edge is outside.
    virtual CRect<int> GetMouseRect() = 0;
    // Not consulted by the mouse.
    virtual int GetMousePriority() = 0;

private:
    IMouseable(const IMouseable&) = delete;
    IMouseable& operator=(const IMouseable&) = delete;
};

// Empty defaults: no rectangle (never hit; reached only through the capture
// list), events not consumed, priority 0.
class CMouseableImpl : public IMouseable
{
public:
    void OnMouseMove(int, int) override {}
    void OnMouseMoveRelative(int, int) override {}
    void OnMouseLeave(int, int) override {}
    void OnMouseButtonDown(int) override {}
    void OnMouseButtonUp(int) override {}
    bool ConsumesEvents() override { return false; }
    CRect<int> GetMouseRect() override { return CRect<int>(); }
    int GetMousePriority() override { return 0; }
};

// Left <= x < left + width and top <= y < top + height, without overflow.
bool IsInsideMouseRect(const CRect<int>& rect, int x, int y);

} // namespace kest

#endif
