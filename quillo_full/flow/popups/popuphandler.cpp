/*
 * Runs the pop-ups of the game: makes a box for a requested type, steps it, and swaps boxes. At
 * most two are held, myCurrent in use and myLeaving on its way out; ShowPopUp() moves a box from
 * the first to the second, and Update() drops it once it rests. Boxes may run console lines or
 * open other pop-ups in their steps and destructors, so methods work on local handles and compare
 * them with the members afterwards. The handler is finished once a close was requested and both
 * handles are empty.
 */
#include "quillo_full/flow/popups/popuphandler.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/ui/desktop.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/popups/newstarbox.h"
#include "quillo_full/flow/popups/optionsbox.h"
#include "quillo_full/flow/popups/slideshow.h"
#include "quillo_full/flow/popups/uploadbox.h"

#include <cstdlib>
#include <map>

namespace quillo {

namespace {

const char* const FADER_FILE = "data/gfx/title_fader_04.png";
const int SCREEN_W = 1024;
const int SCREEN_H = 768;
const int FADER_LAYER = 6;
const CVector2<float> REGISTER_DEFAULT_PLACE(265, 250);

// A count rather than a flag, so that it stays positive until the outermost of nested teardowns
// ends.
int theClosingHandlers = 0;

kest::ui::CDesktopWidget* Desktop() { return kest::ui::CDesktopWidget::GetSingletonPtr(); }

// A missing text reads as an empty one, which lets callers leave out trailing texts.
std::string Text(const std::vector<std::string>& texts, std::size_t i)
{
    return i < texts.size() ? texts[i] : std::string();
}

// The texts are message, command, title and link. Exactly two texts mean an error notice titled
// "Error:"; a third is used as title even when empty, as the language notice does. Fewer than two
// make no box.
IPopUpWindow* MakeMessageBox(kest::ui::CWidget* desktop, const std::vector<std::string>& texts)
{
    if (texts.size() < 2) return nullptr;
    const std::string title = texts.size() == 2 ? std::string("Error:") : texts[2];
    return new CMessageBox(desktop, texts[0], texts[1], title, Text(texts, 3));
}

IPopUpWindow* MakeTimePlayedBox(kest::ui::CWidget* desktop, const std::vector<std::string>&)
{
    const unsigned ms = CLevelStats::GetSingletonPtr()->myTime;
    kest::CLog::GetSingletonPtr()->Debug() << "Time: " << ms << std::endl;
    return new CMessageBox(desktop, FormatTime(ms), "Game::ClosePopUp()", Localize("LOL_TIME:"), std::string());
}

// Built on first use, so makers can be registered or replaced at any time without depending on the
// start-up order of static objects.
std::map<int, PopUpBoxMaker>& Makers()
{
    static std::map<int, PopUpBoxMaker> makers = {
        {POPUP_MESSAGEBOX, &MakeMessageBox},
        {POPUP_TIMEPLAYED, &MakeTimePlayedBox},
        {POPUP_UPLOAD,
         [](kest::ui::CWidget* desktop, const std::vector<std::string>& texts) -> IPopUpWindow* {
             return new CUpload(desktop, Text(texts, 0));
         }},
        {POPUP_SLIDESHOW,
         [](kest::ui::CWidget*, const std::vector<std::string>& texts) -> IPopUpWindow* {
             return new CSlideShow(Text(texts, 0));
         }},
        {POPUP_OPTIONS,
         [](kest::ui::CWidget* desktop, const std::vector<std::string>&) -> IPopUpWindow* {
             return new COptionsBox(desktop);
         }},
        {POPUP_NEWSTARBOX,
         [](kest::ui::CWidget* desktop, const std::vector<std::string>&) -> IPopUpWindow* {
             return new CNewStarBox(desktop);
         }},
    };
    return makers;
}

} // namespace

// An empty maker removes the type, also a built-in one; MakeBox() then logs a warning for it and
// returns null.
void SetPopUpBoxMaker(int type, PopUpBoxMaker maker)
{
    if (maker)
        Makers()[type] = std::move(maker);
    else
        Makers().erase(type);
}

SRegisterPlacement RegisterPlacementFor(const std::vector<std::string>& texts)
{
    const std::string x = Text(texts, 0);
    const std::string y = Text(texts, 1);
    // Both coordinates are needed: "10" without a second text gives the default (265, 250) and
    // false. "10" and "20" give (10, 20) and true, and strtof() turns a text that is no number
    // into 0.
    if (x.empty() || y.empty()) return SRegisterPlacement{REGISTER_DEFAULT_PLACE, false};
    return SRegisterPlacement{CVector2<float>(std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr)),
                              true};
}

CPopUpHandler::CPopUpHandler()
    : myIsFinished(false), myCloseRequested(false), myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()),
      myStopEvents(nullptr)
{
    // The fader stays clear; it is only loaded where the game ships it.
    if (kest::FileExists(kest::FindUserFile(FADER_FILE)))
        myFader = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(FADER_FILE);
    if (!myFader.IsNull())
    {
        myFader->SetSize(SCREEN_W, SCREEN_H);
        myFader->SetLayer(FADER_LAYER);
        myFader->SetUseCamera(false);
        myFader->SetAlpha(0);
    }
    myStopEvents = new CGuiStopEvents(Desktop());
    // The desktop may delete the blocker before this handler goes; the mark tells the destructor
    // whether the pointer can still be deleted.
    myStopEventsLife = myStopEvents->GetLifeMark();
    Desktop()->SetClipping(false);
    myTimer.Update();
}

