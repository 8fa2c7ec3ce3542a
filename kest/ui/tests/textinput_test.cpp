// The text field: editing, the cursor, password display, keys as signals,
// focus, and a field deleted from inside its signals.
#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/textinput.h"

using namespace kest::ui;
using namespace kest_ui_test;
using kest_test::CFakeClock;

namespace {

// Every sprite is a recording one; characters are 10 pixels wide, lines 20
// high, laid out from the sprite's corner.
class CGridHandler : public CSpriteHandler
{
public:
    // An empty file name gives a null handle. Only the cursor gets a size, 2 by 20; other sprites
    // keep the rectangle they are made with.
    kest::CSpritePtr LoadSprite(const std::string& file) override
    {
        if (file.empty()) return kest::CSpritePtr();
        CRecordingSprite* sprite = new CRecordingSprite;
        if (file == "cursor.png") sprite->SetRect(Rect(0, 0, 2, 20));
        return kest::CSpritePtr(sprite);
    }
    // Five characters fit on a row, so index 6 is at column 1 of row 1, which is 10 right and 20
    // down from the corner.
    Point GetCharPosition(const kest::CSpritePtr& sprite, int index) override
    {
        const Rect r = sprite->GetRect();
        return Point(r.x + 10 * (index % 5), r.y + 20 * (index / 5));
    }
    // The reverse of GetCharPosition. Adding 5 rounds to the nearest gap between characters: 21
    // pixels in gives (21 + 5) / 10 = 2. The result is not limited to the length of the text.
    int GetCharIndexAt(const kest::CSpritePtr& sprite, const Point& point) override
    {
        const Rect r = sprite->GetRect();
        return (point.y - r.y) / 20 * 5 + (point.x - r.x + 5) / 10;
    }
};

class CKeys : public kest::CSlotTarget
{
public:
    void Return() { seen.push_back("return"); }
    void Up() { seen.push_back("up"); }
    void Delete()
    {
        // The victim is the sender of the signal that called this slot, so the field is gone when
        // control returns to it.
        delete victim;
        victim = nullptr;
    }
    std::vector<std::string> seen;
    CWidget* victim = nullptr;
};

class TextInputTest : public CUiTest
{
protected:
    void SetUp() override
    {
        CFakeClock::Install(1000);
        CUiTest::SetUp();
        desktop = Desktop();
        // Set before any field is made, so that fields get the grid's sprites and character
        // positions. The handler is a member of the fixture; TearDown deletes the desktop before
        // that member is destroyed.
        desktop->SetSpriteHandler(&handler);
    }

    // The corner at (100, 100) is the base for the pixel positions in the tests below. The desktop
    // is the parent and deletes a field that the test leaves behind.
    CTextInputWidget* Field(bool singleLine = true)
    {
        return new CTextInputWidget(desktop, Rect(100, 100, 200, 60), false, "t", "text.xml",
                                    "cursor.png", singleLine);
    }

    // Keys go in through the desktop, so they reach the field only while it has the focus. The
    // release follows at once, which keeps the key from counting as held.
    void Type(int key, unsigned char c = 0)
    {
        CKeyboardEvent down(EVENT_KEY_DOWN, key, c);
        desktop->HandleEvent(down);
        CKeyboardEvent up(EVENT_KEY_UP, key, c);
        desktop->HandleEvent(up);
    }

