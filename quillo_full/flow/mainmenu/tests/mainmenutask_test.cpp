// The main menu under the root task "Game" on a hand-stepped clock, with
// recorders for the fades, the pop-ups, the audio lines, the web service
// and the browser: the welcome, logo and scene phases, the buttons'
// actions with the lines they leave with, the new-game sequence, the web
// site, the automatic login once per run, and the camera target files.
#include "quillo_full/flow/mainmenu/mainmenutask.h"

#include "kest/application/application.h"
#include "kest/platform/shell/shell.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"
#include "kest/ui/desktop.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/pixelstepview.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/flow/mainmenu/mainmenuanimation.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include "quillo_full/flow/root/tests/startedtask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <list>
#include <memory>

namespace {

using Strings = std::vector<std::string>;
using kest_test::CFakeClock;
using quillo::CQuilloMainMenuTask;
using Impl = quillo::CQuilloMainMenuTask::CQuilloMainMenuTaskImpl;

kest_test::CTempHome* const gHome = kest_test::TempHome();

Strings& Events()
{
    static Strings events;
    return events;
}

// "Audio": the lines the audio task would get.
class CAudioRecorder : public kest::CTask
{
public:
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        Events().push_back("audio " + line);
        return true;
    }
};

Strings& Launched()
{
    static Strings launched;
    return launched;
}

bool FakeLauncher(const Strings& argv)
{
    Launched().insert(Launched().end(), argv.begin(), argv.end());
    return true;
}

// As when xdg-open is missing.
bool FailingLauncher(const Strings&) { return false; }

const char* const FIRST_LEVEL = "data/levels/first_roll.xml";

class MainMenuTaskTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        ASSERT_TRUE(myWork.Make());
        std::filesystem::create_directories(myWork.Path("data/levels"));
        std::filesystem::create_directories(myWork.Path("data/gfx"));
        WriteLevelList(FIRST_LEVEL);
        ASSERT_TRUE(kest_test::WriteText(myWork.Path(FIRST_LEVEL), "<Level version=\"1.8.0\" />\n"));
        ASSERT_TRUE(kest_test::WriteText(myWork.Path("data/web_site.txt"), "https://quillo.example.org/levels/\n"));
        myCwd.reset(new kest_test::CWorkingFolder(myWork.GetPath()));
        quillo::CQuilloLevelList::Delete();
        // No progress from an earlier test.
        std::filesystem::remove(kest::GetUserDataPath(quillo::CQuilloLevelList::PLAYER_LIST));
        CFakeClock::Install(5000);
        Events().clear();
        Launched().clear();
        kest::SetShellLauncher(&FakeLauncher);
        CQuilloMainMenuTask::ResetProcessStateForTests();
        myOptions = *quillo::CGlobalOptions::GetSingletonPtr()->myGame;
        myGameplay = *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay;

        quillo::SetSubTaskMaker("Menu", [] { return new CQuilloMainMenuTask; });
        quillo::SetSubTaskMaker("Game", [] { return new quillo_test::CStartedTask("Game", Events()); });
        quillo::SetSubTaskMaker("Editor", [] { return new quillo_test::CStartedTask("Editor", Events()); });
        quillo::SetPopUpHandlerMaker([] { return new quillo_test::CRecordingPopUps(Events()); });
        quillo::SFlowServices& services = quillo::GetFlowServices();
        services = quillo::SFlowServices();
        services.fadeToBlack = [](unsigned ms) { Events().push_back("fade out " + std::to_string(ms)); };
        services.fadeFromBlack = [](unsigned ms) { Events().push_back("fade in " + std::to_string(ms)); };
        services.autoLogin = [] { Events().push_back("auto login"); };
        services.webUserName = [this] { return myUser; };

        kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
        factory->RegisterTaskType<quillo::CQuilloManagerTask>("quillo");
        factory->RegisterTaskType<CAudioRecorder>("audiorecorder");
        if (!factory->FindTask("Audio"))
        {
            ASSERT_TRUE(factory->StartTask("audiorecorder", "Audio", 20));
        }
        ASSERT_TRUE(factory->StartTask("quillo", "Game", 100));
        root = dynamic_cast<quillo::CQuilloManagerTask*>(factory->FindTask("Game"));
        ASSERT_NE(root, nullptr);
    }

    void TearDown() override
    {
        kest::CTaskFactory::GetSingletonPtr()->RemoveTaskInstance(root);
        delete root;
        for (const char* name : {"Menu", "Game", "Editor"}) quillo::SetSubTaskMaker(name, nullptr);
        quillo::SetPopUpHandlerMaker(nullptr);
        quillo::GetFlowServices() = quillo::SFlowServices();
        kest::SetShellLauncher(nullptr);
        *quillo::CGlobalOptions::GetSingletonPtr()->myGame = myOptions;
        *quillo::CGlobalOptions::GetSingletonPtr()->myGameplay = myGameplay;
        quillo::CQuilloLevelList::Delete();
        myCwd.reset();
        kest_test::CSpriteTest::TearDown();
    }

    void WriteLevelList(const std::string& first, int completed = 0)
    {
        ASSERT_TRUE(kest_test::WriteText(
            myWork.Path("data/level_list.xml"),
            "<LevelList version=\"2\" show_map=\"1\">\n<Level position=\"1\" filename=\"" + first +
                "\" level_name=\"A\" completed=\"" + std::to_string(completed) + "\" />\n</LevelList>\n"));
    }

    // The menu started by the switch line, as the start-up script or a level
    // end would.
    void StartMenu(bool firstStart)
    {
        kest::CConsoleArgs args;
        if (firstStart) args.AddNumber(1);
        root->StartSubTask("Menu", firstStart ? &args : nullptr);
    }
    Impl* Menu() const
    {
        CQuilloMainMenuTask* menu = dynamic_cast<CQuilloMainMenuTask*>(root->GetSubTask());
        return menu ? menu->GetImpl() : nullptr;
    }
    std::string Run(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }
    void Frame(unsigned ms)
    {
        CFakeClock::Now() += ms;
        root->Update();
    }
    // Frames of 20 ms until ms have passed.
    void Frames(unsigned ms)
    {
        for (unsigned t = 0; t < ms; t += 20) Frame(20);
    }
    Strings Take()
    {
        Strings taken;
        taken.swap(Events());
        return taken;
    }

    kest_test::CTempFolder myWork;
    std::unique_ptr<kest_test::CWorkingFolder> myCwd;
    kest_test::CLogCapture log;
    quillo::CQuilloManagerTask* root = nullptr;
    quillo::GameOptions myOptions;
    quillo::GameplayOptions myGameplay;
    std::string myUser;
};

