// The gameplay object on a hand-stepped clock: the fixed-step loop and its
// backlog, the level start, the private console's report lines, the
// application-console entries of its command set, recorders and players.
#include "quillo_full/play/gameplay/gameplay.h"

#include "kest/application/application.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/linecatcher.h"
#include "kest/utils/console/console.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/look/drawing/strokecanvas.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <functional>

using quillo::CGameplayCommandSet;
using quillo::CQuilloGameplay;

namespace {

// The comma operator runs the call for its effect and yields true, so the world environment is set
// up during static initialisation, before a test body starts. The constant itself carries no
// information.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// World steps so far: each ticks the level clock by 17 ms.
unsigned Steps(CQuilloGameplay& game) { return game.GetPhysicsTask()->GetScriptedEvents().GetLevelTime() / 17; }

// A command with a fixed reply. Giving two registrations of one name different texts lets a test
// see which one answered; an empty text stands for a command that returns nothing to report.
class CAnswer : public kest::CConsoleCommand
{
public:
    explicit CAnswer(std::string text) : myText(std::move(text)) {}
    std::string ExecuteNoArgs() override { return myText; }

private:
    std::string myText;
};

// Stands in for a recorder or a player and writes its calls, in order, to a vector the test owns.
// The tests declare that vector before the game that holds the fake, so it outlives the last call.
// The overrides do not call the base, so the frame count and the controller pointer of IPlayback
// stay at their defaults.
class CFakePlayback : public quillo::IPlayback
{
public:
    CFakePlayback(bool recorder, std::vector<std::string>* calls) : myRecorder(recorder), myCalls(calls) {}
    bool IsRecorder() const override { return myRecorder; }
    // Builds a new tree on each call because the caller frees it, as IPlayback::Load demands. A
    // bare Level node is enough to count as a level.
    kest::CXmlNode* Load() override
    {
        myCalls->push_back("Load");
        kest::CXmlNode* level = kest::CXmlNode::CreateNewNode();
        level->SetName("Level");
        return level;
    }
    void SetFileName(const std::string& name) override { myCalls->push_back("SetFileName(" + name + ")"); }
    void SetMouseController(quillo::CMouseController* c) override { myCalls->push_back(c ? "Controller" : "None"); }
    void Tick() override { myCalls->push_back("Tick"); }
    void Reset() override { myCalls->push_back("Reset"); }

private:
    bool myRecorder;
    std::vector<std::string>* myCalls;
};

class GameplayTest : public ::testing::Test
{
protected:
    // The debug options are shared by the whole process and several tests switch them, so each
    // test puts back the values it found.
    void SetUp() override { mySaved = quillo_test::Debug(); }
    void TearDown() override { quillo_test::Debug() = mySaved; }

    void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }

    kest_test::CLogCapture myLog;
    quillo::DebugOptions mySaved;
};

} // namespace

// Each case starts a fresh game, lets one long frame pass and checks the steps run, the
// milliseconds left in the game's timer and the warning.
TEST_F(GameplayTest, TheFixedStepRunsOneStepPer17MsAndDropsTheBacklogAfterFour)
{
    struct Case
    {
        unsigned frame, steps, left;
        const char* warning;
    };
    // A step needs more than 17 ms, so 17 runs none and 18 runs one with 1 left. 40 ms runs two:
    // 40 - 34 = 6, too little for a third. 100 ms runs four, and the 32 ms still owed are thrown
    // away, leaving 0. The warning appears from two steps on and gives the number run.
    const Case cases[] = {{17, 0, 17, nullptr}, {18, 1, 1, nullptr}, {40, 2, 6, "Skipping frames: 2\n"},
                          {100, 4, 0, "Skipping frames: 4\n"}};
    for (const Case& c : cases) {
        // Both settings must give the same steps and remainder; the option may change the log and
        // nothing else.
        for (bool logSkipping : {false, true}) {
            SCOPED_TRACE(std::to_string(c.frame) + " ms, logSkippingFrames " + std::to_string(logSkipping));
            quillo_test::Debug().logSkippingFrames = logSkipping;
            CQuilloGameplay game;
            // Cleared after the game is built, so lines from its construction are not counted.
            myLog.Clear();
            Advance(c.frame);
            EXPECT_EQ(static_cast<int>(c.steps), game.Update());
            EXPECT_EQ(c.steps, Steps(game));
            EXPECT_EQ(c.left, game.GetTimer().GetTime());
            EXPECT_EQ(logSkipping && c.warning ? 1 : 0, myLog.Count("Skipping frames"));
            if (logSkipping && c.warning) {
                EXPECT_TRUE(myLog.HasLine(c.warning, kest::LOG_WARNING));
            }
        }
    }
}

