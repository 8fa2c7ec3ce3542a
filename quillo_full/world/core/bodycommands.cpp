// What the level world answers about its bodies and the commands that
// remove them: the player's erase, the editor's removal at a point, and the
// body, joint and force commands of level scripts. Every change the editor
// sees ends with an undo snapshot.
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillo {

namespace {

// Searches for the text anywhere in the name, since rope ids come both as "da_rope_N" and as
// "removeable_da_rope_N". A body without a bridge is no rope piece.
bool IsRopePiece(const b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    return bridge && bridge->myName.find("da_rope") != std::string::npos;
}

bool JoinsBody(b2Joint* joint, const b2Body* body)
{
    return joint && (joint->GetBodyA() == body || joint->GetBodyB() == body);
}

} // namespace

// --- queries -----------------------------------------------------------------

b2Body* CPhysicsTask::GetBodyAt(const CVector2<float>& point) const
{
    b2World* world = myImpl->GetWorld();
    if (!world) return nullptr;
    // Several bodies may overlap at the point; the first one listed is the answer.
    const std::vector<b2Body*> bodies = GetBodiesAtPoint(point, *world, true);
    return bodies.empty() ? nullptr : bodies.front();
}

// The pointers are a snapshot in Box2D's list order, newest body first. They stay valid only until
// their bodies are destroyed.
std::vector<b2Body*> CPhysicsTask::GetBodies() const
{
    std::vector<b2Body*> bodies;
    if (b2World* world = myImpl->GetWorld())
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) bodies.push_back(body);
    return bodies;
}

// The name must match exactly. The result is a separate list, so a caller can destroy the bodies
// while walking it.
std::vector<b2Body*> CPhysicsTask::CPhysicsTaskImpl::FindBodiesById(const std::string& id) const
{
    std::vector<b2Body*> bodies;
    if (myWorld)
        for (b2Body* body = myWorld->GetBodyList(); body; body = body->GetNext())
            if (GetBridge(body) && GetBridge(body)->myName == id) bodies.push_back(body);
    return bodies;
}