const std::string MENU_MUSIC = "audio PlayMusicFadeIn( \"data/sfx/quillo_dreams.ogg\", 3000 )";
const std::string GAME_MUSIC = "audio PlayMusicFadeIn( \"data/sfx/quillo07.ogg\", 3000 )";
const std::string STOP_MUSIC = "audio StopMusicFadeOut( 1000 )";

TEST_F(MainMenuTaskTest, FirstStartWelcomeThenLogoThenScene)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->showWelcomeMessage = true;
    StartMenu(true);
    EXPECT_FALSE(quillo::CGlobalOptions::GetSingletonPtr()->myGame->showWelcomeMessage);
    ASSERT_NE(Menu()->GetWelcomeMessage(), nullptr);
    EXPECT_EQ(Menu()->GetMenuWidget(), nullptr);
    const std::string registerBox = "popup " + std::to_string(quillo::PopUpTypeFromName("popup_register"));
    EXPECT_EQ(Take(), (Strings{registerBox + " [543] [371]", "fade in 1500"}));
    // Esc goes to the registration box while it is open.
    Run("Game::EscPressed()");
    EXPECT_EQ(Take(), (Strings{"popup close"}));
    Frames(200);
    EXPECT_TRUE(Take().empty());

    // Then Esc starts the close of the message; 1500 ms later it is done,
    // and in that frame the logo and its blocker come; the menu is built
    // under them once the logo's first frame is up.
    Run("Game::EscPressed()");
    EXPECT_TRUE(Menu()->GetWelcomeMessage()->IsClosing());
    EXPECT_EQ(Take(), (Strings{"fade out 1500"}));
    Run("Game::SkipRegisteration()");  // closing already
    EXPECT_TRUE(Take().empty());
    Frames(1500);
    EXPECT_NE(Menu()->GetWelcomeMessage(), nullptr);
    EXPECT_TRUE(Take().empty());
    Frame(20);
    EXPECT_EQ(Menu()->GetWelcomeMessage(), nullptr);
    ASSERT_NE(Menu()->GetLogoScreen(), nullptr);
    EXPECT_EQ(Menu()->GetMenuWidget(), nullptr);
    EXPECT_NE(kest::ui::CDesktopWidget::GetSingletonPtr()->FindByName("stop_events"), nullptr);
    EXPECT_EQ(Take(), (Strings{"fade in 1500"}));
    Frame(20);
    Frame(20);
    ASSERT_NE(Menu()->GetMenuWidget(), nullptr);

    // Esc ends the logo; the scene starts in the next frame. No automatic
    // login in the visit that showed the welcome message.
    Run("Game::EscPressed()");
    Frame(20);
    EXPECT_EQ(Menu()->GetLogoScreen(), nullptr);
    EXPECT_EQ(kest::ui::CDesktopWidget::GetSingletonPtr()->FindByName("stop_events"), nullptr);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC}));

    // The next first start has no welcome: the logo for 4.5 s, then the
    // scene with the login of this run.
    StartMenu(true);
    EXPECT_EQ(Menu()->GetWelcomeMessage(), nullptr);
    ASSERT_NE(Menu()->GetLogoScreen(), nullptr);
    Take();
    Frames(4500);
    EXPECT_NE(Menu()->GetLogoScreen(), nullptr);
    Frame(20);
    EXPECT_EQ(Menu()->GetLogoScreen(), nullptr);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC, "auto login"}));
    // Once per run.
    StartMenu(false);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC}));
}

