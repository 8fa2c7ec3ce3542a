// CMainMenuWidget: the one widget behind every text-button menu of the game
// (the main menu and the pause menus of play, playback, the level map and
// the editor). One builder fills a fresh widget with engine buttons made
// from sprite files, labelled with localised texts, in fixed slots, so that
// the owner connects the clicks it cares about; the options and clear-maps
// buttons are wired here. Pause menus slide in from above the screen.
//
// The widget owns its children through the widget tree; its owner deletes
// it. Main thread only.
#ifndef QUILLO_FLOW_MENUWIDGET_MAINMENUWIDGET_H
#define QUILLO_FLOW_MENUWIDGET_MAINMENUWIDGET_H

#include "kest/ui/button.h"
#include "kest/ui/widget.h"
#include "kest/utils/timer/timer.h"

#include <string>
#include <vector>

namespace quillo {

class CMainMenuWidget : public kest::ui::CWidget
{
public:
    // Slot numbers; what each menu puts where is in the builders.
    enum ESlot : int
    {
        SLOT_CLOSE_OR_CONTINUE = 1,
        SLOT_NEW_GAME = 2,
        SLOT_END = 3,  // end playback, end level, close (map), load level (editor)
        SLOT_LEVEL_EDITOR = 4,
        SLOT_QUIT = 5,
        SLOT_RESTART_OR_CLEAR = 6,
        SLOT_SAVE_LEVEL = 7,
        SLOT_UPLOAD_LEVEL = 8,
        SLOT_OPTIONS = 9,
        SLOT_CLEAR_MAPS = 10
    };
    static const int SLOT_COUNT = 10;
    static const char* const CHILD_NAME;  // "budget_button"
    // Run by the options button.
    static const char* const OPEN_OPTIONS;  // "Game::OpenPopUp(popup_options)"

    // Screen space: every sprite of the menu is drawn without the camera;
    // otherwise each keeps the setting of its sprite file.
    CMainMenuWidget(kest::ui::CWidget* parent, const kest::ui::Rect& rect, const std::string& name,
                    bool screenSpace);
    ~CMainMenuWidget() override;

    void CreateMainMenu(bool hasProgress);
    void CreatePlaybackMenu();
    void CreateLevelMenu();
    void CreateMapMenu();
    void CreateEditorMenu();

    void StartSlideIn();
    void StartSlideOut();
    // Once per frame while shown; moves at most once per 16 ms.
    void UpdateSlide();
    // A slide has not yet reached its target.
    bool IsSliding() const;
    // The highest layer of the buttons in slots 1 to 8 and the decorations,
    // at least -50.
    int GetMaxButtonLayer() const;

    // Null when the menu has no such button.
    kest::ui::CButtonWidget* GetButton(int slot) const;
    const std::vector<kest::ui::CWidget*>& GetDecorations() const { return myDecorations; }

private:
    kest::ui::CButtonWidget* MakeButton(int slot, const std::string& sprite, const kest::ui::Rect& rect,
                                        const std::string& key);
    void MakePauseFrame();
    kest::ui::CButtonWidget* MakePauseButton(int slot, const std::string& colour, int y, const std::string& key);
    // Texts and the two wired buttons, after all buttons exist.
    void FinishMenu();
    void AdaptToWorldSpace(int slot);

    kest::ui::CButtonWidget* mySlots[SLOT_COUNT + 1];
    std::string myKeys[SLOT_COUNT + 1];
    std::vector<kest::ui::CWidget*> myDecorations;
    float mySlideTargetX, mySlideTargetY;
    float mySlideX, mySlideY;
    kest::CTimer mySlideTimer;
};

// The clear-maps action: the player's own island drawings are removed (the
// shipped ones stay), framed by "Game::ClearUserDrawnMaps()" twice and
// closed with "Game::EscPressed()".
void ClearUserDrawnMapFiles();

} // namespace quillo

#endif
