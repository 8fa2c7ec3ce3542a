// IPlayFront: the level world as the player's mouse meets it, and all of it
// that the mouse controllers and the stroke code may reach: strokes into
// bodies and ropes, the player's pins, the ball's kick and position, the
// erase at a point and the editor history's snapshot. The physics task
// implements it (see physicstask.h for what each call does); the front does
// not own the world. World units; main thread only.
#ifndef QUILLO_WORLD_CORE_PLAYFRONT_H
#define QUILLO_WORLD_CORE_PLAYFRONT_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <vector>

class b2Body;

namespace quillo {

class CUserPin;

class IPlayFront
{
public:
    virtual ~IPlayFront() {}

    // Strokes: one body of its kind, or a rope's bare pieces, or a rope.
    virtual b2Body* AddObject(const CVector2<float>& centre, float angle, const CVector2<float>& size, int objectType,
                              bool isStatic, bool removeable, const std::vector<CVector2<float> >& outline,
                              const kest::CSpritePtr& sprite = kest::CSpritePtr()) = 0;
    virtual b2Body* AddPolygonObject(const CVector2<float>& centre, float angle,
                                     const std::vector<CVector2<float> >& outline, int objectType, bool isStatic,
                                     bool removeable, const kest::CSpritePtr& sprite = kest::CSpritePtr()) = 0;
    virtual b2Body* AddLineObject(const CVector2<float>& centre, float angle,
                                  const std::vector<CVector2<float> >& outline, int objectType, bool isStatic,
                                  bool removeable, const kest::CSpritePtr& sprite = kest::CSpritePtr()) = 0;
    virtual std::vector<b2Body*> CreateRopePieces(const CVector2<float>& base,
                                                  const std::vector<CVector2<float> >& points, short groupIndex) = 0;
    virtual int AddRope(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& points,
                        const kest::CColor<unsigned char>& color, bool removeable) = 0;

    // Pins.
    virtual CUserPin* FindUserPinAt(const CVector2<float>& point, float margin) const = 0;
    virtual bool PlaceUserPin(const CVector2<float>& point, const kest::CColor<unsigned char>& color) = 0;

    // The ball.
    virtual CVector2<float> GetBallPosition() const = 0;
    virtual void KickBall(const CVector2<float>& force, float torque) = 0;

    // The player's erase, and the level to the editor's history.
    virtual void EraseAt(const CVector2<float>& point) = 0;
    virtual void UpdateUndoState() = 0;
};

} // namespace quillo

#endif
