// The checked body factory every body of a level world goes through, the
// level world's own (core/internal) and the bodies read from a document.
#ifndef QUILLO_WORLD_MODEL_BODYFACTORY_H
#define QUILLO_WORLD_MODEL_BODYFACTORY_H

#include "kest/physics/shapes.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

namespace quillo {

// The most shapes one body holds.
constexpr int MAX_BODY_SHAPES = 64;

// A body of the shapes, each checked first: at most MAX_BODY_SHAPES are used, a refused
// one is skipped with a warning that names the caller, and the body is
// static when no shape left has a density (the type of def is not looked
// at). Null, with an error line, when no shape is left, when the placement
// is not finite or too far out, or while the world steps.
b2Body* CreateCheckedBody(b2World* world, b2BodyDef def, const std::vector<kest::physics::CShapeDef>& shapes,
                          const std::string& caller);

} // namespace quillo

#endif