TEST_F(MainMenuTaskTest, ContinueOnlyWithProgressAndLeavesOnce)
{
    StartMenu(false);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC, "auto login"}));
    EXPECT_EQ(Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_CLOSE_OR_CONTINUE), nullptr);
    EXPECT_NE(Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_NEW_GAME), nullptr);

    quillo::CQuilloLevelList::GetSingletonPtr()->SetLevelCompleted(FIRST_LEVEL, true);
    StartMenu(false);
    kest::ui::CButtonWidget* resume =
        Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_CLOSE_OR_CONTINUE);
    ASSERT_NE(resume, nullptr);
    Take();
    resume->myClicked.Emit();
    resume->myClicked.Emit();  // a second click is ignored
    EXPECT_TRUE(Menu()->IsLeaving());
    EXPECT_EQ(Menu()->GetPendingCommand(), "Game::StartSubTask( Game, \"?open_map?\");");
    EXPECT_EQ(Take(), (Strings{"fade out 1000", STOP_MUSIC}));
    // Other buttons do nothing once leaving.
    Menu()->OnQuit();
    Menu()->OnLevelEditor();
    Menu()->OnNewGame();
    Menu()->OnWebSite();
    EXPECT_EQ(Menu()->GetPendingCommand(), "Game::StartSubTask( Game, \"?open_map?\");");
    EXPECT_TRUE(Launched().empty());
    Frames(1100);
    EXPECT_TRUE(Take().empty());
    Frame(20);
    // Until the level map exists the map line plays the level to go on with.
    EXPECT_EQ(Take(), (Strings{"Game start [data/levels/first_roll.xml]", "fade in 3000", GAME_MUSIC}));
}

