// CQuilloMainMenuTask ("menu", and the root task's sub-task "Menu"): the
// main menu. Started with a number other than 0 (the start-up script's
// "starttask( quillo, Game, 30, Menu, 1 )") it shows the welcome message
// while the game option showWelcomeMessage says so (once), then the logo
// screen of 4.5 s, then the menu scene; started without one
// ("Game::StartSubTask( Menu )") it goes straight to the scene: a fade from
// black, the camera set to the start view of "data/gfx/mainmenu_camera_
// start.xml" and drifting for 30 s towards "data/gfx/mainmenu_camera_ani.
// xml", the animated background, the music, the text-button menu and two
// cheap buttons (login, the level-sharing web site).
//
// Every button that leaves fades screen and music out and, 1100 ms after the
// fade began, runs its line: Continue the map ("?open_map?"), New game the
// first level of the list (after its own 950 ms / 3000 ms sequence with the
// new-game message), Level editor the editor, Quit "Quit()". The task is
// deleted inside that line and touches nothing of itself afterwards.
//
// Text commands: "EscPressed()" and "SkipRegisteration()" close the welcome
// message or end the logo early; "RefreshLogin()" rebuilds the login
// button. Main thread only.
#ifndef QUILLO_FLOW_MAINMENU_MAINMENUTASK_H
#define QUILLO_FLOW_MAINMENU_MAINMENUTASK_H

#include "kest/tasks/task.h"
#include "kest/ui/widget.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/base/camera/pixelstepview.h"
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"

#include <memory>
#include <string>

namespace quillo {

class CMainMenuAnimation;
class CMainMenuWidget;

// Lies over the menu while the logo shows: the desktop has more than one
// child, so the cheap buttons stand aside, and the engine buttons below it
// get no mouse.
class CGuiStopEvents : public kest::ui::CWidget
{
public:
    explicit CGuiStopEvents(kest::ui::CWidget* parent);
    ~CGuiStopEvents() override;
};

class CWelcomeMessage : public kest::CSlotTarget
{
public:
    CWelcomeMessage();
    ~CWelcomeMessage() override;
    void Skip();
    void Update();
    bool IsDone() const { return myDone; }
    bool IsClosing() const { return myClosing; }

private:
    void OnSkip(int);

    bool myDone;
    bool myClosing;
    kest::CTimer myTimer;
    kest::CSpritePtr myMessage;
    CCheapWidgetContainer myButtons;
    CCheapWidget* mySkipButton;
    std::unique_ptr<CCheapMouseController> myController;
};

class CLogoScreen
{
public:
    CLogoScreen();
    ~CLogoScreen();
    void Update();
    bool IsDone() const { return myDone; }
    void SetDone() { myDone = true; }
    // A widget made after the logo goes behind its blocker of clicks.
    void KeepBlockerInFront();

private:
    CGuiStopEvents* myStopEvents;
    std::weak_ptr<void> myStopEventsLife;
    bool myDone;
    kest::CTimer myTimer;
    bool myFadeInStarted;
    int myUpdates;
    kest::CSpritePtr myBackground;
    kest::CSpritePtr myLogoText;
};

class CQuilloMainMenuTask : public kest::CTask
{
public:
    class CQuilloMainMenuTaskImpl;

    static const char* const MENU_MUSIC;   // "data/sfx/quillo_dreams.ogg"
    static const char* const GAME_MUSIC;   // "data/sfx/quillo07.ogg"
    static const char* const CAMERA_START;  // "data/gfx/mainmenu_camera_start.xml"
    static const char* const CAMERA_DRIFT;  // "data/gfx/mainmenu_camera_ani.xml"
    // The address of the level-sharing web site, in the file's first line.
    static const char* const WEB_SITE_FILE;  // "data/web_site.txt"
    static const unsigned LEAVE_MS = 1100;

    CQuilloMainMenuTask();
    ~CQuilloMainMenuTask() override;

    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return true; }

    CQuilloMainMenuTaskImpl* GetImpl() const { return myImpl.get(); }

    // Tests only: the process-wide state back to a fresh program's (the
    // automatic login not yet run, the animation's step counter at 0).
    static void ResetProcessStateForTests();

private:
    std::unique_ptr<CQuilloMainMenuTaskImpl> myImpl;
    bool myRunning;
};

// A camera target file; a missing file or element keeps the default.
CCameraTarget ReadCameraTarget(const std::string& file);

class CQuilloMainMenuTask::CQuilloMainMenuTaskImpl : public kest::CSlotTarget
{
public:
    // New-game states.
    enum ENewGame : int
    {
        NEW_GAME_NONE = 0,
        NEW_GAME_FADING = 1,
        NEW_GAME_MESSAGE = 2,
        NEW_GAME_LEAVING = 3
    };

    explicit CQuilloMainMenuTaskImpl(bool firstStart);
    ~CQuilloMainMenuTaskImpl() override;

    void Update();
    void HandleCommand(const std::string& line);
    // Under the logo the menu and its animation, which the logo hides, are
    // made once the logo's first frame is up (BuildHiddenMenu): their
    // pictures would delay the program's first frame.
    void BuildMenu(bool underLogo = false);
    void MakeAnimation();
    void StartLogo();
    void BuildHiddenMenu();
    void RefreshLogin();
    void StartMenuScene();
    // The switch a leave asked for was refused: the menu takes clicks and
    // its music again, and the screen lights up.
    void StayAfterRefusedLeave();

    // The actions of the buttons.
    void OnContinue();
    void OnNewGame();
    void OnLevelEditor();
    void OnQuit();
    void OnWebSite(int = 0);
    void OnLogin(int = 0);

    bool IsLeaving() const { return myLeaving; }
    unsigned GetLeaveTime() const;
    const std::string& GetPendingCommand() const { return myPendingCommand; }
    int GetNewGameState() const { return myNewGameState; }
    CMainMenuWidget* GetMenuWidget() const { return myMenuLife.expired() ? nullptr : myMenu; }
    CWelcomeMessage* GetWelcomeMessage() const { return myWelcome.get(); }
    CLogoScreen* GetLogoScreen() const { return myLogo.get(); }
    CMainMenuAnimation* GetAnimation() const { return myAnimation; }
    CCheapWidget* GetLoginButton() const { return myLoginButton; }
    CCheapWidget* GetWebSiteButton() const { return myWebSiteButton; }

private:
    void Leave(const std::string& line);
    void StartNewGameSequence();

    // Owned, but a child of the desktop, which may delete it first.
    CMainMenuWidget* myMenu;
    std::weak_ptr<void> myMenuLife;
    kest::CTimer myTimer;
    bool myLeaving;
    std::string myPendingCommand;
    unsigned myFadeStart;
    std::unique_ptr<CWelcomeMessage> myWelcome;
    std::unique_ptr<CLogoScreen> myLogo;
    CMainMenuAnimation* myAnimation;
    // Updates of the logo phase so far.
    int myLogoUpdates;
    // The logo shows; the menu under it is not built yet.
    bool myMenuWaits;
    CCameraAnimator myCameraAnimator;
    // The drift is shown in steps of MENU_SHOWN_STEP: each smaller move
    // would draw a whole frame for nearly the same picture.
    CPixelStepView myDriftSteps;
    bool myWelcomeShown;
    CCheapWidgetContainer myCheapButtons;
    std::unique_ptr<CCheapMouseController> myCheapController;
    CCheapWidget* myLoginButton;
    CCheapWidget* myWebSiteButton;
    int myNewGameState;
    unsigned myNewGameTime;
    kest::CSpritePtr myNewGameMessage;
};

} // namespace quillo

#endif
