// CPopUpHandler: shows the pop-up boxes of the root task (popuprequests.h).
// It holds the box on screen and the one leaving, steps both at intervals of
// at least 17 ms, lays a full-screen input blocker under them (the main menu's
// CGuiStopEvents, a child of the desktop) and makes boxes by pop-up type. It is finished once
// a requested close has left no box on screen.
//
// The boxes of this folder are made here; the others (login, connecting,
// register, offline, level solutions) come from the rooms that build them,
// through SetPopUpBoxMaker. A type without a box makes nothing.
//
// Main thread only.
#ifndef QUILLO_FLOW_POPUPHANDLER_H
#define QUILLO_FLOW_POPUPHANDLER_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/ui/widget.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/flow/mainmenu/mainmenutask.h"
#include "quillo_full/flow/popups/popupwindow.h"
#include "quillo_full/flow/root/popuprequests.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

// Makes a box for the texts of its request; the handler owns the result
// (null: no box).
typedef std::function<IPopUpWindow*(kest::ui::CWidget* desktop, const std::vector<std::string>& texts)>
    PopUpBoxMaker;
// An empty maker takes the type's box away again.
void SetPopUpBoxMaker(int type, PopUpBoxMaker maker);

// Where the register box is shown, and whether it skips: two non-empty
// texts are its place, read as floats, and switch skip mode on.
struct SRegisterPlacement
{
    CVector2<float> shown;
    bool skip;
};
SRegisterPlacement RegisterPlacementFor(const std::vector<std::string>& texts);

class CPopUpHandler : public IPopUpHandler
{
public:
    static const unsigned STEP_MS = 16;  // steps come after more than this

    CPopUpHandler();
    ~CPopUpHandler() override;

    void Update() override;
    bool IsFinished() const override { return myIsFinished; }
    void ClosePopUp() override;
    void AcceptPopUp() override;
    void OpenPopUp(int type, const std::vector<std::string>& args) override;
    // The box on screen slides out (a box still leaving is dropped at once);
    // window, when not null, slides in. The handler takes it over.
    void ShowPopUp(IPopUpWindow* window);

    // Null also for a box that went with the desktop.
    IPopUpWindow* GetCurrent() const { return Reachable(myCurrent); }
    IPopUpWindow* GetLeaving() const { return Reachable(myLeaving); }
    CGuiStopEvents* GetStopEvents() const { return myStopEvents; }

private:
    IPopUpWindow* MakeBox(int type, const std::vector<std::string>& texts);
    static IPopUpWindow* Reachable(const CPopUpWindowPtr& box)
    {
        return IsPopUpWindowGone(box.Get()) ? nullptr : box.Get();
    }
    // Lets go of the boxes that went with the desktop.
    void DropGoneBoxes();

    kest::CSpritePtr myFader;
    bool myIsFinished;
    bool myCloseRequested;
    kest::CTimer myTimer;
    CPopUpWindowPtr myCurrent;
    CPopUpWindowPtr myLeaving;
    // A message asked for while a slide show runs (the language notice of
    // an options box that opened the credits) comes when the show ends.
    bool myMessageWaits = false;
    std::vector<std::string> myWaitingMessage;
    CGuiStopEvents* myStopEvents;
    // The blocker goes with the desktop when the UI task stops first.
    std::weak_ptr<void> myStopEventsLife;
};

// True while a handler is being deleted with boxes still on screen: their
// closing work then opens no new pop-up.
bool IsPopUpHandlerClosingAll();

// Makes the game's handler the root task's (SetPopUpHandlerMaker).
void InstallPopUpHandler();

} // namespace quillo

#endif