// The menu and the animation the logo hides are made once the logo's first
// frame is up, the menu behind the logo's blocker of clicks; a logo ended
// before that still leaves the scene both, and a visit without a logo has
// them at once.
TEST_F(MainMenuTaskTest, UnderTheLogoTheMenuComesAfterTheFirstFrame)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->showWelcomeMessage = false;
    StartMenu(true);
    ASSERT_NE(Menu()->GetLogoScreen(), nullptr);
    EXPECT_EQ(Menu()->GetMenuWidget(), nullptr);
    EXPECT_EQ(Menu()->GetAnimation(), nullptr);
    Frame(20);
    EXPECT_EQ(Menu()->GetMenuWidget(), nullptr);
    EXPECT_EQ(Menu()->GetAnimation(), nullptr);
    Frame(20);
    ASSERT_NE(Menu()->GetMenuWidget(), nullptr);
    ASSERT_NE(Menu()->GetAnimation(), nullptr);
    EXPECT_EQ(Menu()->GetAnimation()->GetClouds().size(), 4u);
    // Front first: the blocker, then the menu.
    const std::list<kest::ui::CWidget*>& shown = kest::ui::CDesktopWidget::GetSingletonPtr()->GetChildren();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front()->GetName(), "stop_events");
    EXPECT_EQ(*std::next(shown.begin()), Menu()->GetMenuWidget());
    const quillo::CMainMenuAnimation* made = Menu()->GetAnimation();
    Frames(200);
    EXPECT_EQ(Menu()->GetAnimation(), made);

    StartMenu(true);
    EXPECT_EQ(Menu()->GetAnimation(), nullptr);
    Run("Game::EscPressed()");
    Frame(20);
    EXPECT_EQ(Menu()->GetLogoScreen(), nullptr);
    EXPECT_NE(Menu()->GetMenuWidget(), nullptr);
    EXPECT_NE(Menu()->GetAnimation(), nullptr);

    StartMenu(false);
    EXPECT_NE(Menu()->GetMenuWidget(), nullptr);
    EXPECT_NE(Menu()->GetAnimation(), nullptr);
}

// At the program's end the widget task may stop first and take the desktop
// with the menu and the logo's blocker; the menu stops after it.
TEST_F(MainMenuTaskTest, TheDesktopMayGoFirst)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->showWelcomeMessage = false;
    StartMenu(true);
    ASSERT_NE(Menu()->GetLogoScreen(), nullptr);
    kest::ui::CDesktopWidget::Delete();
    EXPECT_EQ(Menu()->GetMenuWidget(), nullptr);
    root->Stop();
    EXPECT_EQ(Menu(), nullptr);
}

TEST_F(MainMenuTaskTest, LevelEditorAndQuitLines)
{
    StartMenu(false);
    Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_LEVEL_EDITOR)->myClicked.Emit();
    EXPECT_EQ(Menu()->GetPendingCommand(), "Game::StartSubTask( Editor, \"data/editor/empty_level.xml\" );");
    Frames(1200);
    EXPECT_EQ(Take().back(), GAME_MUSIC);

    StartMenu(false);
    Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_QUIT)->myClicked.Emit();
    EXPECT_EQ(Menu()->GetPendingCommand(), "Quit()");
    EXPECT_TRUE(Menu()->IsLeaving());
}

TEST_F(MainMenuTaskTest, NewGameResetsAndFollowsItsSequence)
{
    quillo::CQuilloLevelList::GetSingletonPtr()->SetLevelCompleted(FIRST_LEVEL, true);
    quillo::CLevelStats* stats = quillo::CLevelStats::GetSingletonPtr();
    stats->myDrawnObjects = 12;
    stats->myPlaybackFile = "old.xml";
    stats->myLevelFilename = "kept.xml";
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->showMapAfterLevelFinish = false;
    StartMenu(false);
    Take();
    Menu()->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_NEW_GAME)->myClicked.Emit();
    EXPECT_FALSE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1));
    EXPECT_EQ(stats->myDrawnObjects, 0);
    EXPECT_EQ(stats->myVersion, "1.0.0");
    EXPECT_EQ(stats->myPlaybackFile, "");
    EXPECT_EQ(stats->myLevelFilename, "kept.xml");
    EXPECT_TRUE(quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->showMapAfterLevelFinish);
    EXPECT_EQ(Menu()->GetPendingCommand(), "Game::StartSubTask( Game, \"data/levels/first_roll.xml\");");
    EXPECT_FALSE(Menu()->IsLeaving());
    EXPECT_EQ(Menu()->GetNewGameState(), Impl::NEW_GAME_FADING);
    EXPECT_EQ(Take(), (Strings{"fade out 1000", STOP_MUSIC}));

    // More than 950 ms: the message and a fade in.
    Frame(950);
    EXPECT_EQ(Menu()->GetNewGameState(), Impl::NEW_GAME_FADING);
    Frame(1);
    EXPECT_EQ(Menu()->GetNewGameState(), Impl::NEW_GAME_MESSAGE);
    EXPECT_EQ(Take(), (Strings{"fade in 1000"}));
    // More than 3000 ms later the leave; 1100 ms after it the first level.
    Frame(3000);
    EXPECT_FALSE(Menu()->IsLeaving());
    Frame(1);
    EXPECT_TRUE(Menu()->IsLeaving());
    EXPECT_EQ(Menu()->GetNewGameState(), Impl::NEW_GAME_LEAVING);
    EXPECT_EQ(Take(), (Strings{"fade out 1000", STOP_MUSIC}));
    Frame(1100);
    EXPECT_TRUE(Take().empty());
    Frame(1);
    EXPECT_EQ(Take(), (Strings{"Game start [data/levels/first_roll.xml]", "fade in 3000", GAME_MUSIC}));
}

