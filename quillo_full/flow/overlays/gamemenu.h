// CGameMenu: the pause menu over a level, the level map or a playback. Four
// full-screen faders drift to random shades behind a title shade that
// darkens the screen; the menu's buttons (built by CMainMenuWidget) slide
// in from above. A button click only records the choice and starts the
// closing; the game task applies it (CQuilloTaskImpl::ApplyMenuChoice) and
// deletes the menu more than 800 ms after the closing began.
//
// The menu owns its widget; the connections to its handlers go with it.
// While it exists the system arrow is on top of the cursor stack.
// Main thread only.
#ifndef QUILLO_FLOW_OVERLAYS_GAMEMENU_H
#define QUILLO_FLOW_OVERLAYS_GAMEMENU_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"

#include <memory>
#include <vector>

namespace quillo {

class CMainMenuWidget;
class CMenuShadeStack;

class CGameMenu : public kest::CSlotTarget
{
public:
    enum EKind : int
    {
        KIND_MAP = 0,
        KIND_LEVEL = 1,
        KIND_PLAYBACK = 2
    };
    static const unsigned CHOICE_MS = 700;   // the fade to black of end and quit
    static const unsigned DELETE_MS = 800;   // the menu goes after this
    static const char* const QUIT_MUSIC_LINE;  // "Audio::StopMusicFadeOut( 1000 );"

    explicit CGameMenu(int kind);
    ~CGameMenu() override;

    // Every game update while the menu exists.
    void Update();
    // Starts the closing; does nothing while closing.
    void Close();
    void NewFaderTargets();

    void OnCloseClicked();
    void OnRestartClicked();
    void OnEndClicked();
    void OnQuitClicked();

    int GetKind() const { return myKind; }
    bool IsClosing() const { return myClosing; }
    // Milliseconds since the closing began; 0 while not closing.
    unsigned GetClosingTime() const;
    // Null once the desktop is gone (the widget tree deleted it).
    CMainMenuWidget* GetWidget() const { return myMenuLife.expired() ? nullptr : myMenuWidget; }
    const std::vector<kest::CSpritePtr>& GetFaders() const { return myFaders; }
    const kest::CSpritePtr& GetTitleFader() const { return myTitleFader; }

    // The choices; the game task clears them as it applies them.
    bool myRestartChosen;
    bool myEndChosen;
    bool myQuitChosen;

private:
    void Bind(int slot, void (CGameMenu::*handler)());

    int myKind;
    std::vector<kest::CSpritePtr> myFaders;
    std::vector<int> myFaderTargets;
    kest::CSpritePtr myTitleFader;
    kest::CTimer myUpdateTimer;
    unsigned myUpdateInterval;
    int myStepCount;
    CMainMenuWidget* myMenuWidget;
    std::weak_ptr<void> myMenuLife;
    kest::CTimer myCloseTimer;
    bool myClosing;
    unsigned myCloseStart;
    // The shades as the screen draws them: one sprite.
    std::unique_ptr<CMenuShadeStack> myShadeStack;
};

} // namespace quillo

#endif