    CGridHandler handler;
    CDesktopWidget* desktop = nullptr;
};

TEST_F(TextInputTest, EditingKeys)
{
    const struct
    {
        const char* start;
        int cursor;  // placed with End then Left presses
        std::vector<int> keys;  // 'a'..'z' are typed characters
        const char* text;
        int expectedCursor;
    } cases[] = {
        {"", 0, {TEXT_KEY_BACKSPACE, TEXT_KEY_DELETE}, "", 0},
        {"", 0, {'a'}, "a", 1},
        {"a", 1, {TEXT_KEY_HOME, TEXT_KEY_DELETE}, "", 0},
        {"abc", 3, {TEXT_KEY_LEFT, TEXT_KEY_LEFT}, "abc", 1},
        {"abc", 1, {TEXT_KEY_BACKSPACE}, "bc", 0},
        {"bc", 0, {TEXT_KEY_END, 'd'}, "bcd", 3},
        {"abc", 0, {TEXT_KEY_LEFT, TEXT_KEY_HOME, TEXT_KEY_RIGHT, 'x'}, "axbc", 2},
        {"abc", 3, {TEXT_KEY_RIGHT, TEXT_KEY_DELETE}, "abc", 3},
    };
    for (const auto& c : cases)
    {
        CTextInputWidget* field = Field();
        // Needed before typing, as the desktop passes keys to the widget with the focus.
        desktop->SetFocus(field);
        field->SetText(c.start);
        // SetText does not move the cursor to the end, so End gives a known place to count back
        // from. For "abc" with cursor 1, End gives 3 and two Left presses give 1.
        Type(TEXT_KEY_END);
        for (int i = static_cast<int>(field->GetText().size()); i > c.cursor; --i)
            Type(TEXT_KEY_LEFT);
        ASSERT_EQ(field->GetCursor(), c.cursor) << c.start;
        // Letters are sent with their character, which is what gets typed; editing keys carry 0.
        for (int key : c.keys) Type(key, key >= 'a' && key <= 'z' ? key : 0);
        EXPECT_EQ(field->GetText(), c.text) << c.start;
        EXPECT_EQ(field->GetCursor(), c.expectedCursor) << c.start;
        delete field;
    }
}

TEST_F(TextInputTest, SetTextKeepsTheCursorInsideAndMovesItsSprite)
{
    CTextInputWidget* field = Field();
    desktop->SetFocus(field);
    field->SetText("hello");
    Type(TEXT_KEY_END);
    EXPECT_EQ(field->GetCursor(), 5);
    field->SetText("hi");
    // The cursor was at 5, beyond the new text, so it is pulled back to its end at 2.
    EXPECT_EQ(field->GetCursor(), 2);
    // Index 2 on the first row is at 100 + 10 * 2 = 120.
    EXPECT_EQ(field->GetCursorSprite()->GetRect().x, 120);

    Type(TEXT_KEY_LEFT);
    field->SetText("ok");
    // Position 1 still fits in the new text, so the cursor stays there and does not jump to the
    // end.
    EXPECT_EQ(field->GetCursor(), 1);
    // The shown text; a password field shows stars and keeps the text.
    CRecordingSprite* text = static_cast<CRecordingSprite*>(field->GetSprite().Get());
    EXPECT_EQ(text->text, "ok");
    field->SetPassword(true);
    field->SetText("abc");
    // One star for each character, and only in the sprite; the field itself still returns the real
    // text.
    EXPECT_EQ(text->text, "***");
    EXPECT_EQ(field->GetText(), "abc");
}

TEST_F(TextInputTest, UpAndDownMoveALineOnlyInMultiLineFields)
{
    CKeys keys;
    CTextInputWidget* single = Field(true);
    single->myUpKey.Connect(&keys, &CKeys::Up);
    desktop->SetFocus(single);
    single->SetText("abcdefghij");
    Type(TEXT_KEY_END);
    Type(TEXT_KEY_UP);
    // A single-line field sends the signal for Up but leaves the cursor where it was, at the end
    // of ten characters.
    EXPECT_EQ(single->GetCursor(), 10);
    EXPECT_EQ(keys.seen, (std::vector<std::string>{"up"}));
    delete single;

    CTextInputWidget* multi = Field(false);
    desktop->SetFocus(multi);
    multi->SetText("abcdefghij");
    Type(TEXT_KEY_HOME);
    Type(TEXT_KEY_RIGHT);
    Type(TEXT_KEY_DOWN);
    // The ten characters fill two rows of five, so Down from index 1 lands on 1 + 5 = 6 and Up
    // goes back to 1.
    EXPECT_EQ(multi->GetCursor(), 6);
    Type(TEXT_KEY_UP);
    EXPECT_EQ(multi->GetCursor(), 1);
}

TEST_F(TextInputTest, ClickFocusesAndPlacesTheCursor)
{
    CTextInputWidget* field = Field();
    field->SetText("abcd");
    EXPECT_FALSE(field->IsCursorShown());
    // The click is 21 pixels from the left edge, which rounds to index 2, and 5 pixels down, which
    // is row 0.
    Click(desktop, 121, 105);  // between b and c
    EXPECT_EQ(GetFocusWidget(), field);
    EXPECT_TRUE(field->IsCursorShown());
    EXPECT_EQ(field->GetCursor(), 2);
    // The cursor is drawn over the text.
    EXPECT_EQ(field->GetCursorSprite()->GetLayer(), field->GetSprite()->GetLayer() - 1);

    // Outside the field but still on the 1024 by 768 desktop, so the click is routed and takes the
    // focus away.
    Click(desktop, 800, 700);
    EXPECT_EQ(GetFocusWidget(), nullptr);
    EXPECT_FALSE(field->IsCursorShown());
    EXPECT_EQ(field->GetText(), "abcd");
}

TEST_F(TextInputTest, HeldBackspaceRepeats)
{
    CTextInputWidget* field = Field();
    desktop->SetFocus(field);
    field->SetText("abcdefghijklmnopqrstuvwxyz");
    Type(TEXT_KEY_END);
    // No release is sent yet, so the key stays held while the clock moves.
    CKeyboardEvent down(EVENT_KEY_DOWN, TEXT_KEY_BACKSPACE, 8);
    desktop->HandleEvent(down);
    EXPECT_EQ(field->GetText().size(), 25u);
    // 660 ms is just past the first delay and gives one repeat; after that 30 ms is enough for the
    // next. The text goes from 25 to 24 and then 23 characters.
    CFakeClock::Now() += 660;
    desktop->UpdateKeyRepeat();
    EXPECT_EQ(field->GetText().size(), 24u);
    CFakeClock::Now() += 30;
    desktop->UpdateKeyRepeat();
    EXPECT_EQ(field->GetText().size(), 23u);
    CKeyboardEvent up(EVENT_KEY_UP, TEXT_KEY_BACKSPACE, 8);
    desktop->HandleEvent(up);
    // Long enough for another repeat if the key were still held, but the release has ended it.
    CFakeClock::Now() += 30;
    desktop->UpdateKeyRepeat();
    EXPECT_EQ(field->GetText().size(), 23u);
}

TEST_F(TextInputTest, AFocusEventOfAnotherTypeIsLogged)
{
    kest_test::CLogCapture log;
    CTextInputWidget* field = Field();
    // A focus event with a key type is passed straight to the handler, which must log one error
    // and leave the cursor hidden.
    CFocusEvent odd(EVENT_KEY_DOWN);
    field->OnFocusEvent(odd);
    EXPECT_EQ(log.Count("CTextInputWidget::OnFocusEvent() - Received an impossible event.",
                        kest::LOG_ERROR),
              1);
    EXPECT_FALSE(field->IsCursorShown());
}

TEST_F(TextInputTest, DeletedFromInsideItsKeySignals)
{
    // Some of these keys only send a signal, while Backspace and Left also edit the text or move
    // the cursor, so the field must not be touched after the slot has deleted it.
    const int keys[] = {TEXT_KEY_RETURN, TEXT_KEY_ESCAPE, TEXT_KEY_TAB, TEXT_KEY_BACKSPACE,
                        TEXT_KEY_LEFT, TEXT_KEY_UP};
    for (int key : keys)
    {
        CKeys owner;
        CTextInputWidget* field = Field();
        owner.victim = field;
        field->myReturnKey.Connect(&owner, &CKeys::Delete);
        field->myEscapeKey.Connect(&owner, &CKeys::Delete);
        field->myTabKey.Connect(&owner, &CKeys::Delete);
        // Before and after the field's own editing slot.
        field->myBackspaceKey.Connect(&owner, &CKeys::Delete);
        field->myUpKey.Connect(&owner, &CKeys::Delete);
        field->myLeftKey.Connect(&owner, &CKeys::Delete);
        desktop->SetFocus(field);
        field->SetText("abc");
        // The key-up part is sent when the field is already gone, so the desktop must cope with
        // having no target.
        Type(key);
        EXPECT_EQ(owner.victim, nullptr) << key;
        // Asking with null is true when no widget has the focus.
        EXPECT_TRUE(HasKeyboardFocus(nullptr));
    }
}

} // namespace
