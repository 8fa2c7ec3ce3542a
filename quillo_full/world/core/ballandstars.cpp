// The ball and the stars: making, kicking, resetting and the bounce of the
// ball; adding, collecting and removing stars.
#include "kest/gfx/sprites/spritefactory.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

namespace quillo {

using kest::physics::CShapeDef;

namespace {

const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

} // namespace

// The ball is made by CreateBall, and the undo snapshot comes last so that it already holds the
// new ball.
void CPhysicsTask::AddBall(const CVector2<float>& point)
{
    myImpl->CreateBall(point);
    UpdateUndoState();
}

void CPhysicsTask::AddCollectable(const CVector2<float>& point)
{
    myImpl->AddCollectable(point);
    UpdateUndoState();
}
void CPhysicsTask::ResetBody(b2Body* body)
{
    if (body) myImpl->ResetBody(body);
}

// The impl applies the push first. Outside the editor the scripts then hear which side was
// clicked: a force.x above 0 counts as a click on the left, one below 0 as a click on the right,
// and exactly 0 tells them nothing.
void CPhysicsTask::KickBall(const CVector2<float>& force, float torque)
{
    myImpl->KickBall(force, torque);
    if (myImpl->myEditorMode) return;
    if (force.x > 0)
        myImpl->myScriptedEvents.OnBallClickLeft();
    else if (force.x < 0)
        myImpl->myScriptedEvents.OnBallClickRight();
}

void CPhysicsTask::CPhysicsTaskImpl::CreateBall(const CVector2<float>& point)
{
    CShapeDef circle;
    circle.kind = CShapeDef::CIRCLE;
    circle.radius = 0.75f;
    circle.friction = myDefaultFriction;
    // As a level read back gives it, so a save and a load keep the ball.
    circle.restitution = Gameplay().quilloBallRestitution;
    circle.density = 1.0f;
    const kest::CSpritePtr sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(BALL_SPRITE));
    CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr, sprite);
    // The ball is one circle at angle 0, not removeable, of object type 1.
    b2Body* body = CreateBody(point, 0, {circle}, bridge, false, 1);
    if (!body) {
        // CreateBody refused the shape, so the bridge still belongs to this method. On success the
        // body owns it and it must not be deleted here.
        delete bridge;
        return;
    }
    // FixRestitution knows the ball by exactly this name.
    bridge->myName = "da_ball";
    // ResetBody leaves a body alone when its bridge has no reset state, so without this the ball
    // could not be put back.
    bridge->SetResetState(new CResetState);
}

// Only fixtures whose restitution is exactly 0 are changed, so a value set on purpose stays.
// Bodies without a bridge are skipped even with fixAll.
void CPhysicsTask::CPhysicsTaskImpl::FixRestitution(bool fixAll)
{
    if (!myWorld) return;
    const GameplayOptions& options = Gameplay();
    for (b2Body* body = myWorld->GetBodyList(); body; body = body->GetNext()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) continue;
        const bool ball = bridge->myName == "da_ball";
        if (!ball && !fixAll) continue;
        const float restitution = ball ? options.quilloBallRestitution : options.physicsDefaultRestitution;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (fixture->GetRestitution() == 0) fixture->SetRestitution(restitution);
    }
}

