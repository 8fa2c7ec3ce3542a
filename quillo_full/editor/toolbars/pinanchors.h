// Which pin a press on a toolbar's pin button takes: the pins button shows
// three wall pins, the game-pins button three pre-set game pins, and the
// press picks the nearest of three anchor points (world pixels). Ties go to
// the lower number.
#ifndef QUILLO_EDITOR_TOOLBARS_PINANCHORS_H
#define QUILLO_EDITOR_TOOLBARS_PINANCHORS_H

#include "kest/utils/math/vector2.h"

namespace quillo {

struct CPinAnchors
{
    CVector2<float> anchors[3];
};

// The wall pins ("data/gfx/pin_0" n ".xml") and the game pins
// ("data/gfx/game_pin_0" n ".xml").
extern const CPinAnchors WALL_PIN_ANCHORS;
extern const CPinAnchors GAME_PIN_ANCHORS;

// 1, 2 or 3: 3 only when strictly nearer than both others, 2 only when
// strictly nearer than 1. Distances in single precision.
int PickPin(const CPinAnchors& anchors, const CVector2<float>& press);

} // namespace quillo

#endif
