/*
 * Builds the box that offers offline play, with a tick for making the choice permanent. Playing
 * offline stores the tick and closes the box, while cancelling leads back to the login box and
 * leaves the option as it was.
 */
#include "quillo_full/online/loginboxes/loginboxes.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

const SPopUpBoxLayout COfflineBox::LAYOUT = {"connecting_to", "data/gfx/ui/offline_background.xml", 472, 261,
                                             CVector2<float>(276, -300), CVector2<float>(276, 250)};

COfflineBox::COfflineBox(kest::ui::CWidget* parent)
    : CPopUpWidgetBox(parent, LAYOUT), myDecoration(nullptr), myCancelButton(nullptr), myPlayOfflineButton(nullptr),
      myPermanentlyOffline(nullptr)
{
    using kest::ui::Rect;
    myDecoration = AddButton("login_decoration", "data/gfx/ui/offline_text.xml", Rect(64, 51, 365, 90),
                             "LOL_SOME_OF_THE");
    myPermanentlyOffline = AddCheckbox("remember_me", "data/gfx/ui/offline_remember_me.xml", Rect(74, 185, 200, 50),
                                       "LOL_PERMANENTLY_OFFLINE", false);
    myPlayOfflineButton = AddButton("play offline", "data/gfx/ui/offline_wide_button.xml", Rect(290, 218, 148, 43),
                                    "LOL_PLAY_OFFLINE");
    myCancelButton =
        AddButton("login", "data/gfx/ui/offline_small_button.xml", Rect(173, 218, 109, 43), "LOL_CANCEL");
    myCancelButton->myClicked.Connect(this, &COfflineBox::Cancel);
    myPlayOfflineButton->myClicked.Connect(this, &COfflineBox::PlayOffline);
}

// The tick is written in both states, so confirming without it sets the option to false and takes
// back an earlier permanent choice.
void COfflineBox::PlayOffline()
{
    // Kept in the options record; the options write it to disk themselves.
    CGlobalOptions::GetSingletonPtr()->myGame->playOffline = myPermanentlyOffline->IsChecked();
    // Marks the box as closed directly; no other pop-up is opened in its place.
    myClosed = true;
}

// Opening the login pop-up is the way back, so nothing here marks this box as closed.
void COfflineBox::Cancel() { ExecuteCommand("Game::OpenPopUp(popup_login)"); }

} // namespace quillo
