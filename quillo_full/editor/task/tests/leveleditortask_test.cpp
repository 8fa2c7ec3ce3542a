// The editor task as the root task's sub-task "Editor" on a headless level
// world, with stand-ins for the game and the menu sub-tasks: the text
// commands, the variables applied after every line, Esc, the editor menu's
// requests and both ways out (run under the sanitizers, which watch the
// task being deleted while its last line runs).
#include "quillo_full/editor/task/leveleditortask.h"

#include "kest/application/application.h"
#include "kest/input/mouseable.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/console.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/xmlnodeptr.h"
#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/editor/mouse/editormousecontroller.h"
#include "quillo_full/flow/root/droppedfile.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/flow/root/tests/startedtask.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

using quillo::CLevelEditorTask;
using Strings = std::vector<std::string>;

namespace {

Strings& Events()
{
    static Strings events;
    return events;
}

// A menu that closes when told, timed by the fake clock.
class CFakeMenu : public quillo::IEditorMenu
{
public:
    // The editor task makes the menu through the maker, so a test gets at the current one by this
    // pointer.
    CFakeMenu() { Live() = this; }
    ~CFakeMenu() override
    {
        // Cleared only when it still points here: a newer menu that registered before this one was
        // deleted keeps its place.
        if (Live() == this) Live() = nullptr;
    }
    static CFakeMenu*& Live()
    {
        static CFakeMenu* live = nullptr;
        return live;
    }
    void Update() override {}
    void Close() override
    {
        // The time is that of the first Close; closing again does not start the count afresh.
        if (!myClosing) myClosedAt = kest_test::CFakeClock::Now();
        myClosing = true;
    }
    bool IsClosing() const override { return myClosing; }
    unsigned GetClosingTime() const override { return myClosing ? kest_test::CFakeClock::Now() - myClosedAt : 0; }
    // With myInSight left false the menu counts as off the screen from the moment it closes. An
    // open menu is never out of sight.
    bool IsOutOfSight() const override { return myClosing && !myInSight; }
    quillo::SEditorMenuRequests& GetRequests() override { return myRequests; }

    // Tests fill this in directly, as clicks in a real menu would; the task reads it through
    // GetRequests.
    quillo::SEditorMenuRequests myRequests;
    // Its window still slides away.
    bool myInSight = false;

private:
    bool myClosing = false;
    unsigned myClosedAt = 0;
};

// Turns the whole world into its saved text, so that two states of a level can be compared as
// strings.
std::string LevelText(quillo::CPhysicsTask& world)
{
    quillo::types::CXmlNodePtr level(world.SaveToXml());
    return kest::XmlNodeToString(level.Get(), true);
}

class LevelEditorTaskTest : public ::testing::Test
{
protected:
    // myScope takes the address of myFactory, so myFactory must stay declared before it: members
    // are built in that order and destroyed in the reverse one.
    LevelEditorTaskTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        ASSERT_TRUE(myHome.Make());
        ASSERT_TRUE(myWork.Make());
        // A level of the test's own to save over.
        namespace fs = std::filesystem;
        // The link keeps relative names such as "data/editor/empty_level.xml" working once the
        // working folder is the temporary one.
        fs::create_directory_symlink(QUILLO_DATA_DIR, myWork.Path("data"));
        fs::create_directories(myWork.Path("mine"));
        fs::copy_file(fs::path(QUILLO_DATA_DIR) / "editor/empty_level.xml", myWork.Path("mine/level.xml"));
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        // Installed before any task is made, so no task or menu mixes real time with the fake one.
        kest_test::CFakeClock::Install(5000);
        Events().clear();
        // The options belong to a singleton that outlives the test. They are copied before
        // anything changes them, and TearDown puts the copies back.
        myGameplay = *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay;
        myDebug = *quillo::CGlobalOptions::GetSingletonPtr()->myDebug;
        quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->editorZoomCamera = false;

