// The root task "quillo" started as "Game", with recording stand-ins for its
// sub-tasks and its pop-up handler: sub-task switching by console lines,
// pop-ups and the kernel that pause and resume only what they paused, Esc
// and Enter routing, its console's variables and commands, and where
// dropped files go.
#include "quillo_full/flow/root/quillomanagertask.h"

#include "kest/application/application.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/flow/root/droppedfile.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/flow/root/quillomanagerconsole.h"
#include "quillo_full/flow/root/tests/levelpicturefile.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

using Strings = std::vector<std::string>;
using quillo::CQuilloManagerTask;

// Everything the sub-tasks and the pop-up handler were told, in order.
Strings& Events()
{
    static Strings events;
    return events;
}

class CRecordingSubTask : public kest::CTask
{
public:
    explicit CRecordingSubTask(const std::string& kind) : myKind(kind) { myId = kind + std::to_string(++Made()); }
    ~CRecordingSubTask() override { Events().push_back(myId + " deleted"); }
    static int& Made()
    {
        static int made = 0;
        return made;
    }

    bool InitWithParameters(kest::CConsoleArgs* args) override
    {
        std::string text = myId + " start";
        for (int i = 0; args && i < args->Size(); ++i) text += " [" + args->GetString(i) + "]";
        Events().push_back(text);
        return true;
    }
    bool Init() override { return InitWithParameters(nullptr); }
    void Update() override { Events().push_back(myId + " update"); }
    void Stop() override { Events().push_back(myId + " stop"); }
    void Pause() override { Events().push_back(myId + " pause"); }
    void Resume() override { Events().push_back(myId + " resume"); }
    bool ExecuteCommand(const std::string& line) override
    {
        Events().push_back(myId + " line " + line);
        return true;
    }

private:
    std::string myKind;
    std::string myId;
};

class CRecordingPopUps : public quillo::IPopUpHandler
{
public:
    static bool& Finished()
    {
        static bool finished = false;
        return finished;
    }
    void OpenPopUp(int type, const Strings& args) override
    {
        std::string text = "popup open " + std::to_string(type);
        for (const std::string& arg : args) text += " [" + arg + "]";
        Events().push_back(text);
    }
    void ClosePopUp() override { Events().push_back("popup close"); }
    void AcceptPopUp() override { Events().push_back("popup accept"); }
    void Update() override {}
    bool IsFinished() const override { return Finished(); }
};

class RootTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The levels asked for exist: one that cannot be read is not started.
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data/levels"));
        for (const char* level : {"data/levels/first_roll.xml", "data/levels/a.xml", "level.xml"})
            ASSERT_TRUE(kest_test::WriteText(myWork.Path(level), "<Level version=\"1.8.0\" />\n"));
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        Events().clear();
        CRecordingSubTask::Made() = 0;
        CRecordingPopUps::Finished() = false;
        for (const char* name : {"Menu", "Game", "Editor"})
            quillo::SetSubTaskMaker(name, [name] { return new CRecordingSubTask(name); });
        quillo::SetPopUpHandlerMaker([] { return new CRecordingPopUps; });
        // No fader or cursor without a window.
        quillo::GetFlowServices() = quillo::SFlowServices();
        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<CQuilloManagerTask>("quillo");
        // The start-up line: starttask( quillo, Game, 100, Menu ).
        kest::CConsoleArgs args;
        args.AddString("Menu");
        ASSERT_TRUE(factory->StartTask("quillo", "Game", 100, &args));
        root = dynamic_cast<CQuilloManagerTask*>(factory->FindTask("Game"));
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        kest::CTaskFactory::GetSingletonPtr()->RemoveTaskInstance(root);
        delete root;
        for (const char* name : {"Menu", "Game", "Editor"}) quillo::SetSubTaskMaker(name, nullptr);
        quillo::SetPopUpHandlerMaker(nullptr);
        quillo::GetFlowServices() = quillo::SFlowServices();
        myCwd.reset();
    }

    // A line as a widget or a level would run it.
    std::string Run(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }
    // The events since the last call.
    Strings Take()
    {
        Strings taken;
        taken.swap(Events());
        return taken;
    }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    kest_test::CLogCapture log;
    CQuilloManagerTask* root = nullptr;
};

