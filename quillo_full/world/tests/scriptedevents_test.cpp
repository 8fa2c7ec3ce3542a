/*
 * Drives a level's scripted events and checks which script lines run, when they run and which are
 * refused. Scripts reach the events object as event scripts, as timed lines or from a collision
 * listener, and the On... calls and Update set them off. A CLevelConsole built on the same object
 * collects the commands that ran in its list "ran", which the tests compare and clear between
 * phases. Time moves only through Update, so the expected moments are multiples of the 17 ms tick.
 * The last test needs no level world: it passes the script lines of the level files in the data
 * folder through the gate.
 */
#include "leveltesting.h"
#include "worldimpltesting.h"

#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/scripts/scriptgate/levelscriptgate.h"
#include "quillo_full/world/scripts/scriptedcollisions.h"

#include <filesystem>
#include <iostream>

using quillo::CScriptedEvents;
using quillo_test::CLevelConsole;
using WorldTest = quillo_test::WorldImplTest;

namespace {

// The comma operator calls UseWorldEnvironment while this file's statics are initialised, so the
// environment is set up before a test here runs. The value true only gives the constant something
// to hold.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

typedef std::vector<std::string> Lines;

class ScriptedEventsTest : public WorldTest
{
protected:
    // Returns the task's own object by reference, so scripts and timed lines set here are the ones
    // that RemoveBody on the same world cleans up.
    CScriptedEvents& Events() { return myTask->GetScriptedEvents(); }
    // Ticks of the level's 17 ms until the clock reaches ms.
    void TickTo(unsigned ms)
    {
        while (Events().GetLevelTime() < ms) Events().Update(17);
    }
};

// Writes the events into a temporary "Events" node and returns its text. The text is a copy, so
// the node can be freed before returning.
std::string EventsText(CScriptedEvents& events)
{
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName("Events");
    kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::WRITE);
    events.SerializeEvents(context);
    const std::string text = kest::XmlNodeToString(node);
    kest::CXmlNode::FreeNode(node);
    return text;
}

// The counterpart of EventsText. It returns void because ASSERT_NE needs that; a failed parse
// leaves this helper only, and the calling test goes on.
void ReadEvents(CScriptedEvents& events, const std::string& text)
{
    kest::CXmlNode* node = kest::XmlReadString(text);
    ASSERT_NE(nullptr, node);
    kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::READ);
    events.SerializeEvents(context);
    kest::CXmlNode::FreeNode(node);
}

} // namespace

TEST_F(ScriptedEventsTest, EventScriptsRunAtStartEndAndEachDrawnObjectAndCountThePlay)
{
    CLevelConsole console(&Events());
    Events().SetEventScript(CScriptedEvents::EVENT_STARTUP, "Game::MenuOpen( \"start\" )");
    // The two commands are separated by a Windows line end, so the carriage return must not become
    // part of the first command.
    Events().SetEventScript(CScriptedEvents::EVENT_LEVELEND, "Game::MenuOpen( \"end\" )\r\nGame::Reset()");
    Events().SetEventScript(CScriptedEvents::EVENT_DRAWANOBJECT, "Game::MenuOpen( \"drawn\" )");
    // Stands for a count left over from an earlier play, so the zero after OnLevelStart proves a
    // reset.
    Events().GetLevelStats().myDrawnPins = 7;

    Events().OnLevelStart();
    EXPECT_EQ(0, Events().GetLevelStats().myDrawnPins) << "a level start begins a new play";
    // The argument 2 is not an amount: myDrawnObjects is expected to be 1 after this single call.
    Events().OnDrawObject(2);
    Events().OnDrawRope();
    // Left and right clicks go into the same counter, which is why myClickedBall is 2 below.
    Events().OnBallClickLeft();
    Events().OnBallClickRight();
    Events().OnEraseObject();
    Events().OnDrawPin();
    Events().OnLevelEnd();
    // "drawn" appears once although a rope and a pin were drawn too: OnDrawObject alone runs the
    // drawn-object script.
    EXPECT_EQ((Lines{"MenuOpen(start)", "MenuOpen(drawn)", "MenuOpen(end)", "Reset"}), console.ran)
        << "a script of several lines runs each line";

    // 170 is ten ticks of 17, so the clock lands on it exactly and myTime can be compared for
    // equality.
    TickTo(170);
    const quillo::CLevelStats& stats = Events().GetLevelStats();
    EXPECT_EQ(170u, stats.myTime);
    EXPECT_EQ(1, stats.myDrawnObjects);
    EXPECT_EQ(1, stats.myDrawnRopes);
    EXPECT_EQ(2, stats.myClickedBall);
    EXPECT_EQ(1, stats.myErasedObjects);
    EXPECT_EQ(1, stats.myDrawnPins);

    console.ran.clear();
    Events().ClearEvent("event_levelend");
    // Clearing a name that is no event must be harmless, so this call has no expectation of its
    // own.
    Events().ClearEvent("event_nothing");
    Events().OnLevelEnd();
    EXPECT_TRUE(console.ran.empty());
}

