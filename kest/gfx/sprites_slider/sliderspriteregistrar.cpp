// Gives the sprite factory its "sprite_slider" maker and the slider widgets
// their way to set a slider sprite's value, before main. Built as an OBJECT
// library (kest_slidersprite_registrar) so that no linker drops it.
#include "kest/gfx/sprites_slider/slidersprite.h"
#include "kest/ui/widget.h"

namespace {

void SetSliderSpriteValue(kest::CSprite* sprite, float value)
{
    if (kest::CSliderSprite* slider = dynamic_cast<kest::CSliderSprite*>(sprite)) slider->SetValue(value);
}

bool RegisterSlider()
{
    kest::ui::SetSliderValueSetter(&SetSliderSpriteValue);
    return kest::RegisterSliderSpriteMaker();
}

const bool theSliderSpriteRegistered = RegisterSlider();

} // namespace
