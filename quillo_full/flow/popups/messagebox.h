// The message box: a title, a message and an OK button. OK (or Enter once the
// box rests) closes it and runs its console line; a message with a web
// address opens that address when clicked. Openers put only their own lines
// into the OK slot, never text from outside.
#ifndef QUILLO_FLOW_MESSAGEBOX_H
#define QUILLO_FLOW_MESSAGEBOX_H

#include "quillo_full/flow/popups/popupwindow.h"

namespace quillo {

class CMessageBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    // The title and the message are shown as they are, not localised.
    CMessageBox(kest::ui::CWidget* parent, const std::string& message, const std::string& command,
                const std::string& title, const std::string& link);
    ~CMessageBox() override;

    void Accept() override { Ok(); }
    void Ok();
    void OpenLink();

    kest::ui::CButtonWidget* GetOkButton() const { return myOkButton; }
    kest::ui::CButtonWidget* GetMessageLabel() const { return myMessage; }
    kest::ui::CButtonWidget* GetTitleLabel() const { return myTitle; }

private:
    kest::ui::CButtonWidget* myTitle;
    kest::ui::CButtonWidget* myMessage;
    kest::ui::CButtonWidget* myOkButton;
    std::string myCommand;
    std::string myLink;
};

// Opens a pop-up on the root task "Game" with its texts as they are, no
// console line in between (a text may hold commas or quotes). Nothing while
// a handler deletes its boxes.
void OpenGamePopUp(int type, const std::vector<std::string>& texts);

} // namespace quillo

#endif