TEST_F(RootTaskTest, StartsAndSwitchesSubTasksByName)
{
    EXPECT_EQ(Take(), (Strings{"Menu1 start"}));

    Run("Game::StartSubTask( Game, \"data/levels/first_roll.xml\" )");
    EXPECT_EQ(Take(), (Strings{"Menu1 stop", "Menu1 deleted", "Game2 start [data/levels/first_roll.xml]"}));
    // Only a text second argument is a mode; the number reaches the game as it is.
    Run("Game::StartSubTask( Game, data/levels/a.xml, 1 )");
    EXPECT_EQ(Take(), (Strings{"Game2 stop", "Game2 deleted", "Game3 start [data/levels/a.xml] [1]"}));

    // Command names ignore case, sub-task names do not.
    Run("Game::startsubtask( menu )");
    EXPECT_EQ(Take(), (Strings{"Game3 stop", "Game3 deleted"}));
    EXPECT_EQ(root->GetSubTask(), nullptr);
    EXPECT_EQ(log.Count("CQuilloTaskManager - couldnt create new task called: menu\n", kest::LOG_ERROR), 1);
    // Without a sub-task other lines count as handled and go nowhere.
    EXPECT_EQ(Run("Game::Reset()"), "");
    root->Update();
    EXPECT_TRUE(Take().empty());

    Run("Game::StartSubTask()");
    EXPECT_EQ(log.Count("couldnt create new task called: \n", kest::LOG_ERROR), 1);
    Run("Game::StartSubTask( Editor, \"my level.xml\", 1 )");
    EXPECT_EQ(Take(), (Strings{"Editor4 start [my level.xml] [1]"}));
    // Without parentheses the command does nothing.
    Run("Game::StartSubTask");
    EXPECT_TRUE(Take().empty());
}

// The start makes the installation's id; the stop saves the web cache
// before the sub-task's own stop.
TEST_F(RootTaskTest, StartMakesTheUserIdAndStopSavesTheWebCache)
{
    EXPECT_TRUE(kest::FileExists(kest::GetUserDataPath("userid.txt")));
    quillo::GetFlowServices().saveWebCache = [] { Events().push_back("web cache saved"); };
    Take();
    root->Stop();
    EXPECT_EQ(Take(), (Strings{"web cache saved", "Menu1 stop"}));
}

// The fade and brush images are not on the first screen: they are preloaded
// in the third update, after the sub-task's first two.
TEST_F(RootTaskTest, FadeImagesArePreloadedOnceTheFirstScreenIsUp)
{
    quillo::SFlowServices& services = quillo::GetFlowServices();
    services.preloadFadeImages = [] { Events().push_back("fade images preloaded"); };
    services.unloadFadeImages = [] { Events().push_back("fade images unloaded"); };
    Take();
    root->Update();
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Menu1 update", "Menu1 update"}));
    root->Update();
    root->Update();
    EXPECT_EQ(Take(), (Strings{"fade images preloaded", "Menu1 update", "Menu1 update"}));
    root->Stop();
    EXPECT_EQ(Take(), (Strings{"fade images unloaded", "Menu1 stop"}));
}

TEST_F(RootTaskTest, EscAndEnterGoToAnOpenPopUpElseToTheSubTask)
{
    Take();
    Run("Game::EscPressed()");
    Run("Game::EnterPressed()");
    EXPECT_EQ(Take(), (Strings{"Menu1 line EscPressed()", "Menu1 line EnterPressed()"}));

    Run("Game::OpenPopUp( popup_messagebox, 5 )");
    Run("Game::EscPressed()");
    Run("Game::EnterPressed()");
    // Not the exact text command: an ordinary line for the sub-task.
    Run("Game::escpressed()");
    Run("Game::EscPressed( )");
    EXPECT_EQ(Take(), (Strings{"Menu1 pause", "popup open 2 [5]", "popup close", "popup accept",
                               "Menu1 line escpressed()", "Menu1 line EscPressed( )"}));
    Run("Game::ClosePopUp");
    Run("Game::ClosePopUp()");
    EXPECT_EQ(Take(), (Strings{"popup close", "popup close"}));
}

