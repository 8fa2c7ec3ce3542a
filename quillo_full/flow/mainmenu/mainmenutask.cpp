/*
 * Runs a visit to the main menu, from the opening screens to the switch to the next sub-task. The
 * task owns one CQuilloMainMenuTaskImpl, which on a first start passes through the welcome message
 * (if the option asks for it) and the logo before the menu scene, and otherwise opens the scene at
 * once. The buttons that leave the menu do not switch by themselves: they store a console line and
 * start a fade, and the task's Update runs that line once the leave time has passed. A switch that
 * is refused brings the same menu back.
 */
#include "quillo_full/flow/mainmenu/mainmenutask.h"

#include "kest/application/application.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/platform/shell/shell.h"
#include "kest/gfx/sprites/spriterelease.h"
#include "kest/ui/desktop.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/base/utils/consolequote.h"
#include "quillo_full/flow/mainmenu/mainmenuanimation.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/quillomanagertask.h"


namespace quillo {

const char* const CQuilloMainMenuTask::MENU_MUSIC = "data/sfx/quillo_dreams.ogg";
const char* const CQuilloMainMenuTask::GAME_MUSIC = "data/sfx/quillo07.ogg";
const char* const CQuilloMainMenuTask::CAMERA_START = "data/gfx/mainmenu_camera_start.xml";
const char* const CQuilloMainMenuTask::CAMERA_DRIFT = "data/gfx/mainmenu_camera_ani.xml";
const char* const CQuilloMainMenuTask::WEB_SITE_FILE = "data/web_site.txt";

namespace {

const unsigned WELCOME_FADE_MS = 1500;
const unsigned LEAVE_FADE_MS = 1000;
const unsigned SCENE_FADE_MS = 4000;
const unsigned GAME_FADE_MS = 3000;
const unsigned DRIFT_MS = 30000;
const unsigned NEW_GAME_MESSAGE_AFTER_MS = 950;
const unsigned NEW_GAME_LEAVE_AFTER_MS = 3000;
// The three logo times are all read from the one timer of CLogoScreen, not counted from one
// another: the lettering has from 500 to 4000 ms before it fades out.
const unsigned LOGO_TEXT_IN_MS = 500;
const unsigned LOGO_TEXT_OUT_MS = 4000;
const unsigned LOGO_DONE_MS = 4500;

const char* const STOP_MUSIC = "Audio::StopMusicFadeOut( 1000 );";
const char* const OPEN_REGISTER = "Game::OpenPopUpSoft(\"popup_register\", 543, 371)";
const char* const CLOSE_POPUP = "Game::ClosePopUp()";
const char* const OPEN_LOGIN = "Game::OpenPopUp(popup_login)";
const char* const CONTINUE_LINE = "Game::StartSubTask( Game, \"?open_map?\");";
const char* const EDITOR_LINE = "Game::StartSubTask( Editor, \"data/editor/empty_level.xml\" );";
// Doubles as a marker: the task's Update and the destructor of the menu state compare the pending
// command with this text, so a quit has to be passed to Leave as exactly this line.
const char* const QUIT_LINE = "Quit()";

// Lasts for the whole process, so automatic login is considered on one visit only. A visit that
// showed the welcome message leaves it false, and the next visit takes its turn; playing offline
// sets it without logging in.
bool theAutoLoginDone = false;

// The name goes into the line unescaped, so it must hold no quote; the callers pass only the music
// constants of the class.
std::string MusicFadeIn(const char* file)
{
    return std::string("Audio::PlayMusicFadeIn( \"") + file + "\", 3000 );";
}

kest::CSpritePtr LoadSprite(const std::string& file)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

void SetLocalText(const kest::CSpritePtr& sprite, const char* key)
{
    if (sprite.IsValid()) sprite->SetText(Localize(key));
}

void FadeToBlack(unsigned ms) { CallFlowService(GetFlowServices().fadeToBlack, ms); }
void FadeFromBlack(unsigned ms) { CallFlowService(GetFlowServices().fadeFromBlack, ms); }

kest::ui::CDesktopWidget* Desktop() { return kest::ui::CDesktopWidget::GetSingletonPtr(); }

void Fade(const kest::CSpritePtr& sprite, int alpha, int step)
{
    if (sprite.IsValid())
        new kest::CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.Get(), alpha, step), 500, "t");
}

} // namespace

