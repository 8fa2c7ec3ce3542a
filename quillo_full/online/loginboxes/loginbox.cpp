/*
 * Builds the login box, wires its keys and buttons, and passes what was typed to the web
 * interface. The constructor fills the box from the remembered user and the destructor hands the
 * fields back, so closing the box and replacing it by another pop-up both store the login. Moves
 * to registration and offline play go through game commands, not through direct calls to the other
 * boxes.
 */
#include "quillo_full/online/loginboxes/loginboxes.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/online/loginboxes/servicepage.h"
#include "quillo_full/online/protocol/webprotocol.h"
#include "quillo_full/online/webinterface/webinterface.h"

namespace quillo {

namespace {

using kest::ui::Rect;

const char* const LABEL = "login_decoration";
const char* const INPUT_DESC = "data/gfx/ui/login_box_input_desc.xml";
const char* const INPUT = "data/gfx/ui/login_box_input.xml";
const char* const SMALL_BUTTON = "data/gfx/ui/login_box_small_button.xml";

} // namespace

// The box is centred on a 1024 wide screen: 276 + 472 / 2 = 512. Equal x values make it slide
// straight down.
const SPopUpBoxLayout CLoginBox::LAYOUT = {"login_box", "data/gfx/ui/login_box_background.xml", 472, 261,
                                           CVector2<float>(276, -300), CVector2<float>(276, 250)};

CLoginBox::CLoginBox(kest::ui::CWidget* parent)
    : CPopUpWidgetBox(parent, LAYOUT), myEmailInput(nullptr), myPasswordInput(nullptr),
      myPlayOfflineButton(nullptr), myRegisterButton(nullptr), myLoginButton(nullptr), myTroubleButton(nullptr),
      myRememberMe(nullptr)
{
    myDecorations.push_back(AddLabel(LABEL, "data/gfx/ui/login_box_title.png", Rect(0, 0, 130, 51), std::string()));
    myDecorations.push_back(
        AddButton(LABEL, "data/gfx/ui/login_box_description.xml", Rect(64, 51, 365, 30), "LOL_YOU_MUST_BE"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(73, 98, 145, 21), "LOL_EMAIL"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(250, 98, 145, 21), "LOL_PASSWORD"));
    myEmailInput = AddTextField(INPUT, Rect(73, 115, 148, 26), true);
    myPasswordInput = AddTextField(INPUT, Rect(250, 115, 148, 26), true);
    // Masks the display only; GetText still has to return the typed characters, since LogIn and
    // the destructor pass them on.
    myPasswordInput->SetPassword(true);
    myPlayOfflineButton = AddButton("play offline", "data/gfx/ui/login_box_wide_button.xml", Rect(56, 218, 148, 43),
                                    "LOL_PLAY_OFFLINE");
    myRegisterButton = AddButton("register", SMALL_BUTTON, Rect(211, 218, 109, 43), "LOL_REGISTER");
    myLoginButton = AddButton("login", SMALL_BUTTON, Rect(324, 218, 109, 43), "LOL_LOGIN");
    myRememberMe = AddCheckbox("remember_me", "data/gfx/ui/login_box_remember_me.xml", Rect(74, 146, 200, 50),
                               "LOL_REMEMBER_ME", false);
    myTroubleButton = AddButton("trouble", "data/gfx/ui/login_box_trouble.xml", Rect(64, 186, 341, 21),
                                "LOL_TROUBLE_SIGNING_IN?");

    // Both fields get the same bindings, so Return logs in and Escape closes from either of them.
    for (kest::ui::CTextInputWidget* field : {myEmailInput, myPasswordInput})
    {
        field->myTabKey.Connect(this, &CLoginBox::FocusOther);
        field->myEscapeKey.Connect(this, &CLoginBox::CloseBox);
        field->myReturnKey.Connect(this, &CLoginBox::LogIn);
    }
    myTroubleButton->myClicked.Connect(this, &CLoginBox::OpenTrouble);
    myLoginButton->myClicked.Connect(this, &CLoginBox::LogIn);
    myRegisterButton->myClicked.Connect(this, &CLoginBox::OpenRegister);
    myPlayOfflineButton->myClicked.Connect(this, &CLoginBox::OpenPlayOffline);

    // The focus must be on the e-mail field before FocusOther is called below, because that method
    // toggles from the current focus. With a remembered address the cursor thus ends in the
    // password field, which is not filled in; without one it stays here.
    SetFocus(myEmailInput);
    const UserInfo& remembered = CWebInterface::GetSingletonPtr()->GetUserInfo();
    myEmailInput->SetText(remembered.email);
    myRememberMe->SetChecked(remembered.rememberMe);
    if (!remembered.email.empty()) FocusOther();
}

// The body runs before the base class is torn down, so the fields can still be read here.
CLoginBox::~CLoginBox()
{
    CWebInterface::GetSingletonPtr()->RememberLogin(myEmailInput->GetText(), myPasswordInput->GetText(),
                                                    myRememberMe->IsChecked());
}

// Two fields make Tab a plain swap. When the focus is elsewhere, neither branch matches and it
// stays where it is.
void CLoginBox::FocusOther()
{
    kest::ui::CWidget* focus = kest::ui::GetFocusWidget();
    if (focus == myEmailInput)
        SetFocus(myPasswordInput);
    else if (focus == myPasswordInput)
        SetFocus(myEmailInput);
}

void CLoginBox::LogIn()
{
    // Local copies keep the text alive even if the box and its fields go away during the call.
    const std::string email = myEmailInput->GetText();
    const std::string password = myPasswordInput->GetText();
    // Its message or connecting box replaces this one: nothing of the box
    // is touched afterwards.
    CWebInterface::GetSingletonPtr()->Login(email, password, false);
}

// Passes the function that builds the address, not a finished address, so the server is looked up
// at the click.
void CLoginBox::OpenTrouble() { OpenServicePage(&LostPasswordUrl); }

void CLoginBox::OpenRegister() { ExecuteCommand("Game::OpenPopUp(popup_register)"); }

void CLoginBox::OpenPlayOffline() { ExecuteCommand("Game::OpenPopUp(popup_offline)"); }

} // namespace quillo