TEST_F(ScriptedEventsTest, TimedCommandsRunAtTheirTicksInTheOrderScheduled)
{
    CLevelConsole console(&Events());
    // With the clock at 17, 34 and 51 after the first three ticks, the line due at 34 runs in the
    // second and both lines due at 50 in the third. Those two keep the order they were scheduled
    // in, 2 before 3, although 1 was scheduled after them.
    Events().SetEventScript(CScriptedEvents::EVENT_STARTUP,
                            "Game::SetTimeout( \"Game::MenuOpen( 2 )\", 50 ); "
                            "Game::SetTimeout( \"Game::MenuOpen( 3 )\", 50 ); "
                            "Game::SetTimeout( \"Game::MenuOpen( 1 )\", 34 ); "
                            "Game::SetTimeAt( \"Game::MenuOpen( 9 )\", 1000 )");
    Events().OnLevelStart();
    Events().Update(17);
    EXPECT_TRUE(console.ran.empty());
    Events().Update(17);
    EXPECT_EQ((Lines{"MenuOpen(1)"}), console.ran) << "due at 34, run at the tick that reaches 34";
    Events().Update(17);
    EXPECT_EQ((Lines{"MenuOpen(1)", "MenuOpen(2)", "MenuOpen(3)"}), console.ran);

    // A line scheduled with delay 0 from inside a running line runs in the same tick.
    console.ran.clear();
    console.Add("Hello", [&](kest::CConsoleArgs*) {
        console.ran.push_back("Hello");
        Events().SetTimeout("Game::Reset()", 0);
    });
    // The clock stands at 51, so this is due at 52 and runs at the tick that reaches 68.
    Events().SetTimeout("Game::Hello()", 1);
    Events().Update(17);
    EXPECT_EQ((Lines{"Hello", "Reset"}), console.ran) << "the program's own lines run as they are";
    console.ran.clear();

    // SetTimeAt: at the clock runs at the next tick, one millisecond earlier never.
    const unsigned now = Events().GetLevelTime();
    Events().SetTimeAt("Game::MenuOpen( \"now\" )", now);
    Events().SetTimeAt("Game::MenuOpen( \"past\" )", now - 1);
    Events().Update(17);
    EXPECT_EQ((Lines{"MenuOpen(now)"}), console.ran);

    // The first multiple of 17 not below 1000 is 59 * 17 = 1003, so the line set for 1000 at the
    // level start runs in the last of these ticks.
    TickTo(1000);
    EXPECT_EQ((Lines{"MenuOpen(now)", "MenuOpen(9)"}), console.ran);
    Events().SetTimeout("Game::Reset()", 5);
    Events().ClearTimed();
    Events().Update(17);
    // Still the two entries from before: ClearTimed dropped the Reset that this tick would
    // otherwise have run.
    EXPECT_EQ(2u, console.ran.size());
}