CCameraTarget ReadCameraTarget(const std::string& file)
{
    CCameraTarget target;
    kest::XmlFileToValue(target, file, "CameraTarget");
    return target;
}

//-----------------------------------------------------------------------------

CGuiStopEvents::CGuiStopEvents(kest::ui::CWidget* parent)
    : kest::ui::CWidget(parent, kest::ui::Rect(0, 0, 1024, 768), false, "stop_events", std::string())
{
}

CGuiStopEvents::~CGuiStopEvents() {}

CWelcomeMessage::CWelcomeMessage() : myDone(false), myClosing(false), mySkipButton(nullptr)
{
    // Works while the registration box lies on the desktop.
    myController.reset(new CCheapMouseController(&myButtons, 1000));
    mySkipButton = myButtons.AddWidget(LoadSprite("data/gfx/ui/skip_registeration.xml"));
    SetLocalText(mySkipButton->mySprite, "LOL_SKIP");
    myMessage = LoadSprite("data/gfx/welcome_message.xml");
    SetLocalText(myMessage, "LOL_WELCOME_MESSAGE");
    mySkipButton->myOnClick.Connect(this, &CWelcomeMessage::OnSkip);
    quillo::ExecuteCommand(OPEN_REGISTER);
    FadeFromBlack(WELCOME_FADE_MS);
}

CWelcomeMessage::~CWelcomeMessage()
{
    // The controller holds a pointer to myButtons, so it goes before the list is emptied.
    myController.reset();
    myButtons.Clear();
}

void CWelcomeMessage::OnSkip(int) { Skip(); }

void CWelcomeMessage::Skip()
{
    // The button and the console commands both end up here; a second call must not reset the
    // timer, or the fade would start over and the end would move back.
    if (myClosing) return;
    myClosing = true;
    myTimer.Reset();
    FadeToBlack(WELCOME_FADE_MS);
}

void CWelcomeMessage::Update()
{
    myController->Update();
    if (myClosing && !myDone && myTimer.GetTime() > WELCOME_FADE_MS)
    {
        // The box is closed only when the fade has had its 1500 ms, so it does not vanish in full
        // view; myDone then tells the owner to delete this object.
        quillo::ExecuteCommand(CLOSE_POPUP);
        myDone = true;
    }
}

CLogoScreen::CLogoScreen() : myStopEvents(nullptr), myDone(false), myFadeInStarted(false), myUpdates(0)
{
    myBackground = LoadSprite("data/gfx/logo_background.xml");
    if (myBackground.IsValid())
    {
        myBackground->SetSize(1024, 768);
        myBackground->MoveTo(0, 0);
    }
    myStopEvents = new CGuiStopEvents(Desktop());
    // The desktop is the blocker's parent and may delete it. The mark expires with the widget, so
    // it is asked before each later use of the raw pointer.
    myStopEventsLife = myStopEvents->GetLifeMark();
    Desktop()->SetClipping(false);
}

void CLogoScreen::KeepBlockerInFront()
{
    if (!myStopEventsLife.expired()) myStopEvents->BringToFront();
}

CLogoScreen::~CLogoScreen()
{
    // The desktop may have gone first (the widget task stopped before ours).
    if (!myStopEventsLife.expired()) delete myStopEvents;
    myBackground = nullptr;
    myLogoText = nullptr;
}

void CLogoScreen::Update()
{
    // The lettering starts unseen: it is loaded once the paper's first frame
    // is up (the first update may come before it).
    if (++myUpdates == 2)
    {
        myLogoText = LoadSprite("data/gfx/logo_text.xml");
        if (myLogoText.IsValid()) myLogoText->SetAlpha(0);
    }
    const unsigned t = myTimer.GetTime();
    if (!myFadeInStarted && myLogoText.IsValid() && t > LOGO_TEXT_IN_MS)
    {
        myFadeInStarted = true;
        Fade(myLogoText, 255, 1);
    }
    if (myLogoText.IsValid() && t > LOGO_TEXT_OUT_MS)
    {
        Fade(myLogoText, 0, 2);
        kest::KillSpriteAfter(myLogoText, 550);
        // Clearing the pointer makes this branch run once and leaves the lettering to
        // KillSpriteAfter.
        myLogoText = nullptr;
    }
    // Time alone ends the logo: with no lettering sprite it still finishes after 4500 ms.
    if (t > LOGO_DONE_MS) myDone = true;
}

