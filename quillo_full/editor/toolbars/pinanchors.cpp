/*
 * Turns a press into a pin number by its nearest anchor, with no distance limit, so even a far
 * press picks one.
 */
#include "quillo_full/editor/toolbars/pinanchors.h"

#include <algorithm>

namespace quillo {

const CPinAnchors WALL_PIN_ANCHORS = {{CVector2<float>(42, 821), CVector2<float>(77, 808), CVector2<float>(75, 839)}};
const CPinAnchors GAME_PIN_ANCHORS = {
    {CVector2<float>(468, 833), CVector2<float>(449, 803), CVector2<float>(485, 803)}};

int PickPin(const CPinAnchors& anchors, const CVector2<float>& press)
{
    const float d1 = (press - anchors.anchors[0]).Length();
    const float d2 = (press - anchors.anchors[1]).Length();
    const float d3 = (press - anchors.anchors[2]).Length();
    // A wall press at (76, 823.5) is equally far from pins 2 and 3, so this fails and 2 is
    // returned.
    if (d3 < std::min(d1, d2)) return 3;
    return d2 < d1 ? 2 : 1;
}

} // namespace quillo
