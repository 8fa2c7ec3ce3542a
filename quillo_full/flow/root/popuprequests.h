// What the root task asks of its pop-up handler, and the pop-up names of the
// console lines ("Game::OpenPopUp(popup_login)"). The handler shows one box
// at a time; the root task makes a handler for the first request, steps it
// every frame and deletes it once it reports that no box is left.
//
// Until the game has its boxes, the handler that is made logs each request
// and is finished at once (a message box's text is shown in the log only).
// SetPopUpHandlerMaker puts a real handler, or a test's, in its place.
//
// Main thread only.
#ifndef QUILLO_FLOW_POPUPREQUESTS_H
#define QUILLO_FLOW_POPUPREQUESTS_H

#include <functional>
#include <string>
#include <vector>

namespace quillo {

enum EPopUpType : int
{
    POPUP_LOGIN = 0,
    POPUP_CONNECTING = 1,
    POPUP_MESSAGEBOX = 2,
    POPUP_UPLOAD = 3,
    POPUP_TIMEPLAYED = 4,
    POPUP_SLIDESHOW = 5,
    POPUP_OPTIONS = 6,
    POPUP_REGISTER = 7,
    POPUP_OFFLINE = 10,
    POPUP_LEVELSOLUTIONS = 11,
    POPUP_NEWSTARBOX = 12
};

// Exact names, case included; any other text is the login box (0).
int PopUpTypeFromName(const std::string& name);

class IPopUpHandler
{
public:
    virtual ~IPopUpHandler() {}
    // A new box replaces the one on screen.
    virtual void OpenPopUp(int type, const std::vector<std::string>& args) = 0;
    virtual void ClosePopUp() = 0;   // the box's Esc
    virtual void AcceptPopUp() = 0;  // the box's Enter
    virtual void Update() = 0;
    // True once no box is left on screen.
    virtual bool IsFinished() const = 0;
};

// The caller owns what a maker returns; an empty maker restores the default.
typedef std::function<IPopUpHandler*()> PopUpHandlerMaker;
void SetPopUpHandlerMaker(PopUpHandlerMaker maker);
IPopUpHandler* MakePopUpHandler();

} // namespace quillo

#endif
