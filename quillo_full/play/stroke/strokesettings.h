// What the stroke code reads of the game: the camera, whose one rule turns
// stroke pixels into physics units, and the option records, read as they
// stand at each stroke (a console change applies to the next one). Whoever
// owns strokes (the mouse controllers) is handed these at construction and
// passes them on; GameStrokeSettings gives the game's own camera and options.
// The referenced objects outlive every holder; main thread only.
#ifndef QUILLO_STROKE_STROKESETTINGS_H
#define QUILLO_STROKE_STROKESETTINGS_H

#include "kest/utils/math/vector2.h"

namespace quillo {

class CCamera;
class DebugOptions;
class GameOptions;
class GameplayOptions;

struct CStrokeSettings
{
    const CCamera& camera;
    const GameplayOptions& gameplay;
    const GameOptions& game;
    const DebugOptions& debug;

    // A stroke pixel (any float, as read from a file too) in physics units:
    // truncated to whole pixels first, as every stroke point is.
    CVector2<float> ToPhysics(const CVector2<float>& pixels) const;
};

// The game's camera and option store.
CStrokeSettings GameStrokeSettings();

// Truncated toward zero; not finite or beyond a billion gives 0.
int WholePixel(float value);

} // namespace quillo

#endif
