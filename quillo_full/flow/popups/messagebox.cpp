/*
 * Builds the message box from the texts given to its constructor and lets other code open pop-ups
 * without a console line. Clicks reach Ok() and OpenLink() through connections made in the
 * constructor; both only mark the box closed, and the pop-up handler takes it away on one of its
 * next steps. OpenGamePopUp() finds the root task by name and hands it the texts unchanged.
 */
#include "quillo_full/flow/popups/messagebox.h"

#include "kest/tasks/taskfactory.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/flow/popups/popuphandler.h"
#include "quillo_full/flow/root/quillomanagertask.h"

namespace quillo {

const SPopUpBoxLayout CMessageBox::LAYOUT = {"connecting_to", "data/gfx/ui/connecting_to_background.xml", 521, 171,
                                             CVector2<float>(251, -300), CVector2<float>(251, 250)};

CMessageBox::CMessageBox(kest::ui::CWidget* parent, const std::string& message, const std::string& command,
                         const std::string& title, const std::string& link)
    : CPopUpWidgetBox(parent, LAYOUT), myTitle(nullptr), myMessage(nullptr), myOkButton(nullptr),
      myCommand(command), myLink(link)
{
    myTitle = AddLabel("login_decoration", "data/gfx/ui/message_box_title.xml", kest::ui::Rect(48, 26, 424, 30),
                       title);
    myMessage = AddLabel("login_decoration", "data/gfx/ui/message_box_text.xml", kest::ui::Rect(48, 63, 424, 60),
                         message);
    myOkButton = AddButton("login_decoration", "data/gfx/ui/message_box_button.xml",
                           kest::ui::Rect(208, 124, 109, 43), "LOL_CLOSE");
    myOkButton->myClicked.Connect(this, &CMessageBox::Ok);
    // Connected only when there is a link, so a click on a plain message neither closes the box
    // nor opens anything.
    if (!myLink.empty()) myMessage->myClicked.Connect(this, &CMessageBox::OpenLink);
}

CMessageBox::~CMessageBox() {}

void CMessageBox::Ok()
{
    myClosed = true;
    // The line may replace this box: nothing of it is touched afterwards.
    if (!myCommand.empty())
    {
        // A copy, because the line may delete this box, and myCommand with it, while
        // ExecuteCommand() still reads the text.
        const std::string command = myCommand;
        ExecuteCommand(command);
    }
}

void CMessageBox::OpenLink()
{
    myClosed = true;
    OpenInShell(myLink);
}

void OpenGamePopUp(int type, const std::vector<std::string>& texts)
{
    // A box's destructor can ask for a pop-up, as the options box does after a language change;
    // during the handler's own teardown that request is dropped.
    if (IsPopUpHandlerClosingAll()) return;
    CQuilloManagerTask* root =
        dynamic_cast<CQuilloManagerTask*>(kest::CTaskFactory::GetSingletonPtr()->FindTask("Game"));
    if (root)
        root->OpenPopUp(type, texts, true);
    else
        kest::CLog::GetSingletonPtr()->Error() << "OpenGamePopUp() - no root task named Game" << std::endl;
}

} // namespace quillo