TEST_F(MainMenuTaskTest, NewGameRefusesALevelNameThatWouldChangeTheLine)
{
    for (const char* name : {"data/levels/a\"b.xml", "data/levels/a,b.xml", "data/levels/a)b.xml",
                             "data/levels/a;b.xml", "data/levels/a(b.xml"})
    {
        // The list writes the player's copy when it goes: that copy goes too.
        quillo::CQuilloLevelList::Delete();
        std::filesystem::remove(kest::GetUserDataPath(quillo::CQuilloLevelList::PLAYER_LIST));
        std::string attribute = name;
        if (attribute.find('"') != std::string::npos) attribute.replace(attribute.find('"'), 1, "&quot;");
        WriteLevelList(attribute, 1);
        StartMenu(false);
        Take();
        Menu()->OnNewGame();
        EXPECT_EQ(Menu()->GetNewGameState(), Impl::NEW_GAME_NONE) << name;
        EXPECT_TRUE(Menu()->GetPendingCommand().empty()) << name;
        EXPECT_TRUE(Take().empty()) << name;
        // Progress kept: nothing was started.
        EXPECT_TRUE(quillo::CQuilloLevelList::GetSingletonPtr()->IsLevelCompleted(1)) << name;
        EXPECT_TRUE(log.Has(std::string("cannot stand in a console line: ") + name + "\n")) << name;
    }
}

// New game with a first level that cannot be read (a copy cut off): the
// root task refuses it and the menu stays as the player left it, lit and
// taking clicks again, with a box that names the level. A second try goes
// the same way: nothing of the menu was lost.
TEST_F(MainMenuTaskTest, NewGameWithAnUnreadableFirstLevelKeepsTheMenuAndSaysWhy)
{
    ASSERT_TRUE(kest_test::WriteText(myWork.Path(FIRST_LEVEL), "<Level version=\"1.8.0\" >\n  <Bod"));
    StartMenu(false);
    Take();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Impl* menu = Menu();
        ASSERT_NE(menu, nullptr);
        menu->GetMenuWidget()->GetButton(quillo::CMainMenuWidget::SLOT_NEW_GAME)->myClicked.Emit();
        ASSERT_EQ(menu->GetNewGameState(), Impl::NEW_GAME_FADING);
        Frames(951 + 3001 + 1101 + 40);
        EXPECT_EQ(log.Count("CQuilloManagerTask::StartSubTask() - the level file is cut off or broken: " +
                            std::string(FIRST_LEVEL)),
                  attempt);
        ASSERT_EQ(Menu(), menu) << "the menu is still the one on screen";
        EXPECT_NE(menu->GetMenuWidget(), nullptr);
        EXPECT_FALSE(menu->IsLeaving());
        EXPECT_EQ(menu->GetNewGameState(), Impl::NEW_GAME_NONE);
        const Strings events = Take();
        const Strings tail(events.end() - 3, events.end());
        EXPECT_EQ(tail, (Strings{"popup " + std::to_string(quillo::POPUP_MESSAGEBOX) +
                                     " [first_roll.xml] [Game::ClosePopUp();] [" +
                                     quillo::Localize("LOL_LEVEL_NOT_READ") + "] []",
                                 "fade in 1000", MENU_MUSIC}));
        for (const std::string& e : events) EXPECT_EQ(e.find("Game start"), std::string::npos) << e;
        // The box goes as the player closes it.
        Run("Game::ClosePopUp()");
        Frame(20);
    }
}