// Time that passes while the application timer is paused must not reach the game. Had the 1000 ms
// counted, the second Update would have hit the cap of four steps with 0 left; instead 35 ms gives
// two steps and 35 - 34 = 1. The timer is a singleton, so it has to be running again before the
// test ends.
TEST_F(GameplayTest, TheLoopFollowsTheApplicationTimer)
{
    CQuilloGameplay game;
    kest::CTimer& app = *kest::CSingleton<kest::CGlobalAppTimer>::GetSingletonPtr();
    app.Pause();
    Advance(1000);
    EXPECT_EQ(0, game.Update());
    app.Resume();
    Advance(35);
    EXPECT_EQ(2, game.Update());
    EXPECT_EQ(1u, game.GetTimer().GetTime());
}

// The drawn-object count serves as a marker: it is set to 5 by hand, and a level start shows by
// putting it back to 0.
TEST_F(GameplayTest, TheFirstUpdateAfterALevelLoadStartsTheLevelOnce)
{
    CQuilloGameplay game;
    quillo::CScriptedEvents& events = *game.GetTimedEvents();
    EXPECT_FALSE(game.IsLevelStartPending());
    game.LoadLevel("data/levels/none.xml");
    EXPECT_EQ("data/levels/none.xml", game.GetLevelFileName());
    EXPECT_TRUE(game.IsLevelStartPending());
    // A level start begins the play's statistics afresh.
    events.GetLevelStats().myDrawnObjects = 5;
    // 5 ms is too short for a step, which proves that the level start belongs to Update itself and
    // does not wait for the first step.
    Advance(5);
    EXPECT_EQ(0, game.Update());
    EXPECT_FALSE(game.IsLevelStartPending());
    EXPECT_EQ(0, events.GetLevelStats().myDrawnObjects);
    // Set again to show that the second Update, which has time for steps, does not start the level
    // once more.
    events.GetLevelStats().myDrawnObjects = 5;
    Advance(40);
    game.Update();
    EXPECT_EQ(5, events.GetLevelStats().myDrawnObjects);
}

// An unknown line comes back unchanged and a known one gives its answer. Both are logged at error
// level, while an empty answer leaves no line at all.
TEST_F(GameplayTest, ThePrivateConsoleReportsUnknownLinesAndAnswers)
{
    CQuilloGameplay game;
    EXPECT_EQ("NoSuchCommand( 1 )", game.ExecuteCommand("NoSuchCommand( 1 )"));
    EXPECT_TRUE(myLog.HasLine("Unknown command - NoSuchCommand( 1 )\n", kest::LOG_ERROR));
    EXPECT_EQ("1", game.ExecuteCommand("Not( 0 )"));
    EXPECT_TRUE(myLog.HasLine("Script returned: 1\n", kest::LOG_ERROR));
    // Lines are not echoed unless the option asks for it.
    myLog.Clear();
    game.GetCommands().GetCommandSet().AddCommand("Quiet", new CAnswer(""), CGameplayCommandSet::PRIVATE_CONSOLE);
    game.GetCommands().GetCommandSet().RegisterCommands(game.GetCommands().GetConsole());
    EXPECT_EQ("", game.ExecuteCommand("Quiet()"));
    EXPECT_TRUE(myLog.lines.empty());
    // Needs no undoing here, since TearDown restores the options.
    quillo_test::Debug().showScriptedLinesInLog = true;
    game.ExecuteCommand("Quiet()");
    EXPECT_TRUE(myLog.HasLine("Quiet()\n", kest::LOG_DEBUG));
    // Only the private console knows the game's commands.
    EXPECT_EQ(nullptr, kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->GetCommand("Quiet"));
}

// Follows one application-console name through three events: a newer set taking it over, a set
// being rebuilt, and a set being destroyed. A set may withdraw only the entry that is still its
// own.
TEST_F(GameplayTest, ApplicationConsoleEntriesGoWithTheirCommandSet)
{
    kest::CConsole& app = *kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    // Asks the game for its command set on every call, because SetCommandTarget replaces the set
    // and a reference kept from before would be stale.
    const auto addTimer = [](CQuilloGameplay& game, const char* answer) {
        CGameplayCommandSet& set = game.GetCommands().GetCommandSet();
        set.AddCommand("TimerProbe", new CAnswer(answer), CGameplayCommandSet::APPLICATION_CONSOLE);
        set.RegisterCommands(game.GetCommands().GetConsole());
    };
    {
        // Held by pointer so that it can be destroyed while the second game is still alive.
        std::unique_ptr<CQuilloGameplay> first(new CQuilloGameplay);
        addTimer(*first, "first");
        EXPECT_EQ("first", app.Execute("TimerProbe()"));
        {
            // A newer set takes the entry; the older one going leaves it.
            CQuilloGameplay second;
            addTimer(second, "second");
            first.reset();
            EXPECT_EQ("second", app.Execute("TimerProbe()"));
            // Rebinding the commands builds a new set without it: the old
            // one is withdrawn.
            second.SetCommandTarget(&second);
            EXPECT_EQ(nullptr, app.GetCommand("TimerProbe"));
            // Registered once more so that the check after the block tests removal by the
            // destructor and not by the rebinding above.
            addTimer(second, "again");
        }
        EXPECT_EQ(nullptr, app.GetCommand("TimerProbe"));
    }
}

