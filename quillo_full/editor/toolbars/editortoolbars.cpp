/*
 * Builds the level editor's toolbars from sprites, turns presses, drags and clicks on their
 * buttons into editor commands, and slides the advanced toolbar and the stop window in and out.
 * CEditorToolbars holds them together and gives them the same command interface; without it the
 * handlers here send nothing. Mouse movement and a change of edit mode only set a wanted state and
 * a target position. Update, called regularly, then moves the sprites towards it in timed steps.
 * The toolbars' buttons live in one shared container, whose mouse controller Update drives as
 * well.
 */
#include "quillo_full/editor/toolbars/editortoolbars.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/ui/button.h"
#include "kest/ui/desktop.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/editor/toolbars/pinanchors.h"
#include "quillo_full/editor/facade/toolbarcommands.h"
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"

namespace quillo {

namespace {

const char* const ALT_TEXT_FILE = "data/gfx/editor/editor_alt_text.xml";
const char* const ROCKET_OBJECT = "data/editor/rocket_object.xml";
const char* const FORCE_OBJECT = "data/editor/force_object.xml";
// Top edge of the advanced toolbar when shown; retracted it lies RETRACT_DISTANCE lower, at 872.
const int ADVANCED_TOP = 772;
const int RETRACT_DISTANCE = 100;
// A squared distance, so no root is needed: a slide lands once it is within about 0.7 pixels of
// its target.
const float LAND_DISTANCE2 = 0.5f;

// The left and top edges belong to the rectangle, the right and bottom ones do not: x 5 with width
// 10 holds 5 to 14. A rectangle without width or height holds no point.
bool Contains(const kest::CRect<int>& r, const CVector2<int>& p)
{
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// Lets callers ask about a sprite that did not load without checking it themselves.
kest::CRect<int> SpriteRect(const kest::CSpritePtr& sprite)
{
    return sprite.IsValid() ? sprite->GetRect() : kest::CRect<int>();
}

CVector2<float> Float(int x, int y)
{
    return CVector2<float>(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

void CToolbarSwitch::Set(int value, unsigned now)
{
    // Setting the same state again must not renew the time, or a wait counted from it would start
    // over with each call.
    if (value == state) return;
    // settled takes the state being left, so the two differ until the slide lands and its owner
    // makes them equal. That difference is what marks a slide as under way.
    settled = state;
    state = value;
    changed = now;
}

// Covers half of the remaining way per call and returns true on landing. From 872 to 772 it goes
// to 822, 797, 784.5 and so on; the eighth step would leave 0.39 pixels and is set exactly on 772.
// Without that last jump the halving would drag on far below a pixel.
bool CToolbarSlide::Step()
{
    current += (target - current) * 0.5f;
    const CVector2<float> d = target - current;
    if (d.x * d.x + d.y * d.y >= LAND_DISTANCE2) return false;
    current = target;
    return true;
}

// ---------------------------------------------------------------------------

CEditorToolbar::CEditorToolbar(CCheapWidgetContainer& container, const char* background)
    : myContainer(container), myCommands(nullptr)
{
    if (background) myBackground = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(background);
}

CEditorToolbar::~CEditorToolbar()
{
    // The buttons belong to the container and not to the toolbar, so their signals must be cut
    // before the handlers' object is gone.
    GetIncomingConnections().DisconnectAll();
}

kest::CRect<int> CEditorToolbar::GetBackgroundRect() const
{
    return SpriteRect(myBackground);
}

CCheapWidget* CEditorToolbar::AddButton(const char* sprite, bool draggable, const char* altKey)
{
    kest::CSpriteFactory* factory = kest::CSpriteFactory::GetSingletonPtr();
    CCheapWidget* button = myContainer.AddWidget(kest::CSpritePtr(factory->LoadSprite(sprite)));
    button->myDraggable = draggable;
    // The order of adding matters: the drawing toolbar matches buttons to tools by index, and the
    // menu toolbar's area is that of button 0.
    myButtons.push_back(button);
    if (!altKey) return button;

    kest::CSpritePtr alt(factory->LoadSprite(ALT_TEXT_FILE));
    if (alt.IsValid())
    {
        alt->SetText(Localize(altKey));
        // Hidden until the mouse is over the button.
        alt->SetVisible(false);
    }
    button->myHoverSprite = alt;
    button->myHoverEffect = CCheapWidget::HOVER_SHOW;
    // The button may already have the mouse over it before its hover text is attached, so the
    // effect is brought in line with the present state here.
    if (button->myMouseOver)
        button->StartHoverEffect(alt, CCheapWidget::HOVER_SHOW);
    else
        button->EndHoverEffect(alt, CCheapWidget::HOVER_SHOW);
    return button;
}

// ---------------------------------------------------------------------------

CEditorBasicToolbar::CEditorBasicToolbar(CCheapWidgetContainer& container)
    : CEditorToolbar(container, "data/gfx/editor/editor_basic_background.xml")
{
    // The pins act on the press, because the spot pressed decides which pin is picked. The ball
    // and the star have no such choice and wait for the drag.
    AddButton("data/gfx/editor/editor_pins_button.xml", true, "LOL_PINS!_DRAG_THESE")
        ->myOnPress.Connect(this, &CEditorBasicToolbar::OnPinsPress);
    AddButton("data/gfx/editor/editor_ball_button.xml", true, "LOL_THE_BALL!_DRAG")
        ->myOnDrag.Connect(this, &CEditorBasicToolbar::OnBallDrag);
    AddButton("data/gfx/editor/editor_star_button.xml", true, "LOL_STARS!_DRAG_STARS")
        ->myOnDrag.Connect(this, &CEditorBasicToolbar::OnStarDrag);
}

void CEditorBasicToolbar::OnPinsPress(int x, int y)
{
    if (myCommands) myCommands->AddWallPinOnDrag(x, y, PickPin(WALL_PIN_ANCHORS, Float(x, y)));
}

void CEditorBasicToolbar::OnBallDrag(int x, int y)
{
    if (myCommands) myCommands->AddBallOnDrag(x, y);
}

void CEditorBasicToolbar::OnStarDrag(int x, int y)
{
    if (myCommands) myCommands->AddCollectableOnDrag(x, y);
}

// ---------------------------------------------------------------------------

CEditorAdvancedToolbar::CEditorAdvancedToolbar(CCheapWidgetContainer& container)
    : CEditorToolbar(container, "data/gfx/editor/editor_advanced_background.xml")
{
    AddButton("data/gfx/editor/editor_userpins_button.xml", true, "LOL_GAME_PINS!_PRE-SET")
        ->myOnPress.Connect(this, &CEditorAdvancedToolbar::OnGamePinsPress);
    AddButton("data/gfx/editor/editor_rocket_button.xml", true, "LOL_ROCKET!_ROCKETS_WHAT")
        ->myOnDrag.Connect(this, &CEditorAdvancedToolbar::OnRocketDrag);
    AddButton("data/gfx/editor/editor_force_button.xml", true, "LOL_FORCE!_FORCE_ARROWS")
        ->myOnDrag.Connect(this, &CEditorAdvancedToolbar::OnForceDrag);

    myHoverRect = GetBackgroundRect();
    // The hover area takes its place and size from the background but stays fixed at the shown
    // height. It does not slide along, so the mouse can call the toolbar back from where it used
    // to be.
    myHoverRect.y = ADVANCED_TOP;
    myPosition = CVector2<int>(myHoverRect.x, ADVANCED_TOP);
    mySlide.current = Float(myHoverRect.x, ADVANCED_TOP);
    // Starts in the shown place with the retracted one as target, so the first slide takes it off.
    mySlide.target = Float(myHoverRect.x, ADVANCED_TOP + RETRACT_DISTANCE);
}

void CEditorAdvancedToolbar::OnGamePinsPress(int x, int y)
{
    if (myCommands) myCommands->AddGamePinOnDrag(x, y, PickPin(GAME_PIN_ANCHORS, Float(x, y)));
}

void CEditorAdvancedToolbar::OnRocketDrag(int x, int y)
{
    if (myCommands) myCommands->ImportObjectOnDrag(ROCKET_OBJECT, x, y);
}

void CEditorAdvancedToolbar::OnForceDrag(int x, int y)
{
    if (myCommands) myCommands->ImportObjectOnDrag(FORCE_OBJECT, x, y);
}

// Shifts the sprites by the difference from the last applied position rather than placing them, so
// the buttons keep their layout on the background.
void CEditorAdvancedToolbar::MoveToSlide()
{
    // Sprites sit on whole pixels, so the fraction is cut off. A step from 772.78 to 772 changes
    // nothing on screen and ends at the check below.
    const CVector2<int> to(static_cast<int>(mySlide.current.x), static_cast<int>(mySlide.current.y));
    const int dx = to.x - myPosition.x;
    const int dy = to.y - myPosition.y;
    if (dx == 0 && dy == 0) return;
    myPosition = to;
    std::vector<kest::CSpritePtr> sprites = {myBackground};
    for (CCheapWidget* button : myButtons) sprites.push_back(button->mySprite);
    for (const kest::CSpritePtr& sprite : sprites)
        if (sprite.IsValid()) sprite->MoveTo(sprite->GetX() + dx, sprite->GetY() + dy);
}

// ---------------------------------------------------------------------------

CEditorDrawingToolbar::CEditorDrawingToolbar(CCheapWidgetContainer& container)
    : CEditorToolbar(container, "data/gfx/editor/editor_drawing_background.xml"), myTool(TOOL_DRAW)
{
    // The order draw, move, rope must match the values of the TOOL_ constants, as Apply compares a
    // button's index with the tool.
    AddButton("data/gfx/editor/editor_draw_icon.xml", false, "LOL_DRAWING_TOOL._DRAW")
        ->myOnClick.Connect(this, &CEditorDrawingToolbar::OnDrawClicked);
    AddButton("data/gfx/editor/editor_move_icon.xml", false, "LOL_MOVE_TOOL._ALLOWS")
        ->myOnClick.Connect(this, &CEditorDrawingToolbar::OnMoveClicked);
    AddButton("data/gfx/editor/editor_rope_icon.xml", false, "LOL_ROPE_DRAWING_TOOL.")
        ->myOnClick.Connect(this, &CEditorDrawingToolbar::OnRopeClicked);
}

void CEditorDrawingToolbar::SelectTool(int tool)
{
    myTool = tool;
    Apply();
}

// Sends all three modes each time, so the ones not chosen are switched off explicitly. The buttons
// are marked even when there is no command interface.
void CEditorDrawingToolbar::Apply()
{
    if (myCommands)
    {
        myCommands->SetDrawingTool(myTool == TOOL_DRAW);
        myCommands->SetMovingObjects(myTool == TOOL_MOVE);
        myCommands->SetDrawingRope(myTool == TOOL_ROPE);
    }
    for (std::size_t i = 0; i < myButtons.size(); ++i)
    {
        myButtons[i]->mySelected = static_cast<int>(i) == myTool;
        myButtons[i]->UpdateAnimation();
    }
}

// ---------------------------------------------------------------------------

CEditorPlayToolbar::CEditorPlayToolbar(CCheapWidgetContainer& container)
    : CEditorToolbar(container, "data/gfx/editor/editor_play_background.xml")
{
    AddButton("data/gfx/editor/editor_play_button.xml", false, nullptr)
        ->myOnClick.Connect(this, &CEditorPlayToolbar::OnPlayClicked);
}

void CEditorPlayToolbar::OnPlayClicked(int)
{
    if (myCommands) myCommands->StartSimulation();
}

const char* const CEditorMenuToolbar::MENU_LINE = "Game::EscPressed()";

CEditorMenuToolbar::CEditorMenuToolbar(CCheapWidgetContainer& container) : CEditorToolbar(container, nullptr)
{
    AddButton("data/gfx/editor/editor_menu_button.xml", false, nullptr)
        ->myOnClick.Connect(this, &CEditorMenuToolbar::OnMenuClicked);
}

void CEditorMenuToolbar::OnMenuClicked(int)
{
    // Runs the same console line as Esc, so button and key cannot drift apart. The command
    // interface serves only as the sign that the toolbar is connected.
    if (myCommands) ExecuteCommand(MENU_LINE);
}

// ---------------------------------------------------------------------------

CLevelEditorStopMenuWindow::CLevelEditorStopMenuWindow(kest::ui::CWidget* parent)
    : kest::ui::CWidget(parent, kest::ui::Rect(X, RAISED_Y, 159, 107), false, "StopMenu Window",
                        "data/gfx/editor/editor_stop_background.xml"),
      myStopButton(nullptr), myCommands(nullptr)
{
    myStopButton = new kest::ui::CButtonWidget(this, kest::ui::Rect(23, 5, 110, 102), true, "stop_button",
                                               "data/gfx/editor/editor_stop_button.xml");
    myStopButton->myClicked.Connect(this, &CLevelEditorStopMenuWindow::OnStopClicked);
    // Current and target are equal, so no slide is pending at first. The base class was given the
    // raised height, hence the move below the screen here.
    mySlide.current = Float(X, HIDDEN_Y);
    mySlide.target = mySlide.current;
    MoveTo(kest::ui::Point(X, HIDDEN_Y));
}

CLevelEditorStopMenuWindow::~CLevelEditorStopMenuWindow() {}

void CLevelEditorStopMenuWindow::OnStopClicked()
{
    if (myCommands) myCommands->StopSimulation();
}

// ---------------------------------------------------------------------------

CEditorToolbars::CEditorToolbars(IEditorToolbarCommands* commands)
    : myFocus{FOCUS_LEVEL, FOCUS_LEVEL, 0}, myAdvancedSlide{RETRACTED, SHOWN, 0}, myStopSlide{RETRACTED, RETRACTED, 0},
      myLastSlideTime(0), myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myEditMode(true),
      myContainer(new CCheapWidgetContainer), myMouse(new CCheapMouseController(myContainer.get())),
      myStopWindow(nullptr)
{
    kest::ui::CDesktopWidget* desktop = kest::ui::CDesktopWidget::GetSingletonPtr();
    // The stop window rests partly below the screen.
    desktop->SetClipping(false);
    myBasic.reset(new CEditorBasicToolbar(*myContainer));
    myAdvanced.reset(new CEditorAdvancedToolbar(*myContainer));
    myPlay.reset(new CEditorPlayToolbar(*myContainer));
    myMenu.reset(new CEditorMenuToolbar(*myContainer));
    myDrawing.reset(new CEditorDrawingToolbar(*myContainer));
    myStopWindow = new CLevelEditorStopMenuWindow(desktop);
    // The window is a child of the desktop, which may delete it first. The mark tells whether it
    // still exists, which the raw pointer cannot.
    myStopWindowLife = myStopWindow->GetLifeMark();
    for (CEditorToolbar* toolbar : std::vector<CEditorToolbar*>{myBasic.get(), myAdvanced.get(), myPlay.get(),
                                                                 myMenu.get(), myDrawing.get()})
        toolbar->SetCommands(commands);
    myStopWindow->SetCommands(commands);
    // The focus already starts on the level, so setting that alone would be ignored. Going through
    // the toolbars makes it a real change with the current time.
    SetFocus(FOCUS_TOOLBARS);
    SetFocus(FOCUS_LEVEL);
}

CEditorToolbars::~CEditorToolbars()
{
    // Null when the window is already gone, and deleting null does nothing.
    delete GetStopWindow();
    myStopWindow = nullptr;
    // The toolbars, the mouse controller and the container go in the reverse
    // order of their members.
}

CLevelEditorStopMenuWindow* CEditorToolbars::GetStopWindow() const
{
    return myStopWindowLife.expired() ? nullptr : myStopWindow;
}

void CEditorToolbars::SetFocus(int focus)
{
    myFocus.Set(focus, myTimer.GetTime());
}

void CEditorToolbars::SetStop(int state, int targetY)
{
    // Worked out before Set overwrites the old state.
    const bool rises = state == SHOWN && myStopSlide.state != SHOWN;
    myStopSlide.Set(state, myTimer.GetTime());
    // The target is set even if the state stays the same, because retracted can mean two heights:
    // lowered during play, hidden while editing.
    if (CLevelEditorStopMenuWindow* window = GetStopWindow())
        window->mySlide.target = Float(CLevelEditorStopMenuWindow::X, targetY);
    // Each rise of the stop window puts the drawing tool back to drawing, whichever tool was
    // chosen before.
    if (rises) myDrawing->SelectTool(CEditorDrawingToolbar::TOOL_DRAW);
}

void CEditorToolbars::SetEditMode(bool edit)
{
    if (edit == myEditMode) return;
    myEditMode = edit;
    SetFocus(FOCUS_TOOLBARS);
    SetFocus(FOCUS_LEVEL);
    // Shown and then retracted in one go: the state now differs from the settled one and carries a
    // new time, so the window slides even if it was already retracted at the other height. Unless
    // it was shown before, this also selects the drawing tool.
    SetStop(SHOWN, CLevelEditorStopMenuWindow::RAISED_Y);
    SetStop(RETRACTED, edit ? CLevelEditorStopMenuWindow::HIDDEN_Y : CLevelEditorStopMenuWindow::LOWERED_Y);
}

bool CEditorToolbars::IsOverToolbars(const CVector2<int>& p) const
{
    // The advanced toolbar counts with its fixed hover area, so its place counts even while it is
    // retracted. The menu toolbar has no background, so its button stands in for it.
    return Contains(myBasic->GetBackgroundRect(), p) || Contains(myAdvanced->GetHoverRect(), p) ||
           Contains(myDrawing->GetBackgroundRect(), p) || Contains(myPlay->GetBackgroundRect(), p) ||
           (!myMenu->GetButtons().empty() && Contains(SpriteRect(myMenu->GetButtons()[0]->mySprite), p));
}

bool CEditorToolbars::HoldsPoint(const CVector2<int>& p) const
{
    // Being over a toolbar is not enough: the focus must have left the level first, which
    // MouseHover does in edit mode.
    return myFocus.state != FOCUS_LEVEL && IsOverToolbars(p);
}

bool CEditorToolbars::HoldsPoint(const CVector2<float>& p) const
{
    // The fraction is cut off, so 12.9 is tested as pixel 12.
    return HoldsPoint(CVector2<int>(static_cast<int>(p.x), static_cast<int>(p.y)));
}

void CEditorToolbars::ApplySelectedTool()
{
    // Sends the chosen tool's modes again without changing the choice, for when something else has
    // altered them.
    myDrawing->Apply();
}

void CEditorToolbars::MouseHover(const CVector2<int>& p)
{
    const unsigned now = myTimer.GetTime();
    if (myEditMode)
    {
        const bool over = IsOverToolbars(p);
        if (myFocus.state == FOCUS_TOOLBARS && !over)
            SetFocus(FOCUS_LEVEL);
        else if (myFocus.state == FOCUS_LEVEL && over)
            SetFocus(FOCUS_TOOLBARS);

        const kest::CRect<int>& hover = myAdvanced->GetHoverRect();
        const bool inside = Contains(hover, p);
        if (myAdvancedSlide.state == SHOWN && !inside)
        {
            myAdvancedSlide.Set(RETRACTED, now);
            // Only the target moves here; Update does the sliding. From a hover top of 772 this
            // gives 872.
            myAdvanced->mySlide.target.y = static_cast<float>(hover.y + RETRACT_DISTANCE);
        }
        else if (myAdvancedSlide.state == RETRACTED && inside)
        {
            myAdvancedSlide.Set(SHOWN, now);
            myAdvanced->mySlide.target.y = static_cast<float>(hover.y);
        }
        return;
    }
    // During play just the stop window reacts. Raised, it stays while the mouse is within x 775 to
    // 924 and y 608 to 767; retracted, it rises when the mouse enters the strip x 700 to 1023 and
    // y 743 to 777.
    if (myStopSlide.state == SHOWN && !Contains(kest::CRect<int>(775, 608, 150, 160), p))
        SetStop(RETRACTED, CLevelEditorStopMenuWindow::LOWERED_Y);
    else if (myStopSlide.state == RETRACTED && Contains(kest::CRect<int>(700, 743, 324, 35), p))
        SetStop(SHOWN, CLevelEditorStopMenuWindow::RAISED_Y);
}

// Showing starts at once, while retracting waits until more than SLIDE_WAIT_MS have passed since
// the change, so a mouse that slips out briefly does not set it off. The unsigned difference stays
// right when the timer wraps round.
bool CEditorToolbars::SlideMayMove(const CToolbarSwitch& slide, unsigned now) const
{
    return slide.state != slide.settled && (slide.state == SHOWN || now - slide.changed > SLIDE_WAIT_MS);
}

void CEditorToolbars::Update()
{
    // Runs on every call, ahead of the time limit below, so the buttons do not wait for the
    // slides' slower beat.
    myMouse->Update();
    const unsigned now = myTimer.GetTime();
    // At most one step per SLIDE_STEP_MS. After a long pause there is still a single step, so a
    // slide is delayed rather than jumping ahead.
    if (now - myLastSlideTime < SLIDE_STEP_MS) return;
    myLastSlideTime = now;

    if (SlideMayMove(myAdvancedSlide, now))
    {
        // Making the two states equal on landing ends the slide; it stays still until the state
        // changes again.
        if (myAdvanced->mySlide.Step()) myAdvancedSlide.settled = myAdvancedSlide.state;
        myAdvanced->MoveToSlide();
    }
    CLevelEditorStopMenuWindow* window = GetStopWindow();
    // The window may be gone already, so its slide is skipped rather than followed through a dead
    // pointer.
    if (window && SlideMayMove(myStopSlide, now))
    {
        if (window->mySlide.Step()) myStopSlide.settled = myStopSlide.state;
        window->MoveTo(kest::ui::Point(static_cast<int>(window->mySlide.current.x),
                                       static_cast<int>(window->mySlide.current.y)));
    }
}

} // namespace quillo