//-----------------------------------------------------------------------------

CQuilloMainMenuTask::CQuilloMainMenuTask() : myRunning(false) {}

CQuilloMainMenuTask::~CQuilloMainMenuTask() {}

void CQuilloMainMenuTask::ResetProcessStateForTests()
{
    theAutoLoginDone = false;
    CMainMenuAnimation::ResetStepCounter();
}

bool CQuilloMainMenuTask::InitWithParameters(kest::CConsoleArgs* args)
{
    myRunning = true;
    // Only a numeric, non-zero first argument means a first start. The null that Init passes, an
    // empty argument list or a first argument of another type go straight to the menu scene.
    const bool firstStart = args && args->Size() >= 1 && args->IsType(0, kest::CVariable::TYPE_NUMBER) &&
                            args->GetNumber(0) != 0;
    // The old state goes before the new one is built. In a single reset the new menu would be
    // constructed while the old one still existed, and the old destructor would run after it.
    myImpl.reset();
    myImpl.reset(new CQuilloMainMenuTaskImpl(firstStart));
    return true;
}

bool CQuilloMainMenuTask::Init() { return InitWithParameters(nullptr); }

void CQuilloMainMenuTask::Update()
{
    if (!myImpl) return;
    myImpl->Update();
    if (!myImpl->IsLeaving() || myImpl->GetLeaveTime() <= LEAVE_MS) return;
    const std::string command = myImpl->GetPendingCommand();
    if (command == QUIT_LINE || command.empty()) {
        myImpl.reset();
        if (!command.empty())
            if (kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole())
                console->Execute(command, false);
    } else if (!RunSubTaskSwitch(command)) {
        // Refused (the level cannot be read): the menu stays, lit again. The
        // switch's stop deletes the menu's state only once it takes place.
        myImpl->StayAfterRefusedLeave();
        return;
    }
    // This sub-task is gone: nothing of it is used after.
    FadeFromBlack(GAME_FADE_MS);
    quillo::ExecuteCommand(MusicFadeIn(GAME_MUSIC));
}

void CQuilloMainMenuTask::Stop()
{
    myRunning = false;
    myImpl.reset();
}

bool CQuilloMainMenuTask::ExecuteCommand(const std::string& line)
{
    if (myImpl) myImpl->HandleCommand(line);
    return true;
}

//-----------------------------------------------------------------------------

CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::CQuilloMainMenuTaskImpl(bool firstStart)
    : myMenu(nullptr), myLeaving(false), myFadeStart(0), myAnimation(nullptr), myLogoUpdates(0), myMenuWaits(false),
      myDriftSteps(MENU_SHOWN_STEP),
      myWelcomeShown(false), myLoginButton(nullptr), myWebSiteButton(nullptr), myNewGameState(NEW_GAME_NONE), myNewGameTime(0)
{
    kest::SeedRandomFromTime();
    if (!firstStart)
    {
        BuildMenu();
        StartMenuScene();
        return;
    }
    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    const bool welcome = options->myGame->showWelcomeMessage;
    if (welcome)
    {
        // Once: a start that changes nothing writes (and syncs) no file.
        options->myGame->showWelcomeMessage = false;
        options->SaveGameOptions();
        myWelcome.reset(new CWelcomeMessage);
        myWelcomeShown = true;
    }
    else
        StartLogo();
}

CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::~CQuilloMainMenuTaskImpl()
{
    // On quit the widget tree goes with the engine; at the program's end
    // the desktop may already have taken the menu with it.
    if (myPendingCommand != QUIT_LINE && !myMenuLife.expired()) delete myMenu;
    myMenu = nullptr;
    myNewGameMessage = nullptr;
    myCheapController.reset();
    myCheapButtons.Clear();
    delete myAnimation;
    myAnimation = nullptr;
    myLogo.reset();
    myWelcome.reset();
}

