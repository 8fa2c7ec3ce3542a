/*
 * Eases a pop-up between its hidden and shown places and lets handles outlive a box that its
 * parent widget destroys. MoveIn and MoveOut set a target; a moving box goes part of the way in
 * each Update and passes the new place to SetPosition, which a widget box turns into a widget
 * move. When a widget box is destroyed while handles still name it, its destructor notes its
 * address, and the deletor finds that note and skips a second delete.
 */
#include "quillo_full/flow/popups/popupwindow.h"

#include "quillo_full/base/locale/locale.h"

#include <set>

namespace quillo {

namespace {

// Compared with squared distances, so no root is needed: 0.3 px left gives 0.09 and counts as
// rest, 0.4 px gives 0.16 and does not.
const float AT_REST_SQUARED = 0.1f;
const float STEP_SHARE = 0.35f;
const char* const TEXT_CURSOR = "data/gfx/ui/login_box_text_cursor.xml";

float DistanceSquared(const CVector2<float>& a, const CVector2<float>& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Children are destroyed by the widget base after every member of a box, so
// the handler they share outlives all boxes.
kest::ui::CSpriteHandler* BoxSpriteHandler()
{
    static kest::ui::CSpriteHandler handler(CPopUpWidgetBox::LAYER_OFFSET, true);
    return &handler;
}

// Addresses of destroyed boxes, so an entry must not be dereferenced. The box destructor adds it
// and the deletor takes it out.
std::set<const IPopUpWindow*>& GoneWindows()
{
    static std::set<const IPopUpWindow*> gone;
    return gone;
}

} // namespace

void CPopUpWindowDeletor::operator()(IPopUpWindow* window) const
{
    // erase gives 1 for a box already destroyed. Taking the entry out matters too: a later box may
    // get the same address and must not pass for gone.
    if (GoneWindows().erase(window) == 0) delete window;
}

bool IsPopUpWindowGone(const IPopUpWindow* window) { return GoneWindows().count(window) > 0; }

IPopUpWindow::IPopUpWindow(const CVector2<float>& shownPosition, const CVector2<float>& startPosition)
    : myTargetPosition(startPosition), myCurrentPosition(startPosition), myHiddenPosition(startPosition),
      myShownPosition(shownPosition), myClosed(false)
{
}

void IPopUpWindow::ApplyPosition() { SetPosition(myCurrentPosition); }

// Each step covers a share of what is left, so the slide slows down: from -600 towards 0 it goes
// to -390, then to -253.5. The snap at the end makes current and target equal.
void IPopUpWindow::Update()
{
    const CVector2<float> d = myTargetPosition - myCurrentPosition;
    if (d.x * d.x + d.y * d.y <= AT_REST_SQUARED)
    {
        // The widget keeps the place of the step before.
        myCurrentPosition = myTargetPosition;
        return;
    }
    const CVector2<float> next(myCurrentPosition.x + STEP_SHARE * d.x, myCurrentPosition.y + STEP_SHARE * d.y);
    SetPosition(next);
    myCurrentPosition = next;
}

void IPopUpWindow::SetPosition(const CVector2<float>&) {}

bool IPopUpWindow::IsMoving() const { return DistanceSquared(myTargetPosition, myCurrentPosition) > AT_REST_SQUARED; }

CPopUpWidgetBox::CPopUpWidgetBox(kest::ui::CWidget* parent, const SPopUpBoxLayout& layout)
    : IPopUpWindow(layout.shown, layout.start),
      kest::ui::CWidget(parent,
                        kest::ui::Rect(static_cast<int>(layout.shown.x), static_cast<int>(layout.shown.y), layout.w,
                                       layout.h),
                        false, layout.name, layout.background)
{
    SetSpriteHandler(BoxSpriteHandler());
    // The widget was created at the shown place; this moves it to the start. The call has to stand
    // here, since a virtual call from the IPopUpWindow constructor would reach the empty
    // SetPosition.
    SetPosition(myCurrentPosition);
}

CPopUpWidgetBox::~CPopUpWidgetBox()
{
    kest::CSmartPtrManager<IPopUpWindow, CPopUpWindowDeletor>* handles =
        kest::CSmartPtrManager<IPopUpWindow, CPopUpWindowDeletor>::GetSingletonPtr();
    // Still held: deleted with the desktop, not by its last handle.
    if (handles && handles->IsRegistered(this)) GoneWindows().insert(this);
}

void CPopUpWidgetBox::SetPosition(const CVector2<float>& position)
{
    MoveTo(static_cast<int>(position.x), static_cast<int>(position.y));
}

void CPopUpWidgetBox::SetWidgetText(kest::ui::CWidget* widget, const std::string& text)
{
    if (widget && widget->HasSprite()) widget->GetSprite()->SetText(text);
}

kest::ui::CButtonWidget* CPopUpWidgetBox::AddLabel(const char* name, const std::string& sprite,
                                                   const kest::ui::Rect& rect, const std::string& text)
{
    kest::ui::CButtonWidget* label = new kest::ui::CButtonWidget(this, rect, true, name, sprite);
    if (!text.empty()) SetWidgetText(label, text);
    return label;
}

kest::ui::CButtonWidget* CPopUpWidgetBox::AddButton(const char* name, const std::string& sprite,
                                                    const kest::ui::Rect& rect, const std::string& key)
{
    return AddLabel(name, sprite, rect, key.empty() ? std::string() : Localize(key));
}

kest::ui::CTextInputWidget* CPopUpWidgetBox::AddTextField(const std::string& sprite, const kest::ui::Rect& rect,
                                                          bool singleLine)
{
    return new kest::ui::CTextInputWidget(this, rect, true, "input", sprite, TEXT_CURSOR, singleLine);
}

kest::ui::CCheckboxWidget* CPopUpWidgetBox::AddCheckbox(const char* name, const std::string& sprite,
                                                        const kest::ui::Rect& rect, const std::string& key,
                                                        bool checked)
{
    kest::ui::CCheckboxWidget* checkbox = new kest::ui::CCheckboxWidget(this, rect, true, name, sprite, checked);
    if (!key.empty()) SetWidgetText(checkbox, Localize(key));
    return checkbox;
}

} // namespace quillo
