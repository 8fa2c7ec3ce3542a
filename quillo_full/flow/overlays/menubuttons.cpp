/*
 * Slides a small button widget between a resting, a hover and a put-away height, and keeps a click
 * until it is asked for. The controller turns mouse moves, Hide and Show into a target height on
 * the widget, and Update carries the widget there step by step, so nothing moves unless Update is
 * called regularly. The widget also belongs to the desktop's tree, so the methods ask GetWidget
 * first, which gives null once the life mark has expired.
 */
#include "quillo_full/flow/overlays/menubuttons.h"

#include "kest/ui/desktop.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

namespace {

const unsigned STEP_MS = 20;
const float LAND_DISTANCE2 = 0.5f;

kest::ui::CDesktopWidget* Desktop() { return kest::ui::CDesktopWidget::GetSingletonPtr(); }

int MouseOnlyMenu() { return CGlobalOptions::GetSingletonPtr()->myGameplay->mouseOnlyMenu; }

} // namespace

const SEdgeButtonLook COpenMenuButton::LOOK = {
    "MenuButton", kest::ui::Rect(889, -28, 116, 84), "data/gfx/ui/openmenu_background.xml",
    kest::ui::Rect(0, 0, 116, 84), "data/gfx/ui/openmenu_menu_button.xml", CVector2<float>(889, -100), 886, -100, 0,
    kest::ui::Rect(889, -28, 116, 72), false};

const SEdgeButtonLook CStopMenuButton::LOOK = {
    "StopButton", kest::ui::Rect(824, 718, 159, 107), "data/gfx/editor/editor_play_background.xml",
    kest::ui::Rect(23, 5, 110, 102), "data/gfx/editor/editor_stop_button.xml", CVector2<float>(824, 718), 824, 718,
    662, kest::ui::Rect(824, 662, 159, 107), true};

CEdgeButtonWidget::CEdgeButtonWidget(kest::ui::CWidget* parent, const SEdgeButtonLook& look)
    : kest::ui::CWidget(parent, look.rect, false, look.name, look.background), myClicked(false),
      myPosition(look.start), myTarget(look.targetX, look.start.y), myMoving(true), myButton(nullptr)
{
    // Before the button: children take their parent's handler when made.
    static kest::ui::CSpriteHandler screen(0, true);
    if (look.ownScreenHandler) SetSpriteHandler(&screen);
    myButton = new kest::ui::CButtonWidget(this, look.buttonRect, true, "budget_button", look.buttonSprite);
    myButton->myClicked.Connect(this, &CEdgeButtonWidget::OnButtonClicked);
    MoveTo(static_cast<int>(myPosition.x), static_cast<int>(myPosition.y));
}

CEdgeButtonWidget::~CEdgeButtonWidget() {}

void CEdgeButtonWidget::SetTargetY(float y)
{
    // A target that is already set does not wake a button that has landed. A new one sets
    // myMoving, without which Update leaves the widget alone.
    if (y == myTarget.y) return;
    myTarget.y = y;
    myMoving = true;
}

CEdgeButton::CEdgeButton(const SEdgeButtonLook& look, bool withWidget, float restY, bool logShow)
    : myWidget(nullptr), myHovered(false), myHidden(false), myTimer(*kest::CGlobalAppTimer::GetSingletonPtr()),
      myHiddenY(look.hiddenY), myRestY(restY), myHoverY(look.hoverY), myHoverArea(look.hoverArea), myLogShow(logShow)
{
    // The buttons rest partly outside the screen.
    Desktop()->SetClipping(false);
    if (!withWidget) return;
    myWidget = new CEdgeButtonWidget(Desktop(), look);
    myLife = myWidget->GetLifeMark();
    myWidget->SetTargetY(myRestY);
}

// When the desktop has gone first, the life mark has expired, GetWidget gives null and the delete
// does nothing, so the widget is not deleted twice.
CEdgeButton::~CEdgeButton() { delete GetWidget(); }

void CEdgeButton::Update()
{
    if (myTimer.GetTime() <= STEP_MS) return;
    myTimer.Reset();
    CEdgeButtonWidget* w = GetWidget();
    if (!w || !w->myMoving || (w->myPosition.x == w->myTarget.x && w->myPosition.y == w->myTarget.y)) return;
    // Half the remaining way each step: from (889, -100) towards (886, -28) the first step gives
    // (887.5, -64), the next (886.75, -46). Halving alone would creep on, so within about 0.7
    // pixels the position snaps to the target.
    w->myPosition.x += 0.5f * (w->myTarget.x - w->myPosition.x);
    w->myPosition.y += 0.5f * (w->myTarget.y - w->myPosition.y);
    const float dx = w->myTarget.x - w->myPosition.x;
    const float dy = w->myTarget.y - w->myPosition.y;
    if (dx * dx + dy * dy < LAND_DISTANCE2)
    {
        w->myPosition = w->myTarget;
        w->myMoving = false;
    }
    w->MoveTo(static_cast<int>(w->myPosition.x), static_cast<int>(w->myPosition.y));
}

void CEdgeButton::OnMouseMove(int x, int y)
{
    if (myHidden || !GetWidget()) return;
    const kest::ui::Rect& a = myHoverArea;
    // The right and bottom edges are outside: an area at y -28 and 72 high takes y 43 but not 44.
    const bool inside = a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h;
    if (inside == myHovered) return;
    myWidget->SetTargetY(inside ? myHoverY : myRestY);
    myHovered = inside;
}

void CEdgeButton::Hide()
{
    if (myHidden || !GetWidget()) return;
    myHidden = true;
    myWidget->SetTargetY(myHiddenY);
}

void CEdgeButton::Show()
{
    if (!myHidden || !GetWidget()) return;
    myHidden = false;
    // myHovered keeps its value from before Hide, so a button hidden under the mouse rests after
    // Show until the mouse leaves the area and returns.
    myWidget->SetTargetY(myRestY);
    if (myLogShow) kest::CLog::GetSingletonPtr()->Debug() << "Show called: " << myRestY << std::endl;
}

bool CEdgeButton::WasClicked()
{
    if (!GetWidget()) return false;
    // Several clicks between two calls count as one.
    const bool clicked = myWidget->myClicked;
    myWidget->myClicked = false;
    return clicked;
}

COpenMenuButton::COpenMenuButton()
    : CEdgeButton(LOOK, MouseOnlyMenu() != 0, MouseOnlyMenu() == 1 ? -28.0f : -100.0f, true)
{
}

CStopMenuButton::CStopMenuButton() : CEdgeButton(LOOK, true, LOOK.hiddenY, false) {}

} // namespace quillo