        quillo::SetSubTaskMaker("Game", [] { return new quillo_test::CStartedTask("Game", Events()); });
        quillo::SetSubTaskMaker("Menu", [] { return new quillo_test::CStartedTask("Menu", Events()); });
        // The editor is the real task under test; its neighbours "Game" and "Menu" merely record
        // that they were started, and with which arguments.
        quillo::SetSubTaskMaker("Editor", [] { return new CLevelEditorTask; });
        quillo::SetEditorMenuMaker([] { return new CFakeMenu; });
        quillo::SetSaveFailureNotice([](const std::string& file) { Events().push_back("not saved " + file); });
        // Fresh services drop an upload hook that an earlier test may have set.
        quillo::GetFlowServices() = quillo::SFlowServices();
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<quillo::CQuilloManagerTask>("quillo");
        // The root is started under the name "Game", which is why the console lines in these tests
        // begin with "Game::".
        ASSERT_TRUE(factory->StartTask("quillo", "Game", 100));
        myRoot = dynamic_cast<quillo::CQuilloManagerTask*>(factory->FindTask("Game"));
        ASSERT_NE(nullptr, myRoot);
        Run("Game::StartSubTask( Editor, \"data/editor/empty_level.xml\" )");
        ASSERT_NE(nullptr, Task());
        ASSERT_NE(nullptr, Editor());
    }
    void TearDown() override
    {
        // Null when an assertion in SetUp failed before the root was found; TearDown runs even
        // then.
        if (myRoot) {
            // Taken out of the factory before it is deleted, so the factory keeps no pointer to a
            // dead task.
            kest::CTaskFactory::GetSingletonPtr()->RemoveTaskInstance(myRoot);
            delete myRoot;
        }
        for (const char* name : {"Menu", "Game", "Editor"}) quillo::SetSubTaskMaker(name, nullptr);
        quillo::SetEditorMenuMaker(nullptr);
        quillo::SetSaveFailureNotice(nullptr);
        // One test sets this maker, but resetting it here covers that test even if it stops at a
        // failed assertion.
        quillo::SetPopUpHandlerMaker(nullptr);
        *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay = myGameplay;
        *quillo::CGlobalOptions::GetSingletonPtr()->myDebug = myDebug;
        // Leaves the temporary folder before the members that own it are destroyed.
        myCwd.reset();
    }

    std::string Run(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }
    // Moves the clock first and updates afterwards, so the update already sees the new time. The
    // checks of exact limits below count on that.
    void Frame(unsigned ms = 17)
    {
        kest_test::CFakeClock::Now() += ms;
        myRoot->Update();
    }
    // Null whenever the current sub-task is not the editor, which is how tests see that the editor
    // has been left.
    CLevelEditorTask* Task() { return dynamic_cast<CLevelEditorTask*>(myRoot->GetSubTask()); }
    // Null also while the editor task exists without an editor, as after a level that could not be
    // read.
    quillo::CLevelEditor* Editor() { return Task() ? Task()->GetEditor() : nullptr; }
    // Needs a live editor; test Editor() for null first where a load may have failed.
    quillo::CPhysicsTask& World() { return *Editor()->GetPhysicsTask(); }
    // The mouse as the engine reports it, in screen pixels.
    void MouseAt(int x, int y) { Task()->GetMouseTarget()->OnMouseMove(x, y); }
    // Hands over the events and leaves the list empty, so each check sees just what came after the
    // one before.
    Strings Take()
    {
        Strings taken;
        taken.swap(Events());
        return taken;
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    kest_test::CTempHome myHome;
    kest_test::CTempFolder myWork{"quillo_editor_task"};
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    kest_test::CLogCapture myLog;
    quillo::CQuilloManagerTask* myRoot = nullptr;
    quillo::GameplayOptions myGameplay;
    quillo::DebugOptions myDebug;
};

} // namespace

