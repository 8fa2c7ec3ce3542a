/*
 * Runs a level's scripts and what they schedule. Timed commands and emitters share one clock,
 * myClock, which Update advances and Reset sets back to 0. RunLevelScript passes lines through the
 * gate and keeps a depth count meanwhile; SetTimeout reads that count, so a command scheduled by a
 * level script meets the gate when due, while others go straight to the console. Player actions
 * arrive through the On... methods, which tell the tutorial runner, if there is one, and count in
 * myStats. OnBodyRemoved must be called while the body still exists, because timed commands and
 * emitters hold its pointer.
 */
#include "quillo_full/world/scripts/scriptedevents.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/model/collisionlistener.h"
#include "quillo_full/world/model/xmltext.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace quillo {

namespace {

kest::CConsole* theLevelConsole = nullptr;
// A count, not a flag: if one level script runs inside another, the end of the inner one must not
// mark the outer one as finished.
int theLevelScriptDepth = 0;
b2Body* theCurrentScriptBody = nullptr;

// Without a console to ask, every bare word of a level line counts as a
// command that would run: level lines quote their texts. A new gate for each
// level, so each level's refused lines are logged once.
std::unique_ptr<CLevelScriptGate>& Gate()
{
    static std::unique_ptr<CLevelScriptGate> gate;
    if (!gate) gate.reset(new CLevelScriptGate(static_cast<const kest::CConsole*>(nullptr)));
    return gate;
}

struct CLevelScriptScope
{
    CLevelScriptScope() { ++theLevelScriptDepth; }
    ~CLevelScriptScope() { --theLevelScriptDepth; }
};

// The type number is the index plus one, and 0 stands for a name not listed here. Both conversion
// functions below count to 3, so a new name needs them changed too.
const char* const EVENT_NAMES[] = {"event_startup", "event_levelend", "event_drawanobject"};

} // namespace

void SetLevelScriptConsole(kest::CConsole* console) { theLevelConsole = console; }

kest::CConsole* GetLevelScriptConsole()
{
    return theLevelConsole ? theLevelConsole : kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
}

bool IsLevelScriptRunning() { return theLevelScriptDepth > 0; }

// Splits at line feeds, drops a trailing carriage return and skips blank lines. A last line
// without a line feed still runs: end becomes the script's size, and start then passes it, which
// ends the loop. The caller must keep the string alive throughout, as a line may change whatever
// held it.
void RunLevelScript(const std::string& script)
{
    CLevelScriptScope scope;
    kest::CConsole* console = GetLevelScriptConsole();
    std::string::size_type start = 0;
    while (start <= script.size()) {
        std::string::size_type end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!kest::Trim(line).empty()) Gate()->Run(console, line);
        start = end + 1;
    }
}

b2Body* GetCurrentScriptBody() { return theCurrentScriptBody; }
void SetCurrentScriptBody(b2Body* body) { theCurrentScriptBody = body; }

// --- emitters -----------------------------------------------------------------------

CParticleEmitter::CParticleEmitter(const std::string& effect, b2Body* body, unsigned interval,
                                   const CVector2<float>& offset, CParticleSystem* particles)
    : myEffect(effect), myBody(body), myInterval(interval), myParticles(particles), myOffset(offset)
{
}

// Fires at most once per call, with no catching up after a long tick. With interval 100 and a last
// firing at 1000, clock 1100 is too early and 1101 fires.
void CParticleEmitter::Update(unsigned clock)
{
    if (clock - myLastFire <= myInterval) return;
    myLastFire = clock;
    if (!myBody) return;
    CVector2<float> offset = myOffset;
    // The offset is given in the body's own frame, so it turns with the body before it is added to
    // the position.
    offset.Rotate(myBody->GetAngle());
    const CVector2<float> world(myBody->GetPosition().x + offset.x, myBody->GetPosition().y + offset.y);
    const CVector2<int> screen = CCamera::GetSingletonPtr()->PhysicsToWorld(world);
    if (myParticles)
        CreateParticleEffect(*myParticles, CVector2<float>(static_cast<float>(screen.x), static_cast<float>(screen.y)),
                             myEffect);
}

// --- scripted events ------------------------------------------------------------------

CScriptedEvents::CScriptedEvents() { ResetStats(); }

CScriptedEvents::~CScriptedEvents()
{
    Reset();
    // Reset leaves the tutorial runner in place, so it is released here.
    myTutorialRunner.reset();
}

int CScriptedEvents::EventTypeFromName(const std::string& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == EVENT_NAMES[i]) return i + 1;
    return 0;
}

