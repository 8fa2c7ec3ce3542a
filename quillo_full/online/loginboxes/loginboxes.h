// The boxes in front of the online account service: the login box (log in,
// go to registration or play offline), the connecting box (a turning spiral
// and two lines while a request runs), the register box and the
// play-offline box. They are built on the pop-up window base of the game
// flow and only hand over what the player typed: the web interface checks
// it, sends it and answers with pop-up lines.
//
// Closing work runs in the destructors, when the handler drops a box: the
// login box writes the remembered login, the register box remembers its
// form in the web interface. A password field shows one "*" per character;
// its text is never logged and reaches the web interface only.
//
// Main thread only.
#ifndef QUILLO_ONLINE_LOGINBOXES_LOGINBOXES_H
#define QUILLO_ONLINE_LOGINBOXES_LOGINBOXES_H

#include "kest/ui/checkbox.h"
#include "quillo_full/flow/popups/popupwindow.h"

#include <string>
#include <vector>

namespace quillo {

class CLoginBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    explicit CLoginBox(kest::ui::CWidget* parent);
    // Remembers the e-mail address, the choice and (with it) the password's
    // digest in "updates/userinfo.xml".
    ~CLoginBox() override;

    void Close() override { CloseWhenResting(); }

    void LogIn();
    // Between the two fields, only when one of them has the focus.
    void FocusOther();
    void CloseBox() { Close(); }
    void OpenTrouble();
    void OpenRegister();
    void OpenPlayOffline();

    const std::vector<kest::ui::CButtonWidget*>& GetDecorations() const { return myDecorations; }
    kest::ui::CTextInputWidget* GetEmailInput() const { return myEmailInput; }
    kest::ui::CTextInputWidget* GetPasswordInput() const { return myPasswordInput; }
    kest::ui::CButtonWidget* GetPlayOfflineButton() const { return myPlayOfflineButton; }
    kest::ui::CButtonWidget* GetRegisterButton() const { return myRegisterButton; }
    kest::ui::CButtonWidget* GetLoginButton() const { return myLoginButton; }
    kest::ui::CButtonWidget* GetTroubleButton() const { return myTroubleButton; }
    kest::ui::CCheckboxWidget* GetRememberMe() const { return myRememberMe; }

private:
    std::vector<kest::ui::CButtonWidget*> myDecorations;
    kest::ui::CTextInputWidget* myEmailInput;
    kest::ui::CTextInputWidget* myPasswordInput;
    kest::ui::CButtonWidget* myPlayOfflineButton;
    kest::ui::CButtonWidget* myRegisterButton;
    kest::ui::CButtonWidget* myLoginButton;
    kest::ui::CButtonWidget* myTroubleButton;
    kest::ui::CCheckboxWidget* myRememberMe;
};

// No bindings: the web interface closes it or the next pop-up replaces it.
class CConnectingToBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    // The two lines are shown as they are given (not localised).
    CConnectingToBox(kest::ui::CWidget* parent, const std::string& first, const std::string& second);

    // A close asked for while the box still slides in (a quick answer of
    // the service) is kept: the handler closes the box once it rests.
    void OnClose() override { myClosed = true; }

    const std::vector<kest::ui::CButtonWidget*>& GetDecorations() const { return myDecorations; }

private:
    std::vector<kest::ui::CButtonWidget*> myDecorations;
};

class CRegisterBox : public CPopUpWidgetBox
{
public:
    // The layout for a box shown at shown (it starts 400 px above the screen).
    static SPopUpBoxLayout LayoutAt(const CVector2<float>& shown);

    // In skip mode (the welcome message's box) skipping and every close
    // request run "Game::SkipRegisteration()".
    CRegisterBox(kest::ui::CWidget* parent, const CVector2<float>& shown, bool skipMode);
    // Remembers the form, so the box opened again shows what was typed.
    ~CRegisterBox() override;

    void Close() override { CloseWhenResting(); }
    // In skip mode a close asked for while the box slides (the welcome
    // message's, timed by the clock, not by the slide) is kept: the box
    // closes once it rests.
    void OnClose() override;
    void Update() override;

    void Submit();
    // E-mail, user name, password, retyped password, then e-mail again.
    void FocusNext();
    void CloseBox() { Close(); }
    void OpenTerms();
    void Skip();

    bool IsSkipMode() const { return mySkipMode; }
    const std::vector<kest::ui::CButtonWidget*>& GetDecorations() const { return myDecorations; }
    kest::ui::CTextInputWidget* GetEmailInput() const { return myEmailInput; }
    kest::ui::CTextInputWidget* GetUserNameInput() const { return myUserNameInput; }
    kest::ui::CTextInputWidget* GetPasswordInput() const { return myPasswordInput; }
    kest::ui::CTextInputWidget* GetPasswordAgainInput() const { return myPasswordAgainInput; }
    kest::ui::CButtonWidget* GetSubmitButton() const { return mySubmitButton; }
    kest::ui::CButtonWidget* GetSkipButton() const { return mySkipButton; }
    kest::ui::CButtonWidget* GetTermsButton() const { return myTermsButton; }
    kest::ui::CCheckboxWidget* GetAgreeCheckbox() const { return myAgreeCheckbox; }

private:
    void RememberForm();

    std::vector<kest::ui::CButtonWidget*> myDecorations;
    kest::ui::CTextInputWidget* myEmailInput;
    kest::ui::CTextInputWidget* myUserNameInput;
    kest::ui::CTextInputWidget* myPasswordInput;
    kest::ui::CTextInputWidget* myPasswordAgainInput;
    kest::ui::CButtonWidget* mySubmitButton;
    kest::ui::CButtonWidget* mySkipButton;
    kest::ui::CButtonWidget* myTermsButton;
    kest::ui::CCheckboxWidget* myAgreeCheckbox;
    bool mySkipMode;
    bool myCloseKept;
};

class COfflineBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    explicit COfflineBox(kest::ui::CWidget* parent);

    // The game option playOffline takes the permanently-offline choice.
    void PlayOffline();
    void Cancel();

    kest::ui::CButtonWidget* GetCancelButton() const { return myCancelButton; }
    kest::ui::CButtonWidget* GetPlayOfflineButton() const { return myPlayOfflineButton; }
    kest::ui::CCheckboxWidget* GetPermanentlyOffline() const { return myPermanentlyOffline; }

private:
    kest::ui::CButtonWidget* myDecoration;
    kest::ui::CButtonWidget* myCancelButton;
    kest::ui::CButtonWidget* myPlayOfflineButton;
    kest::ui::CCheckboxWidget* myPermanentlyOffline;
};

// The four boxes become the pop-up handler's for their types.
void InstallLoginBoxes();

} // namespace quillo

#endif
