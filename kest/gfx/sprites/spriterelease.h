// Timed sprite release: KillSpriteAfter keeps a share of a sprite for a
// while and then lets it go, so a caller can hand over an effect that should
// vanish shortly and drop its own handle at once. The sprite is deleted when
// the last handle goes, which may be this one or a later one elsewhere.
//
// The hold is a fake thread of the main loop (kest/tasks/fakethread.h), owned
// by the fake-thread run; it measures its own timer, so the release can come
// later than asked (window without focus), never earlier. Main thread only.
#ifndef KEST_GFX_SPRITES_SPRITERELEASE_H
#define KEST_GFX_SPRITES_SPRITERELEASE_H

#include "kest/gfx/sprites/sprite.h"

namespace kest {

// A null handle is accepted; a negative time counts as 0 (released at the
// first step of the fake-thread run).
void KillSpriteAfter(CSmartPtr<CSprite>& sprite, int ms);

} // namespace kest

#endif