// Type 0 gives an empty name, which reads back as type 0.
std::string CScriptedEvents::EventNameFromType(int type)
{
    return type >= 1 && type <= 3 ? EVENT_NAMES[type - 1] : std::string();
}

void CScriptedEvents::FireEvent(int type)
{
    // Type 0 holds what a level named wrongly; it is kept, never run.
    if (type == 0) return;
    std::map<int, std::string>::const_iterator it = myEvents.find(type);
    if (it == myEvents.end()) return;
    const std::string script = it->second;  // the script may change the map
    RunLevelScript(script);
}

void CScriptedEvents::OnLevelStart()
{
    FireEvent(EVENT_STARTUP);
    // FireEvent has left its level-script scope by now, so unless an outer level script is
    // running, the test's commands go straight to the console and not through the gate.
    if (CGlobalOptions::GetSingletonPtr()->myDebug->runAutomatedTests) ScheduleAutomatedTest();
    // Comes after the startup script, so that nothing it did stays in the player's counts. The
    // clock is not touched.
    ResetStats();
}

// Multiplying random numbers favours few shapes and early times: at most 100 shapes, each due no
// later than 200 * 30 * 20 = 120000 ms. The level change falls between 16000 and 35000 ms.
void CScriptedEvents::ScheduleAutomatedTest()
{
    using kest::Random;
    SetTimeout("Game::RecordingStart(debug)", 0);
    const int shapes = Random(1, 10) * Random(1, 10);
    for (int i = 0; i < shapes; ++i) {
        const int file = Random(1, 350);
        const int at = Random(1, 200) * Random(1, 30) * Random(1, 20);
        SetTimeAt("Game::DebugLoadShape(temp/debug/mouse_path_" + std::to_string(file) + ".xml)",
                  static_cast<unsigned>(at));
    }
    SetTimeAt("Game::LoadNextLevel()", static_cast<unsigned>(Random(1, 20) * 1000 + 15000));
    kest::CLog& log = *kest::CLog::GetSingletonPtr();
    if (Random(1, 100) > 49) {
        log << "Game::Reset()" << std::endl;
        SetTimeAt("Game::Reset()", static_cast<unsigned>(Random(1, 20) * 1000));
        SetTimeAt("Game::Reset()", static_cast<unsigned>(Random(1, 20) * 1000 + 15000));
    } else {
        log << "Game::LoadNextLevel()" << std::endl;
        SetTimeAt("Game::LoadNextLevel()", static_cast<unsigned>(Random(1, 20) * 1000 + 15000));
    }
}

void CScriptedEvents::OnLevelEnd() { FireEvent(EVENT_LEVELEND); }

void CScriptedEvents::OnDrawObject(int kind)
{
    // The event script runs before the count goes up, so the stats do not yet include this object
    // while it runs.
    FireEvent(EVENT_DRAWANOBJECT);
    if (myTutorialRunner) myTutorialRunner->OnDrawObject(kind);
    ++myStats.myDrawnObjects;
}

void CScriptedEvents::OnDrawRope()
{
    if (myTutorialRunner) myTutorialRunner->OnDrawRope();
    ++myStats.myDrawnRopes;
}

void CScriptedEvents::OnEraseObject()
{
    if (myTutorialRunner) myTutorialRunner->OnEraseObject();
    ++myStats.myErasedObjects;
}

void CScriptedEvents::OnDrawPin()
{
    if (myTutorialRunner) myTutorialRunner->OnDrawPin();
    ++myStats.myDrawnPins;
}

void CScriptedEvents::OnBallClickLeft()
{
    if (myTutorialRunner) myTutorialRunner->OnBallClickLeft();
    ++myStats.myClickedBall;
}

void CScriptedEvents::OnBallClickRight()
{
    if (myTutorialRunner) myTutorialRunner->OnBallClickRight();
    ++myStats.myClickedBall;
}

// Empties the script but keeps the entry, creating one if there was none; SerializeEvents still
// writes it. An unknown name changes nothing.
void CScriptedEvents::ClearEvent(const std::string& name)
{
    const int type = EventTypeFromName(name);
    if (type != 0) myEvents[type].clear();
}

void CScriptedEvents::SetTimeout(const std::string& command, unsigned delay)
{
    // The source body and the level-script state are captured now, not when the command falls due.
    // The sort is stable, so commands due at the same time run in the order they were scheduled.
    myTimed.push_back(CTimedEntry{myClock + delay, command, theCurrentScriptBody, IsLevelScriptRunning()});
    std::stable_sort(myTimed.begin(), myTimed.end(),
                     [](const CTimedEntry& a, const CTimedEntry& b) { return a.due < b.due; });
}

