// Gives the sprite factory its "sprite_slider" maker, before main. Built as
// an OBJECT library (kest_slidersprite_registrar) so that no linker drops
// it. The slider widgets' value setter is the ui's (kest/ui).
#include "kest/gfx/sprites/slider/slidersprite.h"

namespace {

const bool theSliderSpriteRegistered = kest::RegisterSliderSpriteMaker();

} // namespace
