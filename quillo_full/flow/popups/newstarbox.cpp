/*
 * Lays out a fixed notice with two lines of text and one button, whose click marks the box closed.
 */
#include "quillo_full/flow/popups/newstarbox.h"

namespace quillo {

const SPopUpBoxLayout CNewStarBox::LAYOUT = {"connecting_to", "data/gfx/ui/new_star_background.xml", 521, 171,
                                             CVector2<float>(251, -300), CVector2<float>(251, 250)};

CNewStarBox::CNewStarBox(kest::ui::CWidget* parent) : CPopUpWidgetBox(parent, LAYOUT), myCloseButton(nullptr)
{
    // The pointers to both labels are not kept, since their texts stay the same after
    // construction.
    AddLabel("login_decoration", "data/gfx/ui/new_star_descrition.xml", kest::ui::Rect(172, 51, 315, 30),
             "You've earned a new star!");
    AddLabel("login_decoration", "data/gfx/ui/new_star_small.xml", kest::ui::Rect(172, 84, 315, 30),
             "For doing multiple solutions.");
    myCloseButton = AddButton("login_decoration", "data/gfx/ui/new_star_close.xml", kest::ui::Rect(208, 124, 109, 43),
                              "LOL_OK");
    // CloseBox() only sets a flag; the pop-up handler polls it and moves the box out.
    myCloseButton->myClicked.Connect(this, &CNewStarBox::CloseBox);
}

CNewStarBox::~CNewStarBox() {}

} // namespace quillo
