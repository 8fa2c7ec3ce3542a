/*
 * Turns stroke pixels into physics units by way of whole pixels, and bundles the game's camera and
 * options by reference.
 */
#include "quillo_full/play/stroke/strokesettings.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"

#include <cmath>

namespace quillo {

// Casting a float outside int's range is undefined, hence the test before the cast; -0.9 gives 0.
int WholePixel(float value) { return std::isfinite(value) && std::fabs(value) < 1e9f ? static_cast<int>(value) : 0; }

CVector2<float> CStrokeSettings::ToPhysics(const CVector2<float>& pixels) const
{
    return camera.WorldToPhysics(CVector2<int>(WholePixel(pixels.x), WholePixel(pixels.y)));
}

CStrokeSettings GameStrokeSettings()
{
    const CGlobalOptions& options = *CGlobalOptions::GetSingletonPtr();
    return CStrokeSettings{*CCamera::GetSingletonPtr(), *options.myGameplay, *options.myGame, *options.myDebug};
}

} // namespace quillo