TEST_F(RootTaskTest, HardPopUpsPauseOnceAndResumeOnlyWhatTheyPaused)
{
    Take();
    // Soft first: the sub-task runs on; a hard one on top changes nothing.
    Run("Game::OpenPopUpSoft( \"popup_register\", 543, 371 )");
    Run("Game::OpenPopUp( popup_login )");
    root->Update();
    EXPECT_EQ(Take(), (Strings{"popup open 7 [543] [371]", "popup open 0", "Menu1 update"}));
    CRecordingPopUps::Finished() = true;
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Menu1 update"}));
    EXPECT_FALSE(root->HasPopUp());

    // Hard: paused once, no updates; a soft one on top does not end it.
    CRecordingPopUps::Finished() = false;
    Run("Game::OpenPopUp( no_such_box )");
    Run("Game::OpenPopUpSoft( popup_options )");
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Menu1 pause", "popup open 0", "popup open 6"}));
    // A switch under the box: the new sub-task waits too, and only it is resumed.
    Run("Game::StartSubTask( Game, level.xml )");
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Menu1 stop", "Menu1 deleted", "Game2 start [level.xml]", "Game2 pause"}));
    // The pass in which the box is gone resumes and updates.
    CRecordingPopUps::Finished() = true;
    root->Update();
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Game2 resume", "Game2 update", "Game2 update"}));
}

TEST_F(RootTaskTest, TheKernelsPauseResumesOnlyWhatItPaused)
{
    Take();
    root->Pause();
    // A solution dropped on the window while it has no focus: the new
    // sub-task waits too, and is resumed once with the root task.
    Run("Game::StartSubTask( Game, \"run.xml\", playback )");
    root->Resume();
    root->Update();
    EXPECT_EQ(Take(), (Strings{"Menu1 pause", "Menu1 stop", "Menu1 deleted", "Game2 start [run.xml] [playback]",
                               "Game2 pause", "Game2 resume", "Game2 update"}));
}

TEST_F(RootTaskTest, ConsoleVariablesAndCommands)
{
    Take();
    quillo::CGlobalOptions* options = quillo::CGlobalOptions::GetSingletonPtr();
    options->myGameplay->ropeInUse = true;
    Run("Game::gameplay_ropeInUse = 0");
    EXPECT_FALSE(options->myGameplay->ropeInUse);
    Run("Game::GAMEPLAY_TOUCHPADCONTROLSINUSE = 1");
    EXPECT_TRUE(options->myGame->touchpadControlsInUse);
    options->myGame->touchpadControlsInUse = false;
    // An assignment answers its value, so the sub-task sees the line as well.
    Take();

    // What the root console does not know reaches the sub-task.
    Run("Game::LoadNextLevel()");
    EXPECT_EQ(Take(), (Strings{"Menu1 line LoadNextLevel()"}));
    // The dump is not in this build, and the line still reaches the sub-task.
    Run("Game::DebugMemoryDump()");
    EXPECT_EQ(Take(), (Strings{"Menu1 line DebugMemoryDump()"}));
    EXPECT_EQ(log.Count("DebugMemoryDump() - isnt' implemented in this build", kest::LOG_ERROR), 1);

    // Developer commands are for developers only.
    options->myDebug->runningDebug = false;
    Run("Game::DevUpdateLevelMap()");
    EXPECT_EQ(log.Count("DevUpdateLevelMap() - only with the debug option runningDebug"), 1);
    // The level map's tool runs for a developer; without one the command says so.
    int thumbnails = 0;
    quillo::SetDeveloperAction("DevCreateThumbnails", [&thumbnails] { ++thumbnails; });
    Run("Game::DevCreateThumbnails()");
    EXPECT_EQ(thumbnails, 0);
    options->myDebug->runningDebug = true;
    Run("Game::DevCreateThumbnails()");
    Run("Game::DevUpdateLevelMap()");
    EXPECT_EQ(thumbnails, 1);
    EXPECT_EQ(log.Count("DevUpdateLevelMap() - the level map is not in this build"), 1);
    quillo::SetDeveloperAction("DevCreateThumbnails", nullptr);
    options->myDebug->runningDebug = false;

    // Shipped defaults: no update downloader.
    quillo::GameOptions& game = *options->myGame;
    const quillo::GameOptions saved = game;
    EXPECT_FALSE(game.automaticUpdates);
    const struct
    {
        int width, height;
        const char* resize;
    } sizes[] = {{1280, 0, "Window::Resize(1280,960)"},
                 {800, 0, "Window::Resize(800,600)"},
                 {800, 500, "Window::Resize(800,500)"},
                 {640, 0, "Window::Resize(640,480)"}};
    game.soundFxVolume = 0.25f;
    game.musicVolume = 1.0f;
    game.fullscreen = 0;
    for (const auto& size : sizes)
    {
        game.resolution = size.width;
        game.resolutionY = size.height;
        EXPECT_EQ(CQuilloManagerTask::CConsoleImpl::GameOptionLines(),
                  (Strings{size.resize, "Window::SetFullscreen(0)", "Audio::SetEffectVolume(0.25)",
                           "Audio::SetMusicVolume(1)"}));
    }
    game.automaticUpdates = true;
    EXPECT_EQ(CQuilloManagerTask::CConsoleImpl::GameOptionLines().back(),
              "StartTask( \"updatedownloader\", \"UpdateDownloader\" )");
    game = saved;
}

