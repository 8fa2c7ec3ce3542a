// Tutorials: instruction pages shown one at a time over the running level.
// A page fades in more than 2000 ms (page clock) after the previous one
// ended, stays at least until 3500 ms, and fades out over 1400 ms when the
// player has done what it asks or its time is up. The page clock grows by
// 15 ms per update at most, so a slow frame never skips a page.
//
// Two runners behind one interface: the built-in draw-a-box tutorial (four
// fixed pages) and a generic one read from a file:
//   <TutorialGeneric>
//     <TutorialPage image_filename="data/tutorials/page.xml"
//                   event_trigger="event_draw_object" timeout="8000" use_timeout="1" />
//   </TutorialGeneric>
// A page sprite whose text is a "LOL_" key shows the key's text.
//
// Runners are shared: the game task holds one handle, the level's scripted
// events another (they hear the player's drawing). Main thread only.
#ifndef QUILLO_FLOW_OVERLAYS_TUTORIALS_H
#define QUILLO_FLOW_OVERLAYS_TUTORIALS_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

enum ETutorialEvent : int
{
    TUTORIAL_EVENT_DRAW_NONE = 0,
    TUTORIAL_EVENT_DRAW_OBJECT = 1,
    TUTORIAL_EVENT_ERASE_OBJECT = 2,
    TUTORIAL_EVENT_RESET_LEVEL = 3,
    TUTORIAL_EVENT_ACCESS_MENU = 4,
    TUTORIAL_EVENT_DRAW_ROPE = 5,
    TUTORIAL_EVENT_DRAW_PIN = 6,
    TUTORIAL_EVENT_BALL_CLICK_LEFT = 7,
    TUTORIAL_EVENT_BALL_CLICK_RIGHT = 8
};

// "event_draw_none" .. "event_ball_click_right"; "" for another number.
std::string TutorialEventName(int event);
// 0 for a text that is no event name.
int TutorialEventFromName(const std::string& name);

class ITutorialRunner : public ITutorialEvents
{
public:
    ~ITutorialRunner() override {}

    virtual int GetTutorialType() const = 0;
    virtual bool IsFinished() const = 0;
    virtual void Load(const std::string& file) { (void)file; }
    // Once per frame.
    virtual void Update() = 0;
    // Ends the current page (at the minimum display time at the earliest).
    virtual void FadeOut() = 0;

    void OnDrawObject(int kind) override
    {
        (void)kind;
        OnEvent(TUTORIAL_EVENT_DRAW_OBJECT);
    }
    void OnEraseObject() override { OnEvent(TUTORIAL_EVENT_ERASE_OBJECT); }
    virtual void OnResetLevel() { OnEvent(TUTORIAL_EVENT_RESET_LEVEL); }
    virtual void OnAccessMenu() { OnEvent(TUTORIAL_EVENT_ACCESS_MENU); }
    void OnDrawRope() override { OnEvent(TUTORIAL_EVENT_DRAW_ROPE); }
    void OnDrawPin() override { OnEvent(TUTORIAL_EVENT_DRAW_PIN); }
    void OnBallClickLeft() override { OnEvent(TUTORIAL_EVENT_BALL_CLICK_LEFT); }
    void OnBallClickRight() override { OnEvent(TUTORIAL_EVENT_BALL_CLICK_RIGHT); }
    virtual void OnEvent(int event) { (void)event; }
};

typedef std::shared_ptr<ITutorialRunner> TutorialRunnerPtr;

// 0 the draw-a-box tutorial, 1 a generic one; null for another type.
TutorialRunnerPtr CreateTutorialRunner(int type);

// What both runners share: the page clock and the page sprite's fades.
class CTutorialPages : public ITutorialRunner
{
public:
    static const unsigned CLOCK_STEP_MS = 15;
    static const unsigned SHOW_AFTER_MS = 2000;
    static const unsigned MINIMUM_MS = 3500;
    static const unsigned FADE_MS = 1400;
    static const unsigned KILL_AFTER_MS = 1500;

    bool IsFinished() const override { return myFinished; }

    unsigned GetPageClock() const { return myPageClock; }
    const kest::CSpritePtr& GetPageSprite() const { return myPageSprite; }
    bool IsFadePending() const { return myFadePending; }

protected:
    // The alpha fades set the alpha on every updateStep-th frame.
    explicit CTutorialPages(int updateStep);
    ~CTutorialPages() override;

    // False when less than a clock step passed: nothing else may happen then.
    bool StepClock();
    void ShowPage(const std::string& file);
    // The page sprite fades out and goes; the clock starts again. False
    // (the request kept for later, or dropped without a page) when the page
    // cannot end yet.
    bool EndPage();

    kest::CTimer myTimer;
    unsigned myPageClock;
    kest::CSpritePtr myPageSprite;
    bool myFinished;
    bool myFadePending;

private:
    int myUpdateStep;
};

class CTutorialDrawABox : public CTutorialPages
{
public:
    static const unsigned TIMEOUT_MS = 15000;
    static const char* const PAGE_FILES[4];

    CTutorialDrawABox();

    int GetTutorialType() const override { return 0; }
    void Update() override;
    void FadeOut() override;
    void OnDrawObject(int kind) override;
    void OnEraseObject() override;
    void OnAccessMenu() override;
    void OnResetLevel() override;

    int GetPageIndex() const { return myPageIndex; }
    bool AreTimeoutsArmed() const { return myTimeoutsArmed; }

private:
    void EndPageAt(int index, bool armTimeouts);

    std::vector<std::string> myPageFiles;
    int myPageIndex;
    bool myTimeoutsArmed;
};

struct STutorialPage
{
    std::string myImageFile;
    int myEventTrigger = -1;
    unsigned myTimeout = 0;
    bool myUseTimeout = false;

    void Serialize(kest::CXmlSerializeContext& context);
};

class CTutorialGeneric : public CTutorialPages
{
public:
    CTutorialGeneric();

    int GetTutorialType() const override { return 1; }
    // Every TutorialPage child of the root, in order; an unreadable file
    // leaves no pages.
    void Load(const std::string& file) override;
    void Update() override;
    void FadeOut() override;
    void OnEvent(int event) override;

    const std::deque<STutorialPage>& GetPages() const { return myPages; }

private:
    std::deque<STutorialPage> myPages;
};

} // namespace quillo

#endif
