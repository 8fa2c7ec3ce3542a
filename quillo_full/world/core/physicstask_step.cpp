// The level world's step: forces, the world step, the rules after it and the
// contact dispatch.
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <algorithm>

namespace quillo {

namespace {

// Each update moves the level by one tick and then settles what the tick caused. Update reads the
// options, applies the constant forces, steps the world, runs the script events, tells the
// contacts, and checks for a finished level and for overload. The contacts come from the list the
// step leaves behind, so they are told after it. Script and listeners may clear the level in the
// middle of a loop, so loops that call them compare myWorldGeneration with the value they started
// with and leave when it differs.
CVector2<float> ToVector(const b2Vec2& v) { return CVector2<float>(v.x, v.y); }

// One contact point, taken from the contact list before any listener runs.
struct CHit
{
    b2Body* a;
    b2Body* b;
    float speed;
    CVector2<float> point;
};

b2Vec2 VelocityAt(const b2Body* body, const b2Vec2& p)
{
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 x = body->GetPosition();
    // Adds the turning part, w times the arm turned by a quarter. A body at (1, 0) without linear
    // speed and with w = 2 moves at (0, 4) in the point (3, 0).
    return b2Vec2(v.x - w * (p.y - x.y), v.y + w * (p.x - x.x));
}

} // namespace

void CPhysicsTask::CPhysicsTaskImpl::Update(float dt)
{
    // One copy serves the whole update, so an option changed by a listener takes effect on the
    // next one.
    myOptions = CWorldOptions::Read();
    // Box2D gathers forces and uses them up in the next world step, so they must be applied before
    // Step.
    ApplyConstantForces();
    Step(dt);
    // The script clock moves by a fixed tick, not by dt, and stands still while dt is zero.
    if (dt > 0) myScriptedEvents.Update(static_cast<unsigned>(myEventTickMs));
    DispatchContacts();
    CheckLevelFinished();
    CheckOverload();
}

void CPhysicsTask::CPhysicsTaskImpl::ApplyConstantForces()
{
    if (!myUseConstantForces) return;
    for (auto& force : myConstantForces) force->Apply(0.017f);
}

void CPhysicsTask::CPhysicsTaskImpl::Step(float dt)
{
    // Once the pair overflow flag is set nothing here moves any more; CheckOverload then tells the
    // player.
    if (!myWorld || kest::physics::b2GetPairOverflow()) return;
    // A zero dt means a paused world: the graphics still follow the bodies, so a body moved by
    // hand is drawn in its new place, but no rule below runs.
    if (dt == 0) {
        for (b2Body* body = myWorld->GetBodyList(); body; body = body->GetNext())
            if (CQuilloGraphicsBridge* bridge = GetBridge(body))
                bridge->Update(ToVector(body->GetPosition()), body->GetAngle(), CVector2<float>(0, 0));
        return;
    }

    // The length of the step is myTimeStep. The value of dt only decides between paused and
    // running, so a longer frame does not move the world further.
    myWorld->Step(myTimeStep, ITERATIONS, ITERATIONS);
    kest::physics::UpdatePairOverflow(*myWorld);
    CheckBoundary();
    myBreakableJoints.CheckBreaks(*myWorld);

    // Taken after the boundary check, just before the loop whose star listeners can clear the
    // world.
    const unsigned generation = myWorldGeneration;
    for (b2Body* body = myWorld->GetBodyList(); body;) {
        // The next body is read first because CheckResettableBody may remove this one, and its
        // link must not be read after that.
        b2Body* next = body->GetNext();
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (bridge) {
            bridge->Update(ToVector(body->GetPosition()), body->GetAngle(), CVector2<float>(0, 0));
            const b2Fixture* first = body->GetFixtureList();
            if (first && bridge->myName == "da_ball") {
                CVector2<float> ball(0, 0);
                float radius = 0;
                if (first->GetType() == b2Shape::e_circle) {
                    myBallPosition = ToVector(body->GetPosition());
                    myBallRadius = first->GetShape()->m_radius;
                    ball = myBallPosition;
                    radius = myBallRadius;
                }
                // Goes by index and reads the size anew each turn, because collecting a star may
                // change the list.
                for (size_t i = 0; i < myCollectables.size(); ++i) {
                    const CCollectable& star = myCollectables[i];
                    if (star.collected) continue;
                    // Ball and star touch when their centres are closer than both radii together:
                    // 0.5 and 0.25 give a reach of 0.75, compared as 0.5625.
                    const float reach = radius + star.radius;
                    if ((star.position - ball).LengthSquared() < reach * reach)
                        CollectOrRemove(static_cast<int>(i), false);
                    // The star's listener may have cleared the level.
                    if (generation != myWorldGeneration) return;
                }
            }
        }
        CheckResettableBody(body);
        body = next;
    }

    // Wall pins travel with the bodies they hold. Any revolute joint with user data is taken for a
    // wall pin's joint, as MakeWallPinJoint sets it, so revolute joints made for other purposes
    // must leave that pointer zero.
    for (b2Joint* joint = myWorld->GetJointList(); joint; joint = joint->GetNext())
        if (joint->GetType() == e_revoluteJoint)
            if (CWallPin* pin = reinterpret_cast<CWallPin*>(joint->GetUserData().pointer))
                pin->MoveTo(joint->GetAnchorA());

    myBallTracker.Step(myBallPosition);
    // Three lifts count as one case of drawing under the ball. The count starts again and the
    // statistic grows even when the option keeps the ball from being reset.
    if (myBallTracker.GetLiftCount() >= 3) {
        if (myOptions.resetBallIfShapeLifting) ResetBall();
        myBallTracker.SetLiftCount(0);
        ++myScriptedEvents.GetLevelStats().myDrawingUnderTheBall;
    }

    // Comes last, so that the pins follow the places bodies have after any reset or removal above.
    if (myUserPins) myUserPins->FollowBodies();
}

void CPhysicsTask::CPhysicsTaskImpl::CheckBoundary()
{
    b2AABB box;
    // The options give half extents: a worldWidth of 50 allows x from -50 to 50.
    box.lowerBound.Set(-myOptions.worldWidth, -myOptions.worldHeight);
    box.upperBound.Set(myOptions.worldWidth, myOptions.worldHeight);
    // Bodies are gathered first and removed after the walk, since removing one would break the
    // list being walked.
    std::vector<b2Body*> outside;
    for (b2Body* body = myWorld->GetBodyList(); body; body = body->GetNext()) {
        // Static and sleeping bodies have not moved.
        if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
        // One fixture part wholly outside the box is enough to lose the whole body; a part that
        // still overlaps the edge is not. The break keeps a body from being listed twice.
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            bool gone = false;
            for (int32 i = 0; i < fixture->GetShape()->GetChildCount(); ++i)
                if (!b2TestOverlap(fixture->GetAABB(i), box)) gone = true;
            if (gone) {
                outside.push_back(body);
                break;
            }
        }
    }
    for (b2Body* body : outside) NotifyBoundaryViolated(body);
}