TEST_F(LevelEditorTaskTest, TextCommandsPlaceTheBallAndAStarAndTestPlayGivesTheLevelBack)
{
    EXPECT_EQ("data/editor/empty_level.xml", Editor()->GetLevelFileName());
    MouseAt(300, 200);
    Run("Game::AddTheBall()");
    MouseAt(700, 300);
    Run("Game::AddCollectable()");
    quillo::CWorldTestAccess probe(World());
    ASSERT_NE(nullptr, probe.FindBall());
    EXPECT_EQ(1u, probe.GetCollectables().size());
    // Taken with the ball and the star in place; the play, and later the undo and redo, are
    // measured against this text.
    const std::string before = LevelText(World());

    Run("Game::ToggleSimulation()");
    EXPECT_FALSE(Editor()->IsEditMode());
    // y grows downwards in the world, so a fallen ball has the larger y. The 60 frames of 17 ms
    // below give it 1020 ms to fall.
    const float ballY = probe.FindBall()->GetPosition().y;
    for (int i = 0; i < 60; ++i) Frame();
    // The ball fell.
    EXPECT_GT(probe.FindBall()->GetPosition().y, ballY + 1.0f);
    Run("Game::ToggleSimulation()");
    EXPECT_TRUE(Editor()->IsEditMode());
    // Comparing the full text shows that the play left no trace in the level, not merely that the
    // ball is back.
    EXPECT_EQ(before, LevelText(World()));

    // The undo history must survive the play: one step back changes the level, one step forward
    // gives the same text again.
    Run("Game::Undo()");
    EXPECT_NE(before, LevelText(World()));
    Run("Game::Redo()");
    EXPECT_EQ(before, LevelText(World()));
}

TEST_F(LevelEditorTaskTest, SaveWithoutDialogWritesTheOpenedFileAsLevelText)
{
    // Replaces the editor SetUp opened, so that the save goes to the test's own copy and not into
    // the linked data folder.
    Run("Game::StartSubTask( Editor, \"mine/level.xml\" )");
    MouseAt(400, 200);
    Run("Game::AddTheBall()");
    Run("Game::SaveToFileWithoutDialog()");
    // A second world loads the file, so the check is on what reached the disk and not on what the
    // editor holds in memory.
    quillo::CPhysicsTask copy;
    copy.LoadLevel("mine/level.xml");
    EXPECT_NE(nullptr, quillo::CWorldTestAccess(copy).FindBall());
    EXPECT_FALSE(Editor()->HasUnsavedChanges());
    EXPECT_TRUE(Take().empty());
}

TEST_F(LevelEditorTaskTest, TheSwapRunsTheGameLineOnTheNextUpdate)
{
    EXPECT_EQ("Game::StartSubTask( Game, data/editor/empty_level.xml, 1 )",
              CLevelEditorTask::TestPlayLine("data/editor/empty_level.xml"));
    // Spaces and brackets in a path call for quotes round it; the plain path above goes without
    // them.
    EXPECT_EQ("Game::StartSubTask( Game, \"/home/a/My Levels/b (2).xml\", 1 )",
              CLevelEditorTask::TestPlayLine("/home/a/My Levels/b (2).xml"));
    // A path with a quote in it cannot be kept together as one quoted argument, so the result is
    // an empty line.
    EXPECT_EQ("", CLevelEditorTask::TestPlayLine("a\".xml); Game::Quit(); (\""));

    Run("Game::SwapToBetweenEditorAndGame()");
    // The line merely asks for the swap. The editor is still the sub-task here, and the next
    // update replaces it.
    EXPECT_TRUE(Take().empty());
    Frame();
    EXPECT_EQ(Take(), (Strings{"Game start [data/editor/empty_level.xml] [1]"}));
    EXPECT_EQ(nullptr, Task());
}

TEST_F(LevelEditorTaskTest, EscOpensTheMenuWhichHoldsTheEditorAndQuitsOnlyAfter1400Ms)
{
    // In play Esc only stops the play.
    Run("Game::ToggleSimulation()");
    // The first Esc ends the play and opens nothing; the second one, now in edit mode, opens the
    // menu.
    Run("Game::EscPressed()");
    EXPECT_TRUE(Editor()->IsEditMode());
    EXPECT_EQ(nullptr, CFakeMenu::Live());

    Run("Game::EscPressed()");
    ASSERT_NE(nullptr, CFakeMenu::Live());
    // The mouse does not reach the editor while the menu is there.
    const CVector2<float> mouse = Editor()->GetMouseController()->GetPosition();
    MouseAt(100, 100);
    EXPECT_EQ(mouse.x, Editor()->GetMouseController()->GetPosition().x);

    CFakeMenu::Live()->myRequests.quitToMenu = true;
    // Esc with the menu open starts its closing. At 1400 ms nothing has happened yet, one
    // millisecond later the main menu starts: the limit itself does not count as past.
    Run("Game::EscPressed()");
    Frame(1400);
    EXPECT_TRUE(Take().empty());
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"Menu start"}));
    EXPECT_EQ(nullptr, Task());
}

