// What makes a level come alive: its event scripts (run when the level
// starts, when it ends, when the player draws an object), a clock of level
// time, the queue of console lines due at a level time, the statistics of the
// current play, the level's particles with the emitters bound to bodies, and
// the hook of a running tutorial. One per level world; emptied, not rebuilt, between levels.
//
// Every line that comes from a level (event scripts, the timed lines those
// schedule, collision scripts) runs through RunLevelScript: the level-script
// gate first, so that only the gameplay's script commands reach the console.
// A script may span several lines; each runs on its own. Timed lines that the
// program itself schedules (a cannon's explosion, the automated test run) run
// on the console as they are.
//
// Main thread only. Scripts run synchronously inside the tick and may change
// the queue, the event map and the emitters.
#ifndef QUILLO_WORLD_SCRIPTS_SCRIPTEDEVENTS_H
#define QUILLO_WORLD_SCRIPTS_SCRIPTEDEVENTS_H

#include "kest/utils/math/vector2.h"
#include "quillo_full/look/particles/particles.h"
#include "quillo_full/base/progress/levelstats.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class b2Body;

namespace kest {
class CConsole;
class CXmlSerializeContext;
}

namespace quillo {

// Runs a level's script through the level-script gate on the level console,
// line by line; refused lines are logged (once a level) and dropped.
void RunLevelScript(const std::string& script);
// True while a level's script runs (timed lines scheduled meanwhile are the
// level's and pass the gate again when they run).
bool IsLevelScriptRunning();
// The console level lines run on: the application console unless set (null
// puts it back). Not owned.
void SetLevelScriptConsole(kest::CConsole* console);
kest::CConsole* GetLevelScriptConsole();

// The body whose collision script runs right now, else null. Timed lines
// scheduled meanwhile belong to it and go with it.
b2Body* GetCurrentScriptBody();
void SetCurrentScriptBody(b2Body* body);

// What a running tutorial wants to hear of the player's actions.
class ITutorialEvents
{
public:
    virtual ~ITutorialEvents() {}
    virtual void OnDrawObject(int kind) { (void)kind; }
    virtual void OnDrawRope() {}
    virtual void OnEraseObject() {}
    virtual void OnDrawPin() {}
    virtual void OnBallClickLeft() {}
    virtual void OnBallClickRight() {}
};

// A particle source that follows a body: an effect every interval ms of
// level time, at the body's origin plus an offset in the body's frame.
class CParticleEmitter
{
public:
    CParticleEmitter(const std::string& effect, b2Body* body, unsigned interval, const CVector2<float>& offset,
                     CParticleSystem* particles);

    void Update(unsigned clock);

    std::string myEffect;
    b2Body* myBody;
    unsigned myLastFire = 0;
    unsigned myInterval;
    CParticleSystem* myParticles;  // not owned
    CVector2<float> myOffset;
};

class CScriptedEvents
{
public:
    enum EEvent
    {
        EVENT_STARTUP = 1,
        EVENT_LEVELEND = 2,
        EVENT_DRAWANOBJECT = 3
    };
    // A tick runs at most this many timed lines; the rest wait for the next.
    static constexpr int MAX_TIMED_PER_TICK = 1000;

    struct CTimedEntry
    {
        unsigned due;
        std::string command;
        b2Body* source;
        // Scheduled by a level's script: it passes the gate when it runs.
        bool fromLevel;
    };

    CScriptedEvents();
    ~CScriptedEvents();
    CScriptedEvents(const CScriptedEvents&) = delete;
    CScriptedEvents& operator=(const CScriptedEvents&) = delete;

    static int EventTypeFromName(const std::string& name);
    static std::string EventNameFromType(int type);

    // Runs the event's script, when the level has one.
    void FireEvent(int type);
    void OnLevelStart();
    void OnLevelEnd();
    void OnDrawObject(int kind);
    void OnDrawRope();
    void OnEraseObject();
    void OnDrawPin();
    void OnBallClickLeft();
    void OnBallClickRight();

    // The named event's script becomes empty (made when missing).
    void ClearEvent(const std::string& name);
    // The level's script for the event (created by reading or ClearEvent).
    void SetEventScript(int type, const std::string& script) { myEvents[type] = script; }
    const std::map<int, std::string>& GetEvents() const { return myEvents; }

    void SetTimeout(const std::string& command, unsigned delay);
    // A time before the clock is dropped.
    void SetTimeAt(const std::string& command, unsigned time);
    void ClearTimed() { myTimed.clear(); }
    const std::vector<CTimedEntry>& GetTimed() const { return myTimed; }

    void AddParticlesToBody(b2Body* body, const std::string& effect, unsigned interval,
                            const CVector2<float>& offset);
    const std::vector<std::unique_ptr<CParticleEmitter> >& GetEmitters() const { return myEmitters; }

    // One tick of level time.
    void Update(unsigned ms);
    unsigned GetLevelTime() const { return myClock; }

    // The current play's statistics, their time brought to the clock.
    CLevelStats& GetLevelStats();
    // Everything tied to the body goes: its timed lines, its emitters, and
    // its collision listener starts over.
    void OnBodyRemoved(b2Body* body);
    void Reset();

    // The children of the level document's "Events".
    void SerializeEvents(kest::CXmlSerializeContext& context);

    // All particles of the level.
    CParticleSystem& GetParticleSystem() { return myParticles; }
    void SetTutorialRunner(std::shared_ptr<ITutorialEvents> runner) { myTutorialRunner = std::move(runner); }
    const std::shared_ptr<ITutorialEvents>& GetTutorialRunner() const { return myTutorialRunner; }

private:
    void ResetStats();
    void ScheduleAutomatedTest();

    std::map<int, std::string> myEvents;
    std::vector<CTimedEntry> myTimed;
    unsigned myClock = 0;
    CLevelStats myStats;
    std::vector<std::unique_ptr<CParticleEmitter> > myEmitters;
    CParticleSystem myParticles;
    std::shared_ptr<ITutorialEvents> myTutorialRunner;
};

} // namespace quillo

#endif