void CPhysicsTask::CPhysicsTaskImpl::NotifyBoundaryViolated(b2Body* body)
{
    CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (bridge && (bridge->myName == "da_ball" || bridge->GetResetState()))
        kest::CLog::GetSingletonPtr()->Error()
            << "Physics broken, kinda. A resetable body passed the boarders and leaked and died." << std::endl;
    RemoveBody(body, true);
}

void CPhysicsTask::CPhysicsTaskImpl::CheckResettableBody(b2Body* body)
{
    CQuilloGraphicsBridge* bridge = GetBridge(body);
    if (!bridge || !bridge->GetResetState()) return;
    const b2Vec2 p = body->GetPosition();
    // This box is tighter than the world boundary can be and is not even in y: (0, 16) is outside
    // while (0, -39) is still inside.
    if (!(p.y > 15 || p.y < -40 || p.x < -35 || p.x > 35)) return;
    // After the level is finished a stray body is removed instead of brought back, unless the
    // option asks for resets even then.
    if (!myLevelFinished || myOptions.gameResetThingsIfLevelFinished)
        ResetBody(body);
    else
        RemoveBody(body, true);
}

void CPhysicsTask::CPhysicsTaskImpl::DispatchContacts()
{
    if (!myWorld) return;
    const bool showCollisions = myOptions.showCollisions;
    // Without a chooser nothing would hear a sound: such contacts cost nothing.
    const bool playSounds = myOptions.playSoundEffects && myHitSounds;
    std::vector<CHit> hits;
    for (b2Contact* contact = myWorld->GetContactList(); contact; contact = contact->GetNext()) {
        // Box2D also lists pairs whose bounding boxes merely overlap, so contacts that do not
        // touch are skipped.
        if (!contact->IsTouching() || contact->GetManifold()->pointCount == 0) continue;
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        CQuilloGraphicsBridge* ba = GetBridge(a);
        CQuilloGraphicsBridge* bb = GetBridge(b);
        if (!ba && !bb && !showCollisions) continue;
        if ((!ba || !bb) && !showCollisions && !playSounds) continue;
        const bool anyListener = (ba && ba->GetCollisionListener()) || (bb && bb->GetCollisionListener());
        if (!anyListener && !showCollisions && !playSounds) continue;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        for (int32 i = 0; i < contact->GetManifold()->pointCount; ++i) {
            const b2Vec2 p = manifold.points[i];
            // This is the full relative speed at the point, sliding included: bodies meeting at 3
            // and -2 along one line give 5.
            const float speed = (VelocityAt(a, p) - VelocityAt(b, p)).Length();
            hits.push_back(CHit{a, b, speed, ToVector(p)});
        }
    }

    // Listeners may run console lines that remove bodies: removals wait until
    // every hit is told, and a hit on a body removed meanwhile is dropped.
    myDispatching = true;
    const unsigned generation = myWorldGeneration;
    // A contact with two manifold points gives two hits, so its listeners are told twice.
    for (const CHit& hit : hits) {
        bool gone = false;
        for (const auto& queued : myQueuedRemovals)
            if (queued.first == hit.a || queued.first == hit.b) gone = true;
        if (gone) continue;
        CQuilloGraphicsBridge* ba = GetBridge(hit.a);
        CQuilloGraphicsBridge* bb = GetBridge(hit.b);
        if (ba && ba->GetCollisionListener()) ba->GetCollisionListener()->OnCollision(hit.b, hit.speed, hit.point);
        // If the listener cleared the level, hit.b and all hits still waiting point into a world
        // that is gone.
        if (generation != myWorldGeneration) return;
        if (bb && bb->GetCollisionListener()) bb->GetCollisionListener()->OnCollision(hit.a, hit.speed, hit.point);
        if (generation != myWorldGeneration) return;
        if (playSounds) myHitSounds->OnCollision(hit.a, hit.b, hit.speed);
        if (showCollisions && myDebugLineDrawer) {
            // Half the side of the drawn square grows with speed up to a cap: speed 10 gives 1.1,
            // and from speed 29 on it stays 3. The first corner is repeated to close the outline.
            const float h = std::min(0.1f * hit.speed + 0.1f, 3.0f);
            const CVector2<float>& p = hit.point;
            myDebugLineDrawer({CVector2<float>(p.x - h, p.y - h), CVector2<float>(p.x + h, p.y - h),
                               CVector2<float>(p.x + h, p.y + h), CVector2<float>(p.x - h, p.y + h),
                               CVector2<float>(p.x - h, p.y - h)});
        }
    }
    myDispatching = false;
    RunQueuedRemovals();
}

