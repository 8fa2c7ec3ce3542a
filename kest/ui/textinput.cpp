/*
 * Edits a line or block of text through a cursor index and keeps the text sprite and the cursor
 * sprite in step with it. A key press becomes a signal, Init has connected most of those signals
 * to the editing methods, and these change myText through StoreText and then call UpdateCursor.
 * The index counts bytes of myText, from 0 to TextLength(), where the last value means behind the
 * final character. The cursor sprite exists only between gaining and losing the focus; without it
 * text can still be edited, but placing the cursor by a point does nothing.
 */
#include "kest/ui/textinput.h"

#include "kest/utils/log/log.h"

#include <algorithm>

namespace kest {
namespace ui {

CTextInputWidget::CTextInputWidget() : CWidget() { Init("", false); }

CTextInputWidget::CTextInputWidget(CWidget* parent, const Rect& rect, bool relative,
                                   const std::string& name, const std::string& spriteFile,
                                   const std::string& cursorSpriteFile, bool singleLine)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    Init(cursorSpriteFile, singleLine);
}

// Runs after the CWidget constructor, which marks both focus events as ignored. That mark has to
// be lifted here, or RouteFocusEvent would pass the field over and a click could not give it the
// keyboard.
void CTextInputWidget::Init(const std::string& cursorSpriteFile, bool singleLine)
{
    myCursorSpriteFile = cursorSpriteFile;
    myCursor = 0;
    myCursorShown = false;
    myPassword = false;
    SetIgnoreEvent(EVENT_FOCUS_LOST, false);
    SetIgnoreEvent(EVENT_FOCUS_GAINED, false);
    // Bound through the virtual table: a subclass's editing is the one run.
    myBackspaceKey.Connect(this, &CTextInputWidget::Backspace);
    myDeleteKey.Connect(this, &CTextInputWidget::DeleteChar);
    myLeftKey.Connect(this, &CTextInputWidget::MoveCursorLeft);
    myRightKey.Connect(this, &CTextInputWidget::MoveCursorRight);
    myHomeKey.Connect(this, &CTextInputWidget::MoveCursorHome);
    myEndKey.Connect(this, &CTextInputWidget::MoveCursorEnd);
    // In a single-line field Up and Down still emit their signals, but no cursor movement is
    // attached to them.
    if (!singleLine)
    {
        myDownKey.Connect(this, &CTextInputWidget::MoveCursorDown);
        myUpKey.Connect(this, &CTextInputWidget::MoveCursorUp);
    }
    // Besides the line mode this gives the font an aligner if it has none, which the character
    // positions used by UpdateCursor depend on.
    if (HasSprite()) mySpriteHandler->SetSingleLine(mySprite, singleLine);
}

std::string CTextInputWidget::GetDisplayText(const std::string& text) const
{
    // One "*" per byte keeps the length equal, so a cursor index is valid in both strings: "abc"
    // becomes "***".
    if (myPassword) return std::string(text.size(), '*');
    return text;
}

// The keys in the switch return without reaching InsertChar, so a control character that comes
// with Backspace or Return does not end up in the text. A key with character 0 inserts nothing.
void CTextInputWidget::OnKeyboardEvent(const CKeyboardEvent& event)
{
    if (event.GetType() != EVENT_KEY_DOWN) return;
    // Each slot may destroy the field: the emission is the last thing done.
    switch (event.GetKey())
    {
    case TEXT_KEY_BACKSPACE: myBackspaceKey.Emit(); return;
    case TEXT_KEY_TAB: myTabKey.Emit(); return;
    case TEXT_KEY_RETURN: myReturnKey.Emit(); return;
    case TEXT_KEY_ESCAPE: myEscapeKey.Emit(); return;
    case TEXT_KEY_DELETE: myDeleteKey.Emit(); return;
    case TEXT_KEY_UP: myUpKey.Emit(); return;
    case TEXT_KEY_DOWN: myDownKey.Emit(); return;
    case TEXT_KEY_RIGHT: myRightKey.Emit(); return;
    case TEXT_KEY_LEFT: myLeftKey.Emit(); return;
    case TEXT_KEY_HOME: myHomeKey.Emit(); return;
    case TEXT_KEY_END: myEndKey.Emit(); return;
    default: break;
    }
    if (event.GetChar() != 0) InsertChar(event.GetChar());
}

void CTextInputWidget::OnMouseEvent(const CMouseEvent& event)
{
    // Without the focus there is no cursor sprite and SetCursorAt returns at once; the focus event
    // then places the cursor instead.
    if (event.GetType() == EVENT_MOUSE_DOWN) SetCursorAt(event.GetPosition());
}

void CTextInputWidget::OnFocusEvent(CFocusEvent& event)
{
    if (event.GetType() == EVENT_FOCUS_GAINED)
    {
        // The cursor has to be shown first, because SetCursorAt does nothing while its sprite is
        // null. A focus event routed from a click carries the position of that click.
        ShowCursor();
        SetCursorAt(event.GetPosition());
    }
    else if (event.GetType() == EVENT_FOCUS_LOST)
    {
        HideCursor();
    }
    else
    {
        CLog::GetSingletonPtr()->Error()
            << "CTextInputWidget::OnFocusEvent() - Received an impossible event.\n";
    }
}

// If LoadSprite gives a null sprite the flag stays set all the same, and the two updates return
// without effect.
void CTextInputWidget::ShowCursor()
{
    if (myCursorShown) return;
    myCursorShown = true;
    myCursorSprite = mySpriteHandler->LoadSprite(myCursorSpriteFile);
    UpdateSpriteLayer();
    UpdateCursor();
}

void CTextInputWidget::HideCursor()
{
    if (!myCursorShown) return;
    myCursorShown = false;
    myCursorSprite = nullptr;
}

// Puts the cursor sprite at the character position the text sprite reports. An index outside the
// shown text, or a missing text sprite, falls back to the top left corner of the field. The place
// is held at the right side: with x 100 and width 50, a character at 170 puts the cursor at 150.
void CTextInputWidget::UpdateCursor()
{
    if (myCursorSprite.IsNull()) return;
    if (HasSprite()) mySpriteHandler->SetTextCursor(mySprite, myCursor);
    Point place(myRect.x, myRect.y);
    const int shown = static_cast<int>(GetDisplayText(myText).size());
    if (HasSprite() && myCursor >= 0 && myCursor <= shown)
    {
        place = mySpriteHandler->GetCharPosition(mySprite, myCursor);
        place.x = std::min(place.x, myRect.x + myRect.w);
    }
    mySpriteHandler->MoveSprite(myCursorSprite, place.x, place.y);
}

void CTextInputWidget::UpdateSprite()
{
    // The text sprite has to be moved first, since the cursor position is read from it.
    CWidget::UpdateSprite();
    UpdateCursor();
}

void CTextInputWidget::UpdateSpriteLayer()
{
    // Only the cursor: the text sprite keeps the layer it was placed with.
    if (myCursorSprite.IsNull() || !HasSprite()) return;
    // SetSpriteLayer adds the handler's offset, while GetSpriteLayer returns a value that already
    // contains it, so it is taken off once here. With an offset of 100 and the text at 140, 39 is
    // passed and 139 stored, one layer in front of the text.
    mySpriteHandler->SetSpriteLayer(myCursorSprite, mySpriteHandler->GetSpriteLayer(mySprite) - 1 -
                                                        mySpriteHandler->GetLayerOffset());
}

void CTextInputWidget::StoreText(const std::string& text)
{
    if (text == myText) return;
    myText = text;
    if (HasSprite()) mySpriteHandler->SetSpriteText(mySprite, GetDisplayText(myText));
}

// Keeps the cursor where it is unless the new text is too short: at 5 in "hello", setting "hi"
// pulls it back to 2.
void CTextInputWidget::SetText(const std::string& text)
{
    if (text == myText) return;
    StoreText(text);
    const int limited = std::max(0, std::min(myCursor, TextLength()));
    if (limited != myCursor)
    {
        myCursor = limited;
        UpdateCursor();
    }
}

void CTextInputWidget::InsertChar(int character)
{
    // StoreText does not touch the cursor, so it can be past the end by now; inserting there would
    // be undefined.
    myCursor = std::max(0, std::min(myCursor, TextLength()));
    // The edit is made on a copy because StoreText compares with myText. Changed in place, the
    // text would look the same to it and the sprite would not be updated.
    std::string text = myText;
    // Only the low byte is kept, so 0x141 is stored as 0x41. Inserting "x" at 1 in "ab" gives
    // "axb" with the cursor at 2.
    text.insert(text.begin() + myCursor, static_cast<char>(character & 0xff));
    StoreText(text);
    ++myCursor;
    UpdateCursor();
}

// Removes the character before the cursor: "abc" at 2 becomes "ac" at 1. At 0 there is nothing to
// remove.
void CTextInputWidget::Backspace()
{
    if (myText.empty()) return;
    myCursor = std::min(myCursor, TextLength());
    if (myCursor < 1) return;
    std::string text = myText;
    text.erase(static_cast<size_t>(myCursor - 1), 1);
    --myCursor;
    StoreText(text);
    UpdateCursor();
}

// Removes the character behind the cursor, which keeps its index: "abc" at 1 becomes "ac", still
// at 1.
void CTextInputWidget::DeleteChar()
{
    if (myText.empty()) return;
    myCursor = std::max(myCursor, 0);
    if (myCursor >= TextLength()) return;
    std::string text = myText;
    text.erase(static_cast<size_t>(myCursor), 1);
    StoreText(text);
    UpdateCursor();
}

void CTextInputWidget::MoveCursorLeft()
{
    if (myCursor < 1) return;
    --myCursor;
    UpdateCursor();
}

void CTextInputWidget::MoveCursorRight()
{
    if (myCursor >= TextLength()) return;
    ++myCursor;
    UpdateCursor();
}

void CTextInputWidget::MoveCursorHome()
{
    if (myCursor == 0) return;
    myCursor = 0;
    UpdateCursor();
}

void CTextInputWidget::MoveCursorEnd()
{
    if (myCursor == TextLength()) return;
    myCursor = TextLength();
    UpdateCursor();
}

void CTextInputWidget::MoveCursorDown()
{
    if (myCursor >= TextLength() || myCursorSprite.IsNull()) return;
    const Rect r = mySpriteHandler->GetSpriteRect(myCursorSprite);
    // Aims at the middle of the next line, taking the cursor to be as high as a line: at y 40 and
    // height 10 the point is y 55, in the line from 50 to 60. MoveCursorUp uses y 35 in the same
    // way.
    SetCursorAt(Point(r.x, r.y + static_cast<int>(1.5 * r.h)));
}

void CTextInputWidget::MoveCursorUp()
{
    if (myCursor < 1 || myCursorSprite.IsNull()) return;
    const Rect r = mySpriteHandler->GetSpriteRect(myCursorSprite);
    SetCursorAt(Point(r.x, r.y - static_cast<int>(0.5 * r.h)));
}

void CTextInputWidget::SetCursorAt(const Point& point)
{
    if (myCursorSprite.IsNull()) return;
    myCursor = mySpriteHandler->GetCharIndexAt(mySprite, point);
    // A sprite that is not a text sprite answers 0, which puts the cursor at the start.
    myCursor = std::max(0, std::min(myCursor, TextLength()));
    UpdateCursor();
}

} // namespace ui
} // namespace kest
