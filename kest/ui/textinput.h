// The text field: a widget whose sprite is a text sprite showing the text,
// with a cursor sprite shown while it has the focus. It takes the focus on a
// left click, receives the keyboard as the keyboard target, inserts typed
// characters at the cursor and turns the editing keys into signals; it
// connects its own editing operations to Backspace, Delete, Left, Right,
// Home and End (and Up and Down when multi-line). Owners connect the rest
// (Return to accept, Escape to cancel, Tab to move on). A password field
// shows one "*" per character.
//
// State changes come before every emission, and a field whose slot
// destroyed it returns at once. Main thread only.
#ifndef KEST_UI_TEXTINPUT_H
#define KEST_UI_TEXTINPUT_H

#include "kest/ui/widget.h"

#include <string>

namespace kest {
namespace ui {

// SDL 1.2 key codes the field reacts to.
enum ETextKey : int
{
    TEXT_KEY_BACKSPACE = 8,
    TEXT_KEY_TAB = 9,
    TEXT_KEY_RETURN = 13,
    TEXT_KEY_ESCAPE = 27,
    TEXT_KEY_DELETE = 127,
    TEXT_KEY_UP = 273,
    TEXT_KEY_DOWN = 274,
    TEXT_KEY_RIGHT = 275,
    TEXT_KEY_LEFT = 276,
    TEXT_KEY_HOME = 278,
    TEXT_KEY_END = 279
};

class CTextInputWidget : public CWidget
{
public:
    CTextInputWidget();
    CTextInputWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                     const std::string& spriteFile, const std::string& cursorSpriteFile,
                     bool singleLine);

    void OnMouseEvent(const CMouseEvent& event) override;
    void OnKeyboardEvent(const CKeyboardEvent& event) override;
    void OnFocusEvent(CFocusEvent& event) override;
    void UpdateSprite() override;
    void UpdateSpriteLayer() override;

    virtual void SetText(const std::string& text);
    virtual std::string GetText() const { return myText; }
    virtual void Backspace();
    virtual void DeleteChar();
    virtual void InsertChar(int character);
    virtual void MoveCursorLeft();
    virtual void MoveCursorRight();
    virtual void MoveCursorDown();
    virtual void MoveCursorUp();
    virtual void MoveCursorHome();
    virtual void MoveCursorEnd();
    virtual void SetCursorAt(const Point& point);
    // Sets the text and shows it; the cursor is left alone.
    virtual void StoreText(const std::string& text);

    void SetPassword(bool password) { myPassword = password; }
    bool IsPassword() const { return myPassword; }
    std::string GetDisplayText(const std::string& text) const;
    int GetCursor() const { return myCursor; }
    bool IsCursorShown() const { return myCursorShown; }
    CSpritePtr GetCursorSprite() const { return myCursorSprite; }

    CSignal myBackspaceKey;
    CSignal myReturnKey;
    CSignal myTabKey;
    CSignal myUpKey;
    CSignal myDownKey;
    CSignal myLeftKey;
    CSignal myRightKey;
    CSignal myDeleteKey;
    CSignal myHomeKey;
    CSignal myEndKey;
    CSignal myEscapeKey;

protected:
    void ShowCursor();
    void HideCursor();
    void UpdateCursor();
    int TextLength() const { return static_cast<int>(myText.size()); }

    std::string myText;
    std::string myCursorSpriteFile;
    CSpritePtr myCursorSprite;
    int myCursor;
    bool myCursorShown;
    bool myPassword;

private:
    void Init(const std::string& cursorSpriteFile, bool singleLine);
};

} // namespace ui
} // namespace kest

#endif