TEST_F(MainMenuTaskTest, WebSiteLoginAndRefreshLogin)
{
    StartMenu(false);
    Take();
    Menu()->OnWebSite();
    EXPECT_EQ(Launched(), (Strings{"xdg-open", "https://quillo.example.org/levels/"}));
    // Only http and https addresses are opened.
    Launched().clear();
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("data/web_site.txt"), "file:///etc/passwd\n"));
    Menu()->OnWebSite();
    EXPECT_TRUE(Launched().empty());

    Menu()->GetLoginButton()->myOnClick.Emit(0);
    EXPECT_EQ(Take(), (Strings{"popup " + std::to_string(quillo::PopUpTypeFromName("popup_login"))}));

    // A login meanwhile: the button is made again (for the player's name).
    myUser = "Ada";
    Run("Game::RefreshLogin()");
    EXPECT_NE(Menu()->GetLoginButton(), nullptr);
    EXPECT_NE(Menu()->GetWebSiteButton(), nullptr);
}

// Without a program to open web pages the player is told, with the address
// to copy, in the language of the game.
TEST_F(MainMenuTaskTest, WebSiteWithoutABrowserShowsTheAddress)
{
    std::filesystem::copy(std::string(KEST_DATA) + "/locales", myWork.Path("data/locales"));
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->language = "en";
    quillo::ResetLocalesForTests();
    StartMenu(false);
    Take();
    kest::SetShellLauncher(&FailingLauncher);
    Menu()->OnWebSite();
    const std::string expected = "popup " + std::to_string(quillo::POPUP_MESSAGEBOX) + " [" +
                                 quillo::Localize("LOL_NO_BROWSER") + "\nhttps://quillo.example.org/levels/] [] [" +
                                 quillo::Localize("LOL_LEVELS_ONLINE") + "]";
    EXPECT_EQ(Take(), Strings{expected});
    EXPECT_EQ(quillo::Localize("LOL_NO_BROWSER"), "No browser opened. The levels are at:");
    quillo::ResetLocalesForTests();
}

TEST_F(MainMenuTaskTest, AutomaticLoginNotWhenPlayingOffline)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->playOffline = true;
    StartMenu(false);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC}));
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->playOffline = false;
    StartMenu(false);
    EXPECT_EQ(Take(), (Strings{"fade in 4000", MENU_MUSIC}));  // its one chance was taken
}

TEST_F(MainMenuTaskTest, CameraTargetFiles)
{
    // Missing: the defaults.
    quillo::CCameraTarget missing = quillo::ReadCameraTarget("data/gfx/none.xml");
    EXPECT_EQ(missing.Angle, 0.0f);
    EXPECT_EQ(missing.Scale, 1.0f);
    EXPECT_EQ(missing.Offset, CVector2<float>(512, 384));
    // Present elements are read, missing ones keep their defaults.
    ASSERT_TRUE(kest_test::WriteText(myWork.Path("data/gfx/part.xml"),
                                     "<CameraTarget scale_filter=\"1\"><Scale>1.25</Scale></CameraTarget>\n"));
    const quillo::CCameraTarget part = quillo::ReadCameraTarget("data/gfx/part.xml");
    EXPECT_EQ(part.scale_filter, 1);
    EXPECT_EQ(part.angle_filter, 0);
    EXPECT_EQ(part.Scale, 1.25f);
    EXPECT_EQ(part.Angle, 0.0f);
    EXPECT_EQ(part.Offset, CVector2<float>(512, 384));
    ASSERT_TRUE(kest_test::WriteText(
        myWork.Path(CQuilloMainMenuTask::CAMERA_START),
        "<Anything angle_filter=\"2\" offset_filter=\"1\"><Angle>0.1</Angle><Scale>1.5</Scale>"
        "<Offset x=\"500\" y=\"400\"/></Anything>\n"));
    const quillo::CCameraTarget full = quillo::ReadCameraTarget(CQuilloMainMenuTask::CAMERA_START);
    EXPECT_EQ(full.angle_filter, 2);
    EXPECT_EQ(full.offset_filter, 1);
    EXPECT_FLOAT_EQ(full.Angle, 0.1f);
    EXPECT_EQ(full.Offset, CVector2<float>(500, 400));

    // The scene starts at the start view.
    StartMenu(false);
    EXPECT_FLOAT_EQ(quillo::CCamera::GetSingletonPtr()->GetScale(), 1.5f);
    EXPECT_EQ(quillo::CCamera::GetSingletonPtr()->GetOffset(), CVector2<float>(500, 400));
}