void CScriptedEvents::SetTimeAt(const std::string& command, unsigned time)
{
    // A time already past is dropped, not run late: at clock 5000, 4000 is ignored, 5000 is due at
    // once and 7000 becomes a delay of 2000.
    if (time < myClock) return;
    SetTimeout(command, time - myClock);
}

void CScriptedEvents::AddParticlesToBody(b2Body* body, const std::string& effect, unsigned interval,
                                         const CVector2<float>& offset)
{
    // The emitter keeps the address of myParticles, so it must not outlive this object.
    myEmitters.emplace_back(new CParticleEmitter(effect, body, interval, offset, &myParticles));
}

void CScriptedEvents::Update(unsigned ms)
{
    myClock += ms;
    int run = 0;
    while (!myTimed.empty() && myTimed.front().due <= myClock) {
        // A command that schedules itself with delay 0 is due again at once; without this limit
        // the loop would never end.
        if (run == MAX_TIMED_PER_TICK) {
            kest::CLog::GetSingletonPtr()->Warning()
                << "CScriptedEvents::Update() - more than " << MAX_TIMED_PER_TICK
                << " timed commands due in one tick, the rest wait for the next tick" << std::endl;
            break;
        }
        // Copied and taken off the list first, since the command may add to, sort or clear myTimed
        // while it runs.
        const CTimedEntry entry = myTimed.front();
        myTimed.erase(myTimed.begin());
        ++run;
        if (entry.fromLevel)
            RunLevelScript(entry.command);
        else
            GetLevelScriptConsole()->Execute(entry.command);
    }
    // An emitter's effect may run lines that add emitters: index, not iterator.
    for (size_t i = 0; i < myEmitters.size(); ++i) myEmitters[i]->Update(myClock);
    myParticles.Update(ms);
    CLevelStats::GetSingletonPtr()->myTime += ms;
}

CLevelStats& CScriptedEvents::GetLevelStats()
{
    // Taken from the clock on each request, so the 0 that ResetStats writes lasts only until the
    // next call.
    myStats.myTime = myClock;
    return myStats;
}

void CScriptedEvents::OnBodyRemoved(b2Body* body)
{
    if (!body) return;
    myTimed.erase(std::remove_if(myTimed.begin(), myTimed.end(),
                                 [body](const CTimedEntry& entry) { return entry.source == body; }),
                  myTimed.end());
    for (size_t i = 0; i < myEmitters.size();) {
        if (myEmitters[i]->myBody == body) {
            // The last emitter fills the gap, so order is not kept; i stays put so that the moved
            // one is checked as well.
            myEmitters[i] = std::move(myEmitters.back());
            myEmitters.pop_back();
        } else {
            ++i;
        }
    }
    if (CQuilloGraphicsBridge* bridge = GetBridge(body))
        if (ICollisionListener* listener = bridge->GetCollisionListener()) listener->Reset();
}

void CScriptedEvents::ResetStats()
{
    myStats.Reset();
    myStats.myTime = 0;
    myStats.myHasAwesomeSolution = false;
    myStats.myVersion = "1.0.0";
    myStats.myPlaybackFile.clear();
    myStats.myWithFileNames = false;
}

// Timed commands and emitters go together with the clock, because their stored times would mean
// nothing once it restarts at 0. The events go too, so a level's events must be read after this
// call.
void CScriptedEvents::Reset()
{
    Gate().reset();
    myEvents.clear();
    myTimed.clear();
    myClock = 0;
    ResetStats();
    myParticles.Clear();
    myEmitters.clear();
}

void CScriptedEvents::SerializeEvents(kest::CXmlSerializeContext& context)
{
    kest::CXmlNode* node = context.GetCurrentNode();
    if (!node) return;
    if (context.IsWriting()) {
        for (const auto& event : myEvents) {
            kest::CXmlNode* child = kest::CXmlNode::CreateNewNode();
            child->SetName("OnEvent");
            child->AddAttribute("event", kest::CAnyContainer(EventNameFromType(event.first)));
            WriteTextChild(child, "ExecuteScript", event.second);
            node->AddChild(child);
        }
        return;
    }
    myEvents.clear();
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != "OnEvent") continue;
        std::string name;
        kest::XmlReadAttribute(child, "event", name);
        std::string script;
        for (int k = 0; k < child->GetChildCount(); ++k)
            if (child->GetChild(k)->GetName() == "ExecuteScript") {
                script = child->GetChild(k)->GetContent();
                break;
            }
        // insert keeps an entry that is already there: of two event_startup elements the first
        // counts, and since unknown names share type 0, just the first of those is kept.
        myEvents.insert(std::make_pair(EventTypeFromName(name), script));
    }
}

} // namespace quillo
