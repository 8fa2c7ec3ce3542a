// Gives the sprite factory its "sprite_collection" maker before main. Built
// as an OBJECT library (kest_spritecollection_registrar) so that no linker
// drops it.
#include "kest/gfx/sprites/collection/spritecollection.h"

namespace {

const bool theSpriteCollectionRegistered = kest::RegisterSpriteCollectionMaker();

} // namespace