class RootDropTest : public RootTaskTest
{
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = theHome->GetPath() + "/" + name;
        std::ofstream(path.c_str(), std::ios::binary) << text;
        return path;
    }
};

TEST_F(RootDropTest, DroppedFilesGoWhereTheirContentSays)
{
    const std::string level = Write("level.XML", "<?xml?>\n<Level version=\"1.8.0\" >\n</Level>\n");
    const std::string solution = Write("run.xml", "<Playback version=\"1.2.0\" >\n</Playback>\n");
    const std::string other = Write("notes.txt", "<Level version=\"1.8.0\" >\n");
    Take();

    kest::CEventBridge::GetSingletonPtr()->DropFile(level);
    EXPECT_TRUE(log.Has("Drag-n-dropped: " + level + ", 1\n"));
    EXPECT_EQ(Take(), (Strings{"Menu1 stop", "Menu1 deleted", "Editor2 start [" + level + "]"}));

    // The console command takes the same road.
    Run("Game::DragNDropFile( \"" + solution + "\" )");
    EXPECT_EQ(Take(), (Strings{"Editor2 stop", "Editor2 deleted", "Game3 start [" + solution + "] [playback]"}));

    // Not recognised: a message box with the error texts, over a paused game.
    Run("Game::DragNDropFile( \"" + other + "\" )");
    EXPECT_EQ(Take(), (Strings{"Game3 pause", "popup open 2 [LOL_UNKNOWN_FILE_FORMAT!SORRY] "
                                              "[Game::ClosePopUp();] [LOL_ERROR] []"}));
    Run("Game::DragNDropFile()");
    EXPECT_TRUE(log.Has("Drag-n-dropped: , 0\n"));
    EXPECT_EQ(Take(), (Strings{"popup open 2 [LOL_UNKNOWN_FILE_FORMAT!SORRY] [Game::ClosePopUp();] [LOL_ERROR] []"}));
}

// A pipe named as a level, dropped or given to the console command, is
// refused at once: the unknown-file box, and the game goes on.
TEST_F(RootDropTest, APipeNamedAsALevelIsRefusedWithoutWaiting)
{
    const std::string pipe = theHome->GetPath() + "/pipe level.xml";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Take();
    kest_test::CHangGuard guard;
    Run("Game::DragNDropFile( \"" + pipe + "\" )");
    kest::CEventBridge::GetSingletonPtr()->DropFile(pipe);
    EXPECT_EQ(log.Count("Drag-n-dropped: " + pipe + ", 0\n"), 2);
    EXPECT_EQ(log.Count(pipe + " is no regular file, not read", kest::LOG_ERROR), 2);
    const std::string box = "popup open 2 [LOL_UNKNOWN_FILE_FORMAT!SORRY] [Game::ClosePopUp();] [LOL_ERROR] []";
    EXPECT_EQ(Take(), (Strings{"Menu1 pause", box, box}));
    unlink(pipe.c_str());
}

