/*
 * Builds a Box2D body in two stages: everything is checked on local fixture definitions first, and
 * the world is touched only once at least one shape has passed. Shapes go through conversion, then
 * a mass check that depends on their order, and the survivors are attached in the order that check
 * approved. A refusal therefore leaves no half-built body behind.
 */
#include "quillo_full/world/model/bodyfactory.h"

#include "kest/physics/additions.h"
#include "kest/utils/log/log.h"
#include "kest/utils/math/vector2.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

// The finite tests matter most for the angle, which has no range limit here; the coordinates must
// also lie within MAX_COORDINATE on both axes.
bool IsSoundPlacement(const CVector2<float>& position, float angle)
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle) &&
           std::fabs(position.x) <= kest::physics::MAX_COORDINATE &&
           std::fabs(position.y) <= kest::physics::MAX_COORDINATE;
}

} // namespace

b2Body* CreateCheckedBody(b2World* world, b2BodyDef def, const std::vector<kest::physics::CShapeDef>& shapes,
                          const std::string& caller)
{
    if (!world || world->IsLocked()) {
        Log().Error() << caller << " - no body made while the world steps" << std::endl;
        return nullptr;
    }
    if (!IsSoundPlacement(CVector2<float>(def.position.x, def.position.y), def.angle)) {
        Log().Error() << caller << " - refused: position or angle not finite or too far out" << std::endl;
        return nullptr;
    }
    const size_t maxShapes = static_cast<size_t>(MAX_BODY_SHAPES);
    if (shapes.size() > maxShapes)
        Log().Warning() << caller << " - " << shapes.size() << " shapes, only the first " << maxShapes
                        << " are used" << std::endl;

    // With 70 shapes given, count is 64 and the last six are never looked at.
    const size_t count = std::min(shapes.size(), maxShapes);
    std::vector<b2CircleShape> circles(count);
    std::vector<b2PolygonShape> polygons(count);
    // These vectors get their full size up front and must not grow later: accepted keeps pointers
    // into fixtures, and a fixture definition refers to its shape by pointer.
    std::vector<b2FixtureDef> fixtures(count);
    std::vector<const b2FixtureDef*> accepted;
    bool dynamic = false;
    for (size_t i = 0; i < count; ++i) {
        std::string why;
        if (!kest::physics::MakeFixtureDef(shapes[i], circles[i], polygons[i], fixtures[i], &why)) {
            Log().Warning() << caller << " - shape " << i << " skipped: " << why << std::endl;
            continue;
        }
        accepted.push_back(&fixtures[i]);
        if (fixtures[i].density > 0) dynamic = true;
    }
    // A small shape far from the body's centre (the first piece of a long
    // stroke) cannot come first, but is sound once the others carry the
    // body's turning: it is tried again after them.
    std::vector<bool> massOk = kest::physics::CheckMassUpdates(accepted, dynamic);
    std::vector<const b2FixtureDef*> ordered;
    // Pass 0 takes the shapes that passed and pass 1 those that failed, each group in its old
    // order. Results of false, true, true turn shapes 0, 1, 2 into 1, 2, 0.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < accepted.size(); ++i)
            if (massOk[i] == (pass == 0)) ordered.push_back(accepted[i]);
    // The results belong to one particular order, so a changed order needs a new check; with an
    // unchanged order the first results still match index for index.
    if (ordered != accepted) massOk = kest::physics::CheckMassUpdates(ordered, dynamic);
    std::vector<const b2FixtureDef*> sound;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (massOk[i])
            sound.push_back(ordered[i]);
        else
            Log().Warning() << caller << " - a shape skipped: too small to turn so far from the body's centre"
                            << std::endl;
    }
    if (sound.empty()) {
        Log().Error() << caller << " - refused: none of its " << shapes.size() << " shapes can be built"
                      << std::endl;
        return nullptr;
    }

    // A dynamic body without mass would get a mass of 1 from Box2D.
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    b2Body* body = world->CreateBody(&def);
    if (!body) return nullptr;
    // The order of sound is kept because the mass check was made for it. Box2D clones each shape
    // here, so the local vectors may go when the function returns.
    for (const b2FixtureDef* fixture : sound) body->CreateFixture(fixture);
    return body;
}

} // namespace quillo