// The 30 s drift reaches the screen in steps of MENU_SHOWN_STEP only (each
// smaller move would redraw the whole screen for nearly the same picture)
// and ends on the drift target.
TEST_F(MainMenuTaskTest, TheDriftMovesTheCameraInShownSteps)
{
    ASSERT_TRUE(kest_test::WriteText(myWork.Path(CQuilloMainMenuTask::CAMERA_START),
                                     "<CameraTarget angle_filter=\"1\" scale_filter=\"1\" offset_filter=\"1\">"
                                     "<Angle>0.02</Angle><Scale>1.06</Scale><Offset x=\"500\" y=\"392\"/>"
                                     "</CameraTarget>\n"));
    ASSERT_TRUE(kest_test::WriteText(myWork.Path(CQuilloMainMenuTask::CAMERA_DRIFT),
                                     "<CameraTarget angle_filter=\"1\" scale_filter=\"1\" offset_filter=\"1\">"
                                     "<Angle>-0.01</Angle><Scale>1.02</Scale><Offset x=\"520\" y=\"380\"/>"
                                     "</CameraTarget>\n"));
    StartMenu(false);
    quillo::CCamera* camera = quillo::CCamera::GetSingletonPtr();
    quillo::SCameraView last = quillo::GetCameraView(*camera);
    int frames = 0, moves = 0;
    for (unsigned t = 0; t < 31000; t += 20, ++frames)
    {
        Frame(20);
        const quillo::SCameraView now = quillo::GetCameraView(*camera);
        if (quillo::ScreenShift(now, last) > 0) ++moves;
        last = now;
    }
    EXPECT_GT(moves, 40);
    EXPECT_LT(moves, frames / 4);
    const quillo::CCameraTarget drift = quillo::ReadCameraTarget(CQuilloMainMenuTask::CAMERA_DRIFT);
    EXPECT_FLOAT_EQ(camera->GetAngle(), drift.Angle);
    EXPECT_FLOAT_EQ(camera->GetScale(), drift.Scale);
    EXPECT_FLOAT_EQ(drift.Scale, 1.02f);
    EXPECT_EQ(camera->GetOffset(), drift.Offset);
}

TEST_F(MainMenuTaskTest, TheAnimationSwaysAndDriftsInFixedSteps)
{
    StartMenu(false);
    quillo::CMainMenuAnimation* animation = Menu()->GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetClouds().size(), 4u);
    // The last cloud starts beyond the right third: it cannot wrap here.
    const auto cloud = [animation] { return animation->GetClouds()[3].centreX; };
    const float x0 = cloud();
    EXPECT_EQ(quillo::CMainMenuAnimation::GetStepCounter(), 0);
    // Within 15 ms nothing; a long gap is one step.
    CFakeClock::Now() += 15;
    animation->Step();
    EXPECT_EQ(cloud(), x0);
    CFakeClock::Now() += 5000;
    animation->Step();
    const float dx = cloud() - x0;
    EXPECT_LT(dx, -0.14f);
    EXPECT_GT(dx, -0.32f);
    // Stop motion: the clouds move only at every 20th step, by 80 steps'
    // worth.
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->mainMenuStopMotion = true;
    const float x1 = cloud();
    for (int i = 1; i < 20; ++i)
    {
        CFakeClock::Now() += 16;
        animation->Step();
        ASSERT_EQ(cloud(), x1) << i;
    }
    CFakeClock::Now() += 16;
    animation->Step();
    EXPECT_NEAR(cloud() - x1, dx * 80, 0.01);
    EXPECT_EQ(quillo::CMainMenuAnimation::GetStepCounter(), 0);
}

} // namespace
