// What the mouse controller tells its one listener (the playback recorder):
// the player's actions as they become part of the level.
#ifndef QUILLO_CONTROLLER_MOUSECONTROLLERLISTENER_H
#define QUILLO_CONTROLLER_MOUSECONTROLLERLISTENER_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

namespace quillo {

class CMousePath;

class IMouseControllerListener
{
public:
    virtual ~IMouseControllerListener() {}
    // A finished stroke that is about to become an object.
    virtual void OnMousePath(const CMousePath& stroke, const kest::CColor<unsigned char>& color) = 0;
    // A right click that erased at the point, or a ball kick with a
    // direction of 0 or less.
    virtual void OnRightClick(const CVector2<int>& point) = 0;
    // A ball kick with a positive direction.
    virtual void OnLeftClick(const CVector2<int>& point) = 0;
};

} // namespace quillo

#endif
