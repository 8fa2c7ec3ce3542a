// Pop-up windows: boxes that slide down from above the screen into place and
// back up when they leave. IPopUpWindow owns the slide and the closed flag;
// the pop-up handler (popuphandler.h) steps it. CPopUpWidgetBox is the shared
// skeleton of the boxes made of widgets: a child of the desktop, drawn in
// screen coordinates above the input blocker, built at its hidden place.
//
// Boxes are held only through CSmartPtr<IPopUpWindow> handles; the last
// release runs the box's destructor at once, which does its closing work.
//
// Main thread only.
#ifndef QUILLO_FLOW_POPUPWINDOW_H
#define QUILLO_FLOW_POPUPWINDOW_H

#include "kest/ui/button.h"
#include "kest/ui/checkbox.h"
#include "kest/ui/textinput.h"
#include "kest/ui/widget.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/smartptr/smartptr.h"

#include <string>

namespace quillo {

class IPopUpWindow
{
public:
    // A box starts at rest at its hidden place; it moves after MoveIn.
    IPopUpWindow(const CVector2<float>& shownPosition, const CVector2<float>& startPosition);
    virtual ~IPopUpWindow() {}

    virtual void ApplyPosition();
    // One step of the slide: 35 % of the way left, at rest within ~0.32 px.
    virtual void Update();
    // Widget boxes move their widget there.
    virtual void SetPosition(const CVector2<float>& position);
    virtual CVector2<float> GetTargetPosition() const { return myTargetPosition; }
    virtual CVector2<float> GetCurrentPosition() const { return myCurrentPosition; }
    virtual void SetCurrentPosition(const CVector2<float>& position) { myCurrentPosition = position; }
    virtual void MoveOut() { myTargetPosition = myHiddenPosition; }
    virtual void MoveIn() { myTargetPosition = myShownPosition; }
    virtual bool IsMoving() const;
    virtual bool IsClosed() const { return myClosed; }
    virtual void Close() { myClosed = true; }
    // Run by the handler each time it is asked to close the box.
    virtual void OnClose() {}
    // Run by the handler on Enter while the box rests.
    virtual void Accept() {}

protected:
    CVector2<float> myTargetPosition;
    CVector2<float> myCurrentPosition;
    CVector2<float> myHiddenPosition;
    CVector2<float> myShownPosition;
    bool myClosed;
};

// Deletes a box unless it went already with its parent widget (the desktop,
// when the UI task stops before the game while a box is on screen).
struct CPopUpWindowDeletor
{
    void operator()(IPopUpWindow* window) const;
};
typedef kest::CSmartPtr<IPopUpWindow, CPopUpWindowDeletor> CPopUpWindowPtr;
// True for a box that went with its parent while handles still hold it:
// they no longer reach it, and their last one deletes nothing.
bool IsPopUpWindowGone(const IPopUpWindow* window);

// Layout of one widget box: its name, background sprite, size and places.
struct SPopUpBoxLayout
{
    const char* name;
    const char* background;
    int w;
    int h;
    CVector2<float> start;
    CVector2<float> shown;
};

class CPopUpWidgetBox : public IPopUpWindow, public kest::ui::CWidget
{
public:
    // Sprite layers of a box lie this far in front of the desktop's.
    static const int LAYER_OFFSET = -40;

    CPopUpWidgetBox(kest::ui::CWidget* parent, const SPopUpBoxLayout& layout);
    ~CPopUpWidgetBox() override;

    // Moves the widget to the place truncated toward zero.
    void SetPosition(const CVector2<float>& position) override;

    // A label: an engine button whose sprite shows the text as it is given.
    kest::ui::CButtonWidget* AddLabel(const char* name, const std::string& sprite, const kest::ui::Rect& rect,
                                      const std::string& text);
    // A button that shows the localised text of key ("" for none).
    kest::ui::CButtonWidget* AddButton(const char* name, const std::string& sprite, const kest::ui::Rect& rect,
                                       const std::string& key);
    kest::ui::CTextInputWidget* AddTextField(const std::string& sprite, const kest::ui::Rect& rect,
                                             bool singleLine);
    // A check box that shows the localised text of key ("" for none).
    kest::ui::CCheckboxWidget* AddCheckbox(const char* name, const std::string& sprite, const kest::ui::Rect& rect,
                                           const std::string& key, bool checked);

    // The closing flag only while the box rests (login, options, register).
    void CloseWhenResting()
    {
        if (!IsMoving()) IPopUpWindow::Close();
    }

    static void SetWidgetText(kest::ui::CWidget* widget, const std::string& text);
};

} // namespace quillo

#endif
