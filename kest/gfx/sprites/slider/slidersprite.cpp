/*
 * Lays out two child sprites from one stored value and two stored rectangles. Reading XML,
 * SetValue, MoveTo, SetSprites and SetRects change that state and then run UpdateLayout, which
 * works out the children's places afresh from it. SetResizeMode only stores its flag, which shows
 * at the next layout. Layer, alpha, camera and animation calls go straight to the children present
 * at that moment and are not repeated for sprites set later.
 */
#include "kest/gfx/sprites/slider/slidersprite.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <climits>

namespace kest {

namespace {

CSprite* CreateSliderSprite() { return new CSliderSprite(); }

// The test is negated because every comparison with NaN is false, so NaN takes the first return.
float Clamp01(float value)
{
    // NaN becomes 0.
    if (!(value > 0.0f)) return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

} // namespace

CSliderSprite::CSliderSprite()
    : myTopRect(0, 0, 0, 0), myBottomRect(0, 0, 0, 0), myValue(1.0f), myResizeMode(true)
{
}

CSliderSprite::~CSliderSprite()
{
    myTop = nullptr;
    myBottom = nullptr;
}

int CSliderSprite::GetSpriteType() const { return SPRITE_TYPE_SLIDER; }

void CSliderSprite::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        // The type too, so that the factory reads a written slider back as one.
        context.AddAttribute("type", CAnyContainer(SpriteTypeToName(GetSpriteType())));
        context.AddAttribute("resize_rect", CAnyContainer(myResizeMode));
        XmlWriteChild(context, myBottomRect, "BottomRect");
        XmlWriteChild(context, myTopRect, "TopRect");
        // A sprite that is not there is written as an empty name.
        XmlWriteChild(context, myTop.Get() ? myTop->GetName() : std::string(), "TopSprite");
        XmlWriteChild(context, myBottom.Get() ? myBottom->GetName() : std::string(), "BottomSprite");
        XmlWriteChild(context, myValue, "Value");
        return;
    }
    if (!context.IsReading()) return;

    XmlReadAttribute(context.GetCurrentNode(), "resize_rect", myResizeMode);
    std::string topFile;
    std::string bottomFile;
    XmlReadChild(context, myBottomRect, "BottomRect");
    XmlReadChild(context, myTopRect, "TopRect");
    XmlReadChild(context, topFile, "TopSprite");
    XmlReadChild(context, bottomFile, "BottomSprite");
    XmlReadChild(context, myValue, "Value");
    // Left unclamped, a value of 1.5 would stretch a top rectangle 100 wide to 150.
    myValue = Clamp01(myValue);

    myTop = nullptr;
    myBottom = nullptr;
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    myBottom = factory->LoadOwnedSprite(bottomFile);
    myTop = factory->LoadOwnedSprite(topFile);
    if (myBottom.Get()) myBottom->SetRect(myBottomRect);
    UpdateLayout();
}

void CSliderSprite::SetLayer(int layer)
{
    if (myBottom.Get()) myBottom->SetLayer(layer);
    // A lower number lies further in front. The lowest int has nothing below it, and subtracting 1
    // would overflow.
    if (myTop.Get()) myTop->SetLayer(layer > INT_MIN ? layer - 1 : layer);
}

void CSliderSprite::SetSize(int w, int h)
{
    (void)w;
    (void)h;
}

void CSliderSprite::SetAlpha(int alpha)
{
    myAlpha = static_cast<unsigned char>(std::max(0, std::min(255, alpha)));
    if (myBottom.Get()) myBottom->SetAlpha(alpha);
    if (myTop.Get()) myTop->SetAlpha(alpha);
}

void CSliderSprite::MoveTo(int x, int y)
{
    if (myBottom.Get()) {
        // The step is measured from the bottom rectangle before it changes: from (0, 0) to (100,
        // 50), a top rectangle at (5, 2) goes to (105, 52).
        const int dx = x - myBottomRect.x;
        const int dy = y - myBottomRect.y;
        myBottomRect.x = x;
        myBottomRect.y = y;
        if (myTop.Get()) {
            myTopRect.x += dx;
            myTopRect.y += dy;
        }
    }
    UpdateLayout();
}

void CSliderSprite::PlayAnimation(const std::string& name)
{
    if (myBottom.Get()) myBottom->PlayAnimation(name);
    if (myTop.Get()) myTop->PlayAnimation(name);
}

void CSliderSprite::SetUseCamera(bool useCamera)
{
    if (myBottom.Get()) myBottom->SetUseCamera(useCamera);
    if (myTop.Get()) myTop->SetUseCamera(useCamera);
}

void CSliderSprite::SetValue(float value)
{
    value = Clamp01(value);
    // Both sides are clamped, so neither is NaN and the comparison can be relied on.
    if (value == myValue) return;
    myValue = value;
    UpdateLayout();
}

void CSliderSprite::UpdateLayout()
{
    if (myTop.Get()) {
        // Cut to whole pixels: 0.333 of a width of 100 gives 33.
        const int along = static_cast<int>(myValue * static_cast<float>(myTopRect.w));
        if (myResizeMode) {
            myTop->SetRect(CRect<int>(myTopRect.x, myTopRect.y, along, myTopRect.h));
        } else {
            // Half the top sprite's own width, cut towards zero: a knob 15 wide gives -7, so with
            // x 10, width 100 and value 0.5 it lands at 10 + 50 - 7 = 53.
            const int half = static_cast<int>(static_cast<float>(myTop->GetRect().w) * -0.5f);
            myTop->MoveTo(myTopRect.x + along + half, myTopRect.y);
        }
    }
    if (myBottom.Get()) myBottom->SetRect(myBottomRect);
}

void CSliderSprite::SetSprites(CSprite* bottom, CSprite* top)
{
    myBottom = bottom;
    myTop = top;
    UpdateLayout();
}

void CSliderSprite::SetRects(const CRect<int>& bottom, const CRect<int>& top)
{
    myBottomRect = bottom;
    myTopRect = top;
    UpdateLayout();
}

bool RegisterSliderSpriteMaker()
{
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    if (!factory) return false;
    factory->RegisterMaker(SPRITE_NAME_SLIDER, &CreateSliderSprite);
    return factory->HasMaker(SPRITE_NAME_SLIDER);
}

} // namespace kest
