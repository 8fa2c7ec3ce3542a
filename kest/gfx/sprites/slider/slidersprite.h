// Slider sprites: a value between 0 and 1 shown by two sprites of the
// slider's own, a bottom sprite (track or frame) and a top sprite (fill or
// knob) drawn in front of it. In resize mode the top sprite grows from the
// left of its rectangle with the value; in move mode its middle sits at the
// value's place along the rectangle. The slider itself shows nothing: it
// places, layers, fades and animates its two sprites, which the root layer
// draws.
//
// Sprite XML (type "sprite_slider"):
//   <Sprite type="sprite_slider" resize_rect="1">
//     <BottomRect x="0" y="0" w="200" h="24"/>   where the bottom sprite is
//     <TopRect x="4" y="4" w="192" h="16"/>      where the top one is laid out
//     <TopSprite>fill.png</TopSprite>            sprite files
//     <BottomSprite>track.png</BottomSprite>
//     <Value>0.5</Value>                         clamped to 0..1
//   </Sprite>
//
// RegisterSliderSpriteMaker gives the sprite factory its maker; the OBJECT
// library kest_slidersprite_registrar calls it before main. The slider owns
// its two sprites. Main thread only.
#ifndef KEST_GFX_SPRITES_SLIDER_SLIDERSPRITE_H
#define KEST_GFX_SPRITES_SLIDER_SLIDERSPRITE_H

#include "kest/gfx/sprites/sprite.h"

#include <string>

namespace kest {

class CSliderSprite : public CSprite
{
public:
    CSliderSprite();
    ~CSliderSprite() override;

    using CSprite::GetRect;

    int GetSpriteType() const override;
    // The slider's own XML; nothing of the base sprite's.
    void Serialize(CXmlSerializeContext& context) override;
    // The bottom sprite gets the layer, the top sprite the one in front; the
    // slider's own layer stays.
    void SetLayer(int layer) override;
    // The two sprites keep their rectangles.
    void SetSize(int w, int h) override;
    void SetAlpha(int alpha) override;
    // The bottom rectangle goes to (x, y), the top one keeps its offset.
    void MoveTo(int x, int y) override;
    void PlayAnimation(const std::string& name) override;
    void SetUseCamera(bool useCamera) override;

    // Clamped to 0..1; lays out again when it changes.
    void SetValue(float value);
    float GetValue() const { return myValue; }
    void UpdateLayout();

    // Sprites are taken over (null: none); then laid out.
    void SetSprites(CSprite* bottom, CSprite* top);
    void SetRects(const CRect<int>& bottom, const CRect<int>& top);
    void SetResizeMode(bool resize) { myResizeMode = resize; }
    bool GetResizeMode() const { return myResizeMode; }
    CSprite* GetTopSprite() const { return myTop.Get(); }
    CSprite* GetBottomSprite() const { return myBottom.Get(); }
    const CRect<int>& GetTopRect() const { return myTopRect; }
    const CRect<int>& GetBottomRect() const { return myBottomRect; }

private:
    CSpritePtr myTop;
    CSpritePtr myBottom;
    CRect<int> myTopRect;
    CRect<int> myBottomRect;
    float myValue;
    bool myResizeMode;
};

// True once the factory knows "sprite_slider".
bool RegisterSliderSpriteMaker();

} // namespace kest

#endif