CPopUpHandler::~CPopUpHandler()
{
    if (!myStopEventsLife.expired()) delete myStopEvents;
    myStopEvents = nullptr;
    // Closing work of a box may open another pop-up: the handles are empty
    // before any box goes.
    CPopUpWindowPtr current = myCurrent;
    CPopUpWindowPtr leaving = myLeaving;
    myCurrent = nullptr;
    myLeaving = nullptr;
    // While this is raised, OpenGamePopUp() ignores requests from the destructors of the boxes
    // released below, which would otherwise reach a handler that is going away.
    ++theClosingHandlers;
    current = nullptr;
    leaving = nullptr;
    --theClosingHandlers;
    myFader = kest::CSpritePtr();
}

bool IsPopUpHandlerClosingAll() { return theClosingHandlers > 0; }

// A window can be destroyed outside the handler, so entry points call this before they use a
// handle.
void CPopUpHandler::DropGoneBoxes()
{
    if (IsPopUpWindowGone(myCurrent.Get())) myCurrent = nullptr;
    if (IsPopUpWindowGone(myLeaving.Get())) myLeaving = nullptr;
}

void CPopUpHandler::Update()
{
    DropGoneBoxes();
    // Boxes move once per elapsed step however often this is called; a long frame still gives a
    // single step.
    if (myTimer.GetDeltaTime() <= STEP_MS) return;
    myTimer.Update();
    // Local handles: a box's step may run lines that replace it.
    {
        CPopUpWindowPtr current = myCurrent;
        if (!current.IsNull())
        {
            current->Update();
            // The step may have put another box in place, and closing then would hit the new one.
            // A closed box that is still moving is tried again on the next step.
            if (current == myCurrent && current->IsClosed()) ClosePopUp();
        }
    }
    {
        CPopUpWindowPtr leaving = myLeaving;
        if (!leaving.IsNull())
        {
            leaving->Update();
            // The local handle is released at the end of this block, after myLeaving is empty, so
            // a destructor that opens a pop-up finds the handler settled.
            if (!leaving->IsMoving() && leaving == myLeaving) myLeaving = nullptr;
        }
    }
    // Tested last, so a pop-up opened by the box that just went keeps the handler alive.
    if (myCloseRequested && myCurrent.IsNull() && myLeaving.IsNull()) myIsFinished = true;
}

void CPopUpHandler::ClosePopUp()
{
    DropGoneBoxes();
    CPopUpWindowPtr current = myCurrent;
    if (current.IsNull()) return;
    current->OnClose();
    // A moving box stays for now, and if OnClose() brought in another box, that one must not be
    // closed in its place.
    if (current->IsMoving() || current != myCurrent) return;
    // A message held back during a slide show takes the place of the closing box. If it cannot be
    // made, the normal close follows.
    if (myMessageWaits)
    {
        myMessageWaits = false;
        if (IPopUpWindow* message = MakeBox(POPUP_MESSAGEBOX, myWaitingMessage))
        {
            ShowPopUp(message);
            return;
        }
    }
    // Set before ShowPopUp(), which may destroy an older leaving box; if that opens a new pop-up,
    // OpenPopUp() clears the request, and setting it afterwards would undo that.
    myCloseRequested = true;
    ShowPopUp(nullptr);
}

void CPopUpHandler::AcceptPopUp()
{
    DropGoneBoxes();
    CPopUpWindowPtr current = myCurrent;
    // Ignored during a slide, so a key press cannot confirm a box that has not come to rest.
    if (!current.IsNull() && !current->IsMoving()) current->Accept();
}

// Null means no successor. With A leaving and B current, showing C drops A at once, sends B out
// and brings C in. Without a current box, a leaving one keeps its place and finishes its slide.
void CPopUpHandler::ShowPopUp(IPopUpWindow* window)
{
    DropGoneBoxes();
    CPopUpWindowPtr dropped = myLeaving;
    if (!myCurrent.IsNull())
    {
        myCurrent->MoveOut();
        myLeaving = myCurrent;
    }
    myCurrent = window;
    if (window) window->MoveIn();
    // A box that was still leaving goes now, after the handles are settled.
    dropped = nullptr;
}

IPopUpWindow* CPopUpHandler::MakeBox(int type, const std::vector<std::string>& texts)
{
    auto maker = Makers().find(type);
    if (maker == Makers().end())
    {
        kest::CLog::GetSingletonPtr()->Warning() << "CPopUpHandler::OpenPopUp() - no box of type " << type
                                                 << " in this build" << std::endl;
        return nullptr;
    }
    return maker->second(Desktop(), texts);
}

void CPopUpHandler::OpenPopUp(int type, const std::vector<std::string>& args)
{
    const CSlideShow* show = dynamic_cast<const CSlideShow*>(GetCurrent());
    // A message does not interrupt a running slide show; it waits until ClosePopUp(). There is one
    // slot, so a later message replaces the waiting one. Other types open at once.
    if (type == POPUP_MESSAGEBOX && show && !show->IsClosed())
    {
        myMessageWaits = true;
        myWaitingMessage = args;
        return;
    }
    Desktop()->SetClipping(false);
    IPopUpWindow* box = MakeBox(type, args);
    kest::CLog::GetSingletonPtr()->Debug() << "CPopUpHandler::OpenPopUp() - box " << type
                                           << (box ? " opened" : " not made") << std::endl;
    if (box)
    {
        ShowPopUp(box);
        // Withdraws a close requested earlier, for instance when a new box opens while the
        // previous one is still sliding out.
        myCloseRequested = false;
    }
    // Nothing made and no box to stay: the handler still finishes (once a
    // leaving box is gone), so no blocker stays and nothing stays paused.
    else
        myCloseRequested = myCurrent.IsNull();
}

void InstallPopUpHandler()
{
    // Registers a maker only; no handler, and so no input blocker, exists until the maker is
    // called.
    SetPopUpHandlerMaker([] { return new CPopUpHandler; });
}

} // namespace quillo
