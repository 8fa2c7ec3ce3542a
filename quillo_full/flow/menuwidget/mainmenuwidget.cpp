#include "quillo_full/flow/menuwidget/mainmenuwidget.h"

#include "kest/ui/event.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/progress/levellist.h"

#include <cstdio>

namespace quillo {

const char* const CMainMenuWidget::CHILD_NAME = "budget_button";
const char* const CMainMenuWidget::OPEN_OPTIONS = "Game::OpenPopUp(popup_options)";

namespace {

const char* const UI_FOLDER = "data/gfx/ui/";
const int SLIDE_STEP_MS = 16;
const float SLIDE_SHARE = 0.35f;
const float SCREEN_H = 768;
const int PAUSE_X = 274;
const int PAUSE_W = 475;
const int PAUSE_H = 50;
const int CLOSE_Y = 565;

void OpenOptions() { ExecuteCommand(CMainMenuWidget::OPEN_OPTIONS); }

void ClearMaps() { ClearUserDrawnMapFiles(); }

int StarCount() { return CQuilloLevelList::GetSingletonPtr()->myStarManager.GetStarCount(true); }

} // namespace

void ClearUserDrawnMapFiles()
{
    ExecuteCommand("Game::ClearUserDrawnMaps()");
    for (int i = 1; i <= 8; ++i)
    {
        const std::string name = "data/map/island0" + std::to_string(i) + "_drawing.xml";
        const std::string own = kest::FindUserFile(name);
        if (own == name) continue;  // the shipped drawing: never touched
        // Removed, never written: a planted link goes, what it names stays.
        if (std::remove(own.c_str()) != 0)
            kest::CLog::GetSingletonPtr()->Warning() << "ClearUserDrawnMapFiles() - could not delete " << own
                                                     << std::endl;
    }
    ExecuteCommand("Game::ClearUserDrawnMaps()");
    ExecuteCommand("Game::EscPressed()");
}

CMainMenuWidget::CMainMenuWidget(kest::ui::CWidget* parent, const kest::ui::Rect& rect, const std::string& name,
                                 bool screenSpace)
    : kest::ui::CWidget(parent, rect, false, name, std::string()), mySlideTargetX(static_cast<float>(rect.x)),
      mySlideTargetY(static_cast<float>(rect.y)), mySlideX(static_cast<float>(rect.x)),
      mySlideY(static_cast<float>(rect.y))
{
    for (int i = 0; i <= SLOT_COUNT; ++i) mySlots[i] = nullptr;
    // Children take the handler of their parent when they are made. The
    // handlers outlive every menu: the children are destroyed by the base
    // destructor, after this widget's members.
    static kest::ui::CSpriteHandler screen(0, true);
    static kest::ui::CSpriteHandler own(0, false);
    SetSpriteHandler(screenSpace ? &screen : &own);
}

CMainMenuWidget::~CMainMenuWidget() { myDecorations.clear(); }

kest::ui::CButtonWidget* CMainMenuWidget::GetButton(int slot) const
{
    return slot >= 1 && slot <= SLOT_COUNT ? mySlots[slot] : nullptr;
}

kest::ui::CButtonWidget* CMainMenuWidget::MakeButton(int slot, const std::string& sprite,
                                                     const kest::ui::Rect& rect, const std::string& key)
{
    kest::ui::CButtonWidget* button = new kest::ui::CButtonWidget(this, rect, false, CHILD_NAME, sprite);
    mySlots[slot] = button;
    myKeys[slot] = key;
    return button;
}

void CMainMenuWidget::FinishMenu()
{
    for (int slot = 1; slot <= SLOT_COUNT; ++slot)
    {
        kest::ui::CButtonWidget* button = mySlots[slot];
        if (!button || myKeys[slot].empty()) continue;
        const kest::CSpritePtr sprite = button->GetSprite();
        if (sprite.IsValid()) sprite->SetText(Localize(myKeys[slot]));
    }
    if (mySlots[SLOT_OPTIONS]) mySlots[SLOT_OPTIONS]->myClicked.Connect(new kest::CConnection(&OpenOptions));
    if (mySlots[SLOT_CLEAR_MAPS]) mySlots[SLOT_CLEAR_MAPS]->myClicked.Connect(new kest::CConnection(&ClearMaps));
}

void CMainMenuWidget::CreateMainMenu(bool hasProgress)
{
    const std::string ui = UI_FOLDER;
    if (hasProgress)
        MakeButton(SLOT_CLOSE_OR_CONTINUE, ui + "mainmenu_text_button_blue.xml", kest::ui::Rect(261, 349, 522, 60),
                   "LOL_CONTINUE");
    MakeButton(SLOT_NEW_GAME, ui + "mainmenu_text_button_green.xml", kest::ui::Rect(261, 413, 522, 60),
               "LOL_NEW_GAME");
    MakeButton(SLOT_LEVEL_EDITOR, ui + "mainmenu_text_button_yellow.xml", kest::ui::Rect(261, 473, 522, 60),
               "LOL_LEVEL_EDITOR");
    MakeButton(SLOT_OPTIONS, ui + "mainmenu_text_button_blue.xml", kest::ui::Rect(261, 537, 522, 60),
               "LOL_OPTIONS");
    MakeButton(SLOT_QUIT, ui + "mainmenu_text_button_red.xml", kest::ui::Rect(261, 656, 522, 60), "LOL_QUIT");
    FinishMenu();
}

void CMainMenuWidget::MakePauseFrame()
{
    const std::string ui = UI_FOLDER;
    myDecorations.push_back(
        new kest::ui::CWidget(this, kest::ui::Rect(274, 119, 475, 529), false, CHILD_NAME, ui + "pause_background.xml"));
    myDecorations.push_back(
        new kest::ui::CWidget(this, kest::ui::Rect(438, 119, 146, 53), false, CHILD_NAME, ui + "pause_title.png"));
}

kest::ui::CButtonWidget* CMainMenuWidget::MakePauseButton(int slot, const std::string& colour, int y,
                                                          const std::string& key)
{
    if (colour == "close")
        return MakeButton(slot, std::string(UI_FOLDER) + "pause_close_button.xml",
                          kest::ui::Rect(595, CLOSE_Y, 123, 54), key);
    return MakeButton(slot, std::string(UI_FOLDER) + "pause_text_button_" + colour + ".xml",
                      kest::ui::Rect(PAUSE_X, y, PAUSE_W, PAUSE_H), key);
}

void CMainMenuWidget::CreatePlaybackMenu()
{
    MakePauseFrame();
    MakePauseButton(SLOT_CLOSE_OR_CONTINUE, "close", CLOSE_Y, "LOL_CLOSE");
    MakePauseButton(SLOT_OPTIONS, "green", 319, "LOL_OPTIONS");
    if (StarCount() != 0) MakePauseButton(SLOT_END, "yellow", 419, "LOL_END_PLAYBACK");
    MakePauseButton(SLOT_QUIT, "red", 469, "LOL_QUIT_TO_MENU");
    FinishMenu();
    StartSlideIn();
}

void CMainMenuWidget::CreateLevelMenu()
{
    MakePauseFrame();
    MakePauseButton(SLOT_CLOSE_OR_CONTINUE, "close", CLOSE_Y, "LOL_CLOSE");
    MakePauseButton(SLOT_RESTART_OR_CLEAR, "blue", 269, "LOL_RESTART_LEVEL");
    MakePauseButton(SLOT_OPTIONS, "green", 319, "LOL_OPTIONS");
    if (StarCount() != 0) MakePauseButton(SLOT_END, "yellow", 419, "LOL_END_LEVEL");
    MakePauseButton(SLOT_QUIT, "red", 469, "LOL_QUIT_TO_MENU");
    FinishMenu();
    StartSlideIn();
}

void CMainMenuWidget::CreateMapMenu()
{
    MakePauseFrame();
    MakePauseButton(SLOT_END, "close", CLOSE_Y, "LOL_CLOSE");
    MakePauseButton(SLOT_OPTIONS, "blue", 319, "LOL_OPTIONS");
    MakePauseButton(SLOT_CLEAR_MAPS, "green", 394, "LOL_CLEAR_MAPS");
    MakePauseButton(SLOT_QUIT, "red", 469, "LOL_QUIT_TO_MENU");
    AdaptToWorldSpace(SLOT_END);
    AdaptToWorldSpace(SLOT_QUIT);
    FinishMenu();
    StartSlideIn();
}

void CMainMenuWidget::CreateEditorMenu()
{
    MakePauseFrame();
    MakePauseButton(SLOT_CLOSE_OR_CONTINUE, "close", CLOSE_Y, "LOL_CLOSE");
    MakePauseButton(SLOT_RESTART_OR_CLEAR, "blue", 219, "LOL_CLEAR_LEVEL");
    MakePauseButton(SLOT_END, "green", 269, "LOL_LOAD_LEVEL");
    MakePauseButton(SLOT_SAVE_LEVEL, "yellow", 319, "LOL_SAVE_LEVEL");
    MakePauseButton(SLOT_UPLOAD_LEVEL, "red", 369, "LOL_UPLOAD_LEVEL");
    MakePauseButton(SLOT_OPTIONS, "green", 469, "LOL_OPTIONS");
    MakePauseButton(SLOT_QUIT, "red", 519, "LOL_QUIT_TO_MENU");
    FinishMenu();
    StartSlideIn();
}

void CMainMenuWidget::AdaptToWorldSpace(int slot)
{
    // On the level map the widgets live in the world, which the camera
    // zooms: the button keeps its place and size on the screen.
    kest::ui::CButtonWidget* button = mySlots[slot];
    if (!button || kest::ui::IsScreenSpace()) return;
    CCamera* camera = CCamera::GetSingletonPtr();
    const kest::ui::Rect r = button->GetRect();
    const CVector2<float> at = camera->ScreenToWorld(CVector2<int>(r.x, r.y));
    const float zoom = camera->GetScale() != 0 ? camera->GetScale() : 1.0f;
    const int w = static_cast<int>(r.w / zoom);
    const int h = static_cast<int>(r.h / zoom);
    button->MoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
    button->Resize(w, h);
    const kest::CSpritePtr sprite = button->GetSprite();
    if (sprite.IsValid()) sprite->SetSize(w, h);
}

void CMainMenuWidget::StartSlideIn()
{
    const kest::ui::Rect r = GetRect();
    mySlideTargetX = static_cast<float>(r.x);
    mySlideTargetY = static_cast<float>(r.y);
    mySlideX = mySlideTargetX;
    mySlideY = mySlideTargetY - SCREEN_H;
    MoveTo(static_cast<int>(mySlideX), static_cast<int>(mySlideY));
}

void CMainMenuWidget::StartSlideOut()
{
    const kest::ui::Rect r = GetRect();
    mySlideX = static_cast<float>(r.x);
    mySlideY = static_cast<float>(r.y);
    mySlideTargetX = mySlideX;
    mySlideTargetY = mySlideY - SCREEN_H;
}

void CMainMenuWidget::UpdateSlide()
{
    if (mySlideTimer.GetTime() < static_cast<unsigned>(SLIDE_STEP_MS)) return;
    mySlideTimer.Reset();
    const float dx = mySlideTargetX - mySlideX;
    const float dy = mySlideTargetY - mySlideY;
    if (dx * dx + dy * dy > 0.1f)
    {
        mySlideX += SLIDE_SHARE * dx;
        mySlideY += SLIDE_SHARE * dy;
        MoveTo(static_cast<int>(mySlideX), static_cast<int>(mySlideY));
    }
    else
    {
        mySlideX = mySlideTargetX;
        mySlideY = mySlideTargetY;
    }
}

bool CMainMenuWidget::IsSliding() const
{
    const float dx = mySlideTargetX - mySlideX;
    const float dy = mySlideTargetY - mySlideY;
    return dx * dx + dy * dy > 0.1f;
}

int CMainMenuWidget::GetMaxButtonLayer() const
{
    int layer = -50;
    auto take = [&layer](const kest::ui::CWidget* w) {
        if (!w) return;
        const kest::CSpritePtr sprite = w->GetSprite();
        if (sprite.IsValid() && sprite->GetLayer() > layer) layer = sprite->GetLayer();
    };
    for (int slot = 1; slot <= 8; ++slot) take(mySlots[slot]);
    for (const kest::ui::CWidget* w : myDecorations) take(w);
    return layer;
}

} // namespace quillo
