// Text sprites: a sprite that shows a text in a bitmap font (CFont) inside a
// rectangle, optionally over a backdrop sprite. The text is drawn straight
// into the target surface at every draw (immediate mode); the sprite's own
// image stays the null surface. Changing the text, font or backdrop marks
// the sprite dirty, so its layer draws it again.
//
// Made in code (the debug task's counter, the graphics test task) or by the
// sprite factory under "sprite_text": RegisterTextSpriteMaker installs the
// maker, and the registrar object library kest_textsprite_registrar calls it
// before main. A text read from XML is a localisation key.
//
// Ownership: the sprite owns its drawing strategy, its font and its backdrop
// (a backdrop loaded from XML is also attached to the root layer, which only
// lists it). Hold text sprites through CSmartPtr<CSprite> like every sprite.
// Main thread only.
#ifndef KEST_GFX_SPRITES_TEXT_TEXTSPRITE_H
#define KEST_GFX_SPRITES_TEXT_TEXTSPRITE_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/smartptr/smartptr.h"

#include <string>

namespace kest {

class CFont;
class IPixel;

// Decides whether a text sprite renders its text into a surface of its own.
class ITextSpriteStrategy
{
public:
    virtual ~ITextSpriteStrategy() {}
    // The surface to pre-render into; owned by the caller.
    virtual IPixel* CreateSurface(int w, int h) = 0;
    virtual bool IsPrerendered() const = 0;
};

// Names of the text sprite's elements in sprite XML.
namespace textsprite {
constexpr const char* FONT_START_POSITION = "FontStartPosition";
constexpr const char* FONT_RECT = "FontRect";
constexpr const char* TEXT = "Text";
constexpr const char* HACK_ANIMATION = "HackAnimation";
constexpr const char* BACKDROP_FILE = "BackdropFile";
constexpr const char* FONT_FILE = "FontFile";
constexpr const char* FONT_ALIGNMENT = "FontAlignment";
} // namespace textsprite

// Animation modes ("HackAnimation").
enum ETextSpriteAnimation : int
{
    TEXT_ANIMATION_NONE = 0,
    TEXT_ANIMATION_MOUSE_OVER = 1,  // the font wobbles while the mouse is over the sprite
    TEXT_ANIMATION_ALWAYS = 2
};

class CTextSprite : public CSprite
{
public:
    typedef CVector2<int> Point;

    CTextSprite();
    // Each constructor takes ownership of what it is given.
    explicit CTextSprite(CFont* font);
    // The font rectangle becomes (0, 0, w, h); the sprite's rectangle stays.
    CTextSprite(CFont* font, int w, int h);
    CTextSprite(CFont* font, int w, int h, CSprite* backdrop);
    ~CTextSprite() override;

    using CSprite::Draw;
    using CSprite::GetRect;

    int GetSpriteType() const override;
    // Without a font there is nothing to show.
    bool IsEmpty() const override;
    void Serialize(CXmlSerializeContext& context) override;
    // The backdrop lies one layer behind.
    void SetLayer(int layer) override;
    // Both draw the whole text; the area is not used. Always true.
    bool Draw(CSprite* target, const CRect<int>& area) override;
    bool Draw(CSprite* target) override;
    // While the font wobbles.
    bool ChangesByItself() const override;
    void SetSize(int w, int h) override;
    // Scales the current size and gives the font the scale sx.
    void SetScale(float sx, float sy) override;
    void SetAlpha(int alpha) override;
    void MoveTo(int x, int y) override;
    // The backdrop is a sprite of its own on the layers: it hides and shows
    // with the text.
    void SetVisible(bool visible) override;
    // "mouse_over" and "mouse_out" start and stop the wobble in animation
    // mode 1; every name goes on to the backdrop.
    void PlayAnimation(const std::string& name) override;
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetUseCamera(bool useCamera) override;

    // Added virtual operations, in their slot order.
    virtual int GetTextLength() const;
    virtual const char* GetTextChars() const;
    // Ignored for an empty text or a position outside 0..length.
    virtual void InsertText(int position, const std::string& text);
    virtual void AppendText(const std::string& text);
    // Ignored for a position outside 0..length or a count below 1; stops at
    // the text's end.
    virtual void EraseText(int position, int count);
    virtual void EraseLastChar();
    virtual CFont* GetFont() const;
    // Deletes the old font, takes the new one (null: no font).
    virtual void SetFont(CFont* font);
    virtual CSprite* GetBackdrop() const;
    // Deletes the old backdrop, takes the new one and sizes it to the sprite.
    virtual void SetBackdrop(CSprite* backdrop);
    // Pre-renders when the strategy asks for it; immediate mode: nothing.
    virtual void RenderText();

    // Text cursor support for the text input widget.
    void SetCursorIndex(int index);
    void SetCursor(int index) { SetCursorIndex(index); }
    // Caret point of the character in the laid-out text; the sprite's
    // position without a font.
    Point GetCharPosition(int index);
    Point GetCursorPosition(int index) { return GetCharPosition(index); }
    // 0 without a font.
    int GetCharIndexAt(const Point& point);

    const Point& GetFontStartPosition() const { return myFontStartPosition; }
    void SetFontStartPosition(const Point& start) { myFontStartPosition = start; }
    const CRect<int>& GetFontRect() const { return myFontRect; }
    void SetFontRect(const CRect<int>& rect) { myFontRect = rect; }
    // The pen after the text, as the last draw or layout left it.
    const Point& GetTextEndPosition() const { return myTextEndPosition; }
    int GetAnimationMode() const { return myAnimationMode; }
    void SetAnimationMode(int mode) { myAnimationMode = mode; }
    ITextSpriteStrategy* GetStrategy() const { return myStrategy; }

private:
    // The font rectangle and start point moved by the sprite's position.
    CRect<int> GetPlacedFontRect() const;
    Point GetPlacedStart() const;
    // What SetSize does once it has decided to resize.
    void ApplySize(int w, int h);
    // The sprite's camera flag on the font's sheet.
    void PassCameraFlagToFont();

    ITextSpriteStrategy* myStrategy;
    Point myFontStartPosition;
    Point myTextEndPosition;
    CRect<int> myFontRect;
    CSmartPtr<CSprite> myBackdrop;
    CFont* myFont;
    std::string myText;
    int myAnimationMode;
};

// The sprite factory's maker of "sprite_text"; true once it is registered.
bool RegisterTextSpriteMaker();

} // namespace kest

#endif
