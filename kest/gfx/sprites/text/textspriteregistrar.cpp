// Gives the sprite factory its "sprite_text" maker before main. Built as an
// OBJECT library (kest_textsprite_registrar) so that no linker drops it.
#include "kest/gfx/sprites/text/textsprite.h"

namespace {

const bool theTextSpriteRegistered = kest::RegisterTextSpriteMaker();

} // namespace
