// Gives the sprite factory its "sprite_animated" maker before main. Built as
// an OBJECT library (kest_animation_registrar) so that no linker drops it.
#include "kest/gfx/animation/animatedsprite.h"

namespace {

const bool theAnimatedSpriteRegistered = kest::RegisterAnimatedSpriteMaker();

} // namespace
