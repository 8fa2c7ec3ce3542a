// The load-level widget: the levels of the level list as a row of numbered
// buttons that scrolls one button at a time, and a button to leave. It only
// tells which level was picked (myLevelChosen) and fades the screen to black
// when it closes; its owner connects the signal and removes the widget once
// the fade is over. Main thread only.
#ifndef QUILLO_MAP_LOADLEVEL_LOADLEVELWIDGET_H
#define QUILLO_MAP_LOADLEVEL_LOADLEVELWIDGET_H

#include "kest/ui/button.h"
#include "kest/ui/widget.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"

#include <string>
#include <vector>

namespace quillo {

// The value in decimal: no sign, no padding.
std::string UnsignedToString(unsigned value);

class CLoadLevelWidget : public kest::ui::CWidget
{
public:
    static const int FIRST_BUTTON_X = 92;
    static const int BUTTON_STEP = 122;   // a button's width and the gap after it
    static const int SCREEN_W = 1024;
    static const int FADE_MS = 1400;

    CLoadLevelWidget(kest::ui::CWidget* parent, const kest::ui::Rect& rect, const std::string& name);
    ~CLoadLevelWidget() override;

    // Once: notes the time and fades the screen to black.
    void Close();
    void ScrollForward();
    void ScrollBack();
    void OnLevelButton(int index);

    bool IsClosing() const { return myClosing; }
    unsigned GetCloseTime() const { return myCloseTime; }
    const std::vector<kest::ui::CModifiedButtonWidget*>& GetLevelButtons() const { return myLevelButtons; }
    kest::ui::CButtonWidget* GetPreviousButton() const { return myPreviousButton; }
    kest::ui::CButtonWidget* GetNextButton() const { return myNextButton; }
    kest::ui::CButtonWidget* GetExitButton() const { return myExitButton; }

    kest::CSignal myLevelChosen;   // (int level index)

private:
    void BuildButtons();
    void MoveLevelButtons(int dx);

    bool myClosing;
    unsigned myCloseTime;
    kest::CTimer myTimer;
    kest::ui::CButtonWidget* myPreviousButton;
    kest::ui::CButtonWidget* myNextButton;
    kest::ui::CButtonWidget* myExitButton;
    std::vector<kest::ui::CModifiedButtonWidget*> myLevelButtons;
};

} // namespace quillo

#endif
