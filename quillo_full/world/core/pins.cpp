// The level world's pins: the player's and the editor's user pins, wall pins
// and the force pins that hold force objects, and their rebuilding after a load.
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/gfx/core/pixel.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/objects/constantforce.h"

#include <algorithm>
#include <map>

namespace quillo {

namespace {

// Pins are placed, removed and turned into physics here. RebuildWallPins is the centre: it drops
// all wall pin joints, lets BuildForcePins claim the pins under force objects, joins the bodies
// under the remaining pins and may mark single points with user pins. Wall pins own no joints;
// they list joints of the world, and each joint points back to its pin, so a pin's joints must go
// before the pin does. Adding a wall pin makes no joint until the next rebuild, which needs the
// bodies in place.
const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

} // namespace

// --- the level world's user pins ------------------------------------------------------

bool CPhysicsTask::CPhysicsTaskImpl::PlaceUserPin(const CVector2<float>& point, const std::string& spriteFile,
                                                  const kest::CColor<unsigned char>& color)
{
    if (!myWorld || !myUserPins) return false;
    const GameplayOptions& options = Gameplay();
    const CNearestBody nearest = FindNearestBody(point, *myWorld, 1.25f, true);
    // Written as a negated comparison so that a distance that is not a number is refused too, like
    // one equal to the radius.
    if (!nearest.body || !(nearest.distance < options.userPinInGameRadius)) return false;
    const CQuilloGraphicsBridge* bridge = GetBridge(nearest.body);
    if (!options.userPinsCanBeAttachedToTheBall && bridge && bridge->myName == "da_ball") return false;
    // The answer is true though nothing is added: the spot already has its pin. Callers that must
    // know whether a new pin was made compare the pin count before and after.
    if (myUserPins->CountPinsNear(point, options.userPinInGameRadius) > 0) return true;

    kest::CSpritePtr sprite(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(spriteFile));
    if (sprite.Get() && sprite->GetImage())
        sprite->GetImage()->SetAttribute(kest::PIXEL_ATTRIBUTE_TINT, kest::CAnyContainer(color));
    myUserPins->AddPinOnBody(point, nearest.body, sprite);
    if (options.userPinsAttachToMultipleBodies) {
        // The nearest body got its pin just above, so it starts in the list; each further body is
        // attached once even if found several times. AttachBody names no pin, so these calls
        // belong right after AddPinOnBody.
        std::vector<b2Body*> done{nearest.body};
        for (b2Body* body : nearest.bodiesAtPoint) {
            if (std::find(done.begin(), done.end(), body) != done.end()) continue;
            done.push_back(body);
            myUserPins->AttachBody(body);
        }
    }
    return true;
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveUserPinAt(const CVector2<float>& point, bool anyPin)
{
    return myUserPins && myUserPins->RemovePinAt(point, anyPin);
}

bool CPhysicsTask::PlaceUserPin(const CVector2<float>& point, const kest::CColor<unsigned char>& color)
{
    if (myImpl->IsOverloaded()) return false;
    // The player's pin is always opaque, whatever alpha the given colour has.
    const kest::CColor<unsigned char> tint(color.r, color.g, color.b, 255);
    const size_t before = myImpl->myUserPins ? myImpl->myUserPins->GetCount() : 0;
    const bool answer = myImpl->PlaceUserPin(point, PLAYER_PIN_SPRITE, tint);
    const bool placed = myImpl->myUserPins && myImpl->myUserPins->GetCount() > before;
    // Pins placed in the editor are not reported to the level's script.
    if (placed && !myImpl->myEditorMode) myImpl->myScriptedEvents.OnDrawPin();
    if (placed && myImpl->myBackground) myImpl->myBackground->OnUserPinPlaced();
    UpdateUndoState();
    return answer;
}

bool CPhysicsTask::AddUserPin(const CVector2<float>& point, const kest::CSpritePtr& sprite, bool force)
{
    if (myImpl->IsOverloaded() || !myImpl->GetWorld() || !myImpl->myUserPins) return false;
    // Without force, a pin over empty background needs the option. A pin refused here still
    // reports the level state, while the refusals above do not.
    if (!force && !CGlobalOptions::GetSingletonPtr()->myGameplay->userPinsCanBeAttachedToBackground &&
        GetBodiesAtPoint(point, *myImpl->GetWorld(), true).empty()) {
        UpdateUndoState();
        return false;
    }
    myImpl->myUserPins->AddPin(point, sprite);
    UpdateUndoState();
    return true;
}

// --- the level world's wall pins and force pins ------------------------------------------

void CPhysicsTask::AddWallPin(CWallPin* pin)
{
    if (!pin) return;
    // The list now owns the pin, so the caller must not delete it.
    myImpl->myWallPins.emplace_back(pin);
    UpdateUndoState();
}

void CPhysicsTask::RebuildPins()
{
    myImpl->RebuildWallPins();
    // User pins come second because rebuilding the wall pins may add user pins of its own.
    if (myImpl->myUserPins) myImpl->myUserPins->AnchorUnplacedPins();
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveWallPinAt(const CVector2<float>& point)
{
    for (size_t i = 0; i < myWallPins.size(); ++i) {
        if (!myWallPins[i]->IsAt(point, 0)) continue;
        // The pin is kept alive in a local while its joints are destroyed, since DestroyJoint
        // still writes to it.
        std::unique_ptr<CWallPin> pin = std::move(myWallPins[i]);
        // The last pin fills the gap, so the order is not kept: taking B out of A, B, C, D leaves
        // A, D, C.
        if (i + 1 != myWallPins.size()) myWallPins[i] = std::move(myWallPins.back());
        myWallPins.pop_back();
        DestroyWallPinJoints(pin.get());
        return true;
    }
    return false;
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveForceObjectAt(const CVector2<float>& point)
{
    for (size_t i = 0; i < myForceObjects.size(); ++i) {
        if (!myForceObjects[i]->HitTest(point)) continue;
        if (i + 1 != myForceObjects.size()) myForceObjects[i] = std::move(myForceObjects.back());
        myForceObjects.pop_back();
        return true;
    }
    return false;
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyWallPinJoints(CWallPin* pin)
{
    // DestroyJoint takes each joint out of the pin: work on a copy.
    const std::vector<b2Joint*> joints = pin->joints;
    for (b2Joint* joint : joints) DestroyJoint(joint);
    pin->joints.clear();
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyWallPins()
{
    // Joints go before the pins are freed, or their user data would point to deleted pins.
    for (auto& pin : myWallPins) DestroyWallPinJoints(pin.get());
    myWallPins.clear();
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyForceObjects() { myForceObjects.clear(); }

b2Joint* CPhysicsTask::CPhysicsTaskImpl::MakeWallPinJoint(CWallPin* pin, b2Body* a, b2Body* b)
{
    // Box2D does not allow joints to be made while the world is stepping; the caller gets null
    // then.
    if (!myWorld || myWorld->IsLocked()) return nullptr;
    b2RevoluteJointDef def;
    // Initialize works out the local anchors and the reference angle from where the bodies stand
    // now, so they must already be in place.
    def.Initialize(a, b, b2Vec2(pin->position.x, pin->position.y));
    def.collideConnected = false;
    // Step reads this pointer to move the pin along with the joint.
    def.userData.pointer = reinterpret_cast<uintptr_t>(pin);
    b2Joint* joint = myWorld->CreateJoint(&def);
    if (joint) pin->joints.push_back(joint);
    return joint;
}

// For each force object, gathers the pins it covers with the first body found under each, then
// groups them by body and makes one constant force per body. With pins P1 and P2 on body A and P3
// on body B, A gets one force with the last argument true and B one with it false.
void CPhysicsTask::CPhysicsTaskImpl::BuildForcePins()
{
    if (!myWorld) return;
    const float buffer = Gameplay().forcePinBuffer;
    struct CEntry
    {
        b2Body* body;
        CWallPin* pin;
    };
    std::vector<std::vector<CEntry> > entries(myForceObjects.size());
    for (auto& pin : myWallPins)
        for (size_t f = 0; f < myForceObjects.size(); ++f) {
            if (!myForceObjects[f]->HitTest(pin->position)) continue;
            const std::vector<b2Body*> under = GetBodiesAtOrNear(pin->position, *myWorld, true, buffer);
            // A pin with nothing under it is kept with a null body; such pins form a group of
            // their own that makes no force.
            entries[f].push_back(CEntry{under.empty() ? nullptr : under.front(), pin.get()});
        }

    std::vector<CWallPin*> used;
    for (size_t f = 0; f < myForceObjects.size(); ++f) {
        std::vector<CEntry>& list = entries[f];
        while (!list.empty()) {
            const CEntry first = list.front();
            list.erase(list.begin());
            int more = 0;
            CWallPin* second = nullptr;
            for (size_t i = 0; i < list.size();) {
                if (list[i].body == first.body) {
                    if (!second) second = list[i].pin;
                    ++more;
                    // The index stays put after the erase, because the next entry has moved into
                    // this place.
                    list.erase(list.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            if (first.body) {
                // The point of the force is stored in the body's own coordinates, so it moves and
                // turns with the body.
                const b2Vec2 local = first.body->GetLocalPoint(b2Vec2(first.pin->position.x, first.pin->position.y));
                // Two pins on one body push it as a rocket that turns with it.
                myConstantForces.emplace_back(new CPhysicsRelativeForce(
                    first.body, myForceObjects[f]->GetForce(), 0, CVector2<float>(local.x, local.y), more > 0));
            }
            // Marked even when no body was found, so RebuildWallPins passes over this pin.
            used.push_back(first.pin);
            if (second) used.push_back(second);
        }
    }
    for (CWallPin* pin : used) pin->usedByForce = true;
}

void CPhysicsTask::CPhysicsTaskImpl::RebuildWallPins()
{
    if (!myWorld || myWorld->IsLocked()) return;
    // What a pin holds is the last rebuild's decision: earlier joints go
    // first (each once), so a second rebuild never doubles them.
    for (auto& pin : myWallPins) DestroyWallPinJoints(pin.get());
    // Must come before the loop below, which skips the pins that this call marks as used.
    BuildForcePins();

    const GameplayOptions& options = Gameplay();
    const bool showSingle = options.showOnlySinglePointWallpins;
    struct CSingle
    {
        b2Body* body;
        b2Joint* joint;
        CWallPin* pin;
    };
    // Counts, for each body, the pins that hold it alone against the anchor; a second one makes
    // the body static.
    std::map<const b2Body*, int> counts;
    std::vector<CSingle> singles;

    for (auto& owned : myWallPins) {
        CWallPin* pin = owned.get();
        if (pin->usedByForce) continue;
        const std::vector<b2Body*> found = GetBodiesAtOrNear(pin->position, *myWorld, true, options.normalPinBuffer);
        if (found.empty()) continue;
        b2Body* anchor = nullptr;
        std::vector<b2Body*> movable;
        for (b2Body* body : found) {
            if (body->GetType() == b2_staticBody)
                anchor = body;
            else
                movable.push_back(body);
        }
        // With no static body under the pin, the ground body serves as the fixed side. The anchor
        // matters only for a pin over a single movable body; two or more are joined to each other
        // instead.
        if (!anchor) anchor = myGroundBody;
        if (movable.empty()) continue;
        b2Body* m1 = movable[0];
        b2Body* m2 = movable.size() > 1 ? movable[1] : nullptr;

        if (!m2) {
            // The count rises by two for each pin: the first sees 1 and leaves 2, the second sees
            // 3 and so passes the limit.
            const int seen = ++counts[m1];
            ++counts[m1];
            m2 = anchor;
            if (seen >= 2) {
                // Held by two single points: it cannot turn about either.
                MakeBodyStatic(m1);
                if (showSingle) pin->SetSinglePoint(false);
                // The joints made earlier for this body are now useless and are dropped. The last
                // entry fills the freed place, so the index moves on only when nothing was taken
                // out.
                for (size_t i = 0; i < singles.size();) {
                    if (singles[i].body != m1) {
                        ++i;
                        continue;
                    }
                    // Copied before its place is overwritten, because the joint and the pin are
                    // still needed below.
                    const CSingle single = singles[i];
                    singles[i] = singles.back();
                    singles.pop_back();
                    DestroyJoint(single.joint);
                    if (showSingle) single.pin->SetSinglePoint(false);
                    single.pin->joints.clear();
                }
                // The second pin makes no joint either: a static body needs none.
                continue;
            }
        }

        // The first body is the hub. For A, B, C, D the joints are A-B, A-C and A-D, which also
        // stop those pairs from colliding. The pairs without a joint, B-C, B-D and C-D, are
        // forbidden one by one in the loop below.
        b2Joint* joint = MakeWallPinJoint(pin, m1, m2);
        for (size_t o = 2; o < movable.size(); ++o) {
            MakeWallPinJoint(pin, m1, movable[o]);
            ForbidCollision(m2, movable[o]);
            for (size_t earlier = 2; earlier < o; ++earlier) ForbidCollision(movable[earlier], movable[o]);
        }
        const bool single = m2 == anchor;
        // Remembered so that a later pin on the same body can take this joint away again.
        if (single && joint) singles.push_back(CSingle{m1, joint, pin});
        if (showSingle) pin->SetSinglePoint(single && joint);
    }

    if (!options.showUserPinsAtSinglePointWallpins) return;
    for (auto& pin : myWallPins) {
        // A pin that is not a single point shows no sprite of its own.
        if (!pin->singlePoint) {
            pin->ClearSprite();
            continue;
        }
        // The count is compared because PlaceUserPin also answers true when a pin was already
        // near.
        const size_t before = myUserPins ? myUserPins->GetCount() : 0;
        PlaceUserPin(pin->position, SINGLE_POINT_USER_PIN_SPRITE, kest::CColor<unsigned char>(190, 25, 24, 255));
        // Only a pin placed just now marks the single point.
        if (myUserPins && myUserPins->GetCount() > before) {
            // Relies on a new pin being the last in the list.
            myUserPins->GetPins().back()->removeable = false;
            myUserPins->GetPins().back()->fromWallPin = true;
        }
        pin->SetCrossSprite();
    }
}

} // namespace quillo
