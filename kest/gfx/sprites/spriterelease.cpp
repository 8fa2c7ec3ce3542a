/*
 * A self-starting fake thread copies the caller's handle and stops once its own timer reaches the
 * hold time; the sprite's share lasts as long as the thread object.
 */
#include "kest/gfx/sprites/spriterelease.h"

#include "kest/tasks/fakethread.h"

namespace kest {

namespace {

class CDeathToASprite : public CFakeThread
{
public:
    CDeathToASprite(CSmartPtr<CSprite>& sprite, int ms) : mySprite(sprite), myTime(0)
    {
        // Left negative, -1 would wrap to 4294967295 in the unsigned myTime.
        if (ms < 0) ms = 0;
        SetUpdateInterval(ms);
        Start();
        myTime = static_cast<unsigned>(ms);
    }

    void Step() override
    {
        if (GetTime() >= myTime) Stop();
    }

private:
    CSmartPtr<CSprite> mySprite;
    unsigned myTime;
};

} // namespace

void KillSpriteAfter(CSmartPtr<CSprite>& sprite, int ms)
{
    // Owned by the fake-thread run from here on.
    new CDeathToASprite(sprite, ms);
}

} // namespace kest