void CPhysicsTask::CPhysicsTaskImpl::KickBall(const CVector2<float>& force, float torque)
{
    b2Body* ball = FindBall();
    if (!ball || !myWorld || myWorld->IsLocked()) return;
    // Read before the wake-up below, because the halving further down depends on whether the ball
    // was at rest when the kick came.
    const bool wasAwake = ball->IsAwake();
    if (!wasAwake) ball->SetAwake(true);

    float fx = force.x;
    bool push = false;
    // The force that would give the ball its present horizontal speed in one step. With mass 2,
    // speed 3 and a step of 0.02 this is 300: a kick of 500 keeps 200, and half of that, 100,
    // reaches an awake ball. A kick of -100 against that motion becomes -400, so it also brakes.
    const float m = ball->GetMass() * ball->GetLinearVelocity().x / myTimeStep;
    if ((fx > 0 && fx > m) || (fx < 0 && fx < m)) {
        fx -= m;
        push = true;
    }
    const float w = ball->GetAngularVelocity();
    if ((torque > 0 && torque > w) || (torque < 0 && torque < w)) {
        torque -= w;
        push = true;
    }
    if (wasAwake) {
        fx /= 2;
        torque /= 2;
    }
    if (!push) return;
    // Both calls only add to the ball's force and torque, which Box2D turns into motion at the
    // next step.
    ball->ApplyTorque(torque, true);
    ball->ApplyForce(b2Vec2(fx, 0), b2Vec2(myBallPosition.x, myBallPosition.y), true);
}

// Does nothing without a bridge or a reset state, or while the world is locked, when Box2D does
// not allow a body to be moved.
void CPhysicsTask::CPhysicsTaskImpl::ResetBody(b2Body* body)
{
    CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (!bridge || !bridge->GetResetState() || !myWorld || myWorld->IsLocked()) return;
    // Copied by value, so the lines below do not depend on the bridge's own state object.
    const CResetState state = *bridge->GetResetState();
    DetachBody(body);
    // Putting the body to sleep clears its forces; waking it again keeps it
    // from hanging asleep where it was put.
    body->SetAwake(false);
    body->SetAwake(true);
    body->SetTransform(b2Vec2(state.x, state.y), state.angle);
    // Velocities are set after the sleep and wake above, because putting a body to sleep zeroes
    // them.
    body->SetLinearVelocity(b2Vec2(state.vx, state.vy));
    body->SetAngularVelocity(state.angularVelocity);
}

void CPhysicsTask::CPhysicsTaskImpl::ResetBall()
{
    if (b2Body* ball = FindBall()) ResetBody(ball);
}

void CPhysicsTask::CPhysicsTaskImpl::AddCollectable(const CVector2<float>& point)
{
    CCollectable star;
    star.position = point;
    star.sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(STAR_SPRITE));
    star.PlaceSprite();
    // A star's id is its index in the list; CollectOrRemove restores this after a removal.
    star.id = static_cast<int>(myCollectables.size());
    myCollectables.push_back(star);
}

// Removing takes the star out of the list, while collecting only marks it and drops its picture,
// so the other stars keep their indices and ids. An index out of range is ignored.
void CPhysicsTask::CPhysicsTaskImpl::CollectOrRemove(int index, bool remove)
{
    if (index < 0 || index >= static_cast<int>(myCollectables.size())) return;
    if (remove) {
        // The last star fills the gap, so list order is not kept. Of stars 0 to 3, removing 1 puts
        // star 3 at index 1, and the loop below gives it id 1.
        myCollectables[index] = myCollectables.back();
        myCollectables.pop_back();
        for (size_t i = 0; i < myCollectables.size(); ++i) myCollectables[i].id = static_cast<int>(i);
        return;
    }
    CCollectable& star = myCollectables[index];
    if (star.collected) return;
    star.sprite = kest::CSpritePtr();
    // Set before the listener is called, so collecting the same star again from there returns
    // early.
    star.collected = true;
    if (ICollectableListener* listener = GetCollectableListener()) {
        const CVector2<int> pixels = CCamera::GetSingletonPtr()->PhysicsToWorld(star.position);
        // The listener may clear the level: nothing of the star is read after.
        listener->OnCollected(star.id, CVector2<float>(static_cast<float>(pixels.x), static_cast<float>(pixels.y)));
    }
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveCollectableAt(const CVector2<float>& point)
{
    const int index = FindCollectableAt(myCollectables, point);
    // A collected star is never found by FindCollectableAt, so a click on its old place falls
    // through to whatever else lies there.
    if (index < 0) return false;
    CollectOrRemove(index, true);
    return true;
}

} // namespace quillo
