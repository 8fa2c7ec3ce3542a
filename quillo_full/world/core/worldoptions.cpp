/*
 * Takes a copy of the gameplay and debug options the physics world needs, so a later change to the
 * global options shows only after another read. Width and height are raised to at least 1; the
 * rest pass through as set.
 */
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include <algorithm>

namespace quillo {

CWorldOptions CWorldOptions::Read()
{
    // The global options, with their gameplay and debug parts, must exist first: no pointer is
    // tested.
    const CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    const GameplayOptions& gameplay = *options->myGameplay;
    CWorldOptions world;
    // A world box that is not a positive size would remove every body at once.
    world.worldWidth = gameplay.physicsWorldWidth > 1 ? gameplay.physicsWorldWidth : 1;
    world.worldHeight = gameplay.physicsWorldHeight > 1 ? gameplay.physicsWorldHeight : 1;
    world.defaultDensity = gameplay.physicsDefaultDensity;
    world.defaultRestitution = gameplay.physicsDefaultRestitution;
    world.lineBoxThickness = gameplay.physicsLineBoxThickness;
    world.useOnlyLineMethod = gameplay.useOnlyLineMethod;
    world.resetBallIfShapeLifting = gameplay.resetBallIfShapeLifting;
    world.gameResetThingsIfLevelFinished = gameplay.gameResetThingsIfLevelFinished;
    world.playSoundEffects = gameplay.playSoundEffects;
    world.showCollisions = options->myDebug->physicsShowCollisions;
    return world;
}

} // namespace quillo