// The order of the calls is part of what is checked: a recorder is given the controller and then
// the current level's name, and its Load is not called.
TEST_F(GameplayTest, ARecorderKeepsTheLevelAndAPlayerLoadsItsOwn)
{
    std::vector<std::string> calls;
    CQuilloGameplay game;
    game.LoadLevel("data/levels/one.xml");
    game.SetPlaybackRecorder(new CFakePlayback(true, &calls));
    EXPECT_EQ((std::vector<std::string>{"Controller", "SetFileName(data/levels/one.xml)"}), calls);
    EXPECT_EQ("data/levels/one.xml", game.GetLevelFileName());
    calls.clear();
    // 36 ms is two steps with 2 ms over, hence one Tick for each step.
    Advance(36);
    game.Update();
    EXPECT_EQ((std::vector<std::string>{"Tick", "Tick"}), calls);

    calls.clear();
    game.LoadLevel("data/levels/two.xml");
    EXPECT_EQ((std::vector<std::string>{"Reset", "SetFileName(data/levels/two.xml)"}), calls);

    calls.clear();
    // Uses up the level start left by LoadLevel, so the pending start seen below comes from the
    // player. No time has passed, so it adds no Tick to the list.
    game.Update();
    game.SetPlaybackRecorder(new CFakePlayback(false, &calls));
    // A player is first told the current level like a recorder, then its own level is loaded and
    // it is reset. The last name is empty because that level came from the player and not from a
    // file.
    EXPECT_EQ((std::vector<std::string>{"Controller", "SetFileName(data/levels/two.xml)", "Load", "Reset",
                                        "SetFileName()"}),
              calls);
    EXPECT_EQ("", game.GetLevelFileName());
    EXPECT_TRUE(game.IsLevelStartPending());
    game.SetPlaybackRecorder(nullptr);
    EXPECT_EQ(nullptr, game.GetPlaybackRecorder());
}

TEST_F(GameplayTest, EveryReplayDrawsTheSameRandomNumbersAndARecorderLeavesThemAlone)
{
    std::vector<std::string> calls;
    CQuilloGameplay game;
    std::vector<double> draws[2];
    // The two runs begin from different seeds, 1000 and 2000 against 1001 and 2001, so equal draws
    // can only come from seeding done when the player is installed.
    for (int run = 0; run < 2; ++run)
    {
        // Whatever the generators held before (normal play seeds them with the time).
        kest::SetRandomSeed(1000 + run);
        kest::SetRuntimeRandomSeed(2000 + run);
        game.SetPlaybackRecorder(new CFakePlayback(false, &calls));
        for (int i = 0; i < 20; ++i) draws[run].push_back(kest::Randomf(0, 1));
        for (int i = 0; i < 20; ++i) draws[run].push_back(kest::Random(0, 1000000));
    }
    EXPECT_EQ(draws[0], draws[1]);

    // The expected number is drawn first and the seed set back. If installing a recorder reseeded
    // the generator or drew from it, the next number would differ.
    kest::SetRandomSeed(5);
    const float expected = kest::Randomf(0, 1);
    kest::SetRandomSeed(5);
    game.SetPlaybackRecorder(new CFakePlayback(true, &calls));
    EXPECT_EQ(kest::Randomf(0, 1), expected);
}

// A world handed in from outside stays with its giver, yet the game must step it and point the
// mouse controller at it.
TEST_F(GameplayTest, TheEditorsWorldIsNotOwned)
{
    CQuilloGameplay game;
    game.Update();
    // The same world again: still owned, the level start marked again.
    game.SetPhysicsTask(game.GetPhysicsTask());
    EXPECT_TRUE(game.OwnsPhysicsTask());
    EXPECT_TRUE(game.IsLevelStartPending());

    std::unique_ptr<quillo::CPhysicsTask> editors(new quillo::CPhysicsTask);
    game.SetPhysicsTask(editors.get());
    EXPECT_FALSE(game.OwnsPhysicsTask());
    // The cast turns the pointer into the interface type the controller holds, so both sides
    // compare as the same type.
    EXPECT_EQ(static_cast<quillo::IPlayFront*>(editors.get()), game.GetMouseController()->GetWorld());
    Advance(18);
    EXPECT_EQ(1, game.Update());
    EXPECT_EQ(17u, editors->GetScriptedEvents().GetLevelTime());
}