void CPhysicsTask::CPhysicsTaskImpl::CheckLevelFinished()
{
    // When a script decides the end, the stars neither set nor clear the finished flag.
    if (myLevelEndByScript) return;
    const bool was = myLevelFinished;
    // The test for an empty list is needed because all_of is true for no elements, and a level
    // without stars would finish at once.
    myLevelFinished = !myCollectables.empty() &&
                      std::all_of(myCollectables.begin(), myCollectables.end(),
                                  [](const CCollectable& star) { return star.collected; });
    // Fires only on the change to finished. If an uncollected star appears later the flag falls,
    // and collecting it fires the event again.
    if (myLevelFinished && !was) myScriptedEvents.OnLevelEnd();
}

void CPhysicsTask::CPhysicsTaskImpl::CheckOverload()
{
    // Once the overflow is over the report is armed again, so a later overload gets its own
    // pop-up.
    if (!kest::physics::b2GetPairOverflow()) {
        myOverloadReported = false;
        return;
    }
    // The world stands still while the flag is set: one pop-up is enough.
    if (myOverloadReported) return;
    myOverloadReported = true;
    kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(
        "Game::OpenPopUp(\"popup_messagebox\", \"You broke my game!\nThere's too many objects on the screen. The "
        "physics engine can't keep up with it. Unfortunately you'll have to restart the level :(\", "
        "\"Game::ClosePopUp();Game::Reset();Game::Undo()\", \"Error\", \"\")");
}

} // namespace quillo