TEST_F(LevelEditorTaskTest, MenuRequestsActOnTheFirstFrameOfClosingAndAFailedSaveSaysSo)
{
    MouseAt(400, 200);
    Run("Game::AddTheBall()");
    Run("Game::EscPressed()");
    ASSERT_NE(nullptr, CFakeMenu::Live());
    CFakeMenu::Live()->myRequests.saveLevel = true;
    CFakeMenu::Live()->myRequests.savePath = "no/such/folder/mine.xml";
    // Closed directly, without Esc. The next frame, 17 ms into the closing, already carries out
    // the save.
    CFakeMenu::Live()->Close();
    Frame();
    EXPECT_EQ(Take(), (Strings{"not saved no/such/folder/mine.xml"}));
    // A failed save must leave the changes marked as unsaved and the editor on its old file name.
    EXPECT_TRUE(Editor()->HasUnsavedChanges());
    EXPECT_EQ("data/editor/empty_level.xml", Editor()->GetLevelFileName());
    EXPECT_TRUE(myLog.Has("could not write the level file", kest::LOG_ERROR));

    // Past 1500 ms the menu goes, with a log line; Esc before that makes no
    // new one.
    Frame(1500 - 17);
    // Now 17 + 1483 = 1500 ms into the closing, the last moment at which the menu still exists;
    // the extra millisecond below removes it.
    CFakeMenu* closing = CFakeMenu::Live();
    ASSERT_NE(nullptr, closing);
    Run("Game::EscPressed()");
    EXPECT_EQ(closing, CFakeMenu::Live());
    EXPECT_FALSE(myLog.Has(CLevelEditorTask::MENU_GONE));
    Frame(1);
    EXPECT_EQ(nullptr, CFakeMenu::Live());
    EXPECT_EQ(1, myLog.Count(CLevelEditorTask::MENU_GONE));
    Run("Game::EscPressed()");
    // Two openings in the whole test, the first Esc and this one: the Esc during the closing added
    // none.
    EXPECT_EQ(2, myLog.Count(CLevelEditorTask::MENU_OPENS));
    CFakeMenu::Live()->myRequests.saveLevel = true;
    CFakeMenu::Live()->myRequests.savePath = "mine.png";
    CFakeMenu::Live()->Close();
    Frame();
    EXPECT_TRUE(Take().empty());
    // A save that succeeds makes the new path the level's file name, unlike the failed one above.
    EXPECT_EQ("mine.png", Editor()->GetLevelFileName());
    EXPECT_TRUE(std::filesystem::exists("mine.png"));
}

// The upload's box holds the editor and the menu's slide with it: the
// upload waits till the menu has left the screen, or till it goes.
TEST_F(LevelEditorTaskTest, AnUploadWaitsTillTheMenuHasLeftTheScreen)
{
    quillo::GetFlowServices().uploadLevelPicture = [](const std::string&) { Events().push_back("upload"); };
    // First round: the menu leaves the screen while it is still closing. Second round: it stays in
    // sight until it is removed.
    for (bool slides : {false, true}) {
        SCOPED_TRACE(slides);
        Run("Game::EscPressed()");
        ASSERT_NE(nullptr, CFakeMenu::Live());
        CFakeMenu::Live()->myInSight = true;
        CFakeMenu::Live()->myRequests.uploadLevel = true;
        CFakeMenu::Live()->Close();
        Frame();
        // The menu is closing but still in sight, so the request has to wait although other
        // requests act on this frame.
        EXPECT_TRUE(Take().empty());
        if (!slides) CFakeMenu::Live()->myInSight = false;
        // The first round uploads 34 ms into the closing. The second reaches 1517 ms, past the
        // 1500 ms at which the menu goes.
        Frame(slides ? 1500 : 17);
        EXPECT_EQ(Take(), (Strings{"upload"}));
        // Long enough for the menu to go in the first round too. The request must not be carried
        // out a second time, and the next round must find no menu.
        Frame(1500);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(nullptr, CFakeMenu::Live());
    }
}

