#include "quillo_full/flow/overlays/gamemenu.h"
#include "quillo_full/flow/overlays/menushades.h"

#include "kest/ui/desktop.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/look/cursor/mousecursor.h"

#include <cmath>

namespace quillo {

const char* const CGameMenu::QUIT_MUSIC_LINE = "Audio::StopMusicFadeOut( 1000 );";

CGameMenu::CGameMenu(int kind)
    : myRestartChosen(false), myEndChosen(false), myQuitChosen(false), myKind(kind),
      myUpdateTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myUpdateInterval(17), myStepCount(0),
      myMenuWidget(nullptr), myCloseTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myClosing(false),
      myCloseStart(0)
{
    for (const char* file : MENU_FADER_FILES)
    {
        myFaders.push_back(LoadMenuShade(file, MENU_FADER_LAYER));
        myFaderTargets.push_back(MENU_FIRST_FADER_TARGET);
    }
    myTitleFader = LoadMenuShade(MENU_OVERLAY_FILE, MENU_OVERLAY_LAYER);
    std::vector<kest::CSpritePtr> shades = myFaders;
    shades.push_back(myTitleFader);
    myShadeStack.reset(new CMenuShadeStack(shades));
    NewFaderTargets();

    kest::ui::CDesktopWidget* desktop = kest::ui::CDesktopWidget::GetSingletonPtr();
    myMenuWidget = new CMainMenuWidget(desktop, desktop->GetRect(), "mainmenu Window", true);
    myMenuLife = myMenuWidget->GetLifeMark();
    typedef CMainMenuWidget W;
    if (kind == KIND_MAP)
    {
        myMenuWidget->CreateMapMenu();
        Bind(W::SLOT_END, &CGameMenu::OnCloseClicked);
    }
    else if (kind == KIND_PLAYBACK)
    {
        myMenuWidget->CreatePlaybackMenu();
        Bind(W::SLOT_CLOSE_OR_CONTINUE, &CGameMenu::OnCloseClicked);
        Bind(W::SLOT_END, &CGameMenu::OnEndClicked);
    }
    else
    {
        myMenuWidget->CreateLevelMenu();
        Bind(W::SLOT_CLOSE_OR_CONTINUE, &CGameMenu::OnCloseClicked);
        Bind(W::SLOT_RESTART_OR_CLEAR, &CGameMenu::OnRestartClicked);
        Bind(W::SLOT_END, &CGameMenu::OnEndClicked);
    }
    Bind(W::SLOT_QUIT, &CGameMenu::OnQuitClicked);
    CMouseCursor::GetSingletonPtr()->PushCursor(CURSOR_NORMAL_ARROW);
}

CGameMenu::~CGameMenu()
{
    GetIncomingConnections().DisconnectAll();
    // The widget tree may have gone first (the program ends).
    delete GetWidget();
    myMenuWidget = nullptr;
    CMouseCursor::GetSingletonPtr()->PopCursor(CURSOR_NORMAL_ARROW);
}

void CGameMenu::Bind(int slot, void (CGameMenu::*handler)())
{
    if (kest::ui::CButtonWidget* button = myMenuWidget->GetButton(slot)) button->myClicked.Connect(this, handler);
}

void CGameMenu::Update()
{
    if (myUpdateTimer.GetTime() <= myUpdateInterval) return;
    if (GetWidget()) myMenuWidget->UpdateSlide();
    myUpdateTimer.Reset();
    const float divisor = static_cast<float>(MENU_FADER_STEPS + 1 - myStepCount);
    for (std::size_t i = 0; i < myFaders.size(); ++i)
    {
        if (myFaders[i].IsNull()) continue;
        const float alpha = myFaders[i]->GetAlpha();
        const long next = std::lround(alpha + (myFaderTargets[i] - alpha) / divisor);
        myFaders[i]->SetAlpha(static_cast<int>(next < 0 ? 0 : next > 255 ? 255 : next));
    }
    if (myTitleFader.IsValid())
    {
        const int alpha = myTitleFader->GetAlpha();
        if (!myClosing)
            myTitleFader->SetAlpha(alpha + 1 > MENU_OVERLAY_MAX ? MENU_OVERLAY_MAX : alpha + 1);
        else
            myTitleFader->SetAlpha(alpha - 2 < 0 ? 0 : alpha - 2);
    }
    // Closing, every step shows: the menu slides away over a changing screen.
    myShadeStack->Update(myClosing ? 0 : MENU_SHADE_LEAST_CHANGE);
    if (++myStepCount > MENU_FADER_STEPS)
    {
        myStepCount = 0;
        if (!myClosing) NewFaderTargets();
    }
}

void CGameMenu::NewFaderTargets()
{
    if (myClosing) return;
    DrawMenuFaderTargets(myFaderTargets);
}

void CGameMenu::Close()
{
    if (myClosing) return;
    myClosing = true;
    myCloseStart = myCloseTimer.GetTime();
    for (int& target : myFaderTargets) target = 0;
    if (GetWidget()) myMenuWidget->StartSlideOut();
}

unsigned CGameMenu::GetClosingTime() const { return myClosing ? myCloseTimer.GetTime() - myCloseStart : 0; }

void CGameMenu::OnCloseClicked() { Close(); }

void CGameMenu::OnRestartClicked()
{
    if (myClosing) return;
    myRestartChosen = true;
    Close();
}

void CGameMenu::OnEndClicked()
{
    if (myEndChosen) return;
    myEndChosen = true;
    CallFlowService(GetFlowServices().fadeToBlack, CHOICE_MS);
    Close();
}

void CGameMenu::OnQuitClicked()
{
    if (myClosing) return;
    ExecuteCommand(QUIT_MUSIC_LINE);
    myQuitChosen = true;
    CallFlowService(GetFlowServices().fadeToBlack, CHOICE_MS);
    Close();
}

} // namespace quillo
