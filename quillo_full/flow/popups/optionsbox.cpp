/*
 * Shows the stored game options in widgets and writes them back when the box is destroyed. The
 * constructor builds the widgets, connects them and then calls LoadOptions(); from then on the
 * widgets hold the pending values. Volume changes go out at once as console lines, and a language
 * step switches the locale and relabels the box, while the stored options stay as they were until
 * the destructor reads the widgets. The static helpers convert between widths and slider places
 * and step through the languages.
 */
#include "quillo_full/flow/popups/optionsbox.h"

#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/flow/popups/messagebox.h"
#include "quillo_full/flow/root/popuprequests.h"

#include <iterator>
#include <sstream>

namespace quillo {

namespace {

using kest::ui::Rect;

const char* const LABEL = "login_decoration";
const char* const BUTTON = "budget_button";
const char* const SLIDER_TEXT = "data/gfx/ui/options_slider_text.xml";
const char* const SMALL_DESC = "data/gfx/ui/options_small_desc.xml";
const char* const SLIDER_SPRITE = "data/gfx/ui/options_slider.xml";
const char* const CHECKBOX_SPRITE = "data/gfx/ui/options_checkme.xml";

// A reference into the shared options, so assignments through it change what SaveGameOptions()
// later writes.
GameOptions& Options() { return *CGlobalOptions::GetSingletonPtr()->myGame; }

// The command comes with its opening bracket and this adds the closing one:
// "Audio::SetMusicVolume(" with 0.5 gives "Audio::SetMusicVolume(0.5)".
std::string VolumeLine(const char* command, float value)
{
    std::ostringstream line;
    line << command << value << ")";
    return line.str();
}

// The order is fullscreen, updates, tablet; the constructor and Relabel() both use these indices,
// so a reordering must change both.
const char* const CHECKBOX_KEYS[] = {"LOL_FULLSCREEN", "LOL_AUTOMATIC_UPDATES", "LOL_TABLETPC_CONTROLS"};

} // namespace

const SPopUpBoxLayout COptionsBox::LAYOUT = {"options_box", "data/gfx/ui/options_background.xml", 475, 529,
                                             CVector2<float>(276, -600), CVector2<float>(276, 110)};
const char* const COptionsBox::OPEN_CREDITS = "Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)";

COptionsBox::COptionsBox(kest::ui::CWidget* parent) : CPopUpWidgetBox(parent, LAYOUT)
{
    AddLabel(LABEL, "data/gfx/ui/options_title.png", Rect(148, 0, 190, 46), std::string());
    // Each key is kept beside its widget in myLabels, which lets Relabel() look the text up again
    // in another language.
    const struct
    {
        const char* sprite;
        Rect rect;
        const char* key;
    } labels[] = {
        {SLIDER_TEXT, Rect(37, 117, 167, 35), "LOL_SOUND_EFFECTS"},
        {SLIDER_TEXT, Rect(37, 154, 167, 35), "LOL_MUSIC_VOLUME"},
        {SLIDER_TEXT, Rect(37, 191, 167, 35), "LOL_RESOLUTION"},
        {SMALL_DESC, Rect(101, 285, 220, 21), "LOL_SWITCHES_BETWEEN_WINDOWED"},
        {SMALL_DESC, Rect(101, 345, 220, 21), "LOL_DOWNLOAD_UPDATES_AUTOMATICALLY"},
        {SMALL_DESC, Rect(101, 405, 220, 21), "LOL_REMOVE_OBJECTS_WITH"},
        {SLIDER_TEXT, Rect(37, 55, 167, 35), "LOL_LANGUAGE"},
    };
    for (const auto& label : labels)
        myLabels.emplace_back(AddButton(LABEL, label.sprite, label.rect, label.key), label.key);
    myLanguageButton = AddButton(BUTTON, "data/gfx/ui/options_language_button.xml", Rect(247, 50, 160, 52),
                                 "LOL_LOCALE");
    myPreviousLanguageButton =
        AddButton(BUTTON, "data/gfx/ui/options_language_previous.png", Rect(217, 50, 52, 52), std::string());
    myNextLanguageButton =
        AddButton(BUTTON, "data/gfx/ui/options_language_next.png", Rect(384, 50, 52, 52), std::string());
    mySoundSlider = new kest::ui::CSliderWidget(this, Rect(247, 117, 167, 34), true, "slider", SLIDER_SPRITE,
                                                Rect(523, 207, 167, 34));
    myMusicSlider = new kest::ui::CSliderWidget(this, Rect(247, 154, 167, 34), true, "slider", SLIDER_SPRITE,
                                                Rect(523, 244, 167, 34));
    myResolutionSlider = new kest::ui::CSliderWidget(this, Rect(247, 191, 167, 34), true, "slider", SLIDER_SPRITE,
                                                     Rect(523, 281, 167, 34));
    // Done before the handlers are connected, so this starting value triggers no volume line and
    // no resolution text.
    for (kest::ui::CSliderWidget* slider : {mySoundSlider, myMusicSlider, myResolutionSlider}) slider->UpdateValue(1.0f);
    myFullscreenCheckbox = AddCheckbox("checkbox", CHECKBOX_SPRITE, Rect(93, 251, 288, 92), CHECKBOX_KEYS[0], false);
    myUpdatesCheckbox = AddCheckbox("checkbox", CHECKBOX_SPRITE, Rect(93, 311, 288, 92), CHECKBOX_KEYS[1], false);
    myTabletCheckbox = AddCheckbox("checkbox", CHECKBOX_SPRITE, Rect(93, 371, 288, 92), CHECKBOX_KEYS[2], false);
    myCloseButton = AddButton(BUTTON, "data/gfx/ui/options_close_button.xml", Rect(321, 446, 123, 54), "LOL_CLOSE");
    myCreditsButton =
        AddButton(BUTTON, "data/gfx/ui/options_credits_button.xml", Rect(23, 448, 158, 52), "LOL_CREDITS");
    myResolutionText = AddLabel("slider_txt", "data/gfx/ui/options_slider_desc.xml", Rect(37, 221, 167, 21),
                                std::string());

    myLanguageButton->myClicked.Connect(this, &COptionsBox::NextLanguage);
    myNextLanguageButton->myClicked.Connect(this, &COptionsBox::NextLanguage);
    myPreviousLanguageButton->myClicked.Connect(this, &COptionsBox::PreviousLanguage);
    myCloseButton->myClicked.Connect(this, &COptionsBox::CloseBox);
    myCreditsButton->myClicked.Connect(this, &COptionsBox::OpenCredits);
    mySoundSlider->myValueChanged.Connect(this, &COptionsBox::OnSoundVolume);
    myMusicSlider->myValueChanged.Connect(this, &COptionsBox::OnMusicVolume);
    myResolutionSlider->myValueChanged.Connect(this, &COptionsBox::OnResolution);
    LoadOptions();
}

// Reverse of the destructor: a field shown here must also be read back there, or the player's
// change is lost.
void COptionsBox::LoadOptions()
{
    GameOptions& options = Options();
    // Must come before the fullscreen checkbox is set below, as that reads options.fullscreen.
    options.SyncFullscreen();
    mySoundSlider->SetValue(options.soundFxVolume);
    myMusicSlider->SetValue(options.musicVolume);
    myResolutionSlider->SetValue(SliderForResolution(options.resolution));
    myFullscreenCheckbox->SetChecked(options.fullscreen != 0);
    myUpdatesCheckbox->SetChecked(options.automaticUpdates);
    myTabletCheckbox->SetChecked(options.touchpadControlsInUse);
}

// Stores the choices in a fixed order: fields first, then the file, then the command that applies
// them, and the language notice last. There is no cancel path, so however the box goes, its widget
// values become the options.
COptionsBox::~COptionsBox()
{
    GameOptions& options = Options();
    bool languageChanged = false;
    // The switch itself already happened in SetLanguageTo(); options.language still holds the
    // earlier code. Stepping away and back to the same language therefore counts as no change. The
    // flag is needed because the assignment below removes the difference before the notice is due.
    if (GetLanguage() != options.language)
    {
        options.language = GetLanguage();
        languageChanged = true;
    }
    options.soundFxVolume = mySoundSlider->GetValue();
    options.musicVolume = myMusicSlider->GetValue();
    options.resolution = WidthForSlider(myResolutionSlider->GetValue());
    // Loading treats every nonzero value as checked, but a checked box is stored as 2, so a 1
    // comes back as 2.
    options.fullscreen = myFullscreenCheckbox->IsChecked() ? 2 : 0;
    options.automaticUpdates = myUpdatesCheckbox->IsChecked();
    options.touchpadControlsInUse = myTabletCheckbox->IsChecked();
    // Written now (atomically, as every player file), not only at exit.
    CGlobalOptions::GetSingletonPtr()->SaveGameOptions();
    ExecuteCommand("Game::ApplyGameOptions()");
    // The notice's text is the locale's: handed over as a text, never
    // inside a console line.
    if (languageChanged)
        OpenGamePopUp(POPUP_MESSAGEBOX, {Localize("LOL_LANGUAGE_CHANGE_MESSAGE"), std::string(), std::string()});
}

// The places for 640, 800 and 1024 lie near the middle of the three bands in WidthForSlider(), so
// opening and closing the box untouched keeps the width: 800 gives 0.5, which gives 800 again.
// Change the two methods together.
float COptionsBox::SliderForResolution(int width)
{
    if (width <= 640) return 0.17f;
    if (width <= 800) return 0.5f;
    if (width <= 1024) return 0.83f;
    return 1.0f;
}

// The slider moves freely but only three widths exist; 0.33 still gives 640 and 0.67 still gives
// 800.
int COptionsBox::WidthForSlider(float value)
{
    if (value <= 0.33f) return 640;
    if (value <= 0.67f) return 800;
    return 1024;
}

std::string COptionsBox::ResolutionText(float value)
{
    const int width = WidthForSlider(value);
    // The height follows from a 4:3 shape, multiplied before dividing to stay exact: 800 * 3 / 4
    // gives "800 x 600".
    return std::to_string(width) + " x " + std::to_string(width * 3 / 4);
}

std::string COptionsBox::StepLanguage(const std::string& code, int step)
{
    const std::map<std::string, std::string>& names = GetLocaleNames();
    auto at = names.find(code);
    // Also covers an empty map, so the wrapping below always has an entry to land on.
    if (at == names.end()) return code;
    // Only the sign of step counts; the move is one entry in the map's key order. With "de", "en"
    // and "fi", a step of 1 from "fi" reaches the end and wraps to "de".
    if (step > 0)
    {
        ++at;
        if (at == names.end()) at = names.begin();
    }
    else
    {
        // Going back from the first entry starts at end(), so the decrement lands on the last one:
        // "de" becomes "fi".
        if (at == names.begin()) at = names.end();
        --at;
    }
    return at->first;
}

void COptionsBox::SetLanguageTo(const std::string& code)
{
    // StepLanguage() returns the same code when there is one language or the current one is
    // unknown; nothing is reloaded then.
    if (code == GetLanguage()) return;
    // The widgets keep their texts when the switch fails, matching the language still in use.
    if (SetLanguage(code)) Relabel();
}

void COptionsBox::NextLanguage() { SetLanguageTo(StepLanguage(GetLanguage(), 1)); }

void COptionsBox::PreviousLanguage() { SetLanguageTo(StepLanguage(GetLanguage(), -1)); }

// The title and the resolution text are left out because neither is made from a key. A new widget
// with a key must be added to myLabels or listed here.
void COptionsBox::Relabel()
{
    for (const auto& label : myLabels) SetWidgetText(label.first, Localize(label.second));
    SetWidgetText(myLanguageButton, Localize("LOL_LOCALE"));
    SetWidgetText(myFullscreenCheckbox, Localize(CHECKBOX_KEYS[0]));
    SetWidgetText(myUpdatesCheckbox, Localize(CHECKBOX_KEYS[1]));
    SetWidgetText(myTabletCheckbox, Localize(CHECKBOX_KEYS[2]));
    SetWidgetText(myCloseButton, Localize("LOL_CLOSE"));
    SetWidgetText(myCreditsButton, Localize("LOL_CREDITS"));
}

void COptionsBox::OpenCredits() { ExecuteCommand(OPEN_CREDITS); }

void COptionsBox::OnSoundVolume(float value) { ExecuteCommand(VolumeLine("Audio::SetEffectVolume(", value)); }

void COptionsBox::OnMusicVolume(float value) { ExecuteCommand(VolumeLine("Audio::SetMusicVolume(", value)); }

// Only the text follows the slider; the width is stored in the destructor, so dragging does not
// resize the window.
void COptionsBox::OnResolution(float value) { SetWidgetText(myResolutionText, ResolutionText(value)); }

} // namespace quillo
