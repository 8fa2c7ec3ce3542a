// The game task under the root task "Game" for tests: a recording stand-in
// for the level in play (CFakeLevelPlay), a box that stays until closed, a
// clock the test steps, a working folder with a list of two levels, and the
// fades and sub-task switches written down as events. The fixture is a
// template over its base, so that a test with a fake graphics world can use
// it too.
#ifndef QUILLO_FLOW_LEVELPLAY_TESTS_GAMETASKTEST_H
#define QUILLO_FLOW_LEVELPLAY_TESTS_GAMETASKTEST_H

#include "quillo_full/flow/levelplay/gametask.h"

#include "kest/application/application.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/flow/levelplay/gametaskimpl.h"
#include "quillo_full/flow/levelplay/levelplay.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/flow/root/tests/startedtask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillo_test {

using Strings = std::vector<std::string>;
using kest_test::CFakeClock;
using quillo::CQuilloManagerTask;
using quillo::CQuilloTask;

inline Strings& Events()
{
    static Strings events;
    return events;
}

// The game task gets its instance from the maker set in SetUp, so a test holds no pointer to it.
// What a test sets or reads is therefore static: it is shared by all instances and stays until it
// is reset.
class CFakeLevelPlay : public quillo::ILevelPlay
{
public:
    // A test sets this to true to have IsLevelFinished report the end of the level; the next
    // LoadLevel sets it back to false.
    static bool& Finished()
    {
        static bool finished = false;
        return finished;
    }
    // The document of the last level loaded.
    static quillo::LevelDocument& Loaded()
    {
        static quillo::LevelDocument loaded;
        return loaded;
    }
    // Clearing the finished flag here keeps a level loaded after a finished one from counting as
    // finished at once.
    void LoadLevel(const std::string& file, const quillo::LevelDocument& level) override
    {
        Loaded() = level;
        Finished() = false;
        Events().push_back("load " + file);
    }
    void Update() override
    {
        // Written before the script runs, so whatever the script adds to the events comes after
        // its "step".
        Events().push_back("step");
        // As a level's timed command of 0 ms runs at each step.
        if (!StepScript().empty()) quillo::RunLevelScript(StepScript());
    }
    // A line of the level's own script run at every step; empty: none.
    static std::string& StepScript()
    {
        static std::string script;
        return script;
    }
    bool IsLevelFinished() override { return Finished(); }
    void ClearLevel() override { Events().push_back("clear"); }
    void SaveSolution() override { Events().push_back("save solution"); }
    void OnLevelReset() override {}
    // The call is recorded whether or not it succeeds. Only the exact name "no level.xml" gives
    // false, which lets a test take the failing path without any file.
    bool StartPlayback(const std::string& file) override
    {
        Events().push_back("playback " + file);
        return file != "no level.xml";
    }
    void StartRecorder() override { Events().push_back("recorder"); }
    void ExecuteCommand(const std::string& line) override { Events().push_back("script " + line); }
    void MouseButtonDown(int button) override { Events().push_back("down " + std::to_string(button)); }
    void MouseButtonUp(int button) override { Events().push_back("up " + std::to_string(button)); }
    void MouseMove(int x, int y) override { Events().push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void AddPinAtMouse() override { Events().push_back("pin"); }
    void SaveLevelFile(const std::string& path) override { Events().push_back("save " + path); }
    void LoadLevelFile(const std::string& path) override { Events().push_back("read " + path); }
    // The static keeps a share in the object beyond this instance's life, so TearDown has to let
    // it go. A null pointer is taken too and recorded as "no tutorial events".
    void SetTutorialEvents(std::shared_ptr<quillo::ITutorialEvents> tutorial) override
    {
        Tutorial() = tutorial;
        Events().push_back(tutorial ? "tutorial events" : "no tutorial events");
    }
    bool IsMouseBusy() override { return Busy(); }

    // What the scripted events would hold; a stroke being drawn.
    static std::shared_ptr<quillo::ITutorialEvents>& Tutorial()
    {
        static std::shared_ptr<quillo::ITutorialEvents> tutorial;
        return tutorial;
    }
    static bool& Busy()
    {
        static bool busy = false;
        return busy;
    }
};

// A box that stays until it is closed.
class CBoxUntilClosed : public quillo::IPopUpHandler
{
public:
    // Opening, accepting and updating do nothing, so that ClosePopUp alone can finish the box.
    void OpenPopUp(int, const Strings&) override {}
    void ClosePopUp() override { myClosed = true; }
    void AcceptPopUp() override {}
    void Update() override {}
    bool IsFinished() const override { return myClosed; }

private:
    // Never goes back to false: a closed box stays finished, and a test that needs another open
    // one makes a new box.
    bool myClosed = false;
};

// These match the file names in the list that SetUp writes. They are relative, so they lead to the
// test's files only while myCwd is in place.
inline const char* const LEVEL_A = "data/levels/a.xml";
inline const char* const LEVEL_B = "data/levels/b.xml";

// Base has to offer SetUp, TearDown and HasFatalFailure as a gtest fixture does. Its members
// depend on the template argument, hence the this-> in SetUp.
template <class Base>
class CGameTaskFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A failed ASSERT in Base::SetUp returns from that function only, so without this check
        // the set-up would go on over a half-made base.
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(myHome.Make());
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data/levels"));
        ASSERT_TRUE(kest_test::WriteText(
            myWork.Path("data/level_list.xml"),
            "<LevelList version=\"2\">\n"
            "<Level position=\"1\" filename=\"data/levels/a.xml\" level_name=\"A\" completed=\"0\" />\n"
            "<Level position=\"2\" filename=\"data/levels/b.xml\" level_name=\"B\" completed=\"0\" />\n"
            "</LevelList>\n"));
        for (const char* level : {"data/levels/a.xml", "data/levels/b.xml"})
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(level), "<Level version=\"1.8.0\" />\n"));
        // Runs before the working folder is entered, so an override should build its paths with
        // myWork.Path rather than relative ones.
        WriteWorkFiles();
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        // The list is a singleton; one left by an earlier test would still hold that test's
        // levels.
        quillo::CQuilloLevelList::Delete();
        // Time starts at 5000 and moves on through Frame: after Frame(16) the clock stands at
        // 5016.
        CFakeClock::Install(5000);
        Events().clear();
        CFakeLevelPlay::Finished() = false;
        CFakeLevelPlay::Loaded().reset();
        CFakeLevelPlay::Busy() = false;
        CFakeLevelPlay::StepScript().clear();

        quillo::SetLevelPlayMaker([](quillo::ILevelPlayOwner*) { return new CFakeLevelPlay; });
        quillo::SetSubTaskMaker("Game", [] { return new CQuilloTask; });
        quillo::SetSubTaskMaker("Menu", [] { return new quillo_test::CStartedTask("Menu", Events()); });
        quillo::SetSubTaskMaker("Editor", [] { return new quillo_test::CStartedTask("Editor", Events()); });
        // No fader or cursor without a window.
        quillo::SFlowServices& services = quillo::GetFlowServices();
        // Starting from a default value drops services left from before; only the two fades are
        // then filled in. A fade to black of 500 ms is recorded as "fade out 500".
        services = quillo::SFlowServices();
        services.fadeToBlack = [](unsigned ms) { Events().push_back("fade out " + std::to_string(ms)); };
        services.fadeFromBlack = [](unsigned ms) { Events().push_back("fade in " + std::to_string(ms)); };

        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CQuilloManagerTask>("quillo");
        ASSERT_TRUE(factory->StartTask("quillo", "Game", 100));
        // The factory hands back the task by its name; the cast gives null if it is of another
        // type, which the next line catches.
        root = dynamic_cast<CQuilloManagerTask*>(factory->FindTask("Game"));
        ASSERT_NE(root, nullptr);
        // The options are global, so their values are copied here and TearDown writes them back,
        // undoing what a test changed.
        myGameplay = *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay;
        myDebug = *quillo::CGlobalOptions::GetSingletonPtr()->myDebug;
    }
    void TearDown() override
    {
        // Taken out of the factory before the delete, so that the factory keeps no pointer to a
        // dead task. Both come first, while the makers, services and folder that the task may use
        // still stand.
        kest::CTaskFactory::GetSingletonPtr()->RemoveTaskInstance(root);
        delete root;
        for (const char* name : {"Menu", "Game", "Editor"}) quillo::SetSubTaskMaker(name, nullptr);
        quillo::SetLevelPlayMaker(nullptr);
        CFakeLevelPlay::Loaded().reset();
        CFakeLevelPlay::Tutorial().reset();
        // SetUp installs no such maker, but a test may have done so, for instance to supply
        // CBoxUntilClosed.
        quillo::SetPopUpHandlerMaker(nullptr);
        quillo::GetFlowServices() = quillo::SFlowServices();
        *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay = myGameplay;
        *quillo::CGlobalOptions::GetSingletonPtr()->myDebug = myDebug;
        quillo::CQuilloLevelList::Delete();
        // The working folder is left before the members that hold the temporary folders are
        // destroyed.
        myCwd.reset();
        LeaveGameWorld();
        Base::TearDown();
    }

    // Files a fixture adds to the working folder before the test goes in.
    virtual void WriteWorkFiles() {}
    // After the game is gone, before the base's tear-down.
    virtual void LeaveGameWorld() {}

    std::string Run(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }
    // Swapping empties the shared list, so each call returns only what came since the last one:
    // after "load" and "step" the first call gives both, and a second call at once gives none.
    Strings Take()
    {
        Strings taken;
        taken.swap(Events());
        return taken;
    }
    // One frame, ms after the last.
    void Frame(unsigned ms)
    {
        // The clock moves before the update, so the tasks see the new time in this frame. Frame(0)
        // updates again without time passing.
        CFakeClock::Now() += ms;
        root->Update();
    }
    // Null when the current sub-task is not the game, as after a switch to "Menu". The result
    // belongs to the game task, so ask again after a switch instead of keeping it.
    CQuilloTask::CQuilloTaskImpl* Game() const
    {
        CQuilloTask* game = dynamic_cast<CQuilloTask*>(root->GetSubTask());
        return game ? game->GetImpl() : nullptr;
    }
    // Reads the file anew at each call, from the temporary home, so it shows what has been written
    // to disk by then and not what the game holds in memory.
    std::string PlayerList() const
    {
        return kest_test::ReadText(myHome.Path("Quillotopia/data/player_level_list.xml"));
    }

    kest_test::CTempHome myHome;
    kest_test::CTempFolder myWork;
    // Declared after myWork, so that even without TearDown's reset it is destroyed before the
    // folder it points into.
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    kest_test::CLogCapture log;
    // The fixture deletes this in TearDown, so a test must not. It stays null if SetUp stops
    // early, and deleting null does nothing.
    CQuilloManagerTask* root = nullptr;
    quillo::GameplayOptions myGameplay;
    quillo::DebugOptions myDebug;
};

} // namespace quillo_test

#endif
