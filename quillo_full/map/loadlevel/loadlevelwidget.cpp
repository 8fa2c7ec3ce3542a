/*
 * Builds a row of numbered buttons from the level list and turns clicks into a signal, a scroll or
 * a fade. A level button's click carries its list index through OnLevelButton to myLevelChosen,
 * while the arrows shift the whole row and the exit button closes. The row is built once, in the
 * constructor, so later changes to the list do not show. No scroll offset is kept: the end
 * buttons' own positions tell how far the row has moved.
 */
#include "quillo_full/map/loadlevel/loadlevelwidget.h"

#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/look/fader/screenfader.h"

#include "kest/utils/signalslot/cssobject.h"

#include <sstream>

namespace quillo {

namespace {

const char* const BACKGROUND_FILE = "data/gfx/ui/loadmenu_background.xml";
const char* const LEVEL_BUTTON_FILE = "data/gfx/ui/loadmenu_levelnum.xml";
const char* const PREVIOUS_FILE = "data/gfx/ui/loadmenu_prev_button.xml";
const char* const NEXT_FILE = "data/gfx/ui/loadmenu_next_button.xml";
const char* const EXIT_FILE = "data/gfx/ui/loadmenu_exit_button.xml";

} // namespace

KEST_CSS_SLOT(CLoadLevelWidget, Close);
KEST_CSS_SLOT(CLoadLevelWidget, OnLevelButton);

std::string UnsignedToString(unsigned value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

CLoadLevelWidget::CLoadLevelWidget(kest::ui::CWidget* parent, const kest::ui::Rect& rect, const std::string& name)
    : kest::ui::CWidget(parent, rect, false, name, BACKGROUND_FILE), myClosing(false), myCloseTime(0),
      myPreviousButton(nullptr), myNextButton(nullptr), myExitButton(nullptr)
{
    BuildButtons();
}

CLoadLevelWidget::~CLoadLevelWidget() {}

void CLoadLevelWidget::BuildButtons()
{
    // The list's first entry is empty and its last is the end screen: no
    // button for either.
    const int count = CQuilloLevelList::GetSingletonPtr()->GetLevelCount();
    // The index is also the button's label and id, so what the signal carries can be used on the
    // level list as it is. Twelve entries give buttons 1 to 10; fewer than three give none.
    for (int i = 1; i <= count - 2; ++i) {
        const int x = FIRST_BUTTON_X + (i - 1) * BUTTON_STEP;
        kest::ui::CModifiedButtonWidget* button = new kest::ui::CModifiedButtonWidget(
            this, kest::ui::Rect(x, 603, 112, 125), false, "load_button", LEVEL_BUTTON_FILE, i);
        if (button->HasSprite()) button->GetSprite()->SetText(UnsignedToString(static_cast<unsigned>(i)) + "\n");
        myLevelButtons.push_back(button);
    }
    myPreviousButton =
        new kest::ui::CButtonWidget(this, kest::ui::Rect(20, 496, 60, 86), false, "prev_button", PREVIOUS_FILE);
    myNextButton =
        new kest::ui::CButtonWidget(this, kest::ui::Rect(944, 496, 60, 86), false, "next_button", NEXT_FILE);
    myExitButton =
        new kest::ui::CButtonWidget(this, kest::ui::Rect(20, 85, 143, 132), false, "exit_button", EXIT_FILE);

    myPreviousButton->myClicked.Connect(this, &CLoadLevelWidget::ScrollBack);
    myNextButton->myClicked.Connect(this, &CLoadLevelWidget::ScrollForward);
    myExitButton->myClicked.Connect(this, &CLoadLevelWidget::Close);
    for (kest::ui::CModifiedButtonWidget* button : myLevelButtons)
        button->myClicked.Connect(this, &CLoadLevelWidget::OnLevelButton);
}

void CLoadLevelWidget::MoveLevelButtons(int dx)
{
    for (kest::ui::CModifiedButtonWidget* button : myLevelButtons) button->MoveBy(dx, 0);
}

void CLoadLevelWidget::ScrollForward()
{
    // The row moves while the last button starts beyond 1024 - 122 = 902: from 1190 it goes to
    // 1068, 946 and 824, then stops. The empty check must come first, as back() needs an element.
    if (myLevelButtons.empty() || myLevelButtons.back()->GetRect().x <= SCREEN_W - BUTTON_STEP) return;
    MoveLevelButtons(-BUTTON_STEP);
}

void CLoadLevelWidget::ScrollBack()
{
    // Moves only while the first button is left of its starting place: from -30 it returns to 92,
    // and there it stays.
    if (myLevelButtons.empty() || myLevelButtons.front()->GetRect().x > FIRST_BUTTON_X - 1) return;
    MoveLevelButtons(BUTTON_STEP);
}

void CLoadLevelWidget::OnLevelButton(int index) { myLevelChosen.Emit(index); }

void CLoadLevelWidget::Close()
{
    // A second call would overwrite the close time, which the owner can read, and start the fade
    // again.
    if (myClosing) return;
    myCloseTime = myTimer.GetTime();
    myClosing = true;
    FadeToBlack(FADE_MS);
}

} // namespace quillo