TEST_F(ScriptedEventsTest, ALineThatReschedulesItselfAtOnceCannotHangTheGame)
{
    CLevelConsole console(&Events());
    int runs = 0;
    // Each run schedules its own successor with no delay, so without a limit a single Update would
    // never return.
    console.Add("Reset", [&](kest::CConsoleArgs*) {
        ++runs;
        Events().SetTimeout("Game::Reset()", 0);
    });
    kest_test::CLogCapture log;
    Events().SetTimeout("Game::Reset()", 0);
    Events().Update(17);
    EXPECT_EQ(CScriptedEvents::MAX_TIMED_PER_TICK, runs);
    EXPECT_EQ(1, log.Count("timed commands due in one tick", kest::LOG_WARNING));
    Events().Update(17);
    EXPECT_EQ(2 * CScriptedEvents::MAX_TIMED_PER_TICK, runs) << "the rest waits for the next tick";
    // Every run takes one line off the list and puts one on, so exactly one is left however many
    // have run.
    EXPECT_EQ(1u, Events().GetTimed().size());
}

TEST_F(ScriptedEventsTest, RemovingABodyDropsItsCollisionScriptsTimedLinesAndItsEmitters)
{
    CLevelConsole console(&Events());
    b2Body* box = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), true, "box");
    b2Body* other = Box(CVector2<float>(5, 0), CVector2<float>(1, 1), true, "other");
    Events().AddParticlesToBody(box, "smoke", 1000, CVector2<float>(0, 0));
    Events().AddParticlesToBody(other, "fire", 1000, CVector2<float>(0, 0));

    // Scheduled by the program and not from a body's script, so removing the box must leave it
    // alone.
    Events().SetTimeout("Game::MenuOpen( \"plain\" )", 100);
    quillo::CScriptedCollisions listener;
    // The listener's body becomes the source of what its script schedules; that link is how the
    // timed line is found when the body goes.
    listener.SetBody(box);
    listener.ExecuteScript("Game::SetTimeout( \"Game::MenuOpen( 5 )\", 100 )");
    // The current body is set only while a script runs. If it stayed set, later lines would be
    // tied to the box by mistake.
    EXPECT_EQ(nullptr, quillo::GetCurrentScriptBody());
    ASSERT_EQ(2u, Events().GetTimed().size());
    EXPECT_EQ(box, Events().GetTimed()[1].source);

    impl->RemoveBody(box, true);
    ASSERT_EQ(1u, Events().GetTimed().size());
    ASSERT_EQ(1u, Events().GetEmitters().size());
    EXPECT_EQ(other, Events().GetEmitters()[0]->myBody);
    // Interval 1000 on 17 ms ticks: first at 1003 (more than 1000 since 0), then 2006.
    const quillo::CParticleEmitter& emitter = *Events().GetEmitters()[0];
    // At 986 the interval has not passed yet; the next tick reaches 1003, which is more than 1000
    // after 0.
    TickTo(1003 - 17);
    EXPECT_EQ(0u, emitter.myLastFire);
    TickTo(1003);
    EXPECT_EQ(1003u, emitter.myLastFire);
    // Counted from the last firing at 1003, 1989 is only 986 later, while 2006 is 1003 later.
    TickTo(2006 - 17);
    EXPECT_EQ(1003u, emitter.myLastFire);
    TickTo(2100);
    EXPECT_EQ(2006u, emitter.myLastFire);
    // The plain line, due at 100, ran at 102. MenuOpen(5) had the same delay but went with its
    // body.
    EXPECT_EQ((Lines{"MenuOpen(plain)"}), console.ran);
}