TEST_F(LevelEditorTaskTest, VariablesTakeEffectWithTheLineThatSetsThem)
{
    quillo::CMouseController* mouse = Editor()->GetMouseController();
    Run("Game::drawingStatic = 1");
    EXPECT_TRUE(mouse->myDrawingStatic);
    // Turns off what the assignment above turned on, so the variable and the command must work on
    // the same state.
    Run("Game::ToggleDrawingStatic()");
    EXPECT_FALSE(mouse->myDrawingStatic);
    Run("Game::movingObjects = 1");
    EXPECT_TRUE(Editor()->GetEditorMouseController()->IsMovingObjects());
    Run("Game::movingObjects = 0");
    EXPECT_FALSE(Editor()->GetEditorMouseController()->IsMovingObjects());
    // The moving tool keeps the mode on.
    Run("Game::SetMovingTool(1)");
    // movingObjects was last assigned 0 just above; that value must not switch the mode off again
    // behind the tool.
    EXPECT_TRUE(Editor()->GetEditorMouseController()->IsMovingObjects());
    Run("Game::SetDrawingColor(255)");
    // The single number 255 must come out as red 255 with green 0, not as a grey.
    EXPECT_EQ(255, mouse->GetDrawingColor().r);
    EXPECT_EQ(0, mouse->GetDrawingColor().g);
    // Lines nobody knows are dropped without a word from the editor.
    Run("Game::NoSuchEditorLine()");
    EXPECT_NE(nullptr, Task());
}

TEST_F(LevelEditorTaskTest, AnUnreadableLevelFileLeadsToTheMainMenu)
{
    // Both elements are opened and never closed, so the file can be read but not parsed.
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("mine/cut.xml"), "<Level version=\"1.8.0\" ><World>"));
    const std::pair<const char*, const char*> cases[] = {
        {"mine/missing.xml", "CLevelEditorTask - cannot read the level file: mine/missing.xml"},
        {"mine/cut.xml", "CLevelEditorTask - the level file is cut off or broken: mine/cut.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        myLog.Clear();
        // Drops the events of the round before, so that "Menu start" below belongs to this file.
        Take();
        Run(std::string("Game::StartSubTask( Editor, \"") + c.first + "\" )");
        EXPECT_TRUE(myLog.Has(c.second, kest::LOG_ERROR));
        // For one update the task stands without an editor; the frame below then hands over to the
        // main menu.
        ASSERT_NE(nullptr, Task());
        EXPECT_EQ(nullptr, Editor());
        Frame();
        EXPECT_EQ(Take(), (Strings{"Menu start"}));
    }
}


// The level on disk broke while it was being edited: its test play is
// refused, and the editor stays with the level as it was being edited, the
// player told why; a later test play of a readable file goes ahead.
TEST_F(LevelEditorTaskTest, ATestPlayOfALevelThatCannotBeReadKeepsTheEditorAsItWas)
{
    quillo::SetPopUpHandlerMaker([] { return new quillo_test::CRecordingPopUps(Events()); });
    Run("Game::StartSubTask( Editor, \"mine/level.xml\" )");
    ASSERT_NE(nullptr, Editor());
    MouseAt(400, 200);
    Run("Game::AddTheBall()");
    // The ball is in this text but not in the file, so the comparison after the refusal also shows
    // that the unsaved edit survived.
    const std::string edited = LevelText(World());
    const std::string saved = kest_test::ReadText(myWork.Path("mine/level.xml"));
    // Half of a valid level: present and readable, but broken off before its closing tags.
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("mine/level.xml"), saved.substr(0, saved.size() / 2)));
    // Kept to show that the very same task remains, not a new one opened on the same level.
    CLevelEditorTask* task = Task();
    Take();
    Run("Game::SwapToBetweenEditorAndGame()");
    Frame();
    EXPECT_TRUE(myLog.Has("CQuilloManagerTask::StartSubTask() - the level file is cut off or broken: mine/level.xml",
                          kest::LOG_ERROR));
    ASSERT_EQ(task, Task()) << "the editor is still the sub-task";
    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ(edited, LevelText(World()));
    const Strings events = Take();
    ASSERT_EQ(events.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this tests a prefix;
    // the rest of the pop-up's text is left open.
    EXPECT_EQ(events[0].rfind("popup 2 [", 0), 0u) << events[0];
    EXPECT_EQ(events[0].rfind("popup 2 [level.xml]", 0), 0u) << events[0];
    // Not asked again each frame.
    Run("Game::ClosePopUp()");
    // A request that stayed pending would bring up a further pop-up in one of these frames.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Take(), (Strings{"popup close"}));
    // Saved again, the level plays.
    Run("Game::SaveToFileWithoutDialog()");
    Run("Game::SwapToBetweenEditorAndGame()");
    Frame();
    EXPECT_EQ(Take(), (Strings{"Game start [mine/level.xml] [1]"}));
}

