/*
 * Turns a fade request into an overlay sprite whose alpha follows the time. Both fade functions go
 * through CurrentState, which renews the running fader or creates one; the fader is a fake thread
 * that updates its state at intervals of 8 ms until its lifetime is over. The state works out the
 * brightness from its timer, and from that the cursor, the frame and the alpha. The public
 * functions reach the thread through theUpdator, which its destructor clears.
 */
#include "quillo_full/look/fader/screenfader.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/look/cursor/mousecursor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillo {

namespace {

const int FADER_FRAME_COUNT = 8;
const int BRUSH_IMAGE_COUNT = 6;
// The overlay runs a pixel past every edge of the screen.
const int OVERLAY_W = 1026;
const int OVERLAY_H = 770;
const int OVERLAY_LAYER = -55;
const int LINGER_MS = 250;
const int STEP_MS = 8;
const float CURSOR_BRIGHTNESS = 0.35f;

std::string FaderFrame(int number) { return "data/gfx/title_fader_0" + std::to_string(number) + ".png"; }

enum EDirection
{
    IDLE = 0,
    TO_BLACK = 1,
    FROM_BLACK = 2
};

class CBlackFaderState
{
public:
    CBlackFaderState() : myDirection(IDLE), myFrameIndex(-1), myDuration(0) {}

    void StartFadeToBlack(int ms) { Start(TO_BLACK, ms); }
    void StartFadeFromBlack(int ms) { Start(FROM_BLACK, ms); }

    void LoadFrames()
    {
        myFrames.clear();
        for (int i = 0; i < 2; ++i) myFrames.push_back(FaderFrame(i));
    }

    // Computed from the time since the start, so late steps do not stretch a fade: 250 ms into
    // 1000 gives 0.75 to black and 0.25 from black. A duration of 0 counts as finished and is not
    // divided by.
    float GetBrightness() const
    {
        const unsigned t = myTimer.GetTime();
        float p = 1.0f;
        if (myDuration != 0 && t < static_cast<unsigned>(myDuration))
            p = static_cast<float>(t) / static_cast<float>(myDuration);
        if (myDirection == TO_BLACK) return 1.0f - p;
        if (myDirection == FROM_BLACK) return p;
        return 1.0f;
    }

    // The cursor is handled before the end checks, so a fade of 0 ms still hides or shows it.
    void Update()
    {
        if (myDirection == IDLE) return;
        const float b = GetBrightness();
        CMouseCursor* cursor = CMouseCursor::GetSingletonPtr();
        if (myDirection == TO_BLACK && b < CURSOR_BRIGHTNESS && !cursor->IsHidden()) cursor->Hide();
        if (myDirection == FROM_BLACK && b > CURSOR_BRIGHTNESS && cursor->IsHidden()) cursor->Show();
        if (myDirection == TO_BLACK && b <= 0.0f)
        {
            // The overlay stays with the alpha of the last step, while the brightness reads 1
            // again from here on.
            myDirection = IDLE;
            return;
        }
        if (myDirection == FROM_BLACK && b >= 1.0f)
        {
            myOverlay = nullptr;
            myDirection = IDLE;
            return;
        }
        const int count = static_cast<int>(myFrames.size());
        if (count == 0) return;
        // With two frames, b below 0.5 gives 0 and b from 0.5 on gives 1; b = 1 would give 2 and
        // is held at 1.
        const int i = std::max(0, std::min(count - 1, static_cast<int>(b * static_cast<float>(count))));
        // A sprite is loaded when the frame changes, not at each step; a failed load is tried
        // again at the next one.
        if (!myOverlay.Get() || i != myFrameIndex)
        {
            myFrameIndex = i;
            myOverlay = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(myFrames[i]));
            if (myOverlay.Get())
            {
                myOverlay->SetSize(OVERLAY_W, OVERLAY_H);
                myOverlay->MoveTo(-1, -1);
                myOverlay->SetLayer(OVERLAY_LAYER);
                myOverlay->SetUseCamera(false);
            }
        }
        // The alpha reaches 255 at a brightness of about 0.09, so in a long fade black is full
        // shortly before the end.
        if (myOverlay.Get())
            myOverlay->SetAlpha(static_cast<int>(std::max(0.0f, std::min((1.0f - b) * 280.0f, 255.0f))));
    }

