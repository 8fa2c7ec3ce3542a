/*
 * Builds a menu window with its shades, animates them and turns button clicks into requests for
 * the caller to read. The constructor loads the shades, creates the widget and binds its buttons;
 * Update then moves everything in timed steps. Handlers write into myRequests and end in Close,
 * whose myClosing flag turns the overlay back, holds the fader targets at 0 and blocks further
 * requests. The desktop can delete the widget first, so code after construction reaches it through
 * GetWidget.
 */
#include "quillo_full/editor/menu/editormenu.h"

#include "kest/ui/desktop.h"
#include "quillo_full/editor/filedialogs/leveldialogs.h"
#include "quillo_full/flow/menuwidget/mainmenuwidget.h"
#include "quillo_full/flow/overlays/menushades.h"
#include "quillo_full/flow/root/flowservices.h"

namespace quillo {

namespace {

// Update needs more than this to pass: 17 ms gives no step, 18 ms gives one.
const unsigned STEP_MS = 17;

} // namespace

CEditorMenu::CEditorMenu()
    : myFaderTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myStepCount(0), myWindow(nullptr),
      myCloseTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myClosing(false), myClosingStart(0)
{
    myOverlay = LoadMenuShade(MENU_OVERLAY_FILE, MENU_OVERLAY_LAYER);
    for (const char* file : MENU_FADER_FILES)
    {
        myFaders.push_back(LoadMenuShade(file, MENU_FADER_LAYER));
        myFaderTargets.push_back(MENU_FIRST_FADER_TARGET);
    }
    NewFaderTargets();

    kest::ui::CDesktopWidget* desktop = kest::ui::CDesktopWidget::GetSingletonPtr();
    myWindow = new CMainMenuWidget(desktop, kest::ui::Rect(274, 119, 475, 529), "mainmenu Window", true);
    // The raw pointer can't tell when the widget tree has deleted the window; this mark expires
    // then, and GetWidget returns null.
    myWindowLife = myWindow->GetLifeMark();
    myWindow->CreateEditorMenu();
    myWindow->BringToFront();

    // Over everything the editor draws, level with the menu's buttons.
    const int layer = myWindow->GetMaxButtonLayer();
    std::vector<kest::CSpritePtr> shades = myFaders;
    shades.push_back(myOverlay);
    for (kest::CSpritePtr& shade : shades)
        if (shade.IsValid()) shade->SetLayer(layer);

    typedef CMainMenuWidget W;
    Bind(W::SLOT_CLOSE_OR_CONTINUE, &CEditorMenu::OnCloseClicked);
    Bind(W::SLOT_RESTART_OR_CLEAR, &CEditorMenu::OnClearClicked);
    Bind(W::SLOT_END, &CEditorMenu::OnLoadClicked);
    Bind(W::SLOT_SAVE_LEVEL, &CEditorMenu::OnSaveClicked);
    Bind(W::SLOT_UPLOAD_LEVEL, &CEditorMenu::OnUploadClicked);
    Bind(W::SLOT_QUIT, &CEditorMenu::OnQuitClicked);
}

CEditorMenu::~CEditorMenu()
{
    // Cut before the widget goes, so no button signal can reach a handler of a menu being
    // destroyed.
    GetIncomingConnections().DisconnectAll();
    // The widget tree may have gone first (the program ends).
    delete GetWidget();
    myWindow = nullptr;
}

void CEditorMenu::Bind(int slot, void (CEditorMenu::*handler)())
{
    if (kest::ui::CButtonWidget* button = myWindow->GetButton(slot)) button->myClicked.Connect(this, handler);
}

void CEditorMenu::Update()
{
    if (myFaderTimer.GetTime() <= STEP_MS) return;
    if (GetWidget()) myWindow->UpdateSlide();
    // A long frame still makes a single step; lost time is not caught up.
    myFaderTimer.Reset();

    // Counts down to 1 at the last step of a cycle, so each fader moves evenly and lands on its
    // target. From 0 to 96 with divisors 4, 3, 2, 1 the alpha goes 24, 48, 72, 96. myStepCount
    // never exceeds MENU_FADER_STEPS here, so the divisor can't be 0.
    const float divisor = static_cast<float>(MENU_FADER_STEPS + 1 - myStepCount);
    for (std::size_t i = 0; i < myFaders.size(); ++i)
    {
        if (myFaders[i].IsNull()) continue;
        const float alpha = static_cast<float>(myFaders[i]->GetAlpha());
        const int next = static_cast<int>(alpha + (myFaderTargets[i] - alpha) / divisor);
        myFaders[i]->SetAlpha(static_cast<unsigned char>(next));
    }
    if (myOverlay.IsValid())
    {
        const int alpha = myOverlay->GetAlpha();
        if (myClosing)
            myOverlay->SetAlpha(alpha > 1 ? alpha - 2 : 0);
        else if (alpha < MENU_OVERLAY_MAX)
            myOverlay->SetAlpha(alpha + 1);
    }
    if (++myStepCount > MENU_FADER_STEPS)
    {
        myStepCount = 0;
        NewFaderTargets();
    }
}

void CEditorMenu::NewFaderTargets()
{
    // Keeps the zeros set by Close; new targets at a cycle's end would light the faders again.
    if (myClosing) return;
    DrawMenuFaderTargets(myFaderTargets);
}

void CEditorMenu::Close()
{
    if (myClosing) return;
    myClosing = true;
    myClosingStart = myCloseTimer.GetTime();
    for (int& target : myFaderTargets) target = 0;
    if (GetWidget()) myWindow->StartSlideOut();
}

unsigned CEditorMenu::GetClosingTime() const
{
    return myClosing ? myCloseTimer.GetTime() - myClosingStart : 0;
}

bool CEditorMenu::IsOutOfSight() const
{
    // A deleted window counts as out of sight, so waiting for the slide can't hang on it.
    return myClosing && !(GetWidget() && myWindow->IsSliding());
}

void CEditorMenu::Request(bool& request)
{
    // Close has the same check, but without this one the flag would still be set during the
    // closing.
    if (myClosing) return;
    request = true;
    Close();
}

void CEditorMenu::OnCloseClicked()
{
    Close();
}

void CEditorMenu::OnClearClicked()
{
    Request(myRequests.clearLevel);
}

void CEditorMenu::OnLoadClicked()
{
    // Checked before the dialog opens, since Request would refuse only after the user had picked a
    // file.
    if (myClosing) return;
    myRequests.loadPath = OpenLevelFileDialog();
    if (!myRequests.loadPath.empty()) Request(myRequests.loadLevel);
}

void CEditorMenu::OnSaveClicked()
{
    if (myClosing) return;
    myRequests.savePath = SaveLevelFileDialog();
    if (!myRequests.savePath.empty()) Request(myRequests.saveLevel);
}

void CEditorMenu::OnUploadClicked()
{
    Request(myRequests.uploadLevel);
}

void CEditorMenu::OnQuitClicked()
{
    // Keeps a second click from starting the fade again.
    if (myClosing) return;
    myRequests.quitToMenu = true;
    CallFlowService(GetFlowServices().fadeToBlack, QUIT_FADE_MS);
    Close();
}

} // namespace quillo