TEST_F(ScriptedEventsTest, EventsXmlKeepsTheFirstOfATypeEmptyScriptsAndUnknownNames)
{
    // Covers a repeated type, a foreign element, an unknown event name and an event without a
    // script child, all in one document.
    ReadEvents(Events(), "<Events>"
                         "<OnEvent event=\"event_startup\"><ExecuteScript>Game::Reset()</ExecuteScript></OnEvent>"
                         "<OnEvent event=\"event_startup\"><ExecuteScript>Game::MenuOpen()</ExecuteScript></OnEvent>"
                         "<Other/>"
                         "<OnEvent event=\"event_sometime\"><ExecuteScript>Game::Reset()</ExecuteScript></OnEvent>"
                         "<OnEvent event=\"event_drawanobject\"/>"
                         "</Events>");
    Events().ClearEvent("event_levelend");
    // Key 0 collects the unknown name, and key 1 keeps the first startup script, not the MenuOpen
    // of the second. The two empty entries are the event without a script and the cleared
    // levelend, which was not in the document: clearing leaves an empty entry instead of removing
    // one.
    const std::map<int, std::string> expected{{0, "Game::Reset()"}, {1, "Game::Reset()"}, {2, ""}, {3, ""}};
    EXPECT_EQ(expected, Events().GetEvents());

    const std::string text = EventsText(Events());
    // The unknown name itself is not kept. It is written as an empty one, which reads back as key
    // 0, so a second round trip gives the same text.
    EXPECT_NE(std::string::npos, text.find("<OnEvent event=\"\" >")) << text;
    EXPECT_NE(std::string::npos, text.find("<OnEvent event=\"event_levelend\" >\n    <ExecuteScript>\n    </ExecuteScript>"))
        << text;
    ReadEvents(Events(), text);
    EXPECT_EQ(expected, Events().GetEvents());
    EXPECT_EQ(text, EventsText(Events()));

    CLevelConsole console(&Events());
    Events().FireEvent(0);
    EXPECT_TRUE(console.ran.empty()) << "a script of no known event never runs";
}

// What a hostile level might put in its scripts: nothing of it runs, each
// refused line is logged, and the allowed lines beside it still run.
TEST_F(ScriptedEventsTest, TheGateDropsEveryHostileLineAWayALevelCanRunIt)
{
    // Covers bare console commands, a variable assignment, Game:: commands a level may not use,
    // and forbidden commands nested in a timeout, put after an allowed command, hidden behind
    // escaped quotes or passed as an argument.
    const char* const hostile[] = {
        "quit",
        "taskload( opengl )",
        "Window::Resize( 10, 10 )",
        "debug_runAutomatedTests = 1",
        "Game::CheatAllStars()",
        "Game::SetTimeout( \"quit\", 0 )",
        "Game::SetTimeout( \"Game::SetTimeout( \\\"Game::CheatAllStars()\\\", 0 )\", 10 )",
        "Game::MenuOpen( \"a\" ); quit",
        "Game::MenuOpen( \"a\\\"); quit; (\\\"\" )",
        "Game::MenuOpen( quit )",
        "Game::PhysicsAddExplosion( 0, 0, 100, 1000 )",
    };
    for (const char* line : hostile) {
        SCOPED_TRACE(line);
        CLevelConsole console(&Events());
        kest_test::CLogCapture log;
        // The events object is shared by all passes of the loop, so scripts and timed lines of the
        // previous entry must go before the next is tried.
        Events().Reset();
        // As an event script, a timed line of the level, and a collision script.
        Events().SetEventScript(CScriptedEvents::EVENT_STARTUP, std::string(line) + "\nGame::Reset()");
        Events().OnLevelStart();
        // Quotes in the line are escaped so that it stays one string argument: Game::MenuOpen( "a"
        // ) becomes Game::MenuOpen( \"a\" ) inside the outer quotes.
        Events().SetEventScript(CScriptedEvents::EVENT_LEVELEND,
                                "Game::SetTimeout( \"" + kest::StringReplace("\"", "\\\"", line) + "\", 20 )");
        Events().OnLevelEnd();
        quillo::CScriptedCollisions listener;
        listener.ExecuteScript(line);
        // Runs well past the delay of 20, so that a line wrongly accepted for later would show up
        // in the console's list.
        TickTo(100);
        for (const std::string& ran : console.ran) EXPECT_EQ("Reset", ran);
        EXPECT_EQ(1u, console.ran.size()) << "the allowed line beside it runs";
        EXPECT_GE(log.Count("level line refused", kest::LOG_WARNING), 1);
    }
}