    kest::CSprite* GetOverlay() const { return myOverlay.Get(); }

private:
    // Update comes last, on the reset timer, so overlay and cursor fit the new fade before the
    // first step. The index -1 matches no frame and forces a fresh sprite.
    void Start(int direction, int ms)
    {
        myDuration = std::max(0, ms);
        myDirection = direction;
        myTimer.Reset();
        myFrameIndex = -1;
        if (myFrames.empty()) LoadFrames();
        Update();
    }

    int myDirection;
    int myFrameIndex;
    kest::CSpritePtr myOverlay;
    kest::CTimer myTimer;
    int myDuration;
    std::vector<std::string> myFrames;
};

class CBlackFaderUpdator;
CBlackFaderUpdator* theUpdator = nullptr;

class CBlackFaderUpdator : public kest::CFakeThread
{
public:
    explicit CBlackFaderUpdator(unsigned lifetime) : myLifetime(lifetime), myState(new CBlackFaderState)
    {
        SetUpdateInterval(STEP_MS);
        Start();
        theUpdator = this;
    }

    ~CBlackFaderUpdator() override
    {
        // One last update lets a fade whose time is up finish; a fade from black brings the cursor
        // back that way.
        myState->Update();
        // A newer fader may have registered itself already, and its entry must stay.
        if (theUpdator == this) theUpdator = nullptr;
        delete myState;
    }

    void Step() override
    {
        myState->Update();
        if (GetTime() >= myLifetime) Stop();
    }

    // Counted on the thread's own clock: a fader 300 ms old that is asked for 400 lives until 300
    // + 400 + 250 = 950.
    void Extend(int ms) { myLifetime = GetTime() + static_cast<unsigned>(std::max(0, ms)) + LINGER_MS; }
    CBlackFaderState* GetState() const { return myState; }

private:
    unsigned myLifetime;
    CBlackFaderState* myState;
};

CBlackFaderState* CurrentState(int ms)
{
    // A fader that has stopped but not yet been deleted is renewed too.
    if (theUpdator && !theUpdator->IsFinished())
        theUpdator->Extend(ms);
    else
    {
        // The run deletes the finished one; it no longer counts as current.
        theUpdator = nullptr;
        // The constructor enters the new fader in theUpdator, so the pointer is set again for the
        // return below.
        new CBlackFaderUpdator(static_cast<unsigned>(std::max(0, ms)) + LINGER_MS);
    }
    return theUpdator->GetState();
}

} // namespace

void FadeToBlack(int ms) { CurrentState(ms)->StartFadeToBlack(ms); }

void FadeFromBlack(int ms) { CurrentState(ms)->StartFadeFromBlack(ms); }

void PreloadFadeImages()
{
    for (int i = 0; i < FADER_FRAME_COUNT; ++i) kest::Gfx::PreloadImage(FaderFrame(i));
    for (int i = 1; i <= BRUSH_IMAGE_COUNT; ++i)
        kest::Gfx::PreloadImage("data/gfx/quillo_brush_0" + std::to_string(i) + ".png");
}

void UnloadFadeImages()
{
    for (int i = 0; i < FADER_FRAME_COUNT; ++i) kest::Gfx::UnloadImage(FaderFrame(i));
}

bool IsFaderRunning() { return theUpdator != nullptr; }

float GetFadeBrightness() { return theUpdator ? theUpdator->GetState()->GetBrightness() : 1.0f; }

kest::CSprite* GetFadeOverlay() { return theUpdator ? theUpdator->GetState()->GetOverlay() : nullptr; }

} // namespace quillo