// A game that notes which of two level versions it was handed: "dropped"
// or "changed" (the root's only child).
class CDocumentGame : public CRecordingSubTask, public quillo::ILevelDocumentTaker
{
public:
    explicit CDocumentGame(std::string& played) : CRecordingSubTask("Game"), myPlayed(played) {}
    void TakeLevelDocument(const std::string&, quillo::LevelDocument document) override
    {
        const kest::CXmlNode* version = document && document->GetChildCount() == 1 ? document->GetChild(0) : nullptr;
        myPlayed = version ? version->GetName() : "?";
    }

private:
    std::string& myPlayed;
};

// A dropped level is read once, by the drop: changed on disk before the
// editor (which stands in by playing it) hands it to the game, it plays as
// it was dropped.
TEST_F(RootDropTest, ADroppedLevelPlaysAsItWasDropped)
{
    const std::string level = Write("dropped.xml", "<Level version=\"1.8.0\" >\n<dropped />\n</Level>\n");
    quillo::SetSubTaskMaker("Editor", nullptr);
    std::string played;
    quillo::SetSubTaskMaker("Game", [&played] { return new CDocumentGame(played); });
    kest::CEventBridge::GetSingletonPtr()->DropFile(level);
    Write("dropped.xml", "<Level version=\"1.8.0\" >\n<changed />\n</Level>\n");
    root->Update();
    EXPECT_TRUE(log.Has("CLevelEditorTask - no level editor in this build, playing the level: " + level + "\n"));
    EXPECT_EQ(played, "dropped");
}

// A level picture our writer made, dropped (or opened at start, which takes
// the same road), goes to the editor, which plays the level its text chunk
// holds: the picture is no level text to read. So does one the web service
// has added its web information to.
TEST_F(RootDropTest, ADroppedLevelPicturePlaysItsLevel)
{
    const std::string picture = theHome->GetPath() + "/my level.png";
    const std::string web = theHome->GetPath() + "/web level.png";
    const std::string level = "<Level version=\"1.8.0\"><dropped /></Level>";
    ASSERT_TRUE(quillo_test::WriteLevelPictureFile(picture, level));
    ASSERT_TRUE(quillo_test::WriteLevelPictureFile(web, level));
    ASSERT_TRUE(quillo::WriteLevelWebInfo(web, "42", theHome->GetPath() + "/thumb.png", "Name", "Text"));
    quillo::SetSubTaskMaker("Editor", nullptr);
    std::string played;
    quillo::SetSubTaskMaker("Game", [&played] { return new CDocumentGame(played); });
    for (const std::string& file : {picture, web})
    {
        SCOPED_TRACE(file);
        played.clear();
        kest::CEventBridge::GetSingletonPtr()->DropFile(file);
        EXPECT_TRUE(log.Has("Drag-n-dropped: " + file + ", 1\n"));
        root->Update();
        EXPECT_TRUE(log.Has("CLevelEditorTask - no level editor in this build, playing the level: " + file + "\n"));
        EXPECT_EQ(played, "dropped");
        // Read again by its name, as a reload reads it.
        EXPECT_TRUE(quillo::LevelFileReadable(file));
        const quillo::LevelDocument document = quillo::ReadLevelDocument(file);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetName(), "Level");
    }
    EXPECT_FALSE(log.Has("the level file is cut off or broken"));
}

TEST_F(RootDropTest, WebIdsAreCheckedBeforeTheyAreUsed)
{
    Strings asked;
    quillo::GetFlowServices().downloadAndPlayLevel = [&asked](const std::string& id) { asked.push_back(id); };
    Run("Game::DownloadAndPlayLevel( 123 )");
    Run("Game::DownloadAndPlayLevel( \"ab_C-9\" )");
    Run("Game::DownloadAndPlayLevel( \"../../x\" )");
    Run("Game::DownloadAndPlayLevel()");
    EXPECT_EQ(asked, (Strings{"123", "ab_C-9"}));
    EXPECT_EQ(log.Count("CWebInterface::DownloadAndPlayLevel() - refused web id", kest::LOG_ERROR), 2);

    quillo::GetFlowServices().downloadAndPlayLevel = nullptr;
    Run("Game::DownloadAndPlayLevel( 77 )");
    EXPECT_TRUE(log.Has("playing offline, level 77 is not downloaded"));
}

} // namespace