// A line the program schedules (a cannon's shot) runs as it is; the same
// line in a level's script is refused, also when the level asks for it later,
// and a line a level did schedule passes the gate again when it runs.
TEST_F(ScriptedEventsTest, OnlyTheProgramsOwnTimedLinesRunWithoutTheGate)
{
    CLevelConsole console(&Events());
    Events().SetTimeout("Game::PhysicsAddExplosion( 1, 2, 3, 4 )", 17);
    Events().SetEventScript(CScriptedEvents::EVENT_STARTUP,
                            "Game::SetTimeout( \"Game::PhysicsAddExplosion( 5, 6, 7, 8 )\", 17 )\n"
                            "Game::SetTimeout( \"Game::MenuOpen( 1 )\", 17 )");
    // A command that schedules something else than it was given.
    console.Add("MenuOpen", [&](kest::CConsoleArgs*) {
        console.ran.push_back("MenuOpen");
        Events().SetTimeout("quit", 0);
    });
    kest_test::CLogCapture log;
    Events().OnLevelStart();
    // OnLevelStart keeps what was scheduled before it, so the program's explosion is still there.
    // Of the level's two requests only MenuOpen was added; its explosion was refused when it
    // asked.
    ASSERT_EQ(2u, Events().GetTimed().size());
    Events().Update(17);
    EXPECT_EQ((Lines{"PhysicsAddExplosion(1,2,3,4)", "MenuOpen"}), console.ran);
    // The handler's "quit" came from inside a level's line, so it is held to the gate although C++
    // code scheduled it.
    EXPECT_TRUE(log.Has("level line refused (not a Game:: line): quit"));
}

namespace {

// Appends in document order and descends to any depth, so scripts of events and of nested elements
// are found alike.
void CollectScripts(const kest::CXmlNode* node, std::vector<std::string>& scripts)
{
    if (node->GetName() == "ExecuteScript") scripts.push_back(node->GetContent());
    for (int i = 0; i < node->GetChildCount(); ++i) CollectScripts(node->GetChild(i), scripts);
}

} // namespace

// Every script line of the levels that come with the game passes the gate.
TEST(OurLevelsTest, EveryScriptLineOfTheShippedLevelsPassesTheGate)
{
    // In the game's folder: a camera animation must be a file under data/.
    const kest_test::CWorkingFolder inTheGame(std::string(QUILLO_DATA_DIR) + "/..");
    // The cast gives the null pointer a type for the constructor call; the gate judges the lines
    // here without a console.
    const quillo::CLevelScriptGate gate(static_cast<const kest::CConsole*>(nullptr));
    int levels = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUILLO_DATA_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        kest::CXmlNode* root = kest::XmlReadFile(entry.path().string());
        // The data folder holds other XML too, so the root's name decides what counts as a level,
        // and a file that did not parse is passed over.
        if (root && root->GetName() == "Level") {
            ++levels;
            std::vector<std::string> scripts;
            CollectScripts(root, scripts);
            // Carriage returns go first and the script is then split at line feeds, so each line
            // is judged alone and a failure names the exact one.
            for (const std::string& script : scripts)
                for (const std::string& line : kest::Split(kest::StringReplace("\r", "", script), "\n")) {
                    std::string why;
                    EXPECT_TRUE(kest::Trim(line).empty() || gate.IsAllowed(line, &why))
                        << entry.path() << ": " << line << " (" << why << ")";
                }
        }
        kest::CXmlNode::FreeNode(root);
    }
    std::cout << levels << " levels checked" << std::endl;
}
