/*
 * Lays a text into a rectangle that follows the sprite, and keeps an optional backdrop in step
 * with it. The font rectangle and start point are stored relative to the sprite and shifted by its
 * position whenever the text is drawn, measured or hit-tested. Changes to text, font, size or
 * backdrop mark the sprite dirty, store the new state and call RenderText last; Draw later hands
 * the text to the font and keeps the end position it returns. Serialize stores font and backdrop
 * by name and rebuilds both on reading, before it applies the size.
 */
#include "kest/gfx/sprites/text/textsprite.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontalign.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/localization/localization.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <climits>

namespace kest {

namespace {

// Text is never pre-rendered: every draw goes through the font.
class CTextSpriteStrategyImmediateMode : public ITextSpriteStrategy
{
public:
    IPixel* CreateSurface(int w, int h) override
    {
        (void)w;
        (void)h;
        return GetNullPixel();
    }
    bool IsPrerendered() const override { return false; }
};

// Makes a sprite without font, size or text; for a sprite read from XML, Serialize fills these in.
CSprite* CreateTextSprite() { return new CTextSprite; }

} // namespace

// The other constructors delegate to this one, directly or in a chain, so the strategy is
// allocated exactly once per sprite.
CTextSprite::CTextSprite()
    : CSprite(), myStrategy(new CTextSpriteStrategyImmediateMode), myFontStartPosition(0, 0),
      myTextEndPosition(0, 0), myFontRect(), myBackdrop(), myFont(nullptr), myText(),
      myAnimationMode(TEXT_ANIMATION_NONE)
{
}

CTextSprite::CTextSprite(CFont* font) : CTextSprite() { myFont = font; }

CTextSprite::CTextSprite(CFont* font, int w, int h) : CTextSprite(font)
{
    myFontRect = CRect<int>(0, 0, w, h);
    SetImage(myStrategy->CreateSurface(w, h));
}

CTextSprite::CTextSprite(CFont* font, int w, int h, CSprite* backdrop) : CTextSprite(font, w, h)
{
    myBackdrop = backdrop;
    if (backdrop) backdrop->SetSize(w, h);
    RenderText();
}

// The font dies with the sprite, so a pointer obtained from GetFont must not be used after this or
// deleted elsewhere.
CTextSprite::~CTextSprite()
{
    delete myStrategy;
    myStrategy = nullptr;
    delete myFont;
    myFont = nullptr;
    myBackdrop = nullptr;
}

int CTextSprite::GetSpriteType() const { return SPRITE_TYPE_TEXT; }

bool CTextSprite::IsEmpty() const { return !myFont || CSprite::IsEmpty(); }

void CTextSprite::Serialize(CXmlSerializeContext& context)
{
    CSprite::Serialize(context);
    if (context.IsWriting()) {
        XmlWriteChild(context, myFontStartPosition, textsprite::FONT_START_POSITION);
        XmlWriteChild(context, myFontRect, textsprite::FONT_RECT);
        XmlWriteChild(context, myText, textsprite::TEXT);
        XmlWriteChild(context, myAnimationMode, textsprite::HACK_ANIMATION);
        // The backdrop and font elements are written only when there is one; on reading, an empty
        // name means none.
        if (myBackdrop.Get()) XmlWriteChild(context, myBackdrop->GetName(), textsprite::BACKDROP_FILE);
        if (myFont) {
            XmlWriteChild(context, myFont->GetFileName(), textsprite::FONT_FILE);
            // A font without aligner (the built-in one) lays out from the
            // left, and "left" is what reading assumes.
            const std::string alignment =
                myFont->GetAlign() ? AlignTypeToName(myFont->GetAlign()->GetAlignType()) : FONT_ALIGN_NAME_LEFT;
            XmlWriteChild(context, alignment, textsprite::FONT_ALIGNMENT);
        }
        return;
    }
    if (!context.IsReading()) return;

    XmlReadChild(context, myFontStartPosition, textsprite::FONT_START_POSITION);
    XmlReadChild(context, myFontRect, textsprite::FONT_RECT);
    XmlReadChild(context, myText, textsprite::TEXT);
    XmlReadChild(context, myAnimationMode, textsprite::HACK_ANIMATION);
    std::string backdropFile;
    std::string fontFile;
    std::string alignment = FONT_ALIGN_NAME_LEFT;
    XmlReadChild(context, backdropFile, textsprite::BACKDROP_FILE);
    XmlReadChild(context, fontFile, textsprite::FONT_FILE);
    XmlReadChild(context, alignment, textsprite::FONT_ALIGNMENT);

    // Both are dropped before loading, so reading into a sprite already in use neither leaks the
    // old font nor keeps a backdrop the new data does not name.
    myBackdrop = nullptr;
    delete myFont;
    myFont = nullptr;

    // A backdrop file that leads back to this one is refused by the factory.
    if (!backdropFile.empty())
        myBackdrop = CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadOwnedSprite(backdropFile);
    if (!fontFile.empty()) {
        // The loader gets the font through its constructor and nothing else is called on it, so
        // the local variable is the whole loading step. Only fonts other than the system font are
        // given an aligner.
        myFont = new CFont;
        if (fontFile != SYSTEM_FONT_FILE_NAME) {
            COgfFontLoader loader(myFont, fontFile);
            myFont->SetAlign(AlignTypeFromName(alignment));
        } else {
            CSystemFontLoader loader(myFont, fontFile);
        }
        PassCameraFlagToFont();
    }
    if (myAnimationMode == TEXT_ANIMATION_ALWAYS && myFont) myFont->SetWobble(true);

    // Up to here myText holds the key that was read; from here on it holds the text to show.
    myText = CLocalization::GetSingletonPtr()->GetText(myText);

    // The size read stays; the backdrop is placed and sized to it.
    ApplySize(myRect.w, myRect.h);
    RenderText();
}

void CTextSprite::SetLayer(int layer)
{
    CSprite::SetLayer(layer);
    // A higher number lies further back: text on layer 5 puts its backdrop on 6. At INT_MAX both
    // share the layer, because adding one would overflow.
    if (myBackdrop.Get()) myBackdrop->SetLayer(layer < INT_MAX ? layer + 1 : layer);
}

bool CTextSprite::Draw(CSprite* target, const CRect<int>& area)
{
    (void)area;
    return Draw(target);
}

bool CTextSprite::ChangesByItself() const { return myFont && myFont->GetWobble(); }

bool CTextSprite::Draw(CSprite* target)
{
    if (!myFont || !myFont->GetImage()) return true;
    IPixel* image = myFont->GetImage();
    // The alpha is set on the font's sheet for this one draw and put back to 255 afterwards, so
    // the sheet does not keep the sprite's transparency.
    image->SetAlpha(myAlpha);
    myTextEndPosition = myFont->DrawText(GetTargetSurface(target), myText, GetPlacedFontRect(), GetPlacedStart());
    image->SetAlpha(255);
    return true;
}

void CTextSprite::SetSize(int w, int h)
{
    if (w == myRect.w && h == myRect.h) return;
    // Zero is accepted as a size; only negative values are refused, and the old size then stays.
    if (w < 0 || h < 0) {
        CLog::GetSingletonPtr()->Warning() << "CTextSprite::SetSize() - negative size refused: " << w << " x " << h
                                           << " for " << myName << std::endl;
        return;
    }
    ApplySize(w, h);
}

// Serialize calls this directly with the size the sprite already has. SetSize would return early
// on equal values and the backdrop would not be placed.
void CTextSprite::ApplySize(int w, int h)
{
    SetDirty();
    if (myBackdrop.Get()) {
        myBackdrop->MoveTo(myRect.x, myRect.y);
        myBackdrop->SetSize(w, h);
    }
    // A font rectangle that spanned the sprite keeps spanning it.
    if (myFontRect.w == myRect.w) myFontRect.w = w;
    if (myFontRect.h == myRect.h) myFontRect.h = h;
    // The sprite's size must change after the two comparisons above, which need the old one. With
    // a 200 x 40 sprite and a 200 x 30 font rectangle, resizing to 300 x 50 gives a font rectangle
    // of 300 x 30: the width spanned the sprite and follows, the height did not and stays.
    myRect.w = w;
    myRect.h = h;
    RenderText();
}

void CTextSprite::SetScale(float sx, float sy)
{
    myScaleX = sx;
    myScaleY = sy;
    // The casts cut off the fraction: a width of 25 at scale 0.5 becomes 12. Going through SetSize
    // takes the backdrop and a spanning font rectangle along.
    SetSize(static_cast<int>(sx * static_cast<float>(myRect.w)), static_cast<int>(sy * static_cast<float>(myRect.h)));
    if (myFont) myFont->SetScale(sx);
}

void CTextSprite::SetAlpha(int alpha)
{
    CSprite::SetAlpha(alpha);
    if (myBackdrop.Get()) myBackdrop->SetAlpha(alpha);
}

void CTextSprite::MoveTo(int x, int y)
{
    // The font rectangle needs no change here, since the sprite's position is added only when it
    // is used.
    CSprite::MoveTo(x, y);
    if (myBackdrop.Get()) myBackdrop->MoveTo(x, y);
}

void CTextSprite::SetVisible(bool visible)
{
    CSprite::SetVisible(visible);
    if (myBackdrop.Get()) myBackdrop->SetVisible(visible);
}

void CTextSprite::PlayAnimation(const std::string& name)
{
    if (myAnimationMode == TEXT_ANIMATION_MOUSE_OVER && myFont) {
        // The state is remembered so that a repeated "mouse_over" on a font that already wobbles
        // does not mark the sprite dirty again.
        const bool wobble = myFont->GetWobble();
        if (name == "mouse_over") myFont->SetWobble(true);
        if (name == "mouse_out") myFont->SetWobble(false);
        // Upright again or wobbling from now on: either way drawn anew.
        if (wobble != myFont->GetWobble()) SetDirty();
    }
    if (myBackdrop.Get()) myBackdrop->PlayAnimation(name);
}

void CTextSprite::SetText(const std::string& text)
{
    if (text == myText) return;
    SetDirty();
    myText = text;
    RenderText();
}

std::string CTextSprite::GetText() const { return myText; }

void CTextSprite::SetUseCamera(bool useCamera)
{
    CSprite::SetUseCamera(useCamera);
    PassCameraFlagToFont();
    if (myBackdrop.Get()) myBackdrop->SetUseCamera(useCamera);
}

int CTextSprite::GetTextLength() const { return static_cast<int>(myText.size()); }

// The pointer goes into myText itself, so it is valid only until the text next changes or the
// sprite is destroyed.
const char* CTextSprite::GetTextChars() const { return myText.c_str(); }

void CTextSprite::InsertText(int position, const std::string& text)
{
    // Positions count bytes of the std::string, not characters of a multi-byte encoding. A
    // position equal to the length is valid and appends: 3 in "abc".
    if (text.empty() || position < 0 || position > GetTextLength()) return;
    SetDirty();
    myText.insert(static_cast<std::size_t>(position), text);
    RenderText();
}

void CTextSprite::AppendText(const std::string& text)
{
    if (text.empty()) return;
    SetDirty();
    myText += text;
    RenderText();
}

void CTextSprite::EraseText(int position, int count)
{
    // std::string::erase throws for a position past the end, and a negative count would turn into
    // a huge unsigned one. A count that is too large is cut by erase itself: position 3, count 10
    // in "hello" leaves "hel".
    if (position < 0 || position > GetTextLength() || count < 1) return;
    SetDirty();
    myText.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
    RenderText();
}

void CTextSprite::EraseLastChar()
{
    // On an empty text size() - 1 would wrap around to the largest value and erase would throw.
    if (myText.empty()) return;
    SetDirty();
    myText.erase(myText.size() - 1);
    RenderText();
}

CFont* CTextSprite::GetFont() const { return myFont; }

void CTextSprite::SetFont(CFont* font)
{
    // Without this return, passing the current font again would delete it and then keep the
    // dangling pointer.
    if (font == myFont) return;
    SetDirty();
    delete myFont;
    myFont = font;
    // The camera flag lives on the font's sheet, so a newly set font has to be told the sprite's
    // current setting.
    PassCameraFlagToFont();
    RenderText();
}

CSprite* CTextSprite::GetBackdrop() const { return myBackdrop.Get(); }

void CTextSprite::SetBackdrop(CSprite* backdrop)
{
    if (backdrop == myBackdrop.Get()) return;
    SetDirty();
    myBackdrop = backdrop;
    if (backdrop) backdrop->SetSize(myRect.w, myRect.h);
    RenderText();
}

// Callers run this last, once the new text, font, size or backdrop is stored, so an override sees
// the finished state.
void CTextSprite::RenderText()
{
    // Only a pre-rendering strategy would draw here; there is none, and the
    // text is drawn straight into the target at every draw.
}

void CTextSprite::SetCursorIndex(int index)
{
    if (!myFont) return;
    myFont->SetCursorIndex(index);
    // With no target surface the font only lays the text out, which updates the end position at
    // once instead of at the next draw.
    myTextEndPosition = myFont->DrawText(nullptr, myText, GetPlacedFontRect(), GetPlacedStart());
}

CTextSprite::Point CTextSprite::GetCharPosition(int index)
{
    if (!myFont) return Point(myRect.x, myRect.y);
    return myFont->GetCharPosition(index, myText, GetPlacedFontRect());
}

int CTextSprite::GetCharIndexAt(const Point& point)
{
    if (!myFont) return 0;
    // A point in the sprite's margin right of or below its text (a click in
    // a text field beside the text's rectangle) counts as on the text's
    // nearest edge: past the text's end is its end, not its start. Left of
    // or above the text stays the start.
    const CRect<int> rect = GetPlacedFontRect();
    // Only the right and bottom are clamped: for a rectangle at x 10 with width 100, a click at x
    // 150 becomes 110, while one at x 5 stays 5.
    const Point inside(std::min(point.x, rect.x + rect.w), std::min(point.y, rect.y + rect.h));
    return myFont->GetCharIndexAt(inside, myText, rect);
}

CRect<int> CTextSprite::GetPlacedFontRect() const
{
    // Only the position shifts: a font rectangle (5, 3, 100, 30) in a sprite at (50, 20) becomes
    // (55, 23, 100, 30).
    return CRect<int>(myFontRect.x + myRect.x, myFontRect.y + myRect.y, myFontRect.w, myFontRect.h);
}

CTextSprite::Point CTextSprite::GetPlacedStart() const
{
    return Point(myFontStartPosition.x + myRect.x, myFontStartPosition.y + myRect.y);
}

void CTextSprite::PassCameraFlagToFont()
{
    // A font may have no sheet, in which case there is nothing to carry the flag.
    if (myFont && myFont->GetImage())
        myFont->GetImage()->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(myUseCamera));
}

bool RegisterTextSpriteMaker()
{
    CSpriteFactory* factory = CSpriteFactory::GetSingletonPtr();
    // Without a factory nothing is registered, and the caller learns it from the false result.
    if (!factory) return false;
    factory->RegisterMaker(SPRITE_NAME_TEXT, &CreateTextSprite);
    return factory->HasMaker(SPRITE_NAME_TEXT);
}

} // namespace kest
