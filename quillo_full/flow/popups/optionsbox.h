// The options box: language, effect and music volume, screen size,
// fullscreen, automatic updates and tablet controls, and the credits. The
// volumes and the language change at once; the rest, and the options
// themselves, are stored when the box goes (its destructor): the game
// options file is written and "Game::ApplyGameOptions()" runs, which resizes
// the window through the window task.
#ifndef QUILLO_FLOW_OPTIONSBOX_H
#define QUILLO_FLOW_OPTIONSBOX_H

#include "kest/ui/checkbox.h"
#include "quillo_full/flow/popups/popupwindow.h"

#include <vector>

namespace quillo {

class COptionsBox : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;
    static const char* const OPEN_CREDITS;  // "Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)"

    explicit COptionsBox(kest::ui::CWidget* parent);
    ~COptionsBox() override;

    void Close() override { CloseWhenResting(); }

    void NextLanguage();
    void PreviousLanguage();
    void OpenCredits();
    void OnSoundVolume(float value);
    void OnMusicVolume(float value);
    void OnResolution(float value);
    void CloseBox() { Close(); }

    // The slider place for a width option, and the width and text for a
    // slider place.
    static float SliderForResolution(int width);
    static int WidthForSlider(float value);
    static std::string ResolutionText(float value);
    // The code after (step 1) or before (-1) code among the installed
    // languages, wrapping round; code itself when it is not among them.
    static std::string StepLanguage(const std::string& code, int step);

    kest::ui::CButtonWidget* GetLanguageButton() const { return myLanguageButton; }
    kest::ui::CButtonWidget* GetNextLanguageButton() const { return myNextLanguageButton; }
    kest::ui::CButtonWidget* GetPreviousLanguageButton() const { return myPreviousLanguageButton; }
    kest::ui::CSliderWidget* GetSoundSlider() const { return mySoundSlider; }
    kest::ui::CSliderWidget* GetMusicSlider() const { return myMusicSlider; }
    kest::ui::CSliderWidget* GetResolutionSlider() const { return myResolutionSlider; }
    kest::ui::CCheckboxWidget* GetFullscreenCheckbox() const { return myFullscreenCheckbox; }
    kest::ui::CCheckboxWidget* GetUpdatesCheckbox() const { return myUpdatesCheckbox; }
    kest::ui::CCheckboxWidget* GetTabletCheckbox() const { return myTabletCheckbox; }
    kest::ui::CButtonWidget* GetResolutionText() const { return myResolutionText; }
    kest::ui::CButtonWidget* GetCloseButton() const { return myCloseButton; }
    kest::ui::CButtonWidget* GetCreditsButton() const { return myCreditsButton; }

private:
    void SetLanguageTo(const std::string& code);
    void Relabel();
    void LoadOptions();

    // Decorations 1 to 7 with their keys, relabelled on a language change.
    std::vector<std::pair<kest::ui::CButtonWidget*, const char*>> myLabels;
    kest::ui::CButtonWidget* myLanguageButton;
    kest::ui::CButtonWidget* myNextLanguageButton;
    kest::ui::CButtonWidget* myPreviousLanguageButton;
    kest::ui::CSliderWidget* mySoundSlider;
    kest::ui::CSliderWidget* myMusicSlider;
    kest::ui::CSliderWidget* myResolutionSlider;
    kest::ui::CCheckboxWidget* myFullscreenCheckbox;
    kest::ui::CCheckboxWidget* myUpdatesCheckbox;
    kest::ui::CCheckboxWidget* myTabletCheckbox;
    kest::ui::CButtonWidget* myResolutionText;
    kest::ui::CButtonWidget* myCloseButton;
    kest::ui::CButtonWidget* myCreditsButton;
};

} // namespace quillo

#endif
