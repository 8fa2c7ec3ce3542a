// The level editor's toolbars and stop window. In edit mode five toolbars of
// cheap widgets lie below the 768 pixels of the level (world pixels, seen
// through the editor's edit camera): basic (pins, ball, star), advanced
// (game pins, rocket, force; it slides out while the pointer is over it),
// drawing (draw, move, rope), play and the menu button. While a test play
// runs, a stop window peeks in at the bottom of the screen and rises when
// the pointer reaches the bottom strip. Every button reports through
// IEditorToolbarCommands or runs a console line.
//
// CEditorToolbars owns all of it and decides for each press whether the
// toolbars get it. The editor calls Update every frame and MouseHover with
// the world point of the pointer. Main thread only.
#ifndef QUILLO_EDITOR_TOOLBARS_EDITORTOOLBARS_H
#define QUILLO_EDITOR_TOOLBARS_EDITORTOOLBARS_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/ui/widget.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/editor/facade/leveleditor.h"

#include <memory>
#include <string>
#include <vector>

namespace kest {
namespace ui {
class CButtonWidget;
}
} // namespace kest

namespace quillo {

class CCheapMouseController;
class CCheapWidget;
class CCheapWidgetContainer;
class IEditorToolbarCommands;

// A value with the one it had before and the time it changed.
struct CToolbarSwitch
{
    int state;
    int settled;
    unsigned changed;

    // A new value keeps the old one as settled and stamps the time; the same
    // value changes nothing.
    void Set(int value, unsigned now);
};

// A slide toward a target: halves the distance each step, lands within
// sqrt(0.5).
struct CToolbarSlide
{
    CVector2<float> current;
    CVector2<float> target;
    // True when it landed.
    bool Step();
};

class CEditorToolbar : public kest::CSlotTarget
{
public:
    // background may be null (no background sprite).
    CEditorToolbar(CCheapWidgetContainer& container, const char* background);
    ~CEditorToolbar() override;

    void SetCommands(IEditorToolbarCommands* commands) { myCommands = commands; }
    const kest::CSpritePtr& GetBackground() const { return myBackground; }
    kest::CRect<int> GetBackgroundRect() const;
    const std::vector<CCheapWidget*>& GetButtons() const { return myButtons; }

protected:
    // The container owns the button. altKey: the locale key of its hover
    // text, or null.
    CCheapWidget* AddButton(const char* sprite, bool draggable, const char* altKey);

    CCheapWidgetContainer& myContainer;
    kest::CSpritePtr myBackground;
    std::vector<CCheapWidget*> myButtons;
    IEditorToolbarCommands* myCommands;
};

class CEditorBasicToolbar : public CEditorToolbar
{
public:
    explicit CEditorBasicToolbar(CCheapWidgetContainer& container);
    void OnPinsPress(int x, int y);
    void OnBallDrag(int x, int y);
    void OnStarDrag(int x, int y);
};

class CEditorAdvancedToolbar : public CEditorToolbar
{
public:
    explicit CEditorAdvancedToolbar(CCheapWidgetContainer& container);
    void OnGamePinsPress(int x, int y);
    void OnRocketDrag(int x, int y);
    void OnForceDrag(int x, int y);

    const kest::CRect<int>& GetHoverRect() const { return myHoverRect; }
    // Moves the background and the buttons to the slide's current point,
    // truncated.
    void MoveToSlide();

    CToolbarSlide mySlide;

private:
    kest::CRect<int> myHoverRect;
    CVector2<int> myPosition;
};

class CEditorDrawingToolbar : public CEditorToolbar
{
public:
    enum ETool : int
    {
        TOOL_DRAW = 0,
        TOOL_MOVE = 1,
        TOOL_ROPE = 2
    };
    explicit CEditorDrawingToolbar(CCheapWidgetContainer& container);
    // Selects the tool and applies it.
    void SelectTool(int tool);
    // Tells the command set the selected tool and shows it on the buttons.
    void Apply();
    int GetSelectedTool() const { return myTool; }

    void OnDrawClicked(int) { SelectTool(TOOL_DRAW); }
    void OnMoveClicked(int) { SelectTool(TOOL_MOVE); }
    void OnRopeClicked(int) { SelectTool(TOOL_ROPE); }

private:
    int myTool;
};

class CEditorPlayToolbar : public CEditorToolbar
{
public:
    explicit CEditorPlayToolbar(CCheapWidgetContainer& container);
    void OnPlayClicked(int);
};

class CEditorMenuToolbar : public CEditorToolbar
{
public:
    static const char* const MENU_LINE;  // "Game::EscPressed()"
    explicit CEditorMenuToolbar(CCheapWidgetContainer& container);
    void OnMenuClicked(int);
};

// The window that stops a test play, on the ui desktop.
class CLevelEditorStopMenuWindow : public kest::ui::CWidget
{
public:
    static const int X = 750;
    static const int RAISED_Y = 662;
    static const int LOWERED_Y = 718;
    static const int HIDDEN_Y = 768;

