/*
 * Builds the register box and carries its form to and from the web interface. The form kept there
 * outlives the box: the constructor reads it, while Submit and the destructor write it, so a
 * refused attempt can be corrected without typing everything again. Skip mode changes how the box
 * is left, with a game command taking the place of the return to the login box.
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
const char* const INPUT_DESC = "data/gfx/ui/register_input_desc.xml";
const char* const INPUT = "data/gfx/ui/register_input.xml";
const char* const SMALL_BUTTON = "data/gfx/ui/register_small_button.xml";
// The spelling is part of the command's name; changing it here alone would break the match with
// the command.
const char* const SKIP_LINE = "Game::SkipRegisteration()";

} // namespace

// The start takes its x from the shown position, so the box drops straight down: shown at (100,
// 200) it starts at (100, -400). Being 314 high, it then ends at -86, above the screen.
SPopUpBoxLayout CRegisterBox::LayoutAt(const CVector2<float>& shown)
{
    return SPopUpBoxLayout{"register_box", "data/gfx/ui/register_background.xml", 493, 314,
                           CVector2<float>(shown.x, -400), shown};
}

CRegisterBox::CRegisterBox(kest::ui::CWidget* parent, const CVector2<float>& shown, bool skipMode)
    : CPopUpWidgetBox(parent, LayoutAt(shown)), myEmailInput(nullptr), myUserNameInput(nullptr),
      myPasswordInput(nullptr), myPasswordAgainInput(nullptr), mySubmitButton(nullptr), mySkipButton(nullptr),
      myTermsButton(nullptr), myAgreeCheckbox(nullptr), mySkipMode(skipMode),
      myCloseKept(false)
{
    myDecorations.push_back(AddLabel(LABEL, "data/gfx/ui/register_title.png", Rect(0, 0, 204, 52), std::string()));
    myDecorations.push_back(
        AddButton(LABEL, "data/gfx/ui/register_description.xml", Rect(80, 57, 340, 60), "LOL_CREATE_YOUR_ACCOUNT"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(83, 104, 145, 21), "LOL_EMAIL_ADDRESS"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(259, 104, 145, 21), "LOL_USER_NAME"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(83, 162, 145, 21), "LOL_PASSWORD_2"));
    myDecorations.push_back(AddButton(LABEL, INPUT_DESC, Rect(259, 162, 145, 21), "LOL_RE-TYPE_PASSWORD"));
    myEmailInput = AddTextField(INPUT, Rect(83, 123, 148, 26), true);
    myUserNameInput = AddTextField(INPUT, Rect(259, 123, 148, 26), true);
    myPasswordInput = AddTextField(INPUT, Rect(83, 180, 148, 26), true);
    myPasswordAgainInput = AddTextField(INPUT, Rect(259, 180, 148, 26), true);
    myPasswordInput->SetPassword(true);
    myPasswordAgainInput->SetPassword(true);
    // The checkbox has no text of its own. The words beside it are a separate button, so a click
    // on them opens the terms and leaves the tick alone.
    myAgreeCheckbox = AddCheckbox("remember_me", "data/gfx/ui/register_checkbox.xml", Rect(83, 229, 200, 25),
                                  std::string(), false);
    myTermsButton =
        AddButton("trouble", "data/gfx/ui/register_agree_terms.xml", Rect(112, 229, 318, 21), "LOL_I_AGREE_TO");
    mySkipButton = AddButton("cancel", SMALL_BUTTON, Rect(237, 272, 109, 43), "LOL_SKIP");
    mySubmitButton = AddButton("register", SMALL_BUTTON, Rect(356, 272, 109, 43), "LOL_SUBMIT");

    for (kest::ui::CTextInputWidget* field : {myEmailInput, myUserNameInput, myPasswordInput, myPasswordAgainInput})
    {
        field->myTabKey.Connect(this, &CRegisterBox::FocusNext);
        field->myEscapeKey.Connect(this, &CRegisterBox::CloseBox);
        field->myReturnKey.Connect(this, &CRegisterBox::Submit);
    }
    myTermsButton->myClicked.Connect(this, &CRegisterBox::OpenTerms);
    mySubmitButton->myClicked.Connect(this, &CRegisterBox::Submit);
    mySkipButton->myClicked.Connect(this, &CRegisterBox::Skip);

    SetFocus(myEmailInput);
    // A reference into the web interface's form; the values are copied into the widgets, and later
    // typing does not change the form until RememberForm runs.
    const CWebInterface::SCreateAccountForm& form = CWebInterface::GetSingletonPtr()->GetCreateAccountForm();
    myEmailInput->SetText(form.email);
    myUserNameInput->SetText(form.userName);
    myPasswordInput->SetText(form.password);
    myPasswordAgainInput->SetText(form.repeatedPassword);
    myAgreeCheckbox->SetChecked(form.termsAccepted);
}

// Covers the ways of leaving that do not pass through Submit, such as Escape or Skip.
CRegisterBox::~CRegisterBox() { RememberForm(); }

// Overwrites the whole shared form, empty fields included, so a field the player cleared stays
// cleared.
void CRegisterBox::RememberForm()
{
    CWebInterface::SCreateAccountForm& form = CWebInterface::GetSingletonPtr()->GetCreateAccountForm();
    form.email = myEmailInput->GetText();
    form.userName = myUserNameInput->GetText();
    form.password = myPasswordInput->GetText();
    form.repeatedPassword = myPasswordAgainInput->GetText();
    form.termsAccepted = myAgreeCheckbox->IsChecked();
}

// Outside skip mode a close request from the handler is ignored here. In skip mode the command
// runs at once, moving or not; only the closing itself may have to wait.
void CRegisterBox::OnClose()
{
    if (!mySkipMode) return;
    // Set before the command runs, so no member is touched after a command that may change the
    // pop-ups.
    if (IsMoving()) myCloseKept = true;
    ExecuteCommand(SKIP_LINE);
}

void CRegisterBox::Update()
{
    IPopUpWindow::Update();
    // Checked after the base update, so a kept close takes effect in the first update that leaves
    // the box at rest.
    if (myCloseKept && !IsMoving()) myClosed = true;
}

// Finds the focused field and steps on by one, wrapping by the remainder: from the last field, (3
// + 1) % 4 = 0 leads back to the e-mail. With the focus outside the four fields nothing matches
// and it stays put.
void CRegisterBox::FocusNext()
{
    kest::ui::CTextInputWidget* const order[] = {myEmailInput, myUserNameInput, myPasswordInput,
                                                 myPasswordAgainInput};
    kest::ui::CWidget* focus = kest::ui::GetFocusWidget();
    for (int i = 0; i < 4; ++i)
        if (focus == order[i])
        {
            SetFocus(order[(i + 1) % 4]);
            return;
        }
}

void CRegisterBox::Submit()
{
    // Stores the current text first, because the form read back on the next line is what gets
    // sent.
    RememberForm();
    // A copy, not a reference: if the box is dropped during the call, its destructor writes the
    // shared form again while these arguments are still in use.
    const CWebInterface::SCreateAccountForm form = CWebInterface::GetSingletonPtr()->GetCreateAccountForm();
    // Its message or connecting box replaces this one: nothing of the box
    // is touched afterwards.
    CWebInterface::GetSingletonPtr()->CreateAccount(form.email, form.userName, form.password, form.repeatedPassword,
                                                    form.termsAccepted, mySkipMode);
}

void CRegisterBox::OpenTerms() { OpenServicePage(&TermsOfUseUrl); }

// Without skip mode, skipping means going back to the login box.
void CRegisterBox::Skip() { ExecuteCommand(mySkipMode ? SKIP_LINE : "Game::OpenPopUp(popup_login)"); }

} // namespace quillo
