// CEditorMenu: the level editor's pause menu. Four full-screen faders drift
// to random shades under an overlay that darkens the screen, and the editor
// menu (built by CMainMenuWidget: close, clear, load, save, upload, options,
// quit) slides in from above. Load and save ask for a file through the level
// dialogs, which stop the frame loop until they close. A button only records
// the request and starts the closing; the editor task carries the requests
// out (clearing them) while the menu slides away, and deletes the menu some
// time after the closing began. The menu never touches the level.
//
// The menu owns its widget; the connections to its handlers go with it.
// Main thread only.
#ifndef QUILLO_EDITOR_MENU_EDITORMENU_H
#define QUILLO_EDITOR_MENU_EDITORMENU_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/editor/task/leveleditortask.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CMainMenuWidget;

// What the menu asks the editor task for: the task's own record.
typedef SEditorMenuRequests CEditorMenuRequests;

class CEditorMenu : public kest::CSlotTarget, public IEditorMenu
{
public:
    static const unsigned QUIT_FADE_MS = 1400;  // the fade to black of quit

    CEditorMenu();
    ~CEditorMenu() override;

    // Every editor frame while the menu exists.
    void Update() override;
    // Starts the closing; does nothing while closing.
    void Close() override;

    bool IsClosing() const override { return myClosing; }
    // Milliseconds since the closing began; 0 while not closing.
    unsigned GetClosingTime() const override;
    bool IsOutOfSight() const override;
    // Close-timer milliseconds at which the closing began (0 before).
    unsigned GetClosingStart() const { return myClosingStart; }
    const kest::CTimer& GetCloseTimer() const { return myCloseTimer; }
    CEditorMenuRequests& GetRequests() override { return myRequests; }

    // Null once the desktop is gone (the widget tree deleted it).
    CMainMenuWidget* GetWidget() const { return myWindowLife.expired() ? nullptr : myWindow; }
    const std::vector<kest::CSpritePtr>& GetFaders() const { return myFaders; }
    const std::vector<int>& GetFaderTargets() const { return myFaderTargets; }
    const kest::CSpritePtr& GetOverlay() const { return myOverlay; }

    void OnCloseClicked();
    void OnClearClicked();
    void OnLoadClicked();
    void OnSaveClicked();
    void OnUploadClicked();
    void OnQuitClicked();

private:
    void Bind(int slot, void (CEditorMenu::*handler)());
    void NewFaderTargets();
    // Sets the request and closes; nothing once closing.
    void Request(bool& request);

    std::vector<kest::CSpritePtr> myFaders;
    std::vector<int> myFaderTargets;
    kest::CSpritePtr myOverlay;
    kest::CTimer myFaderTimer;
    int myStepCount;
    CMainMenuWidget* myWindow;
    std::weak_ptr<void> myWindowLife;
    kest::CTimer myCloseTimer;
    bool myClosing;
    unsigned myClosingStart;
    CEditorMenuRequests myRequests;
};

} // namespace quillo

#endif