    explicit CLevelEditorStopMenuWindow(kest::ui::CWidget* parent);
    ~CLevelEditorStopMenuWindow() override;

    void SetCommands(IEditorToolbarCommands* commands) { myCommands = commands; }
    void OnStopClicked();
    kest::ui::CButtonWidget* GetStopButton() const { return myStopButton; }

    CToolbarSlide mySlide;

private:
    kest::ui::CButtonWidget* myStopButton;
    IEditorToolbarCommands* myCommands;
};

class CEditorToolbars : public IEditorToolbars
{
public:
    enum
    {
        FOCUS_TOOLBARS = 1,
        FOCUS_LEVEL = 2,
        SHOWN = 1,      // advanced toolbar out, stop window raised
        RETRACTED = 2,  // advanced toolbar in, stop window lowered or hidden
    };
    static const unsigned SLIDE_STEP_MS = 18;
    static const unsigned SLIDE_WAIT_MS = 100;

    // commands is not owned and must outlive the toolbars.
    explicit CEditorToolbars(IEditorToolbarCommands* commands);
    ~CEditorToolbars() override;

    void SetEditMode(bool edit) override;
    bool IsEditMode() const { return myEditMode; }
    // Every frame.
    void Update() override;
    // The pointer's world point, while the editor's mouse is not busy.
    void MouseHover(const CVector2<int>& p) override;
    // A press at p belongs to the toolbars (asked in edit mode only).
    bool HoldsPoint(const CVector2<int>& p) const;
    bool HoldsPoint(const CVector2<float>& p) const override;
    bool IsOverToolbars(const CVector2<int>& p) const;
    // The adding operations put the focus on the level after starting a drag.
    void SetFocus(int focus);
    // SetFocus(FOCUS_LEVEL): the next release goes to the editor's mouse.
    void SetFocusToEditor() override { SetFocus(FOCUS_LEVEL); }
    // The drawing toolbar's selected tool, told to the command set again.
    void ApplySelectedTool() override;
    int GetFocus() const { return myFocus.state; }

    CCheapWidgetContainer& GetContainer() { return *myContainer; }
    CEditorBasicToolbar& GetBasic() { return *myBasic; }
    CEditorAdvancedToolbar& GetAdvanced() { return *myAdvanced; }
    CEditorDrawingToolbar& GetDrawing() { return *myDrawing; }
    CEditorPlayToolbar& GetPlay() { return *myPlay; }
    CEditorMenuToolbar& GetMenu() { return *myMenu; }
    // Null once the desktop is gone (the widget tree deleted it).
    CLevelEditorStopMenuWindow* GetStopWindow() const;
    const CToolbarSwitch& GetAdvancedSwitch() const { return myAdvancedSlide; }
    const CToolbarSwitch& GetStopSwitch() const { return myStopSlide; }

private:
    CEditorToolbars(const CEditorToolbars&) = delete;
    CEditorToolbars& operator=(const CEditorToolbars&) = delete;

    void SetStop(int state, int targetY);
    // True when a switch's slide may take a step now.
    bool SlideMayMove(const CToolbarSwitch& slide, unsigned now) const;

    CToolbarSwitch myFocus;
    CToolbarSwitch myAdvancedSlide;
    CToolbarSwitch myStopSlide;
    unsigned myLastSlideTime;
    kest::CTimer myTimer;
    bool myEditMode;
    std::unique_ptr<CCheapWidgetContainer> myContainer;
    std::unique_ptr<CCheapMouseController> myMouse;
    std::unique_ptr<CEditorBasicToolbar> myBasic;
    std::unique_ptr<CEditorAdvancedToolbar> myAdvanced;
    std::unique_ptr<CEditorPlayToolbar> myPlay;
    std::unique_ptr<CEditorMenuToolbar> myMenu;
    std::unique_ptr<CEditorDrawingToolbar> myDrawing;
    CLevelEditorStopMenuWindow* myStopWindow;
    std::weak_ptr<void> myStopWindowLife;
};

} // namespace quillo

#endif
