// The road from a finished stroke to the level world, as the mouse controller
// takes it: recognise the stroke, fall back to a plain box where the
// recognition found no size, and hand the shape to the world's entry
// operation of its kind (a rope when asked). A stroke small enough for a pin
// is left to the caller, which places pins. Main thread only.
#ifndef QUILLO_STROKE_STROKEBODY_H
#define QUILLO_STROKE_STROKEBODY_H

#include "kest/gfx/sprites/sprite.h"
#include "quillo_full/play/stroke/shaperecognizer.h"
#include "quillo_full/play/stroke/strokesettings.h"

#include <vector>

class b2Body;

namespace quillo {

class CMousePath;
class IPlayFront;

struct CStrokeFlags
{
    bool isStatic = false;
    bool removeable = true;
    bool rope = false;  // the rope tool
    kest::CSpritePtr sprite;  // the body's picture, may be empty
};

struct CStrokeResult
{
    enum EOutcome
    {
        BODY,     // body holds it
        ROPE,     // rope holds the pieces
        PIN,      // small enough for a pin: nothing made here
        REFUSED   // the world made nothing (the reason is in the log)
    };

    EOutcome outcome = REFUSED;
    b2Body* body = nullptr;
    std::vector<b2Body*> rope;
    CRecognizedShape shape;  // as handed to the world
};

// The shape a finished stroke stands for: recognised, then the plain-box
// fallback where the recognition found no size. pinSized: the stroke is small
// enough for a pin (at least 3 path points), centred at pinCentre (world
// units); the caller decides whether a pin goes there.
struct CPreparedStroke
{
    CRecognizedShape shape;
    bool pinSized = false;
    CVector2<float> pinCentre = CVector2<float>(0, 0);
};
CPreparedStroke PrepareStroke(const CMousePath& path, const CStrokeSettings& settings);

// The prepared shape into the world by its kind, or as rope pieces.
CStrokeResult AddShapeToWorld(IPlayFront& world, const CRecognizedShape& shape, const CStrokeFlags& flags);

// Both: a pin-sized stroke is reported as PIN and not added.
CStrokeResult AddStrokeToWorld(IPlayFront& world, const CMousePath& path, const CStrokeFlags& flags,
                               const CStrokeSettings& settings);

} // namespace quillo

#endif