unsigned CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::GetLeaveTime() const
{
    // Zero until Leave sets the flag. The difference is unsigned, so resetting myTimer during the
    // leave fade could wrap it to a huge value and end the wait at once.
    return myLeaving ? myTimer.GetTime() - myFadeStart : 0;
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::BuildMenu(bool underLogo)
{
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    // The count must exceed 1 before index 1 is asked about, so a list with a count of 1 means no
    // progress. Index 1 is also the level OnNewGame starts.
    const bool hasProgress = list->GetLevelCount() > 1 && list->IsLevelCompleted(1);
    if (!myMenuLife.expired()) delete myMenu;
    myMenu = new CMainMenuWidget(Desktop(), kest::ui::Rect(261, 250, 522, 505), "mainmenu_window", false);
    myMenuLife = myMenu->GetLifeMark();
    myMenu->CreateMainMenu(hasProgress);
    if (kest::ui::CButtonWidget* b = myMenu->GetButton(CMainMenuWidget::SLOT_CLOSE_OR_CONTINUE))
        b->myClicked.Connect(this, &CQuilloMainMenuTaskImpl::OnContinue);
    if (kest::ui::CButtonWidget* b = myMenu->GetButton(CMainMenuWidget::SLOT_NEW_GAME))
        b->myClicked.Connect(this, &CQuilloMainMenuTaskImpl::OnNewGame);
    if (kest::ui::CButtonWidget* b = myMenu->GetButton(CMainMenuWidget::SLOT_LEVEL_EDITOR))
        b->myClicked.Connect(this, &CQuilloMainMenuTaskImpl::OnLevelEditor);
    if (kest::ui::CButtonWidget* b = myMenu->GetButton(CMainMenuWidget::SLOT_QUIT))
        b->myClicked.Connect(this, &CQuilloMainMenuTaskImpl::OnQuit);

    delete myAnimation;
    myAnimation = nullptr;
    if (!underLogo) MakeAnimation();
    myCheapController.reset();
    myCheapController.reset(new CCheapMouseController(&myCheapButtons));
    RefreshLogin();
    if (myWebSiteButton) myCheapButtons.RemoveWidget(myWebSiteButton);
    myWebSiteButton = myCheapButtons.AddWidget(LoadSprite("data/gfx/ui/main_menu_playground.xml"));
    SetLocalText(myWebSiteButton->mySprite, "LOL_LEVELS_ONLINE");
    if (myWebSiteButton->mySprite.IsValid()) myWebSiteButton->mySprite->SetUseCamera(false);
    myWebSiteButton->myOnClick.Connect(this, &CQuilloMainMenuTaskImpl::OnWebSite);
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::MakeAnimation()
{
    if (!myAnimation) myAnimation = new CMainMenuAnimation;
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::StartLogo()
{
    myLogo.reset(new CLogoScreen);
    myLogoUpdates = 0;
    myMenuWaits = true;
}

// Called on each logo update from the second on and again by StartMenuScene, so repeated calls
// must do nothing: myMenuWaits lets the menu be built once, and MakeAnimation returns if there is
// an animation. On a visit without a logo BuildMenu has already made both.
void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::BuildHiddenMenu()
{
    if (myMenuWaits)
    {
        myMenuWaits = false;
        BuildMenu(true);
        // The logo's blocker came first: it stays in front of the menu.
        if (myLogo) myLogo->KeepBlockerInFront();
    }
    MakeAnimation();
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::RefreshLogin()
{
    // Without this, every refresh would add another button to the list. The name is asked for anew
    // each time, and a service that is not set counts as nobody logged in.
    if (myLoginButton) myCheapButtons.RemoveWidget(myLoginButton);
    const auto& userName = GetFlowServices().webUserName;
    const std::string user = userName ? userName() : std::string();
    if (!user.empty())
    {
        myLoginButton = myCheapButtons.AddWidget(LoadSprite("data/gfx/ui/main_menu_welcome.xml"));
        if (myLoginButton->mySprite.IsValid()) myLoginButton->mySprite->SetText(user);
    }
    else
    {
        myLoginButton = myCheapButtons.AddWidget(LoadSprite("data/gfx/ui/main_menu_login.xml"));
        SetLocalText(myLoginButton->mySprite, "LOL_LOG_IN");
    }
    if (myLoginButton->mySprite.IsValid()) myLoginButton->mySprite->SetUseCamera(false);
    myLoginButton->myOnClick.Connect(this, &CQuilloMainMenuTaskImpl::OnLogin);
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::StartMenuScene()
{
    // The logo may have ended before its first frame.
    BuildHiddenMenu();
    myLogo.reset();
    myWelcome.reset();
    kest::CLog::GetSingletonPtr()->Debug() << "CQuilloMainMenuTask - the menu scene starts" << std::endl;
    FadeFromBlack(SCENE_FADE_MS);
    myTimer.Reset();
    const CCameraTarget drift = ReadCameraTarget(CAMERA_DRIFT);
    const CCameraTarget start = ReadCameraTarget(CAMERA_START);
    CCamera* camera = CCamera::GetSingletonPtr();
    // The camera is put at the start pose for each visit, wherever the last one left it; Update
    // then drives the drift for 30 seconds.
    camera->SetAngle(start.Angle);
    camera->SetScale(start.Scale);
    camera->SetOffset(start.Offset);
    myCameraAnimator.AnimateTo(drift, DRIFT_MS);
    myDriftSteps.Forget();
    quillo::ExecuteCommand(MusicFadeIn(MENU_MUSIC));
    if (theAutoLoginDone || myWelcomeShown) return;
    theAutoLoginDone = true;
    if (!CGlobalOptions::GetSingletonPtr()->myGame->playOffline)
    {
        const auto& autoLogin = GetFlowServices().autoLogin;
        if (autoLogin)
            autoLogin();
        else
            kest::CLog::GetSingletonPtr()->Debug() << "CWebInterface::AutoLogin() - no web service in this build"
                                                   << std::endl;
    }
}

// One stage per call: while the welcome message or the logo is up the function returns early, so
// the camera drift, the cheap buttons and the new-game clock run only in the menu scene. When the
// message is done the logo is created in the same call, but gets its first update in the next.
void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::Update()
{
    if (myWelcome)
    {
        myWelcome->Update();
        if (myWelcome->IsDone())
        {
            myWelcome.reset();
            StartLogo();
            FadeFromBlack(WELCOME_FADE_MS);
            myTimer.Reset();
        }
        return;
    }
    if (myLogo)
    {
        myLogo->Update();
        // The first update may come before the first frame is drawn.
        if (++myLogoUpdates > 1) BuildHiddenMenu();
        if (myLogo->IsDone()) StartMenuScene();
        return;
    }
    myCameraAnimator.Update();
    myDriftSteps.Follow(*CCamera::GetSingletonPtr(), myCameraAnimator.IsIdle());
    if (myCheapController) myCheapController->Update();
    const unsigned now = myTimer.GetTime();
    if (myNewGameState == NEW_GAME_FADING && now - myNewGameTime > NEW_GAME_MESSAGE_AFTER_MS)
    {
        myNewGameState = NEW_GAME_MESSAGE;
        myNewGameMessage = LoadSprite("data/gfx/new_game_message.xml");
        SetLocalText(myNewGameMessage, "LOL_NEW_GAME_MESSAGE");
        // The clock restarts here: with 950 ms of fading and 3000 ms for the message, the leave
        // begins a little over 3950 ms after the click.
        myNewGameTime = now;
        FadeFromBlack(LEAVE_FADE_MS);
    }
    else if (myNewGameState == NEW_GAME_MESSAGE && now - myNewGameTime > NEW_GAME_LEAVE_AFTER_MS)
    {
        // Leave is handed the very member it assigns, and std::string keeps its text when assigned
        // to itself. If Quit was pressed meanwhile, the member holds that line by now and it is
        // not replaced.
        Leave(myPendingCommand);
        myNewGameState = NEW_GAME_LEAVING;
    }
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::HandleCommand(const std::string& line)
{
    if (line == "EscPressed()" || line == "SkipRegisteration()")
    {
        // One command ends one screen: during the welcome message there is no logo yet, so the
        // logo still follows and needs a command of its own.
        if (myWelcome && !myWelcome->IsClosing()) myWelcome->Skip();
        if (myLogo) myLogo->SetDone();
    }
    else if (line == "RefreshLogin()")
        RefreshLogin();
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::Leave(const std::string& line)
{
    // Stored even when a leave is under way, so the last line given is the one that runs, while
    // the fade and its clock start only once.
    myPendingCommand = line;
    if (myLeaving) return;
    myLeaving = true;
    FadeToBlack(LEAVE_FADE_MS);
    myFadeStart = myTimer.GetTime();
    quillo::ExecuteCommand(STOP_MUSIC);
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::StayAfterRefusedLeave()
{
    // Both states that block the buttons are cleared: the handlers for leaving and for the web
    // site return while myLeaving is set, and OnNewGame also wants NEW_GAME_NONE.
    myLeaving = false;
    myPendingCommand.clear();
    myNewGameState = NEW_GAME_NONE;
    myNewGameMessage = nullptr;
    FadeFromBlack(LEAVE_FADE_MS);
    quillo::ExecuteCommand(MusicFadeIn(MENU_MUSIC));
}

// myLeaving stays false here, so GetLeaveTime returns 0 and the task keeps the menu alive until
// Update has shown the message and called Leave.
void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::StartNewGameSequence()
{
    FadeToBlack(LEAVE_FADE_MS);
    quillo::ExecuteCommand(STOP_MUSIC);
    myNewGameState = NEW_GAME_FADING;
    myNewGameTime = myTimer.GetTime();
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnContinue()
{
    if (!myLeaving) Leave(CONTINUE_LINE);
}

// Order matters: the level name is checked and quoted before anything is reset, so a list without
// a usable first level leaves the player's progress as it was. The test of myNewGameState ignores
// further clicks while the message sequence runs, a time that myLeaving does not yet cover.
void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnNewGame()
{
    if (myLeaving || myNewGameState != NEW_GAME_NONE) return;
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    // The level file name is outside text: a name that would change the
    // line starts nothing.
    const std::string level = list->GetLevelFilename(1);
    std::string quoted;
    if (level.empty() || !QuoteConsoleArgument(level, quoted))
    {
        kest::CLog::GetSingletonPtr()->Error()
            << "CQuilloMainMenuTask - the first level's file name cannot stand in a console line: "
            << level << std::endl;
        return;
    }
    const std::string line = "Game::StartSubTask( Game, " + quoted + ");";
    list->ResetProgress();
    CLevelStats* stats = CLevelStats::GetSingletonPtr();
    stats->Reset();
    stats->myVersion = "1.0.0";
    stats->myPlaybackFile.clear();
    CGlobalOptions::GetSingletonPtr()->myGameplay->showMapAfterLevelFinish = list->myShowMap;
    myPendingCommand = line;
    StartNewGameSequence();
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnLevelEditor()
{
    if (!myLeaving) Leave(EDITOR_LINE);
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnQuit()
{
    if (!myLeaving) Leave(QUIT_LINE);
}

// The first line of the file decides. An empty one is logged and ends here; an address the shell
// opens needs nothing more. If opening fails, the message box appears only for text that
// IsWebAddress accepts, and anything else returns without a message.
void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnWebSite(int)
{
    if (myLeaving) return;
    const std::string address = ReadFirstLine(WEB_SITE_FILE);
    if (address.empty())
    {
        kest::CLog::GetSingletonPtr()->Warning() << "CQuilloMainMenuTask - no web site address in "
                                                 << WEB_SITE_FILE << std::endl;
        return;
    }
    if (OpenInShell(address) || !kest::IsWebAddress(address)) return;
    // No browser to open it: the player gets the address to copy.
    quillo::ExecuteCommand(QuotedConsoleLine(
        "Game::OpenPopUp", {"popup_messagebox", Localize("LOL_NO_BROWSER") + "\n" + address, "", Localize("LOL_LEVELS_ONLINE")}));
}

void CQuilloMainMenuTask::CQuilloMainMenuTaskImpl::OnLogin(int) { quillo::ExecuteCommand(OPEN_LOGIN); }

} // namespace quillo
