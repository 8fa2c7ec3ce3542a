// Gives the slider widgets their way to set a slider sprite's value, before
// main. Part of kest_ui_registrar (an OBJECT library) so that no linker
// drops it; the sprite factory's "sprite_slider" maker is registered by the
// sprite kind itself (kest_slidersprite_registrar).
#include "kest/gfx/sprites/slider/slidersprite.h"
#include "kest/ui/widget.h"

namespace {

void SetSliderSpriteValue(kest::CSprite* sprite, float value)
{
    if (kest::CSliderSprite* slider = dynamic_cast<kest::CSliderSprite*>(sprite)) slider->SetValue(value);
}

bool RegisterSliderSetter()
{
    kest::ui::SetSliderValueSetter(&SetSliderSpriteValue);
    return true;
}

const bool theSliderSetterRegistered = RegisterSliderSetter();

} // namespace
