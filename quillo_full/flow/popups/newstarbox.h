// The new-star box: a fixed notice that a bonus star was earned, opened with
// "Game::OpenPopUp(popup_newstarbox)"; its button closes it.
#ifndef QUILLO_FLOW_NEWSTARBOX_H
#define QUILLO_FLOW_NEWSTARBOX_H

#include "quillo_full/flow/popups/popupwindow.h"

namespace quillo {

class CNewStarBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    explicit CNewStarBox(kest::ui::CWidget* parent);
    ~CNewStarBox() override;

    void CloseBox() { myClosed = true; }
    kest::ui::CButtonWidget* GetCloseButton() const { return myCloseButton; }

private:
    kest::ui::CButtonWidget* myCloseButton;
};

} // namespace quillo

#endif