namespace {

// The reads of one file: opens that read from it before they closed.
class CReadCounter
{
public:
    // Non-blocking, so Reads() returns when the queue is empty and does not hang waiting for
    // further events.
    explicit CReadCounter(const std::string& path) : myFd(inotify_init1(IN_NONBLOCK))
    {
        if (myFd >= 0) inotify_add_watch(myFd, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE);
    }
    ~CReadCounter()
    {
        if (myFd >= 0) close(myFd);
    }
    bool Watching() const { return myFd >= 0; }
    // Empties the event queue and returns the total since construction, not the number since the
    // last call.
    int Reads()
    {
        // The bytes are looked at as inotify_event, so the buffer needs that type's alignment.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(myFd, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                // Each open starts afresh, so open, access, access, close counts as one read, and
                // an open that is closed without reading counts as none. The flag is shared by the
                // whole file, so opens that overlap are not told apart.
                if (event->mask & IN_OPEN) myRead = false;
                if (event->mask & IN_ACCESS) myRead = true;
                if ((event->mask & IN_CLOSE_NOWRITE) && myRead) ++myReads;
                // Events vary in length: a name of len bytes follows the fixed part, and the next
                // event starts after it.
                at += sizeof(inotify_event) + event->len;
            }
        return myReads;
    }

private:
    int myFd;
    bool myRead = false;
    int myReads = 0;
};

} // namespace

// A level reaches the editor with one read of its file, however it comes:
// dropped on the window, named by "--open" or as the bare first argument,
// or started by name; as level text and as a level picture.
TEST_F(LevelEditorTaskTest, ALevelIsReadOnceWhicheverWayItIsOpened)
{
    Run("Game::StartSubTask( Editor, \"mine/level.xml\" )");
    MouseAt(400, 200);
    Run("Game::AddCollectable()");
    Run("Game::SaveToFileWithoutDialog()");
    // The same level goes out as text and as a picture, so one reference text serves for both
    // files.
    ASSERT_TRUE(Editor()->SaveLevel("mine/level.png"));
    const std::string saved = LevelText(World());
    // Closes the editor before the counting starts, so every round opens its file from the menu.
    Run("Game::StartSubTask( Menu )");

    enum EWay { DROPPED, OPEN_OPTION, FIRST_ARGUMENT, BY_NAME };
    for (const char* file : {"mine/level.xml", "mine/level.png"}) {
        for (const EWay way : {DROPPED, OPEN_OPTION, FIRST_ARGUMENT, BY_NAME}) {
            SCOPED_TRACE(std::string(file) + " way " + std::to_string(way));
            // A new counter for each round starts at zero and does not see the reads of earlier
            // rounds.
            CReadCounter counter(myWork.Path(file));
            ASSERT_TRUE(counter.Watching());
            std::vector<std::string> args;
            if (way == OPEN_OPTION) args = {"--open", file};
            if (way == FIRST_ARGUMENT) args = {file};
            // TakeFileToOpen puts the file's contents here and OpenFileAtStart gets them handed
            // on, so the file need not be read again for the editor. The dropped file passes its
            // name alone.
            std::string bytes;
            if (way == DROPPED)
                quillo::OpenFileAtStart(file);
            else if (way == BY_NAME)
                Run(std::string("Game::StartSubTask( Editor, \"") + file + "\" )");
            else {
                ASSERT_EQ(file, quillo::TakeFileToOpen(args, &bytes));
                // The file's arguments are taken out of the list, the option together with its
                // value.
                EXPECT_TRUE(args.empty());
                quillo::OpenFileAtStart(file, bytes);
            }
            ASSERT_NE(nullptr, Editor());
            EXPECT_EQ(file, Editor()->GetLevelFileName());
            EXPECT_EQ(saved, LevelText(World()));
            // Checked after the level's text, so a load that failed or gave another level does not
            // pass as a single read.
            EXPECT_EQ(1, counter.Reads());
            Run("Game::StartSubTask( Menu )");
        }
    }
}
