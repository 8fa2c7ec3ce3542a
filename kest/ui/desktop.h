// The desktop: the root of the shown widget tree, one instance made on first
// use of CStaticSingleton<CDesktopWidget>::GetSingletonPtr() and deleted by
// the UI task's stop (with every widget still under it). On top of the
// widget routing it sends mouse events to the capture list first, key
// events to its key repeater and the keyboard target (never down the tree),
// moves the focus on left presses, repeats held keys, and keeps children
// inside itself while clipping is on. With SetScreenSpace(false) it becomes
// a large world-space rectangle centred on the origin. Main thread only.
#ifndef KEST_UI_DESKTOP_H
#define KEST_UI_DESKTOP_H

#include "kest/designpatterns/singleton.h"
#include "kest/ui/widget.h"
#include "kest/utils/timer/timer.h"

#include <memory>

namespace kest {
namespace ui {

// Held keys, repeated to the keyboard target.
class CKeyRepeater
{
public:
    static constexpr int KEY_COUNT = 324;

    CKeyRepeater();
    ~CKeyRepeater();

    // A code outside 0..323 is not recorded; the held count goes up anyway.
    void KeyDown(int key, unsigned char character);
    void KeyUp(int key);
    // Sends one repeat per key held longer than the delay, at most once per
    // interval, lowest key code first.
    void Update();

    int GetHeldCount() const { return myHeldCount; }
    bool IsHeld(int key) const;

private:
    struct SKey
    {
        unsigned pressTime;
        unsigned char character;
    };

    CKeyRepeater(const CKeyRepeater&) = delete;
    CKeyRepeater& operator=(const CKeyRepeater&) = delete;

    std::unique_ptr<SKey> myKeys[KEY_COUNT];
    CTimer myRepeatTimer;
    unsigned myLastRepeat;
    unsigned myRepeatInterval;
    unsigned myRepeatDelay;
    int myHeldCount;
    std::shared_ptr<char> myLife;
};

class CDesktopWidget : public CWidget, public CStaticSingleton<CDesktopWidget>
{
public:
    static constexpr int WORLD_X = -10240;
    static constexpr int WORLD_Y = -7680;
    static constexpr int WORLD_W = 20480;
    static constexpr int WORLD_H = 15360;

    ~CDesktopWidget() override;

    void HandleEvent(IEvent& event) override;
    // Ignored in world space.
    void Resize(const Point& size) override;
    void Resize(int w, int h) override { Resize(Point(w, h)); }
    // Moves (never resizes) the rectangle inside the desktop while clipping.
    Rect TransformRect(const Rect& rect) const override;

    void SetClipping(bool clipping) { myClipping = clipping; }
    bool GetClipping() const { return myClipping; }
    void UpdateKeyRepeat();
    CKeyRepeater* GetKeyRepeater() const { return myKeyRepeater; }

private:
    friend class CStaticSingleton<CDesktopWidget>;
    friend void SetScreenSpace(bool screenSpace);
    CDesktopWidget();

    void ResizeAlways(const Point& size) { CWidget::Resize(size); }

    CKeyRepeater* myKeyRepeater;
    bool myClipping;
};

} // namespace ui
} // namespace kest

#endif