TEST_F(GameplayTest, TheLevelInPlaySoundsItsHits)
{
    kest_test::CLineCatcher audio("Audio");
    quillo::CQuilloGameplay gameplay;
    quillo::CWorldTestAccess access(*gameplay.GetPhysicsTask());
    const auto box = [&access](CVector2<float> at, bool isStatic) {
        return access.AddSimpleBody(at, 0, CVector2<float>(2, 2), 0, isStatic);
    };
    // The moving box starts 4 units from the static one. At 40 units a second an update of 0.016 s
    // covers 0.64, so 30 updates allow about 19 units, ample for a hit; the loop ends at the first
    // audio line.
    box(CVector2<float>(0, 4), true);
    b2Body* falling = box(CVector2<float>(0, 0), false);
    ASSERT_TRUE(falling);
    falling->SetLinearVelocity(b2Vec2(0, 40));
    for (int i = 0; i < 30 && audio.Lines().empty(); ++i) {
        Advance(200);
        gameplay.GetPhysicsTask()->Update(0.016f);
    }
    // Stops the test here when nothing sounded, since the next line reads the first element.
    ASSERT_FALSE(audio.Lines().empty());
    // A find result of 0 means the line begins with this text; the rest of the file name is left
    // open.
    EXPECT_EQ(0u, audio.Lines()[0].find("PlayEffect( \"data/sfx/hit_0")) << audio.Lines()[0];
}

TEST_F(GameplayTest, AStrokeBeingDrawnWhenTheLevelStartsAgainOrChangesIsDropped)
{
    // Surfaces the stroke canvas paints into.
    kest_test::CBufferFactory factory;
    // Declared after the factory, so it is destroyed before the factory it refers to.
    kest_test::CFactoryScope scope(&factory);
    std::vector<std::string> calls;
    const auto bodies = [](CQuilloGameplay& game) { return quillo::CWorldTestAccess(*game.GetPhysicsTask()).GetWorld()->GetBodyCount(); };
    // Presses and draws a line with the button still held.
    const auto press = [](CQuilloGameplay& game) {
        game.MouseMoveTo(CVector2<float>(400, 300));
        game.MouseButtonDown(quillo::CMouseController::LEFT);
        // Twenty moves take x from 410 to 600 while y flips between 301 and 300. The button is
        // left down, and each caller decides when to release it.
        for (int i = 1; i <= 20; ++i) game.MouseMoveTo(CVector2<float>(400.0f + 10 * i, 300.0f + (i % 2)));
    };
    struct Case
    {
        const char* name;
        std::function<void(CQuilloGameplay&)> change;
    };
    // Three ways to replace the level under a held button: the same file again, a different file,
    // and a level carried by a player.
    const Case cases[] = {
        {"reset", [](CQuilloGameplay& game) { game.LoadLevel("data/levels/one.xml"); }},
        {"another level", [](CQuilloGameplay& game) { game.LoadLevel("data/levels/two.xml"); }},
        {"a replay's level", [&calls](CQuilloGameplay& game) { game.SetPlaybackRecorder(new CFakePlayback(false, &calls)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuilloGameplay game;
        game.LoadLevel("data/levels/one.xml");
        press(game);
        // Without a stroke under way the checks after the change would pass for nothing, so the
        // case stops here.
        ASSERT_TRUE(game.GetMouseController()->GetCanvas().IsStrokeInProgress());
        c.change(game);
        // The preview goes with the old level, and the release makes nothing.
        EXPECT_FALSE(game.GetMouseController()->IsBusy());
        EXPECT_FALSE(game.GetMouseController()->GetCanvas().IsStrokeInProgress());
        // Counted after the change but before the release, so a body made by the late release
        // would show as a difference.
        const int loaded = bodies(game);
        game.MouseButtonUp(quillo::CMouseController::LEFT);
        EXPECT_EQ(loaded, bodies(game));
        // The next press draws afresh.
        Advance(1000);
        press(game);
        game.MouseButtonUp(quillo::CMouseController::LEFT);
        // A complete press and release adds exactly one body, which shows that the dropped stroke
        // left nothing behind to block or double the next one.
        EXPECT_EQ(loaded + 1, bodies(game));
    }
}