// --- removals ----------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::RemoveBodiesById(const std::string& id, bool commit)
{
    // Box2D 2.4.1 frees a destroyed body at once: commit changes nothing.
    (void)commit;
    // The id may be a reference to the name inside a bridge that RemoveBody deletes. It is read
    // only while the list is built, before the first removal, so keep it out of the loop body.
    for (b2Body* body : FindBodiesById(id)) RemoveBody(body, true);
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveBodyAt(const CVector2<float>& point)
{
    if (!myWorld) return false;
    const CNearestBody nearest = FindNearestBody(point, *myWorld, 1.25f, true);
    // Only a body closer than 0.25 goes: at 0.2 it is removed, at 0.25 or 0.3 it is not. Written
    // as a negated "less than", the test also refuses a distance that is not a number.
    if (!nearest.body || !(nearest.distance < 0.25f)) return false;
    if (IsRopePiece(nearest.body))
        RemoveBodiesById(GetBridge(nearest.body)->myName, true);
    else
        RemoveBody(nearest.body, true);
    return true;
}

// One call removes at most one kind of thing. Pins, force arrows and stars are tried before
// bodies, so clicking one that lies on a body leaves that body in place.
bool CPhysicsTask::CPhysicsTaskImpl::RemoveObjectAt(const CVector2<float>& point)
{
    if (RemoveWallPinAt(point)) return true;
    if (RemoveForceObjectAt(point)) return true;
    if (RemoveUserPinAt(point, true)) return true;
    if (RemoveCollectableAt(point)) return true;
    return RemoveBodyAt(point);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveRemoveableBodies()
{
    if (!myWorld) return;
    for (b2Body* body = myWorld->GetBodyList(); body;) {
        // Read before the removal, which may free the body and its link to the next one.
        b2Body* next = body->GetNext();
        if (IsRemoveableBody(body)) {
            // Must be set before RemoveBody, which deletes the bridge.
            GetBridge(body)->myFadeOutOnDelete = true;
            RemoveBody(body, true);
        }
        body = next;
    }
}

// Frees the body from one wall pin per call. If pins A and B both hold it, the first call destroys
// its joints at A and the next those at B. User pins are told on every call.
void CPhysicsTask::CPhysicsTaskImpl::RemovePinJointsOnce(b2Body* body)
{
    if (myUserPins) myUserPins->OnBodyGone(body);
    for (auto& pin : myWallPins) {
        // Gathered first, because DestroyJoint takes the joint out of its pin and would change the
        // list being walked.
        std::vector<b2Joint*> mine;
        for (b2Joint* joint : pin->joints)
            if (JoinsBody(joint, body)) mine.push_back(joint);
        if (mine.empty()) continue;
        for (b2Joint* joint : mine) DestroyJoint(joint);
        return;
    }
}

// Unlike RemovePinJointsOnce, this goes through every wall pin and then destroys whatever joints
// the body still has, such as rope links.
void CPhysicsTask::CPhysicsTaskImpl::RemoveAllJointsOf(b2Body* body)
{
    if (myUserPins) myUserPins->OnBodyGone(body);
    for (auto& pin : myWallPins) {
        std::vector<b2Joint*> mine;
        for (b2Joint* joint : pin->joints)
            if (JoinsBody(joint, body)) mine.push_back(joint);
        for (b2Joint* joint : mine) DestroyJoint(joint);
    }
    // No-collision links are no joints here: every joint left goes.
    std::vector<b2Joint*> rest;
    // Each edge lives inside its joint, so the edge list cannot be followed while joints are being
    // destroyed.
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) rest.push_back(edge->joint);
    for (b2Joint* joint : rest) DestroyJoint(joint);
}

// --- the facade's commands ---------------------------------------------------

void CPhysicsTask::RemoveAJoint(b2Body* body)
{
    if (body) myImpl->RemovePinJointsOnce(body);
}

void CPhysicsTask::RemoveAllJoints(b2Body* body)
{
    if (body) myImpl->RemoveAllJointsOf(body);
}

// Takes only the bodies IsRemoveableBody accepts; the rest of the level stays.
void CPhysicsTask::RemoveAllBodies() { myImpl->RemoveRemoveableBodies(); }

bool CPhysicsTask::RemoveObjectAt(const CVector2<float>& point)
{
    const bool removed = myImpl->RemoveObjectAt(point);
    // A click that hit nothing adds no snapshot.
    if (removed) UpdateUndoState();
    return removed;
}

void CPhysicsTask::EraseAt(const CVector2<float>& point)
{
    b2World* world = myImpl->GetWorld();
    // Nothing is erased while the pair overflow flag is set or the world is locked.
    if (!world || myImpl->IsOverloaded() || world->IsLocked()) return;
    // A pin the player may erase goes alone: the body under it stays.
    if (myImpl->RemoveUserPinAt(point, false)) return;
    const CNearestBody nearest = FindNearestBody(point, *world, 1.25f, false);
    if (!nearest.body || !(nearest.distance < 0.25f)) return;
    // A rope goes whole, pieces broken away from it too.
    if (IsRopePiece(nearest.body))
        myImpl->RemoveBodiesById(GetBridge(nearest.body)->myName, false);
    else
        myImpl->RemoveBody(nearest.body, true);
    UpdateUndoState();
    // Scripts hear of an erased body in play only, not in the editor.
    if (!myImpl->myEditorMode) myImpl->myScriptedEvents.OnEraseObject();
}

void CPhysicsTask::AddConstantForce(IPhysicsConstantForce* force)
{
    if (!force) return;
    // The list now owns the force and will delete it, so it must come from new and have no other
    // owner.
    myImpl->myConstantForces.emplace_back(force);
    UpdateUndoState();
}

void CPhysicsTask::RemoveConstantForce(IPhysicsConstantForce* force)
{
    auto& forces = myImpl->myConstantForces;
    for (std::size_t i = 0; i < forces.size();) {
        if (forces[i].get() == force) {
            // The caller owns it again.
            forces[i].release();
            // The last force fills the gap: removing A from A, B, C leaves C, B. The index stays
            // put so that the force moved in is checked too. Without the release above, this
            // assignment would delete the caller's force.
            forces[i] = std::move(forces.back());
            forces.pop_back();
        } else {
            ++i;
        }
    }
    UpdateUndoState();
}

} // namespace quillo
